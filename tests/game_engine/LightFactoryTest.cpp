// Tests of the named lights: the "lc_" keywords read from the compiled list, lookups with and without
// creation, light cycles on the engine clock, blends, and a light sent to the device by the renderer.
#include "game_engine/render/LightFactory.h"

#include "game_engine/core/EngineCommandParser.h"
#include "game_engine/core/EngineSinTable.h"
#include "game_engine/render/Light.h"
#include "game_engine/render/LightModifier.h"
#include "game_engine/render/RenderCore.h"

#include "KeywordListFiles.h"
#include "platform/gfx/RecordingDevice.h"
#include "testkit/CapturingLogSink.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Light sections are written as keyword text, compiled to a list and read back when a factory
// looks a light up by name. Keywords fill the current light, whether they come from the list or
// are run directly through the parser. The core supplies the engine clock on which light cycles
// depend, so the cycle tests set the time before they ask for the current light. The last test
// follows such a light through the renderer to the device.
class LightFactoryTest : public ::testing::Test {
protected:
    LightFactoryTest() { EngineSinTable::Build(); }

    // The light a section defines, read through the compiled list by a new factory; valid until the next
    // call.
    const Light& Defined(const std::string& lines)
    {
        files.Compile("light3d", "lc_begin", "lc_begin lamp\n" + lines + "\nlc_end\n");
        // The old factory is destroyed first; a plain assignment would build the new one while the
        // old one still existed, and LightFactory::Get() refers to a single current factory.
        factory.reset();
        factory = std::make_unique<LightFactory>();
        // With creation off, a section that was not read gives null instead of a default light
        // that would hide the failure.
        const Light* light = factory->GetLight(InternedName("lamp"), false);
        // The ASSERT macros return without a value and cannot be used in a function returning a
        // reference, hence the fallback light below.
        EXPECT_NE(light, nullptr) << lines;
        static const Light none;
        return light ? *light : none;
    }

    // Sets the engine clock to the time.
    void At(float seconds) { core.SetFrameTime(seconds - core.GetEngineTime()); }

    testkit::CapturingLogSink log;
    EngineCommandParser parser;
    testkit::KeywordListFiles files;
    RenderCore core;
    std::unique_ptr<LightFactory> factory;
};

TEST_F(LightFactoryTest, KeywordsFillTheLight)
{
    const Light& plain = Defined("");
    EXPECT_EQ(plain.type, Light::kDirectional);
    EXPECT_EQ(plain.direction.z, 1.0f) << "a light without a direction keeps (0, 0, 1)";
    EXPECT_EQ(plain.fogColor, 0x00808080u);
    EXPECT_EQ(plain.yon, 600.0f);
    EXPECT_EQ(plain.flags, 0u);
    EXPECT_TRUE(Light::IsValidHandle(&plain.handle));

    struct Case {
        const char* lines;
        bool (*check)(const Light&);
    };
    // Odd input has fixed results here: an attenuation0 of 0 becomes 1, hex digits are read up to
    // the first other character (12g4 gives 0x12), an unknown type keeps the earlier one, and a
    // flicker of -1 clears the flag again.
    const Case cases[] = {
        {"lc_direction 0 0 0",
         [](const Light& l) {
             // Angles of zero point along +x, unlike a light with no direction line, which keeps
             // +z.
             return l.direction.x == 1.0f && l.direction.y == 0.0f && l.direction.z == 0.0f;
         }},
        {"lc_direction 0 0 90",
         [](const Light& l) {
             // The third angle, in degrees, turns the direction about z from +x to +y.
             return std::fabs(l.direction.x) < 1e-3f && std::fabs(l.direction.y - 1.0f) < 1e-3f;
         }},
        {"lc_attenuation0 0", [](const Light& l) { return l.attenuation0 == 1.0f; }},
        {"lc_attenuation0 0.5\nlc_attenuation1 2\nlc_attenuation2 x",
         [](const Light& l) {
             return l.attenuation0 == 0.5f && l.attenuation1 == 2.0f && l.attenuation2 == 0.0f;
         }},
        {"lc_fogcolor ff00ff00", [](const Light& l) { return l.fogColor == 0xFF00FF00u; }},
        {"lc_fogcolor 12g4", [](const Light& l) { return l.fogColor == 0x12u; }},
        {"lc_type SPOT", [](const Light& l) { return l.type == Light::kSpot; }},
        {"lc_type point\nlc_type lamp", [](const Light& l) { return l.type == Light::kPoint; }},
        {"lc_diffuse 80FF0000\nlc_ambient 000000ff",
         [](const Light& l) {
             // Colours are written as alpha, red, green, blue: 80FF0000 is full red with alpha 128
             // / 255. Specular is not mentioned in the section and keeps its default.
             return l.diffuse.r == 1.0f && l.diffuse.g == 0.0f &&
                    std::fabs(l.diffuse.a - 128 / 255.0f) < 1e-6f && l.ambient.b == 1.0f &&
                    l.ambient.a == 0.0f && l.specular.r == 1.0f;
         }},
        {"lc_position 1 -2 3.5",
         [](const Light& l) { return l.position.y == -2.0f && l.position.z == 3.5f; }},
        {"lc_range 3", [](const Light& l) { return l.range == 3.0f && l.rangeSquared == 9.0f; }},
        {"lc_theta 0.5\nlc_phi 1\nlc_falloff 2",
         [](const Light& l) { return l.theta == 0.5f && l.phi == 1.0f && l.falloff == 2.0f; }},
        {"lc_yon 900\nlc_fogstart 0.1\nlc_fogend 0.95",
         [](const Light& l) { return l.yon == 900.0f && l.fogStart == 0.1f && l.fogEnd == 0.95f; }},
        {"lc_flicker 0.25", [](const Light& l) { return l.flicker == 0.25f && l.flags == Light::kFlicker; }},
        {"lc_flicker 0.25\nlc_flicker -1", [](const Light& l) { return l.flags == 0u; }},
        // Another word count, or no current light, changes nothing.
        {"lc_range 3 4\nlc_position 1 2\nlc_yon\nlc_end\nlc_range 7",
         [](const Light& l) { return l.range == 1.0f && l.position.x == 0.0f && l.yon == 600.0f; }},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(c.check(Defined(c.lines))) << c.lines;
}

TEST_F(LightFactoryTest, LookupsReplayTheListAndCreateOnlyWhenAsked)
{
    files.Compile("light3d", "lc_begin", "lc_begin sun\nlc_range 5\nlc_end\nlc_begin moon\nlc_end\n");
    // The fixture's own factory is still empty in this test, so this is the only one and Get()
    // must return it.
    LightFactory lights;
    EXPECT_EQ(LightFactory::Get(), &lights);
    Light* sun = lights.GetLight(InternedName("sun"), false);
    ASSERT_NE(sun, nullptr);
    EXPECT_EQ(sun->range, 5.0f);
    parser.ExecuteLines("lc_begin sun\nlc_yon 100\nlc_end");
    EXPECT_EQ(sun->range, 5.0f) << "a second begin does not reset the light";
    EXPECT_EQ(sun->yon, 100.0f);
    // Asking for creation makes no second light when the name is already known.
    EXPECT_EQ(lights.GetLight(InternedName("sun"), true), sun);
    EXPECT_EQ(lights.GetLight(InternedName("star"), false), nullptr);
    Light* star = lights.GetLight(InternedName("star"), true);
    ASSERT_NE(star, nullptr);
    EXPECT_EQ(star->type, Light::kDirectional);
    // A created light is registered under its name, so a later lookup without creation finds the
    // same object.
    EXPECT_EQ(lights.GetLight(InternedName("star"), false), star);

    // Keywords typed after a creation fill the created light, which is current.
    parser.ExecuteLines("lc_range 9");
    EXPECT_EQ(star->range, 9.0f);
}

TEST_F(LightFactoryTest, ACycleFadesToItsTargetAndBack)
{
    // The day section names night before night's own section appears in the list, so night has to
    // be read while day is still being filled. The lc_yon line comes after the cycle line to show
    // that later keywords go to day again.
    files.Compile(
        "light3d", "lc_begin",
        "lc_begin day\nlc_diffuse ff000000\nlc_range 10\nlc_light_cycle night 2 1 3\nlc_yon 1000\nlc_end\n"
        "lc_begin night\nlc_diffuse ffffffff\nlc_range 20\nlc_fogcolor 80402010\nlc_end\n"
        "lc_begin still\nlc_light_cycle night 0 0 0\nlc_end\n"
        "lc_begin snap\nlc_light_cycle night 2 0 3\nlc_end\n"
        "lc_begin lost\nlc_light_cycle nowhere 2 1 3\nlc_end\n");
    LightFactory lights;
    Light& day = *lights.GetLight(InternedName("day"), false);
    Light& night = *lights.GetLight(InternedName("night"), false);
    EXPECT_EQ(day.yon, 1000.0f) << "the target's section ran, then the day light was current again";
    EXPECT_EQ(day.flags, Light::kCycle);
    // The numbers are hold 2, fade 1, target hold 3, and the fade is used both ways: 2 + 1 + 3 + 1
    // = 7.
    EXPECT_EQ(day.cyclePeriod, 7.0f);

    const struct {
        float time;
        float range; // day 10, night 20
    } moments[] = {{0.0f, 10.0f}, {1.9f, 10.0f},  {2.5f, 15.0f}, {4.0f, 20.0f}, {5.9f, 20.0f},
                   {6.5f, 15.0f}, {7.25f, 10.0f}, {9.5f, 15.0f}, {13.5f, 15.0f}};
    for (const auto& m : moments) {
        At(m.time);
        EXPECT_NEAR(day.GetCurrent().range, m.range, 1e-3f) << "at " << m.time;
    }
    At(2.5f);
    const Light& halfway = day.GetCurrent();
    EXPECT_NEAR(halfway.diffuse.r, 0.5f, 1e-5f);
    // Day has the default fog 00808080 and night 80402010; the red byte, for example, is (0x80 +
    // 0x40) / 2 = 0x60.
    EXPECT_EQ(halfway.fogColor, 0x40605048u) << "each 8-bit channel blends and rounds";
    At(4.0f);
    // While the target holds, the target light itself is returned, not a blended copy.
    EXPECT_EQ(&day.GetCurrent(), &night);

    // A period not above 0 sets no cycle; a fade of 0 jumps between the two.
    Light& still = *lights.GetLight(InternedName("still"), false);
    EXPECT_EQ(still.flags & Light::kCycle, 0u);
    EXPECT_EQ(&still.GetCurrent(), &still);
    Light& snap = *lights.GetLight(InternedName("snap"), false);
    // The period is 2 + 0 + 3 + 0 = 5, so 5.0 wraps to the start. The times at 2 and 5 sit on the
    // jumps, where dividing by a fade of 0 would give NaN.
    for (float time : {0.0f, 1.99f, 2.0f, 4.99f, 5.0f, 6.0f}) {
        At(time);
        const Light& current = snap.GetCurrent();
        EXPECT_EQ(&current, time < 2.0f || time >= 5.0f ? &snap : &night) << time;
        EXPECT_FALSE(std::isnan(current.range));
    }
    EXPECT_EQ(lights.GetLight(InternedName("lost"), false)->flags, 0u) << "no target, no cycle";
}

TEST_F(LightFactoryTest, BlendsAndModifiersKeepChannelsInRange)
{
    Light a, b, out;
    a.fogColor = 0x10FF0000;
    b.fogColor = 0x2000FF80;
    a.range = 2.0f;
    b.range = 4.0f;
    a.type = Light::kSpot;
    a.theta = 0.3f;
    out.theta = 0.9f;
    out.Interpolate(a, b, 0.25f);
    // At a quarter of the way alpha is 0x10 + 4 = 0x14, red 191.25 rounds to 0xBF, green 63.75 to
    // 0x40, and blue is 32 = 0x20.
    EXPECT_EQ(out.fogColor, 0x14BF4020u);
    EXPECT_EQ(out.range, 2.5f);
    // The type is not blended: it comes from the first light, as b is still directional.
    EXPECT_EQ(out.type, Light::kSpot);
    EXPECT_EQ(out.theta, 0.9f) << "cone angles are not blended";
    out.Interpolate(a, b, 2.0f);
    // At weight 2 red would be 255 - 510 = -255 and green 510, while alpha, 0x10 + 0x20 = 0x30,
    // needs no limit.
    EXPECT_EQ(out.fogColor, 0x3000FFFFu) << "channels beyond the ends stop at 0 and 255";

    LightModifier modifier;
    // The values are red, green, blue, alpha, then the mode; kReplace discards the old fog colour,
    // its alpha included.
    modifier.fogColor = {1.0f, 0.0f, 0.0f, 1.0f, LightModifier::kReplace};
    out.fogColor = 0x00123456;
    out.ApplyModifier(modifier);
    EXPECT_EQ(out.fogColor, 0xFFFF0000u);

    // A fog channel blended below 0 stays dark instead of turning full.
    modifier.Reset();
    // A weight just above 1 overshoots: red 1 blended towards 0 gives 1 x (1 - 1.01) = -0.01.
    modifier.weight = 1.01f;
    modifier.fogColor = {0.0f, 1.0f, 1.0f, 1.0f, LightModifier::kBlend};
    out.fogColor = 0xFF01FFFF;
    out.ApplyModifier(modifier);
    EXPECT_EQ(out.fogColor, 0xFF00FFFFu);

    out.type = Light::kDirectional;
    uint32_t colour = 0;
    float yon = 0, start = 0, end = 0;
    EXPECT_TRUE(out.GetFog(colour, yon, start, end));
    EXPECT_EQ(colour, 0xFF00FFFFu);
    out.type = Light::kPoint;
    colour = 7;
    // A point light has no fog to give, and the caller's values must stay as they were.
    EXPECT_FALSE(out.GetFog(colour, yon, start, end));
    EXPECT_EQ(colour, 7u);
}

TEST_F(LightFactoryTest, TheRendererSendsACyclingLightAsItIsNow)
{
    files.Compile("light3d", "lc_begin",
                  "lc_begin warm\nlc_diffuse ffff0000\nlc_light_cycle cold 1 2 1\nlc_end\n"
                  "lc_begin cold\nlc_diffuse ff0000ff\nlc_end\n");
    LightFactory lights;
    platform::RecordingDevice device;
    core.SetDevice(&device);
    core.SetGlobalLight(InternedName("warm"));
    // The clock moves after the light is chosen, so the blend has to be worked out when the light
    // is applied. Warm holds until 1 and fades until 3, which makes 2 the midpoint.
    At(2.0f);
    core.ApplyLightSet(0, core.GetGlobalLight(), nullptr);
    platform::Light sent;
    device.GetLight(0, sent);
    // Red falls from 1 to 0 while blue rises from 0 to 1, so both are 0.5.
    EXPECT_NEAR(sent.diffuse.r, 0.5f, 1e-5f);
    EXPECT_NEAR(sent.diffuse.b, 0.5f, 1e-5f);
}

} // namespace
