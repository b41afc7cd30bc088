// Test helpers for device tests: an offscreen GL device, a call-result log and front-buffer readback.
#pragma once

#include "platform/gfx/Device.h"
#include "platform/gfx/gl/GlDevice.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace testkit {

constexpr uint32_t kSize = 64;

inline platform::PresentParams TestScreen()
{
    platform::PresentParams p;
    p.backBufferWidth = kSize;
    p.backBufferHeight = kSize;
    p.backBufferFormat = platform::Format::X8R8G8B8;
    return p;
}

// An offscreen GL device of kSize x kSize. A machine without a GL context fails the test with the reason:
// these tests must never pass by skipping.
inline std::unique_ptr<platform::GlDevice> MakeGlDevice(const platform::PresentParams& params = TestScreen())
{
    std::string error;
    auto context = platform::GlContext::CreateOffscreen(error);
    EXPECT_TRUE(context) << "no offscreen GL context: " << error;
    if (!context)
        return nullptr;
    auto device = platform::GlDevice::Create(std::move(context), params, error);
    EXPECT_TRUE(device) << "no GL device: " << error;
    if (device)
        device->SetDiagnosticHandler(nullptr);
    return device;
}

// The results of every device call a scenario makes, and the picture it ends with.
struct Run {
    std::vector<platform::GfxResult> results;
    std::vector<uint32_t> pixels; // 0xAARRGGBB, rows from the top

    platform::GfxResult operator()(platform::GfxResult r)
    {
        results.push_back(r);
        return r;
    }
    uint32_t At(uint32_t x, uint32_t y) const { return pixels.at(size_t(y) * kSize + x); }
};

// Presents and copies the front buffer (width x height) into run.pixels.
inline void ReadFront(platform::Device& d, Run& run, uint32_t width = kSize, uint32_t height = kSize)
{
    run(d.Present());
    platform::Surface* image = nullptr;
    if (run(d.CreateImageSurface(width, height, platform::Format::A8R8G8B8, &image)) != platform::kGfxOk)
        return;
    run(d.CopyFrontBuffer(image));
    platform::LockedRect rect;
    if (run(image->LockRect(rect, platform::kLockReadOnly)) == platform::kGfxOk) {
        run.pixels.resize(size_t(width) * height);
        for (uint32_t y = 0; y < height; ++y)
            std::memcpy(&run.pixels[size_t(y) * width],
                        static_cast<uint8_t*>(rect.bits) + size_t(y) * rect.pitch, width * 4);
        run(image->UnlockRect());
    }
    image->Release();
}

inline int Channel(uint32_t argb, int shift)
{
    return int((argb >> shift) & 0xFF);
}

// True when every colour channel is within `tolerance` of the expected one (alpha ignored).
inline bool Near(uint32_t actual, uint32_t expected, int tolerance = 2)
{
    for (int shift : {0, 8, 16})
        if (std::abs(Channel(actual, shift) - Channel(expected, shift)) > tolerance)
            return false;
    return true;
}

} // namespace testkit
