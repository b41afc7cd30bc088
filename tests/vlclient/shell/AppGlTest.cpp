// Real frames through the OpenGL device: the engine's clear read back from the presented picture, in a
// headless run and in a window on SDL's offscreen driver, and a screenshot of the frame not yet presented.
#include "AppTestKit.h"

#include "game_engine/render/RenderCore.h"
#include "platform/gfx/Device.h"
#include "testkit/GlTestDevice.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using apptest::AppFixture;

// The presented picture's pixels at a few places, as 0xAARRGGBB.
std::vector<uint32_t> FrontPixels(platform::Device& device, uint32_t width, uint32_t height)
{
    // The vector stays empty when creating, copying or locking the surface fails, so a loop over
    // the result checks nothing in that case. Callers therefore also compare the size with 3.
    std::vector<uint32_t> samples;
    platform::Surface* image = nullptr;
    if (device.CreateImageSurface(width, height, platform::Format::A8R8G8B8, &image) != platform::kGfxOk)
        return samples;
    platform::LockedRect rect;
    if (device.CopyFrontBuffer(image) == platform::kGfxOk &&
        image->LockRect(rect, platform::kLockReadOnly) == 0) {
        // Top-left corner, centre and bottom-right corner: for 1024 x 768 these are (0, 0), (512,
        // 384) and (1023, 767).
        for (auto [x, y] : {std::pair{0u, 0u}, {width / 2, height / 2}, {width - 1, height - 1}}) {
            uint32_t pixel = 0;
            // Rows are stepped by the locked pitch, which may be larger than width * 4.
            std::memcpy(&pixel, static_cast<uint8_t*>(rect.bits) + size_t(y) * rect.pitch + x * 4, 4);
            samples.push_back(pixel);
        }
        image->UnlockRect();
    }
    image->Release();
    return samples;
}

// The first pixel of a 24-bit BMP file, as 0xRRGGBB.
uint32_t FirstBmpPixel(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // A BMP file header takes 14 bytes and its info header 40. The error value has bits above the
    // low 24, so it can't equal a real pixel.
    if (bytes.size() < 54)
        return 0xDEADBEEF;
    uint32_t offset = 0;
    std::memcpy(&offset, bytes.data() + 10, 4);
    if (bytes.size() < offset + 3)
        return 0xDEADBEEF;
    // BMP stores blue, green, red, so the bytes FF 00 00 give 0x0000FF. The cast through uint8_t
    // keeps bytes above 0x7F from being sign-extended.
    const auto byte = [&](size_t i) { return uint32_t(uint8_t(bytes[offset + i])); };
    return byte(2) << 16 | byte(1) << 8 | byte(0);
}

struct AppGlTest : AppFixture {
    // Runs after AppFixture's constructor, so it replaces any factory set there.
    AppGlTest() { Renderer::SetSystemFactory(nullptr); }
};

TEST_F(AppGlTest, AHeadlessRunDrawsTheEnginesClearOffscreenAndItsScreenshotShowsTheUnpresentedFrame)
{
    app->SetHeadless(true);
    constexpr uint32_t kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;
    // Frame 1 is green, frame 2 blue with the screenshot requested, and frame 3 keeps the engine's
    // clear. A green screenshot would mean the presented picture was read instead of the drawn
    // one; the front buffer read after the run must show frame 3.
    application.onFrame = [&](int frame) {
        (*engine)->BeginScene(); // clears to the engine's clear colour
        if (frame == 1)
            (*engine)->ClearTargetColor(kGreen);
        if (frame == 2) {
            (*engine)->ClearTargetColor(kBlue);
            options.clientFlags |= kClientScreenshotRequested;
        }
        (*engine)->EndScene();
        if (frame == 3)
            platform::PostQuit(0);
    };
    ASSERT_EQ(app->Run(false), 1) << (boxes.Boxes().empty() ? "" : boxes.Boxes()[0].text);
    EXPECT_EQ(application.frames, 3);
    platform::Device* device = Renderer::Get()->GetDevice();
    ASSERT_NE(device, nullptr);
    for (uint32_t pixel : FrontPixels(*device, 1024, 768))
        EXPECT_TRUE(testkit::Near(pixel, RenderCore::kDefaultClearColor)) << std::hex << pixel;
    EXPECT_EQ(FrontPixels(*device, 1024, 768).size(), 3u);
    EXPECT_EQ(FirstBmpPixel("VLScreenShot0000.bmp"), kBlue & 0xFFFFFF)
        << "the frame drawn, not the one shown";
}

TEST_F(AppGlTest, AWindowOnTheOffscreenDriverGetsAGlDeviceThatPresentsTheClear)
{
    application.onFrame = [&](int frame) {
        (*engine)->BeginScene();
        (*engine)->EndScene();
        if (frame == 2)
            platform::PostQuit(0);
    };
    ASSERT_EQ(app->Run(false), 1) << (boxes.Boxes().empty() ? "" : boxes.Boxes()[0].text);
    EXPECT_EQ(application.frames, 2);
    ASSERT_NE(app->GetWindow(), nullptr);
    EXPECT_EQ((*engine)->GetWindowHandle(), app->GetWindow()->Handle());
    platform::Device* device = Renderer::Get()->GetDevice();
    ASSERT_NE(device, nullptr);
    // The size is asserted before the loop, so an empty result can't pass.
    const std::vector<uint32_t> pixels = FrontPixels(*device, 1024, 768);
    ASSERT_EQ(pixels.size(), 3u);
    for (uint32_t pixel : pixels)
        EXPECT_TRUE(testkit::Near(pixel, RenderCore::kDefaultClearColor)) << std::hex << pixel;
}

} // namespace
