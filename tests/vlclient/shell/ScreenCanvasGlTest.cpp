// A page from markup drawn through the UI manager and the screen canvas into the engine's screen batches and
// onto the OpenGL device, read back pixel by pixel.
#include "vlclient/shell/ScreenCanvas.h"

#include "game_engine/core/Engine3d.h"
#include "game_engine/render/RenderCore.h"
#include "testkit/GlScreenPipeline.h"
#include "testkit/GlTestDevice.h"
#include "testkit/TestEngine.h"
#include "testkit/ui/FreshUIManager.h"
#include "ui/core/UILoader.h"
#include "ui/core/UIManager.h"
#include "ui/core/UIPage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

// Loads a small page from markup, makes it the UI manager's root and renders it through a screen
// canvas onto an OpenGL device. Single pixels are then read back and compared with the markup's
// colours. The device calls share one run object, which gathers their results and the pixels, so
// checks on both wait until drawing is over.
constexpr uint32_t kNavy = 0x000080, kRed = 0xFF0000, kGreen = 0x00FF00;

// A navy page with a red 16-pixel square at (8, 8) and a green bar running off the right edge.
constexpr const char* kPageMarkup =
    "<Page name='Screen' Size='64,64' BackgroundColor='#000080' BackgroundOpacity='1'>"
    "<Page name='Square' Location='8,8' Size='16,16' BackgroundColor='#FF0000' BackgroundOpacity='1'/>"
    "<Page name='Bar' Location='48,40' Size='32,8' BackgroundColor='#00FF00' BackgroundOpacity='1'/>"
    "</Page>";

TEST(ScreenCanvasGlTest, APageFromMarkupLandsOnItsPixels)
{
    // Declared outside the inner block so that it outlives the engine, pipeline and canvas, which
    // are destroyed first.
    std::unique_ptr<platform::GlDevice> device = testkit::MakeGlDevice();
    ASSERT_TRUE(device);
    testkit::FreshUIManager freshUI;
    {
        testkit::TestEngine engine;
        engine->SetScreenWidth(float(testkit::kSize));
        engine->SetScreenHeight(float(testkit::kSize));
        RenderCore::Get()->SetDevice(device.get());
        testkit::UiNullMaterials materials;
        testkit::GlScreenPipeline pipeline(*device);

        UILoader loader;
        UIObjectList tops;
        ASSERT_TRUE(loader.LoadFromBuffer(kPageMarkup, tops, false));
        ASSERT_FALSE(tops.empty());
        auto* page = dynamic_cast<UIPage*>(tops.front());
        ASSERT_NE(page, nullptr);
        UIManager& manager = UIManager::Instance();
        manager.SetRootPage(page);

        ScreenCanvas canvas({int32_t(testkit::kSize), int32_t(testkit::kSize)});
        canvas.SetClipEnabled(true);
        canvas.SetClipRect({0, 0, int32_t(testkit::kSize) - 1, int32_t(testkit::kSize) - 1});
        testkit::Run run;
        // Clears to black, not navy, so a navy sample shows that the page's own background was
        // drawn.
        run(device->Clear(platform::kClearTarget, 0xFF000000, 1.0f, 0));
        run(device->BeginScene());
        ASSERT_TRUE(canvas.BeginFrame());
        manager.Render(canvas);
        // Must come before EndScene, so that batches still pending are drawn inside the scene.
        canvas.Flush();
        run(device->EndScene());
        testkit::ReadFront(*device, run);
        manager.SetRootPage(nullptr);
        // The render core is reached globally and would otherwise keep a pointer to the device
        // after this test frees it.
        RenderCore::Get()->SetDevice(nullptr);

        for (size_t i = 0; i < run.results.size(); ++i)
            EXPECT_EQ(run.results[i], platform::kGfxOk) << "device call " << i;
        // One polygon for each of the three page backgrounds.
        EXPECT_EQ(pipeline.polygons, 3);
        EXPECT_GE(pipeline.flushes, 1);
        ASSERT_EQ(run.pixels.size(), size_t(testkit::kSize) * testkit::kSize);
        // Samples sit on both sides of each edge: the square starts at 8 and is 16 wide, so 23 is
        // its last red column and 24 is navy. The bar would reach column 79 but is cut at the
        // screen edge, so 63 is still green.
        const struct {
            uint32_t x, y, colour;
        } samples[] = {
            {0, 0, kNavy},    {63, 63, kNavy},  {8, 8, kRed},    {23, 23, kRed},
            {7, 8, kNavy},    {24, 8, kNavy},   {8, 7, kNavy},   {8, 24, kNavy},
            {48, 40, kGreen}, {63, 47, kGreen}, {47, 40, kNavy}, {63, 48, kNavy},
        };
        for (const auto& s : samples)
            EXPECT_TRUE(testkit::Near(run.At(s.x, s.y), s.colour))
                << s.x << "," << s.y << ": " << std::hex << run.At(s.x, s.y);
    }
}

} // namespace
