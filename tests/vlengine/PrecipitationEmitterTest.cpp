// The keyframe curve and the precipitation emitters: key slots, clamping, linear and Hermite segments; the
// emitters' states, particle counts, ramps, fades and the lighting overrides they write.
#include "vlengine/PrecipitationEmitter.h"

#include "WeatherTestKit.h"
#include "platform/gfx/RecordingDevice.h"
#include "platform/sys/Rand.h"
#include "vlengine/KeyframeCurve.h"
#include "vlengine/ParticleRandom.h"

#include <gtest/gtest.h>

namespace {

using weathertest::WeatherEngine;

TEST(KeyframeCurveTest, SlotsFillInTimeOrderUntilFull)
{
    KeyframeCurve curve;
    EXPECT_FALSE(curve.AddKey(0, 1.0f, true, 0, 0, 0)); // no slots yet
    ASSERT_TRUE(curve.Allocate(2));
    EXPECT_EQ(curve.Key(1).time, -1);
    EXPECT_TRUE(curve.AddKey(10, 1.0f, true, 0, 0, 0));
    // A refused key uses up no slot, so the next call still fills slot 1. A time equal to the one
    // before it is accepted, and that makes segments of no length possible.
    EXPECT_FALSE(curve.AddKey(9, 2.0f, true, 0, 0, 0)); // before the key in front of the slot
    EXPECT_TRUE(curve.AddKey(10, 2.0f, true, 0, 0, 0));
    EXPECT_EQ(curve.GetLastKeyTime(), 10.0f);
    EXPECT_FALSE(curve.AddKey(20, 3.0f, true, 0, 0, 0)); // full
}

TEST(KeyframeCurveTest, OneKeyClampingAndLinearSegments)
{
    KeyframeCurve one;
    ASSERT_TRUE(one.Allocate(1));
    one.AddKey(50, 7.0f, false, 0, 0, 0);
    for (float x : {-100.0f, 0.0f, 50.0f, 1e6f})
        EXPECT_EQ(one.Evaluate(x), 7.0f);

    KeyframeCurve line;
    ASSERT_TRUE(line.Allocate(3));
    line.AddKey(100, 1.0f, true, 0, 0, 0);
    line.AddKey(200, 3.0f, true, 0, 0, 0);
    line.AddKey(400, -1.0f, true, 0, 0, 0);
    EXPECT_EQ(line.Evaluate(0.0f), 1.0f);    // before the first key
    // Halfway through a segment the value is halfway too: 1 + 0.5 (3 - 1) = 2 here, and 3 + 0.5
    // (-1 - 3) = 1 at x = 300.
    EXPECT_EQ(line.Evaluate(150.0f), 2.0f);  // first segment
    EXPECT_EQ(line.Evaluate(200.0f), 3.0f);  // on a key
    EXPECT_EQ(line.Evaluate(300.0f), 1.0f);  // second segment
    EXPECT_EQ(line.Evaluate(900.0f), -1.0f); // after the last key
}

TEST(KeyframeCurveTest, HermiteSegmentsMatchHandValues)
{
    struct Case {
        // The tension of key 0 scales its tangent by 1 - tension, so 0.5 turns the tangent 1 into
        // 0.5.
        float tension0;
        // The value at 200 changes the result at 50 as well, because the tangent at the key in the
        // middle is taken from both its neighbours.
        float value2;
        float x, expected;
    } cases[] = {
        // keys (0, 0), (100, 1), (200, value2): f = 0.5 gives h = 0.5, 0.5, 0.125, -0.125.
        {0.0f, 0.0f, 50.0f, 0.625f},  // TS = 1 (first key), TD = 0.5 (c (0 - 1) + d (1 - 0)) = 0
        {0.5f, 0.0f, 50.0f, 0.5625f}, // tension halves the first key's tangent
        {0.0f, 3.0f, 50.0f, 0.4375f}, // TD = 0.5 (2 + 1) = 1.5
        {0.0f, 0.0f, 150.0f, 0.625f}, // TS = 0.5 (1 - 1) = 0; TD at the last key = (0 - 1) = -1
    };
    for (const Case& c : cases) {
        KeyframeCurve curve;
        ASSERT_TRUE(curve.Allocate(3));
        curve.AddKey(0, 0.0f, false, c.tension0, 0, 0);
        curve.AddKey(100, 1.0f, false, 0, 0, 0);
        curve.AddKey(200, c.value2, false, 0, 0, 0);
        // The result is the sum of start value, end value, start tangent and end tangent, each
        // times its h. The first case gives 0 x 0.5 + 1 x 0.5 + 1 x 0.125 - 0 x 0.125 = 0.625; in
        // the third, the end tangent 1.5 takes off 0.1875 and leaves 0.4375.
        EXPECT_NEAR(curve.Evaluate(c.x), c.expected, 1e-6) << c.x << " " << c.tension0;
    }
}

TEST(KeyframeCurveTest, SegmentsWithoutNeighboursOrLengthStayFinite)
{
    // A first key at a time other than 0 has no key before it: its tangent is the first key's.
    KeyframeCurve late;
    ASSERT_TRUE(late.Allocate(2));
    late.AddKey(100, 0.0f, false, 0, 0, 0);
    late.AddKey(200, 1.0f, false, 0, 0, 0);
    EXPECT_NEAR(late.Evaluate(150.0f), 0.5f, 1e-6f);
    // A segment of no length (a fade of under 5 ms) is already at its end.
    KeyframeCurve instant;
    ASSERT_TRUE(instant.Allocate(2));
    instant.AddKey(0, 1.0f, true, 0, 0, 0);
    instant.AddKey(0, 0.0f, true, 0, 0, 0);
    // With two keys at time 0 the later one wins even at x = 0. Dividing by the segment's length
    // would be 0 / 0 here.
    EXPECT_EQ(instant.Evaluate(0.0f), 0.0f);
    EXPECT_EQ(instant.Evaluate(50.0f), 0.0f);
}

struct EmitterFixture : ::testing::Test {
    // The particle emitters need a device and their texture files, so both have to be ready before
    // Initialize. The emitters are locals of the tests and end before the fixture's device does,
    // which lets them release what they made on it.
    EmitterFixture()
    {
        platform::SRand(7);
        ParticleRandom::Reseed();
        engine.device = &device;
        for (const char* name : {"rain_64x64.dds", "snow_64x64.dds", "duststorm.dds"})
            files.files[name] = weathertest::SolidDds(0x80FFFFFF);
        device.BeginScene();
    }

    platform::RecordingDevice device;
    WeatherEngine engine;
    weathertest::TextureFiles files;
};

void ExpectGrey(const LightModifier::Colour& c, float g, int mode)
{
    EXPECT_FLOAT_EQ(c.r, g);
    EXPECT_FLOAT_EQ(c.g, g);
    EXPECT_FLOAT_EQ(c.b, g);
    EXPECT_EQ(c.a, 1.0f);
    EXPECT_EQ(c.mode, mode);
}

// The part of the override that rain and dust share: distance and fog are blended towards fixed
// values, while range, falloff and the three attenuations keep what they had.
void ExpectFogPulledIn(const LightModifier& o)
{
    EXPECT_EQ(o.yon.value, 400.0f);
    EXPECT_EQ(o.yon.mode, LightModifier::kBlend);
    EXPECT_EQ(o.fogStart.value, 0.0f);
    EXPECT_EQ(o.fogStart.mode, LightModifier::kBlend);
    EXPECT_EQ(o.fogEnd.value, 0.48f);
    EXPECT_EQ(o.fogEnd.mode, LightModifier::kBlend);
    for (const LightModifier::Value* v :
         {&o.range, &o.falloff, &o.attenuation0, &o.attenuation1, &o.attenuation2})
        EXPECT_EQ(v->mode, LightModifier::kKeep);
}

TEST_F(EmitterFixture, InitializeMakesTheKindsParticlesAndTexture)
{
    struct Case {
        std::unique_ptr<PrecipitationEmitter> emitter;
        int kind, capacity;
        bool cameraRelative;
    };
    Case cases[3];
    cases[0] = {std::make_unique<RainEmitter>(&engine, nullptr), ParticleSystem::kRain, 12000, false};
    cases[1] = {std::make_unique<SnowEmitter>(&engine, nullptr), ParticleSystem::kSnow, 12000, false};
    cases[2] = {std::make_unique<DustStormEmitter>(&engine, nullptr), ParticleSystem::kDust, 16, true};
    for (Case& c : cases) {
        ASSERT_TRUE(c.emitter->Initialize());
        const ParticleSystem* s = c.emitter->GetSource()->GetSystem();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->GetKind(), c.kind);
        EXPECT_EQ(s->GetCapacity(), c.capacity);
        EXPECT_EQ(s->IsCameraRelative(), c.cameraRelative);
        EXPECT_TRUE(s->HasDeviceObjects());
        EXPECT_EQ(s->GetActiveCount(), 0); // intensity 0 until set
        EXPECT_NE(c.emitter->GetTexture(), nullptr);
        EXPECT_EQ(c.emitter->GetState(), PrecipitationEmitter::kOff);
        EXPECT_EQ(c.emitter->GetFadeMultiplier(), 1.0f);
    }
    EXPECT_EQ(files.reads["rain_64x64.dds"], 1);

    // An invalidate and restore cycle releases and makes the particle buffers again.
    const size_t live = device.LiveResourceCount();
    // The three emitters share one device, so the count covers them together. The drop of two
    // comes from the rain's buffers alone, and its texture stays loaded.
    EXPECT_EQ(cases[0].emitter->InvalidateDevice(), 0);
    EXPECT_EQ(device.LiveResourceCount(), live - 2);
    EXPECT_EQ(cases[0].emitter->RestoreDevice(&device), 0);
    EXPECT_EQ(device.LiveResourceCount(), live);
}

TEST_F(EmitterFixture, InitializeFailsWithoutDeviceOrTexture)
{
    // Three different failures follow: a file that ends soon after its DDS mark, a file that is
    // not there, and no device for an emitter whose file is good.
    files.files["snow_64x64.dds"] = {'D', 'D', 'S', ' ', 1, 2}; // damaged
    files.files.erase("duststorm.dds");
    SnowEmitter snow(&engine, nullptr);
    EXPECT_FALSE(snow.Initialize());
    DustStormEmitter dust(&engine, nullptr);
    EXPECT_FALSE(dust.Initialize());
    engine.device = nullptr;
    RainEmitter rain(&engine, nullptr);
    EXPECT_FALSE(rain.Initialize());
    PrecipitationEmitter curvesOnly(&engine, nullptr);
    EXPECT_TRUE(curvesOnly.Initialize());
}

TEST_F(EmitterFixture, SetIntensityMovesStateParticlesAndLighting)
{
    RainEmitter rain(&engine, nullptr);
    ASSERT_TRUE(rain.Initialize());
    rain.SetIntensity(0.5f);
    EXPECT_EQ(rain.GetState(), PrecipitationEmitter::kRising);
    // Intensity is a share of the capacity: 0.5 of 12000 particles. The grey below is (1 - 0.5) x
    // 0.33333334 + 0.6667 = 0.8333667, so the lights darken as the rain gets heavier, down to
    // 0.6667 at full intensity.
    EXPECT_EQ(rain.GetSource()->GetSystem()->GetActiveCount(), 6000);
    const LightModifier& o = engine.lighting;
    EXPECT_EQ(o.weight, 0.5f);
    for (const LightModifier::Colour* c : {&o.diffuse, &o.specular, &o.ambient, &o.fogColor})
        ExpectGrey(*c, 0.8333667f, LightModifier::kScale);
    ExpectFogPulledIn(o);

    // The same value again changes nothing, not even the lighting.
    engine.lighting.weight = 123.0f;
    const int requests = engine.overrideRequests;
    rain.SetIntensity(0.5f);
    EXPECT_EQ(engine.overrideRequests, requests);
    EXPECT_EQ(engine.lighting.weight, 123.0f);

    // Between the ends the state tells the direction of the last change; at the ends it is kOn or
    // kOff. 1.5 is clamped to 1 and -1 to 0, so both reach an end.
    struct Step {
        float x;
        int state;
    } steps[] = {{0.25f, PrecipitationEmitter::kFalling},
                 {1.5f, PrecipitationEmitter::kOn},
                 {0.75f, PrecipitationEmitter::kFalling},
                 {-1.0f, PrecipitationEmitter::kOff}};
    for (const Step& s : steps) {
        rain.SetIntensity(s.x);
        EXPECT_EQ(rain.GetState(), s.state) << s.x;
    }
    EXPECT_EQ(rain.GetIntensity(), 0.0f);
    EXPECT_EQ(engine.lighting.weight, 1.0f); // intensity 0 writes the neutral override
    EXPECT_EQ(engine.lighting.diffuse.mode, LightModifier::kKeep);
    EXPECT_EQ(engine.lighting.yon.mode, LightModifier::kKeep);
}

TEST_F(EmitterFixture, RampRaisesByAFifthPerSecondOverFiveSeconds)
{
    SnowEmitter snow(&engine, nullptr);
    ASSERT_TRUE(snow.Initialize());
    snow.RampTo(false, 5.0f, 1.0f);
    EXPECT_EQ(snow.GetIntensity(), 0.0f); // moves on the following updates
    // Each second adds a fifth of the intensity and so 2400 of the 12000 particles. The state
    // turns to kOn when the target of 1 is reached in the fifth.
    for (int second = 1; second <= 5; ++second) {
        snow.Update(1.0f, true, 0);
        EXPECT_NEAR(snow.GetIntensity(), 0.2f * float(second), 1e-6f);
        EXPECT_EQ(snow.GetState(), second < 5 ? PrecipitationEmitter::kRising : PrecipitationEmitter::kOn);
        EXPECT_EQ(snow.GetSource()->GetSystem()->GetActiveCount(), 2400 * second);
        EXPECT_NEAR(engine.lighting.weight, 0.2f * float(second), 1e-6f);
    }
    // A steady emitter writes no override: the last one stays.
    engine.lighting.weight = 9.0f;
    snow.Update(1.0f, true, 0);
    EXPECT_EQ(engine.lighting.weight, 9.0f);

    snow.RampTo(true, 2.0f, -3.0f); // target clamped to 0
    snow.Update(1.0f, true, 0);
    EXPECT_NEAR(snow.GetIntensity(), 0.5f, 1e-6f);
    EXPECT_EQ(snow.GetState(), PrecipitationEmitter::kFalling);
    snow.Update(1.0f, true, 0);
    // The ramp lands on its target exactly. A remainder left by rounding would keep the intensity
    // just off 0, and the state could not be kOff.
    EXPECT_EQ(snow.GetIntensity(), 0.0f);
    EXPECT_EQ(snow.GetState(), PrecipitationEmitter::kOff);
}

TEST_F(EmitterFixture, FadeFreezesTheRampAndScalesOnlyTheLighting)
{
    RainEmitter rain(&engine, nullptr);
    ASSERT_TRUE(rain.Initialize());
    rain.RampTo(false, 5.0f, 1.0f);
    rain.Update(1.0f, true, 0);
    ASSERT_NEAR(rain.GetIntensity(), 0.2f, 1e-6f);
    rain.FadeTo(0.1f, 0.0f);
    // While the fade runs, the ramp stands still: intensity stays at 0.2 and the multiplier is
    // halfway from 1 to 0. The weight is 0.2 x 0.5 = 0.1, but the particle count still follows 0.2
    // alone.
    rain.Update(0.05f, true, 0);
    EXPECT_NEAR(rain.GetIntensity(), 0.2f, 1e-6f);
    EXPECT_NEAR(rain.GetFadeMultiplier(), 0.5f, 1e-6f);
    EXPECT_EQ(rain.GetSource()->GetSystem()->GetActiveCount(), 2400); // the particles do not follow
    EXPECT_NEAR(engine.lighting.weight, 0.1f, 1e-6f);
    // The rain's grey uses the faded intensity 0.1, not 0.2, which gives 0.9667. The dust test
    // below expects the plain intensity there.
    ExpectGrey(engine.lighting.diffuse, (1.0f - 0.1f) * 0.33333334f + 0.6667f, LightModifier::kScale);
    rain.Update(0.05f, true, 0);
    rain.Update(0.05f, true, 0); // the fade ends on the update after its time is up
    EXPECT_FALSE(rain.IsFadeRunning());
    EXPECT_EQ(rain.GetFadeMultiplier(), 0.0f);
    EXPECT_NEAR(rain.GetIntensity(), 0.2f, 1e-6f);
    // One more second of the ramp adds 0.2, as if the fade had taken no time. The multiplier goes
    // back to 1 on this update, so a fade to 0 holds only until then.
    rain.Update(1.0f, true, 0); // the ramp goes on where it stood
    EXPECT_NEAR(rain.GetIntensity(), 0.4f, 1e-6f);
    EXPECT_EQ(rain.GetFadeMultiplier(), 1.0f);
}

TEST_F(EmitterFixture, InactiveUpdateWritesTheNeutralOverrideEveryTime)
{
    RainEmitter rain(&engine, nullptr);
    ASSERT_TRUE(rain.Initialize());
    rain.SetIntensity(1.0f);
    rain.SetPosition({10, 20, 30});
    for (int i = 0; i < 2; ++i) {
        // The override is spoilt before each pass, so both passes prove that an inactive update
        // writes it anew, where a steady active one writes nothing.
        engine.lighting.weight = 0.3f;
        engine.lighting.fogColor.mode = LightModifier::kReplace;
        rain.Update(0.1f, false, 0);
        EXPECT_EQ(engine.lighting.weight, 1.0f);
        EXPECT_EQ(engine.lighting.fogColor.mode, LightModifier::kKeep);
        EXPECT_EQ(engine.lighting.fogColor.r, 1.0f);
    }
    // The particles still run and follow the emitter's position.
    EXPECT_EQ(rain.GetSource()->GetPosition().x, 10.0f);
    // Life above 0 shows that the particles were respawned although the emitter is inactive: that
    // flag silences the lighting, not the simulation.
    EXPECT_GT(rain.GetSource()->GetSystem()->Life()[0], 0.0f);
}

TEST_F(EmitterFixture, DustTintsBrownWhenSetAndGreyWithBrownFogWhileRamping)
{
    DustStormEmitter dust(&engine, nullptr);
    ASSERT_TRUE(dust.Initialize());
    dust.SetIntensity(0.5f);
    const LightModifier& o = engine.lighting;
    EXPECT_EQ(o.weight, 0.5f);
    EXPECT_FLOAT_EQ(o.diffuse.r, 0.54901963f);
    EXPECT_FLOAT_EQ(o.diffuse.b, 0.20784314f);
    EXPECT_EQ(o.diffuse.mode, LightModifier::kBlend);
    for (const LightModifier::Colour* c : {&o.specular, &o.ambient, &o.fogColor}) {
        EXPECT_FLOAT_EQ(c->g, 0.4f);
        EXPECT_EQ(c->mode, LightModifier::kScale);
    }
    ExpectFogPulledIn(o);

    // The fade holds this ramp back, so the intensity stays 0.5 in the update below. Half of the
    // one-second fade from 1 to 0.5 gives the multiplier 0.75 and the weight 0.375.
    dust.RampTo(false, 5.0f, 1.0f); // from 0.5
    dust.FadeTo(1.0f, 0.5f);
    dust.Update(0.5f, true, 0); // fade only: multiplier 0.75
    EXPECT_NEAR(o.weight, 0.5f * 0.75f, 1e-6f);
    const float g = (1.0f - 0.5f) * 0.33333334f + 0.6667f; // from the intensity alone
    ExpectGrey(o.diffuse, g, LightModifier::kScale);
    ExpectGrey(o.ambient, g, LightModifier::kScale);
    EXPECT_FLOAT_EQ(o.fogColor.r, 0.42745098f);
    EXPECT_FLOAT_EQ(o.fogColor.b, 0.15686275f);
    EXPECT_EQ(o.fogColor.mode, LightModifier::kBlend);
    ExpectFogPulledIn(o);
}

TEST_F(EmitterFixture, RenderDrawsTheActiveParticlesAroundTheCamera)
{
    SnowEmitter snow(&engine, nullptr);
    ASSERT_TRUE(snow.Initialize());
    snow.SetPosition({0, 0, 50});
    snow.Update(0.0f, true, 0); // position handed to the source
    snow.Update(0.0f, true, 0); // respawns around it
    // 0.01 of 12000 is 120 particles, or 240 triangles. It may be set after the updates, because
    // these also run the particles that are not drawn.
    snow.SetIntensity(0.01f);
    EXPECT_EQ(snow.Render(&device, {0, -100, 55}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}, false), 0);
    ASSERT_EQ(device.Draws().size(), 1u);
    EXPECT_EQ(device.Draws()[0].primCount, 240u);
}

} // namespace
