// The shipped cone-of-fire crosshair laid out around a weapon's cone, drawn through the UI manager and the
// screen canvas onto the OpenGL device, and read back pixel by pixel.
#include "vlclient/hud/Crosshair.h"

#include "game_engine/core/Engine3d.h"
#include "game_engine/render/RenderCore.h"
#include "game_objects/definitions/WeaponProperties.h"
#include "game_objects/model/Weapon.h"
#include "testkit/GlScreenPipeline.h"
#include "testkit/GlTestDevice.h"
#include "testkit/SourceTree.h"
#include "testkit/TestEngine.h"
#include "testkit/ui/FreshUIManager.h"
#include "ui/core/UILoader.h"
#include "ui/core/UIManager.h"
#include "ui/core/UIPage.h"
#include "vlclient/shell/ScreenCanvas.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace {

constexpr uint32_t kNavy = 0x000080, kWhite = 0xFFFFFF;
constexpr float kDegreesPerRadian = 57.29578f;

// The crosshair page as the shipped HUD markup has it.
std::string ShippedCrosshairMarkup()
{
    std::ifstream file(testkit::DataDir() + "/startup/hud.ui");
    const std::string markup((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const size_t begin = markup.find("<Page name='DefaultCrosshair'");
    const size_t end = markup.find("</Page>", begin);
    if (begin == std::string::npos || end == std::string::npos)
        return {};
    return markup.substr(begin, end + 7 - begin);
}

// Draws the root page and reads the screen back.
testkit::Run Draw(platform::GlDevice& device)
{
    ScreenCanvas canvas({int32_t(testkit::kSize), int32_t(testkit::kSize)});
    canvas.SetClipEnabled(true);
    canvas.SetClipRect({0, 0, int32_t(testkit::kSize) - 1, int32_t(testkit::kSize) - 1});
    testkit::Run run;
    run(device.Clear(platform::kClearTarget, 0xFF000000, 1.0f, 0));
    run(device.BeginScene());
    canvas.BeginFrame();
    UIManager::Instance().Render(canvas);
    canvas.Flush();
    run(device.EndScene());
    testkit::ReadFront(device, run);
    return run;
}

TEST(CrosshairGlTest, TheShippedCrosshairsEdgesLieAtTheConesRadius)
{
    std::unique_ptr<platform::GlDevice> device = testkit::MakeGlDevice();
    ASSERT_TRUE(device);
    testkit::FreshUIManager freshUI;
    testkit::TestEngine engine;
    engine->SetScreenWidth(float(testkit::kSize));
    engine->SetScreenHeight(float(testkit::kSize));
    RenderCore::Get()->SetDevice(device.get());
    testkit::UiNullMaterials materials;
    testkit::GlScreenPipeline pipeline(*device);

    // A navy screen holding the crosshair page, which centres on the screen's pixel (32, 32).
    // The UI manager holds the root page while it shows it, and lets go of it (and the crosshair) at the end.
    auto* root = new UIPage;
    root->SetName("root");
    root->SetSize({int32_t(testkit::kSize), int32_t(testkit::kSize)});
    root->SetProperty("BackgroundColor", u"#000080");
    root->SetProperty("BackgroundOpacity", u"1");
    UILoader loader;
    UIObjectList tops;
    const std::string markup = ShippedCrosshairMarkup();
    ASSERT_FALSE(markup.empty());
    ASSERT_TRUE(loader.LoadFromBuffer(markup.c_str(), tops, false));
    ASSERT_FALSE(tops.empty());
    auto* page = dynamic_cast<UIPage*>(tops.front());
    ASSERT_NE(page, nullptr);
    root->AddChild(page);
    UIManager::Instance().SetRootPage(root);

    Crosshair crosshair;
    crosshair.Attach(page);
    crosshair.SetFieldOfView(1.0f);
    // A cone of 14 pixels on the 64-pixel screen.
    WeaponProperties properties;
    Weapon weapon(&properties, 1);
    weapon.SetConeOfFire(14.0f / 64.0f * kDegreesPerRadian);
    crosshair.Update(&weapon, 0, 0, 0, 0);
    crosshair.Layout();
    crosshair.Show();
    ASSERT_NEAR(crosshair.GetRadius(), 14.0f, 0.01f);

    struct Sample {
        uint32_t x, y, colour;
    };
    const auto check = [](const testkit::Run& run, std::initializer_list<Sample> samples, const char* what) {
        for (size_t i = 0; i < run.results.size(); ++i)
            EXPECT_EQ(run.results[i], platform::kGfxOk) << what << " device call " << i;
        ASSERT_EQ(run.pixels.size(), size_t(testkit::kSize) * testkit::kSize) << what;
        for (const Sample& s : samples)
            EXPECT_TRUE(testkit::Near(run.At(s.x, s.y), s.colour))
                << what << " " << s.x << "," << s.y << ": " << std::hex << run.At(s.x, s.y);
    };
    // The edges end one pixel short of the radius on the near side and start at it on the far side; the
    // reticle's outline marks the centre, with navy between.
    check(Draw(*device), {{10, 32, kWhite}, {17, 32, kWhite}, {18, 32, kNavy}, {9, 32, kNavy},  // left edge
                          {46, 32, kWhite}, {53, 32, kWhite}, {45, 32, kNavy}, {54, 32, kNavy}, // right edge
                          {32, 10, kWhite}, {32, 17, kWhite}, {32, 18, kNavy}, {32, 9, kNavy},  // top edge
                          {32, 46, kWhite}, {32, 53, kWhite}, {32, 45, kNavy}, {32, 54, kNavy}, // bottom edge
                          {29, 32, kWhite}, {34, 29, kWhite}, {40, 40, kNavy}, {0, 0, kNavy}},
          "cone");

    // Zoomed twice: the radius doubles and the edges move out with it.
    crosshair.SetFieldOfView(0.5f);
    crosshair.Update(&weapon, 0, 0, 0, 0);
    crosshair.Layout();
    ASSERT_NEAR(crosshair.GetRadius(), 28.0f, 0.01f);
    check(Draw(*device),
          {{3, 32, kWhite},
           {4, 32, kNavy},
           {60, 32, kWhite},
           {59, 32, kNavy},
           {32, 3, kWhite},
           {32, 4, kNavy},
           {32, 60, kWhite},
           {32, 59, kNavy},
           {10, 32, kNavy},
           {46, 32, kNavy}},
          "zoomed");

    UIManager::Instance().SetRootPage(nullptr);
    RenderCore::Get()->SetDevice(nullptr);
}

} // namespace
