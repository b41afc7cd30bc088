// A container's page opened near the HUD page's right edge, drawn by the UI through the engine-backed screen
// canvas onto the OpenGL device and read back: the page is moved left so that its right edge is the HUD's.
#include "ItemPaneHarness.h"

#include "game_engine/core/Engine3d.h"
#include "game_engine/render/RenderCore.h"
#include "testkit/vlclient/UIOnGl.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The harness's screen, which the HUD page fills.
constexpr uint32_t kWidth = 800, kHeight = 600;
// The colour of the page's backdrop and of its frame.
constexpr uint32_t kBackdrop = 0x1A2633;

class HUDTrunkGlTest : public terminalstest::ItemPaneHarness {};

TEST_F(HUDTrunkGlTest, APageOpenedNearTheRightEdgeEndsOnTheHudsEdge)
{
    std::unique_ptr<platform::GlDevice> device = testkit::MakeGlScreen(kWidth, kHeight);
    ASSERT_TRUE(device);
    ASSERT_EQ(hud->GetPage()->GetWidth(), int32_t(kWidth));

    // The radar in the top-right corner is not what this page is placed against.
    hud->SetRadarVisible(false, true);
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
    const std::vector<uint32_t> pixels =
        testkit::DrawUIFrame(*device, kWidth, kHeight, platform::kClearTarget | platform::kClearZBuffer)
            .pixels;
    RenderCore::Get()->SetDevice(nullptr);
    ASSERT_EQ(pixels.size(), size_t(kWidth) * kHeight);
    auto at = [&pixels](int32_t x, int32_t y) { return pixels[size_t(y) * kWidth + size_t(x)]; };
    // Below the buttons and above the grid (the page's row 27): the page's backdrop from its first column to
    // the screen's last, black beside it.
    const int32_t y = top + 27;
    const int32_t right = int32_t(kWidth) - 1;
    const struct {
        int32_t x;
        uint32_t colour;
    } samples[] = {{left - 1, 0x000000},
                   {left, kBackdrop},
                   {left + 1, kBackdrop},
                   {right - 1, kBackdrop},
                   {right, kBackdrop}};
    for (const auto& sample : samples)
        EXPECT_TRUE(testkit::Near(at(sample.x, y), sample.colour))
            << sample.x << std::hex << " " << at(sample.x, y);
}

} // namespace
