// Tests of the colour fader through the engine's gamma members, with the ramps read back from the recording
// device.
#include "game_engine/spatial/GammaControl.h"
#include "game_engine/core/Engine3d.h"

#include "platform/gfx/RecordingDevice.h"
#include "testkit/CapturingLogSink.h"
#include "testkit/TestEngine.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class GammaControlTest : public ::testing::Test {
protected:
    GammaControlTest()
    {
        engine->SetDevice(&device);
        device.ClearCalls();
    }

    size_t RampsSet() const { return device.CallsStartingWith("SetGammaRamp").size(); }
    platform::GammaRamp Ramp() const
    {
        platform::GammaRamp ramp;
        device.GetGammaRamp(ramp);
        return ramp;
    }
    GammaControl& Fader() { return *GammaControl::Get(); }

    // Declared first: the device outlives the engine.
    platform::RecordingDevice device;
    testkit::TestEngine engine;
};

TEST_F(GammaControlTest, BrightnessFadesAtItsDefaultRateAndTheRampStopsWithIt)
{
    engine->SetGamma(2.0f);
    // Eight ticks of 0.625 s: 5 s at 0.2 per second, in steps a float holds exactly.
    for (int tick = 1; tick <= 8; ++tick) {
        engine->UpdateGamma(0.625f);
        EXPECT_EQ(RampsSet(), static_cast<size_t>(tick));
    }
    EXPECT_EQ(Fader().brightness, 2.0f);
    EXPECT_EQ(Fader().active, 0);
    // Entry i is round(sqrt(i * i * 2)) * 255, clamped.
    EXPECT_EQ(Ramp().red[10], 14 * 255);
    EXPECT_EQ(Ramp().blue[255], 65535);

    engine->UpdateGamma(0.625f);
    EXPECT_EQ(RampsSet(), 8u) << "no ramp once every channel rests";
}

TEST_F(GammaControlTest, ContrastIsTheSettingTimes64AndLandsExactlyOnItsTarget)
{
    engine->SetGammaOffset(0.5f);
    engine->UpdateGamma(0.5f);
    EXPECT_EQ(Fader().contrast, 20.0f);
    EXPECT_EQ(Ramp().green[0], 20 * 255);
    engine->UpdateGamma(0.5f); // overshoots 32
    EXPECT_EQ(Fader().contrast, 32.0f);
    EXPECT_EQ(Fader().active, 0);
    EXPECT_EQ(Ramp().green[1], 33 * 255);
}

TEST_F(GammaControlTest, ShortFramesGatherIntoTicks)
{
    Fader().SetBrightnessAt(2.0f, 1.0f);
    engine->UpdateGamma(0.01f);
    EXPECT_EQ(RampsSet(), 0u);
    EXPECT_EQ(Fader().brightness, 1.0f);
    engine->UpdateGamma(0.01f);
    EXPECT_EQ(RampsSet(), 1u);
    EXPECT_FLOAT_EQ(Fader().brightness, 1.02f);
    engine->UpdateGamma(0.01f);
    EXPECT_EQ(RampsSet(), 1u);
}

TEST_F(GammaControlTest, SettersCompareWithTheCurrentValue)
{
    engine->SetGammaColor(255.0f, 255.0f, 255.0f);
    EXPECT_EQ(Fader().active, 0);
    engine->UpdateGamma(1.0f);
    EXPECT_EQ(RampsSet(), 0u) << "nothing moves, nothing is applied";

    // Only the changed colours move, downward, landing on their targets.
    Fader().SetColourAt(250.0f, 255.0f, 100.0f, 100.0f);
    EXPECT_EQ(Fader().active, GammaControl::kRed | GammaControl::kBlue);
    engine->UpdateGamma(0.1f);
    EXPECT_EQ(Fader().red, 250.0f);
    EXPECT_EQ(Fader().blue, 245.0f);
    EXPECT_EQ(Ramp().red[1], 250);
    EXPECT_EQ(Ramp().blue[1], 245);

    // Asking for the value blue has now leaves its fade toward 100 running.
    Fader().SetColourAt(250.0f, 255.0f, 245.0f, 100.0f);
    EXPECT_EQ(Fader().active, GammaControl::kBlue);
    engine->UpdateGamma(0.1f);
    EXPECT_EQ(Fader().blue, 235.0f);
}

TEST_F(GammaControlTest, ADisplayWithoutRampsIsReportedOnceAndFadesGoOn)
{
    testkit::CapturingLogSink sink;
    device.SetGammaAvailable(false);
    engine->SetGamma(1.5f);
    engine->UpdateGamma(1.0f);
    engine->UpdateGamma(1.0f);
    EXPECT_FLOAT_EQ(Fader().brightness, 1.4f);
    int reports = 0;
    for (const testkit::LoggedLine& line : sink.Lines())
        reports += line.text.find("no gamma ramp") != std::string::npos;
    EXPECT_EQ(reports, 1);
}

} // namespace
