// Tests of the engine's performance-monitor members on a whole engine: they reach the one monitor, and its
// layer switches reach the renderer and the mesh queue.
#include "game_engine/core/Engine3d.h"
#include "game_engine/core/PerformanceMonitor.h"
#include "game_engine/render/MeshRender.h"
#include "game_engine/render/RenderCore.h"

#include "testkit/TestEngine.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// gtest builds a new fixture for each test, so each starts on its own engine, with frame and layer
// state left by no other test.
class Engine3dPerformanceTest : public ::testing::Test {
protected:
    PerformanceMonitor& Monitor() { return *PerformanceMonitor::Get(); }
    // The performance log as written so far; the engine is released first, which closes the file.
    std::string CloseAndReadLog()
    {
        // Only the inner engine is dropped. The directory belongs to the surrounding test engine
        // and can still be read, but calls through the engine must come before this one.
        engine.engine.reset();
        return engine.directory.Read("vl_performance_data.txt");
    }

    testkit::TestEngine engine;
};

TEST_F(Engine3dPerformanceTest, CpuClockReachesTheMonitorBeforeTheFirstFrame)
{
    // The speed goes in as cycles per second: 1e9 is written as 1000.00Mhz, and a sixtieth of that
    // as 16.67Mhz for one frame.
    engine->SetCpuClock(1e9f);
    engine->EndFrame();
    const std::string log = CloseAndReadLog();
    const size_t clock = log.find("CPU CLOCK SPEED: 1000.00Mhz Cycles at 60fps: 16.67Mhz\n");
    ASSERT_NE(clock, std::string::npos) << log;
    // Both positions are offsets into the same text, so the smaller one was written first: the
    // clock line has to stand ahead of the threshold entry.
    EXPECT_LT(clock, log.find("SetLogThreshold(15)")) << log;
}

TEST_F(Engine3dPerformanceTest, LoggedTextsGoToTheLogWithCommasReplaced)
{
    // The comma after "loaded" comes from the format and turns into an underscore in the log. No
    // frame has ended yet, so the line carries frame 0.
    engine->LogPerformance("map %s loaded, %d objects", "forest", 12);
    // The check below asks for 8000 of these 9000 characters in one unbroken run, so a cut may
    // fall anywhere after that.
    engine->LogPerformance("%s", std::string(9000, 'x').c_str());
    const std::string log = CloseAndReadLog();
    EXPECT_NE(log.find("FRAME:    0 : map forest loaded_ 12 objects\n"), std::string::npos) << log;
    EXPECT_NE(log.find(std::string(8000, 'x')), std::string::npos) << "a long text is cut, not dropped";
}

TEST_F(Engine3dPerformanceTest, LayerMembersSwitchTheMonitorsLayersAndTheirRendererSideEffects)
{
    RenderCore& core = *RenderCore::Get();
    MeshRender& queue = *MeshRender::Get();
    EXPECT_TRUE(engine->IsRenderLayerOn(0x800));

    engine->SetRenderLayerOff(0x800); // 3D off
    EXPECT_FALSE(engine->IsRenderLayerOn(0x800));
    // The renderer bit runs opposite to the layer: switching the layer off sets 0x400 and
    // switching it on clears it.
    EXPECT_NE(core.renderFlags & 0x400, 0u);
    engine->SetRenderLayerOn(0x800);
    EXPECT_EQ(core.renderFlags & 0x400, 0u);

    // Toggling returns the state after the flip, so the first call on a lit layer gives false and
    // the second gives true.
    EXPECT_FALSE(engine->ToggleRenderLayer(0x1000)); // mesh deformation off
    EXPECT_NE(queue.switches & MeshRender::kSkipDeformed, 0u);
    EXPECT_TRUE(engine->ToggleRenderLayer(0x1000));
    EXPECT_EQ(queue.switches & MeshRender::kSkipDeformed, 0u);

    // This layer is inverted too: flipping it off is what sets the wireframe override, hence false
    // together with "on".
    EXPECT_FALSE(engine->ToggleRenderLayer(0x80000)); // wireframe debug on
    EXPECT_NE(core.renderFlags & RenderCore::kWireframeOverride, 0u);
    engine->SetRenderLayerOn(0x80000);
    EXPECT_EQ(core.renderFlags & RenderCore::kWireframeOverride, 0u);
}

TEST_F(Engine3dPerformanceTest, TypedCommandsReachOnlyTheMonitorsKeywordsAndAreNeverFormats)
{
    engine->ExecutePerformanceCommand("pf_threshold 20");
    EXPECT_EQ(Monitor().GetLogThreshold(), 20.0f);
    // Keywords match in lower case alone. The value differs from 20, so a command that got through
    // would show in the threshold.
    engine->ExecutePerformanceCommand("PF_THRESHOLD 0.5");
    EXPECT_EQ(Monitor().GetLogThreshold(), 20.0f);
    // If this text were used as a format, %s would read arguments nobody passed and %n would write
    // through one. The log must hold the characters unchanged.
    engine->ExecutePerformanceCommand("pf_event %s%n%s");
    const std::string log = CloseAndReadLog();
    EXPECT_NE(log.find("UserEvent: %s%n%s \n"), std::string::npos) << log;
}

TEST_F(Engine3dPerformanceTest, PopMessageHandsOutKeptTextsOldestFirst)
{
    EXPECT_EQ(engine->PopMessage(), nullptr);
    for (int frame = 0; frame < 6; ++frame)
        engine->EndFrame();
    // Each switch leaves one text. The off text was made first and comes out first, and the null
    // after the second pop shows that popping removes what it returns.
    engine->SetRenderLayerOff(0x1);
    engine->SetRenderLayerOn(0x1);
    EXPECT_STREQ(engine->PopMessage(), "Sky: OFF");
    EXPECT_STREQ(engine->PopMessage(), "Sky: ON");
    EXPECT_EQ(engine->PopMessage(), nullptr);
}

TEST_F(Engine3dPerformanceTest, TimersRunOnlyOnceMonitoringHasStarted)
{
    engine->StartPerformanceTimer(PT_GAME_OBJECT);
    // Bit 0 of the flags marks a running timer. A start before the first ended frame leaves it
    // clear; the same start after EndFrame sets it, and stopping clears it again.
    EXPECT_EQ(Monitor().GetTimer(PT_GAME_OBJECT).flags & 1u, 0u) << "monitoring starts with the first frame";
    engine->EndFrame();
    engine->StartPerformanceTimer(PT_GAME_OBJECT);
    EXPECT_EQ(Monitor().GetTimer(PT_GAME_OBJECT).flags & 1u, 1u);
    engine->StopPerformanceTimer(PT_GAME_OBJECT);
    EXPECT_EQ(Monitor().GetTimer(PT_GAME_OBJECT).flags & 1u, 0u);
    engine->StartPerformanceTimer(PerformanceMonitor::kTimerCount); // out of range: ignored
}

} // namespace
