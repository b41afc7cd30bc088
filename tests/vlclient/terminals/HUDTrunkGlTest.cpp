// A container's page opened near the HUD page's right edge, drawn by the UI through the engine-backed screen
// canvas onto the OpenGL device and read back: the page is moved left so that its right edge is the HUD's.
#include "ItemPaneHarness.h"

#include "game_engine/core/Engine3d.h"
#include "game_engine/render/RenderCore.h"
#include "testkit/GlTestDevice.h"
#include "vlclient/shell/ScreenCanvas.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// The harness's screen, which the HUD page fills.
constexpr uint32_t kWidth = 800, kHeight = 600;
// The colour of the page's frame, a one-pixel outline.
constexpr uint32_t kFrame = 0x1A2633;

class HUDTrunkGlTest : public terminalstest::ItemPaneHarness {};

// Presents and copies the whole front buffer, rows from the top.
std::vector<uint32_t> ReadScreen(platform::Device& device)
{
    std::vector<uint32_t> pixels;
    platform::Surface* image = nullptr;
    if (device.Present() != platform::kGfxOk ||
        device.CreateImageSurface(kWidth, kHeight, platform::Format::A8R8G8B8, &image) != platform::kGfxOk)
        return pixels;
    platform::LockedRect rect;
    if (device.CopyFrontBuffer(image) == platform::kGfxOk &&
        image->LockRect(rect, platform::kLockReadOnly) == platform::kGfxOk) {
        pixels.resize(size_t(kWidth) * kHeight);
        for (uint32_t y = 0; y < kHeight; ++y)
            std::memcpy(&pixels[size_t(y) * kWidth],
                        static_cast<uint8_t*>(rect.bits) + size_t(y) * rect.pitch, kWidth * 4);
        image->UnlockRect();
    }
    image->Release();
    return pixels;
}

TEST_F(HUDTrunkGlTest, APageOpenedNearTheRightEdgeEndsOnTheHudsEdge)
{
    platform::PresentParams screen = testkit::TestScreen();
    screen.backBufferWidth = kWidth;
    screen.backBufferHeight = kHeight;
    std::unique_ptr<platform::GlDevice> device = testkit::MakeGlDevice(screen);
    ASSERT_TRUE(device);
    ASSERT_EQ(hud->GetPage()->GetWidth(), int32_t(kWidth));

    GameObject* buggy = build->Make("buggy", 300);
    HUDTrunk* trunk = OpenObject<HUDTrunk>(buggy, {780, 100});
    ASSERT_NE(trunk, nullptr);
    UIPage* page = trunk->GetPage();
    // Moved left so that it ends on the HUD's edge (the HUD may move it down off its other windows).
    const int32_t left = int32_t(kWidth) - page->GetWidth();
    ASSERT_EQ(page->GetLocation().x, left);
    const int32_t top = page->GetLocation().y;

    engine->SetScreenWidth(float(kWidth));
    engine->SetScreenHeight(float(kHeight));
    RenderCore::Get()->SetDevice(device.get());
    std::vector<uint32_t> pixels;
    {
        ScreenCanvas canvas({int32_t(kWidth), int32_t(kHeight)});
        canvas.SetClipEnabled(true);
        canvas.SetClipRect({0, 0, int32_t(kWidth) - 1, int32_t(kHeight) - 1});
        ASSERT_EQ(device->Clear(platform::kClearTarget | platform::kClearZBuffer, 0xFF000000, 1.0f, 0),
                  platform::kGfxOk);
        ASSERT_EQ(device->BeginScene(), platform::kGfxOk);
        ASSERT_TRUE(canvas.BeginFrame());
        UIManager::Instance().Render(canvas);
        canvas.Flush();
        ASSERT_EQ(device->EndScene(), platform::kGfxOk);
        pixels = ReadScreen(*device);
    }
    RenderCore::Get()->SetDevice(nullptr);
    ASSERT_EQ(pixels.size(), size_t(kWidth) * kHeight);
    auto at = [&pixels](int32_t x, int32_t y) { return pixels[size_t(y) * kWidth + size_t(x)]; };
    // Below the buttons and above the grid (the page's row 27): the frame's left line on the page's first
    // column and its right line on the screen's last, black between and beside.
    const int32_t y = top + 27;
    const int32_t right = int32_t(kWidth) - 1;
    const struct {
        int32_t x;
        uint32_t colour;
    } samples[] = {
        {left - 1, 0x000000}, {left, kFrame}, {left + 1, 0x000000}, {right - 1, 0x000000}, {right, kFrame}};
    for (const auto& sample : samples)
        EXPECT_TRUE(testkit::Near(at(sample.x, y), sample.colour))
            << sample.x << std::hex << " " << at(sample.x, y);
}

} // namespace
