// The running program's last presented frame, read back from its own GL device, and counts of its pixels.
#pragma once

#include "game_engine/core/Engine3d.h"
#include "game_engine/render/RenderCore.h"
#include "platform/gfx/Device.h"
#include "testkit/GlTestDevice.h"
#include "ui/core/UITypes.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace testkit {

struct ProgramScreen {
    uint32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;

    uint32_t At(uint32_t x, uint32_t y) const { return pixels[size_t(y) * width + x]; }

    // Reads the front buffer of the engine's device; false when there is none or it cannot be read.
    bool Read()
    {
        RenderCore* core = RenderCore::Get();
        platform::Device* device = core != nullptr ? core->GetDevice() : nullptr;
        Engine3d* engine = Engine3d::Get();
        if (device == nullptr || engine == nullptr)
            return false;
        width = uint32_t(engine->GetScreenWidth());
        height = uint32_t(engine->GetScreenHeight());
        platform::Surface* image = nullptr;
        if (device->CreateImageSurface(width, height, platform::Format::A8R8G8B8, &image) != platform::kGfxOk)
            return false;
        bool read = false;
        platform::LockedRect rect;
        if (device->CopyFrontBuffer(image) == platform::kGfxOk &&
            image->LockRect(rect, platform::kLockReadOnly) == platform::kGfxOk) {
            pixels.resize(size_t(width) * height);
            for (uint32_t y = 0; y < height; ++y)
                std::memcpy(&pixels[size_t(y) * width],
                            static_cast<uint8_t*>(rect.bits) + size_t(y) * rect.pitch, width * 4);
            image->UnlockRect();
            read = true;
        }
        image->Release();
        return read;
    }

    // Pixels of the rectangle (clipped to the screen) whose colour is near the given one.
    int Matching(const UIRect& area, uint32_t colour, int tolerance) const
    {
        int matching = 0;
        for (int32_t y = std::max<int32_t>(area.top, 0); y < std::min<int32_t>(area.bottom, int32_t(height));
             ++y)
            for (int32_t x = std::max<int32_t>(area.left, 0);
                 x < std::min<int32_t>(area.right, int32_t(width)); ++x)
                if (Near(At(uint32_t(x), uint32_t(y)), colour, tolerance))
                    ++matching;
        return matching;
    }
    UIRect Whole() const { return {0, 0, int32_t(width), int32_t(height)}; }

    // Writes the picture as a binary PPM, for a person to look at when a test fails.
    void Keep(const std::string& path) const
    {
        std::ofstream out(path, std::ios::binary);
        out << "P6\n" << width << " " << height << "\n255\n";
        for (uint32_t p : pixels)
            out << char((p >> 16) & 0xFF) << char((p >> 8) & 0xFF) << char(p & 0xFF);
    }
};

} // namespace testkit
