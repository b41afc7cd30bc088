// The equipment terminal's order list drawn on the OpenGL device the way the program draws the UI, with the
// shipped texture stages, and read back: the selection frame of a clicked icon covers the icon.
#include "EquipmentHarness.h"

#include "game_engine/render/RenderCore.h"
#include "testkit/vlclient/UIOnGl.h"
#include "ui/widgets/UIImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace {

class HUDEquipmentGlTest : public terminalstest::EquipmentHarness {
protected:
    static constexpr uint32_t kWidth = 800, kHeight = 600;
    // The frame's colour and opacity.
    static constexpr uint32_t kFrame = 0xFFD27F;
    static constexpr double kFrameOpacity = 0.4;

    void SetUp() override
    {
        device = testkit::MakeGlScreen(kWidth, kHeight);
        ASSERT_TRUE(device);
        ASSERT_NO_FATAL_FAILURE(testkit::AddShippedFontImages(engine));
        ASSERT_NO_FATAL_FAILURE(stages.emplace());
        RenderCore::Get()->SetDevice(device.get());
        EquipmentHarness::SetUp();
    }
    void TearDown() override
    {
        EquipmentHarness::TearDown();
        RenderCore::Get()->SetDevice(nullptr);
    }
    std::vector<uint32_t> Draw()
    {
        hud->UpdateFrame(0.016f);
        return testkit::DrawUIFrame(*device, kWidth, kHeight, platform::kClearTarget | platform::kClearZBuffer)
            .pixels;
    }
    static uint32_t Over(uint32_t beneath, uint32_t colour, double opacity)
    {
        uint32_t mixed = 0;
        for (int shift : {0, 8, 16}) {
            const double channel =
                testkit::Channel(beneath, shift) * (1.0 - opacity) + testkit::Channel(colour, shift) * opacity;
            mixed |= uint32_t(std::lround(channel)) << shift;
        }
        return mixed;
    }

    std::unique_ptr<platform::GlDevice> device;
    std::optional<testkit::ShippedStageList> stages;
};

TEST_F(HUDEquipmentGlTest, TheSelectionFrameCoversTheClickedIcon)
{
    AddIcons({{"rifle", 67, 67}, {"rifle_ammo", 100, 50}});
    HUDEquipment* pane = Open();
    ASSERT_NE(pane, nullptr);
    const int32_t rifle = RowOf(*pane, "rifle");
    ASSERT_GE(rifle, 0);
    // The ammunition's icon, 50 wide from x 345 of the row, clicked on its right edge.
    ClickRow(rifle);
    const std::vector<uint32_t> before = Draw();
    ClickRow(rifle, 395);
    ASSERT_EQ(pane->GetSelectedItemName(), "rifle_ammo");
    auto* frame = static_cast<UIImage*>(W("OrderPage.ListPage.Selection"));
    ASSERT_TRUE(frame->IsVisible());
    const std::vector<uint32_t> after = Draw();
    ASSERT_EQ(before.size(), size_t(kWidth) * kHeight);
    ASSERT_EQ(after.size(), before.size());

    const UIRect icon = Widget(kOrderList)->GetWorldRect();
    const UIRect area = frame->GetWorldRect();
    EXPECT_EQ(area.left, icon.left + 345);
    auto at = [](int32_t x, int32_t y) { return size_t(y) * kWidth + size_t(x); };
    // Inside the frame, over the icon's corners and middle: the frame's colour over what was drawn there.
    const int32_t top = icon.top + rifle * kRowHeight;
    for (const auto& [x, y] : {std::pair{area.left + 1, top + 2}, std::pair{area.left + 48, top + 2},
                               std::pair{area.left + 1, top + 24}, std::pair{area.left + 25, top + 13}}) {
        const uint32_t expected = Over(before[at(x, y)], kFrame, kFrameOpacity);
        EXPECT_TRUE(testkit::Near(after[at(x, y)], expected, 3))
            << x - area.left << "," << y - top << std::hex << " " << after[at(x, y)] << " for " << expected;
    }
    // Left of it, between the two icons, right of it past the icon's edge above the pointer (drawn from the
    // click's point down and to the right), and below it in the next row: nothing changed.
    for (const auto& [x, y] : {std::pair{area.left - 2, top + 13}, std::pair{area.right + 4, top + 2},
                               std::pair{area.left + 25, area.bottom + 1}}) {
        const size_t beside = at(x, y);
        EXPECT_TRUE(testkit::Near(after[beside], before[beside], 2))
            << x - area.left << "," << y - top << std::hex << " " << after[beside] << " was "
            << before[beside];
    }
}

} // namespace
