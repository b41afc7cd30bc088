// A page winked on by the mission script, drawn through the engine-backed screen canvas onto the OpenGL
// device and read back: nothing of it shows during the delay, all of it once the wink has run or been ended.
#include "vlclient/scripting/MissionScript.h"

#include "game_engine/core/Engine3d.h"
#include "game_engine/render/RenderCore.h"
#include "testkit/GlScreenPipeline.h"
#include "testkit/GlTestDevice.h"
#include "testkit/TestEngine.h"
#include "testkit/ui/FakeClock.h"
#include "testkit/ui/FreshUIManager.h"
#include "testkit/vlclient/FakeMissionScriptHost.h"
#include "testkit/vlclient/UIOnGl.h"
#include "ui/core/UILoader.h"
#include "ui/core/UIManager.h"
#include "ui/core/UIPage.h"
#include "vlclient/shell/ScreenCanvas.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace {

constexpr uint32_t kClear = 0x000000, kRed = 0xFF0000;
// The manager counts 60 ticks a second.
constexpr uint32_t kTickMs = 17;

// A transparent screen with a red pop-up page over its middle.
constexpr const char* kPageMarkup =
    "<Page name='Screen' Size='64,64'>"
    "<Page name='Popup' Location='16,16' Size='32,32' BackgroundColor='#FF0000' "
    "BackgroundOpacity='1'/>"
    "</Page>";

class MissionScriptWinkGlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        device = testkit::MakeGlDevice();
        ASSERT_TRUE(device);
        engine->SetScreenWidth(float(testkit::kSize));
        engine->SetScreenHeight(float(testkit::kSize));
        RenderCore::Get()->SetDevice(device.get());
        pipeline = std::make_unique<testkit::GlScreenPipeline>(*device);
        host.uiManager = &UIManager::Instance();
        MissionScript::SetHost(&host);
        script = MissionScript::Instance();
        UIObjectList tops;
        ASSERT_TRUE(loader.LoadFromBuffer(kPageMarkup, tops, false));
        screen = static_cast<UIPage*>(tops.front());
        UIManager::Instance().SetRootPage(screen);
        popup = screen->GetObjectFromPath("Popup", UITypeWidget);
        ASSERT_NE(popup, nullptr);
    }
    void TearDown() override
    {
        if (script != nullptr)
            script->StopAllWinks();
        MissionScript::Destroy();
        MissionScript::SetHost(nullptr);
        UIManager::Instance().SetRootPage(nullptr);
        pipeline.reset();
        RenderCore::Get()->SetDevice(nullptr);
    }
    void Run(uint32_t ticks)
    {
        for (uint32_t i = 0; i < ticks; ++i) {
            clock.Advance(kTickMs);
            UIManager::Instance().Update();
        }
    }
    // One frame of the UI on a black screen; the pixels read back.
    testkit::Run Draw()
    {
        testkit::Run run = testkit::DrawUIFrame(*device, testkit::kSize, testkit::kSize);
        EXPECT_EQ(run.pixels.size(), size_t(testkit::kSize) * testkit::kSize);
        return run;
    }
    // The pop-up's corners and middle all read the colour; the screen outside it stays clear.
    void ExpectPopup(uint32_t colour, const char* when)
    {
        const testkit::Run run = Draw();
        if (run.pixels.empty())
            return;
        const struct {
            uint32_t x, y, colour;
        } samples[] = {{16, 16, colour}, {47, 16, colour}, {16, 47, colour}, {47, 47, colour},
                       {32, 32, colour}, {15, 32, kClear}, {48, 32, kClear}, {32, 60, kClear}};
        for (const auto& s : samples)
            EXPECT_TRUE(testkit::Near(run.At(s.x, s.y), s.colour))
                << when << " at " << s.x << "," << s.y << ": " << std::hex << run.At(s.x, s.y);
    }

    testkit::FreshUIManager freshUI;
    testkit::FakeClock clock{1000};
    testkit::TestEngine engine;
    testkit::UiNullMaterials materials;
    std::unique_ptr<platform::GlDevice> device;
    std::unique_ptr<testkit::GlScreenPipeline> pipeline;
    UILoader loader;
    UIPage* screen = nullptr;
    UIBaseObject* popup = nullptr;
    testkit::FakeMissionScriptHost host;
    MissionScript* script = nullptr;
};

TEST_F(MissionScriptWinkGlTest, AWinkedPageShowsNothingDuringItsDelayAndItsOwnColourOnceIn)
{
    ExpectPopup(kRed, "before the wink");
    script->WinkOnWidget(popup, 0.65f, false);
    ExpectPopup(kClear, "at once");
    Run(36);
    ExpectPopup(kClear, "in the delay");
    // The delay and three quarters of a second more, with a tick to spare.
    Run(3 + 45 + 1);
    ExpectPopup(kRed, "after the wink");
}

TEST_F(MissionScriptWinkGlTest, EndingTheWinksShowsThePageAtOnce)
{
    script->WinkOnWidget(popup, 2.5f, true);
    Run(20);
    ExpectPopup(kClear, "in the delay");
    script->StopAllWinks();
    ExpectPopup(kRed, "when ended");
}

} // namespace
