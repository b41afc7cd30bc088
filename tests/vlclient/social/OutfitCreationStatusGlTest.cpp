// The outfit creation pane's status drawn the way the program draws it (the shipped HUD markup and font, the
// program's canvases, the OpenGL device) and read back: green once the outfit is founded, red once the
// founding failed.
#include "OutfitPaneFixture.h"

#include "game_engine/render/RenderCore.h"
#include "testkit/vlclient/UIOnGl.h"
#include "ui/core/UIManager.h"
#include "vlclient/hud/HUDWindow.h"
#include "vlclient/shell/TextureCanvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace outfittest {
namespace {

constexpr uint32_t kWidth = 800, kHeight = 600;

struct Tally {
    int green = 0; // about (64, 255, 64)
    int red = 0;   // about (255, 64, 64)
};

class OutfitCreationStatusGlTest : public OutfitPaneTest {
protected:
    void SetUp() override
    {
        device = testkit::MakeGlScreen(kWidth, kHeight);
        ASSERT_TRUE(device);
        ASSERT_NO_FATAL_FAILURE(testkit::AddShippedFontImages(engine));
        RenderCore::Get()->SetDevice(device.get());
        UIManager::Instance().AddCanvasFactory(&images);
        savedArea = HUDWindow::GetArea();
        HUDWindow::SetArea({0, 0, int32_t(kWidth), int32_t(kHeight)});
        OutfitPaneTest::SetUp();
        hud->ShowOutfitCreationPane();
        ASSERT_TRUE(creation->IsVisible());
    }
    void TearDown() override
    {
        OutfitPaneTest::TearDown();
        HUDWindow::SetArea(savedArea);
        RenderCore::Get()->SetDevice(nullptr);
    }

    // The status text's rectangle in one drawn frame, its pixels sorted by their dominant colour.
    Tally DrawStatus()
    {
        const UIRect area = Text("OutfitCreationPane.CreationStatus")->GetWorldRect();
        const std::vector<uint32_t> pixels =
            testkit::DrawUIFrame(*device, kWidth, kHeight, platform::kClearTarget | platform::kClearZBuffer)
                .pixels;
        Tally tally;
        if (pixels.size() != size_t(kWidth) * kHeight)
            return tally;
        for (int y = std::max(area.top, 0); y < std::min(area.bottom, int32_t(kHeight)); ++y)
            for (int x = std::max(area.left, 0); x < std::min(area.right, int32_t(kWidth)); ++x) {
                const uint32_t p = pixels[size_t(y) * kWidth + size_t(x)];
                const int r = testkit::Channel(p, 16), g = testkit::Channel(p, 8), b = testkit::Channel(p, 0);
                if (g > 160 && r < g / 2 + 40 && b < g / 2 + 40)
                    ++tally.green;
                else if (r > 160 && g < r / 2 + 40 && b < r / 2 + 40)
                    ++tally.red;
            }
        return tally;
    }

    std::unique_ptr<platform::GlDevice> device;
    TextureCanvasFactory images;
    HUDWindow::Area savedArea{};
};

TEST_F(OutfitCreationStatusGlTest, TheStatusDrawsGreenWhenFoundedAndRedWhenFailed)
{
    creation->ShowResult(true);
    hud->UpdateFrame(0.016f);
    const Tally founded = DrawStatus();
    EXPECT_GT(founded.green, 20);
    EXPECT_EQ(founded.red, 0);

    creation->ShowResult(false);
    hud->UpdateFrame(0.016f);
    const Tally failed = DrawStatus();
    EXPECT_GT(failed.red, 20);
    EXPECT_EQ(failed.green, 0);
}

} // namespace
} // namespace outfittest
