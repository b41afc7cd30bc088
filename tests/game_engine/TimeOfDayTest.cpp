// Tests of the time of day: sets read from the compiled list, the clock, the blend of the hours' lights round
// the day, the blend light, the modifier's modes and the result handed to the renderer.
#include "game_engine/render/TimeOfDay.h"

#include "game_engine/core/EngineCommandParser.h"
#include "game_engine/render/LightFactory.h"
#include "game_engine/render/RenderCore.h"

#include "KeywordListFiles.h"
#include "testkit/CapturingLogSink.h"

#include <gtest/gtest.h>

namespace {

constexpr float kHour = 3600.0f;

class TimeOfDayTest : public ::testing::Test {
protected:
    TimeOfDayTest()
    {
        // Each light's range tells which light, or which blend of them, the result is.
        files.Compile("light3d", "lc_begin",
                      "lc_begin dawn\nlc_range 0\nlc_diffuse ff000000\nlc_end\n"
                      "lc_begin dusk\nlc_range 12\nlc_diffuse ffffffff\nlc_end\n"
                      "lc_begin storm\nlc_range 100\nlc_end\n");
        files.Compile("timeofday", "tod_begin",
                      "tod_begin day\ntod_time dawn 6am 0\ntod_time dusk 6PM 1.5\ntod_end\n"
                      "tod_begin one\ntod_time dawn 12pm 0\ntod_end\n"
                      "tod_begin gap\ntod_time dawn 6am 0\ntod_time nowhere 12pm 0\ntod_time dusk 6pm 0\n"
                      "tod_begin odd\ntod_time dawn 13pm 0\ntod_time dawn 1am\ntod_time dusk 2am 0 0\n"
                      "tod_begin lost\ntod_time nowhere 1am 0\n");
    }

    // The range of the result at an hour of the day.
    float RangeAt(float hour)
    {
        day.SetTime(hour * kHour);
        day.Update(0.0f, true);
        return day.GetResult().range;
    }

    testkit::CapturingLogSink log;
    EngineCommandParser parser;
    testkit::KeywordListFiles files;
    LightFactory lights;
    RenderCore core;
    TimeOfDay day;
};

TEST_F(TimeOfDayTest, TheHoursBlendRoundTheDay)
{
    day.Select(InternedName("day"));
    EXPECT_EQ(day.GetSetName(), InternedName("day"));
    EXPECT_EQ(day.GetHour(18).time, 18 * kHour);
    EXPECT_EQ(day.GetHour(18).value, 1.5f);
    const struct {
        float hour, range;
    } moments[] = {{6, 0}, {12, 6}, {18, 12}, {21, 9}, {3, 3}, {0, 6}, {5.5f, 0.5f}};
    for (const auto& m : moments)
        EXPECT_NEAR(RangeAt(m.hour), m.range, 1e-4f) << m.hour << ":00";
    EXPECT_NEAR(day.GetResult().diffuse.r, 0.5f / 12.0f, 1e-5f) << "half an hour before dawn";
    EXPECT_EQ(core.GetGlobalLight(), &day.GetResult()) << "the result is the renderer's global light";

    day.Select(InternedName("one"));
    EXPECT_FALSE(day.GetHour(6).defined) << "a new set clears the hours";
    for (float hour : {0.0f, 11.0f, 12.0f, 23.9f})
        EXPECT_EQ(RangeAt(hour), 0.0f) << hour;

    // An hour whose light does not exist is passed over: the blend runs from 6:00 to 18:00.
    day.Select(InternedName("gap"));
    EXPECT_NEAR(RangeAt(9), 3.0f, 1e-4f);
    EXPECT_NEAR(RangeAt(15), 9.0f, 1e-4f);

    day.Select(InternedName("odd"));
    for (int hour = 0; hour < TimeOfDay::kHours; ++hour)
        EXPECT_FALSE(day.GetHour(hour).defined) << "bad hour words and word counts change nothing: " << hour;

    // Without a usable hour the global light is left as it was.
    day.Select(InternedName("lost"));
    core.SetGlobalLightRecord(nullptr);
    day.Update(kHour, true);
    EXPECT_EQ(core.GetGlobalLight(), nullptr);
}

TEST_F(TimeOfDayTest, TheClockRunsByTheScaleAndWrapsEveryDay)
{
    EXPECT_EQ(day.GetTime(), 36000.0f);
    day.SetTimeScale(60.0f);
    day.Update(1.0f, false);
    EXPECT_EQ(day.GetClock(), 36060.0f);
    EXPECT_EQ(day.GetTime(), 36060.0f);

    day.SetTime(86400.0f * 3 + 7200.0f);
    EXPECT_EQ(day.GetTime(), 86400.0f * 3 + 7200.0f);
    day.Update(0.0f, false);
    EXPECT_EQ(day.GetTime(), 7200.0f);
    EXPECT_EQ(core.GetGlobalLight(), nullptr) << "no light without the apply flag";

    day.SetTimeScale(1.0f);
    day.SetTime(60.0f);
    day.Update(-120.0f, false);
    EXPECT_EQ(day.GetTime(), 86340.0f) << "a clock run backwards past midnight is 23:59";
}

TEST_F(TimeOfDayTest, AHugeSpeedNeverTakesTheClockOutOfTheDay)
{
    // Speeds that run a day in a fraction of a frame are taken; those whose steps no float resolves to the
    // second, or that overflow, are refused with one line each, however many frames they last.
    const struct {
        float speed;
        float seconds;
        bool refused;
    } cases[] = {
        {1e6f, 0.1f, false},          {-1e6f, 0.1f, false},          {1e8f, 0.1f, false},
        {1e30f, 0.016f, true},        {1e37f, 0.1f, true},           {3.4e38f, 0.05f, true},
        {-3.4e38f, 0.1f, true},       {3.4e38f, 10.0f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.speed);
        day.SetTime(7200.0f);
        day.SetTimeScale(c.speed);
        log.Clear();
        for (int frame = 0; frame < 1000; ++frame) {
            day.Update(c.seconds, false);
            ASSERT_TRUE(day.GetTime() >= 0.0f && day.GetTime() < TimeOfDay::kSecondsPerDay) << day.GetTime();
            ASSERT_TRUE(day.GetClock() >= 0.0f && day.GetClock() < TimeOfDay::kSecondsPerDay);
        }
        EXPECT_EQ(log.Lines().size(), c.refused ? 1u : 0u);
        if (c.refused) {
            EXPECT_EQ(day.GetTime(), 7200.0f) << "the clock stays";
            EXPECT_NE(log.Lines()[0].text.find("Refused a step of"), std::string::npos) << log.Lines()[0].text;
        }
    }
    // Back to a plain speed, the clock runs again; a huge speed after it is said again.
    day.SetTimeScale(1.0f);
    day.Update(1.0f, false);
    EXPECT_EQ(day.GetTime(), 7201.0f);
    log.Clear();
    day.SetTimeScale(1e30f);
    day.Update(1.0f, false);
    EXPECT_EQ(log.Lines().size(), 1u);
}

TEST_F(TimeOfDayTest, TheBlendLightAndTheModifierComeOnTop)
{
    day.Select(InternedName("day"));
    EXPECT_TRUE(day.SetBlendLight(InternedName("storm"), 0.5f));
    EXPECT_NEAR(RangeAt(12), 53.0f, 1e-4f);
    EXPECT_FALSE(day.SetBlendLight(InternedName("nowhere"), 0.9f));
    EXPECT_NEAR(RangeAt(12), 6.0f, 1e-4f) << "the blend light is gone";

    // At 12:00 the range is 6 and the diffuse red 0.5; the modifier's values are 2 and 0.1, its weight 0.25.
    const struct {
        int32_t mode;
        float range, red;
    } modes[] = {{LightModifier::kKeep, 6.0f, 0.5f},
                 {LightModifier::kBlend, 5.0f, 0.4f},
                 {LightModifier::kScale, 12.0f, 0.05f},
                 {LightModifier::kReplace, 2.0f, 0.1f},
                 {9, 6.0f, 0.5f}};
    for (const auto& m : modes) {
        day.modifier.Reset();
        day.modifier.weight = 0.25f;
        day.modifier.range = {2.0f, m.mode};
        day.modifier.diffuse = {0.1f, 0.1f, 0.1f, 0.1f, m.mode};
        EXPECT_NEAR(RangeAt(12), m.range, 1e-4f) << "mode " << m.mode;
        EXPECT_NEAR(day.GetResult().diffuse.r, m.red, 1e-5f) << "mode " << m.mode;
        EXPECT_EQ(day.GetResult().falloff, 1.0f) << "properties in mode 0 keep the light's value";
    }

    day.modifier.Reset();
    day.modifier.fogColor = {1.0f, 0.0f, 0.0f, 1.0f, LightModifier::kReplace};
    RangeAt(12);
    EXPECT_EQ(day.GetResult().fogColor, 0xFFFF0000u);
}

} // namespace
