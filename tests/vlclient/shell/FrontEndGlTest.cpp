// The shipped login page drawn the way the program draws it: markup and font from data/startup, the
// program's image canvases, the engine's own materials, textures and screen batches, onto the OpenGL
// device, read back pixel by pixel.
#include "game_engine/core/Engine3d.h"
#include "game_engine/render/RenderCore.h"
#include "platform/sys/FileSystem.h"
#include "testkit/TempDir.h"
#include "testkit/TestEngine.h"
#include "testkit/ui/FreshUIManager.h"
#include "testkit/vlclient/FrontEndHarness.h"
#include "testkit/vlclient/UIOnGl.h"
#include "ui/core/UILoader.h"
#include "ui/core/UIManager.h"
#include "ui/core/UIPage.h"
#include "utils/DatabaseManager.h"
#include "vlclient/shell/ScreenCanvas.h"
#include "vlclient/shell/TextureCanvas.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kWidth = 1024, kHeight = 768;

// Pixels of the area whose brightest channel passes the threshold.
int LitPixels(const std::vector<uint32_t>& pixels, int left, int top, int width, int height, int threshold)
{
    int lit = 0;
    for (int y = top; y < top + height; ++y)
        for (int x = left; x < left + width; ++x) {
            const uint32_t p = pixels[size_t(y) * kWidth + size_t(x)];
            const int brightest =
                std::max({testkit::Channel(p, 16), testkit::Channel(p, 8), testkit::Channel(p, 0)});
            if (brightest > threshold)
                ++lit;
        }
    return lit;
}

TEST(FrontEndGlTest, TheLoginPageDrawsItsLabelsInTheShippedFont)
{
    std::unique_ptr<platform::GlDevice> device = testkit::MakeGlScreen(kWidth, kHeight);
    ASSERT_TRUE(device);
    testkit::FreshUIManager freshUI;
    {
        testkit::TestEngine engine(nullptr, &testkit::TestEngine::kSmallPools);
        ASSERT_NO_FATAL_FAILURE(testkit::AddShippedFontImages(engine));
        engine->SetScreenWidth(float(kWidth));
        engine->SetScreenHeight(float(kHeight));
        RenderCore::Get()->SetDevice(device.get());

        // The markup comes from the shipped folder, images by name from the program's canvas factory.
        ASSERT_NO_FATAL_FAILURE(testkit::UseStartupDatabase());
        TextureCanvasFactory images;
        UIManager& manager = UIManager::Instance();
        manager.AddCanvasFactory(&images);
        UIPage* root = testkit::LoadShippedRoot();
        ASSERT_NE(root, nullptr);
        auto* login = dynamic_cast<UIPage*>(root->FindObject("/Login"));
        ASSERT_NE(login, nullptr);
        login->SetVisible(true);
        manager.SetMouseLocation({200, 120});

        const std::vector<uint32_t> pixels =
            testkit::DrawUIFrame(*device, kWidth, kHeight, platform::kClearTarget | platform::kClearZBuffer)
                .pixels;
        manager.SetRootPage(nullptr);
        RenderCore::Get()->SetDevice(nullptr);
        DatabaseManager::Destroy();

        ASSERT_EQ(pixels.size(), size_t(kWidth) * kHeight);
        // The page's fills: its background, the frame, a text box.
        const struct {
            int x, y;
            uint32_t colour;
        } fills[] = {{100, 100, 0x0B141D}, {500, 261, 0x5B7C99}, {314, 350, 0x5B7C99}, {600, 333, 0x1A2633}};
        for (const auto& fill : fills)
            EXPECT_TRUE(testkit::Near(pixels[size_t(fill.y) * kWidth + size_t(fill.x)], fill.colour))
                << fill.x << "," << fill.y << ": " << std::hex
                << pixels[size_t(fill.y) * kWidth + size_t(fill.x)];
        // The labels and the buttons' captions are text: some of their pixels are bright, most are not.
        const struct {
            int left, top, width, height;
        } texts[] = {{362, 300, 300, 20}, {362, 352, 300, 20}, {362, 410, 140, 26}, {522, 410, 140, 26}};
        for (const auto& text : texts) {
            const int lit = LitPixels(pixels, text.left, text.top, text.width, text.height, 160);
            EXPECT_GT(lit, 30) << "text at " << text.left << "," << text.top;
            EXPECT_LT(lit, text.width * text.height / 3) << "text at " << text.left << "," << text.top;
        }
        // The pointer is drawn at the mouse with its tip there: bright inside its dark outline.
        EXPECT_GT(LitPixels(pixels, 200, 120, 12, 16, 160), 60);
        EXPECT_EQ(LitPixels(pixels, 196, 116, 3, 3, 160), 0) << "nothing above and left of the tip";
        // Outside the texts and the pointer nothing is that bright.
        EXPECT_EQ(LitPixels(pixels, 0, 0, 300, 90, 160), 0);
    }
}

} // namespace
