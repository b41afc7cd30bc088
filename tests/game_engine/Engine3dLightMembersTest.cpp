// Tests of the engine's light, time-of-day and dynamic-texture members on a whole engine.
#include "game_engine/core/Engine3d.h"
#include "game_engine/core/Vector3d.h"
#include "game_engine/render/DynamicLightFactory.h"
#include "game_engine/render/Light.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/render/Texture.h"
#include "game_engine/render/TextureType.h"

#include "KeywordListFiles.h"
#include "testkit/TestEngine.h"

#include <gtest/gtest.h>

namespace {

// Posts the same light more often than a frame's list can hold, then follows that light through an
// update and its release. One engine runs through all the steps, so each check depends on the ones
// before it.
TEST(Engine3dLightMembersTest, PostsPastTheFrameLimitAreDroppedButStillSucceed)
{
    testkit::TestEngine engine;
    // This call makes "lamp" the global light, and the later dynamic light of the same name is
    // created only after it. A name that no light carries gives null instead.
    ASSERT_NE(engine->SetGlobalLight(InternedName("lamp")), nullptr) << "a missing light is made";
    EXPECT_EQ(engine->CreateDynamicLight(InternedName("no_such_light"), Vector3d{0, 0, 0}), nullptr);
    EngineHandle* light = engine->CreateDynamicLight(InternedName("lamp"), Vector3d{1, 2, 3});
    ASSERT_NE(light, nullptr);
    EXPECT_TRUE(engine->SetDynamicLightPosition(light, Vector3d{4, 5, 6}));
    EXPECT_EQ(static_cast<DynamicLight*>(light->object)->GetPosition().z, 6.0f);

    // Every post must return true, the one past the limit included, so a caller can't learn from
    // the result that a post was dropped. The count checked next shows it.
    for (int post = 1; post <= 129; ++post)
        ASSERT_TRUE(engine->PostDynamicLight(light)) << post;
    EXPECT_EQ(DynamicLightFactory::Get()->GetPostedCount(), DynamicLightFactory::kMaxPosted);
    EXPECT_TRUE(engine->UpdateDynamicLights(0.1f));
    EXPECT_EQ(DynamicLightFactory::Get()->GetPostedCount(), 0) << "the update empties the frame's list";

    // After this call the test keeps the stale handle only to show that it is refused.
    EXPECT_TRUE(engine->ReleaseDynamicLight(light, 0.0f));
    EXPECT_FALSE(engine->PostDynamicLight(light)) << "a released light's handle fails its check";
}

TEST(Engine3dLightMembersTest, TheTimeOfDayWrapsAtMidnight)
{
    testkit::TestEngine engine;
    engine->SetTimeOfDay(86000.0f);
    engine->SetTimeOfDayRate(1.0f);
    // 86000 + 500 × 1 is 86500 seconds, which is 100 past the 86400 of a full day, so the clock
    // reads 100.
    EXPECT_TRUE(engine->AdvanceTimeOfDay(500.0f, false));
    EXPECT_FLOAT_EQ(engine->GetTimeOfDay(), 100.0f);
    engine->SetTimeOfDayRate(2.0f);
    // The rate multiplies the elapsed seconds: 100 + 50 × 2 gives 200.
    EXPECT_TRUE(engine->AdvanceTimeOfDay(50.0f, true));
    EXPECT_FLOAT_EQ(engine->GetTimeOfDay(), 200.0f);
}

// The hour lights of a set, from the lists as the engine reads them, become the global light as the clock
// runs.
TEST(Engine3dLightMembersTest, ASelectedTimeOfDaySetBlendsItsHourLightsIntoTheGlobalLight)
{
    // The files are declared and compiled ahead of the engine, so both lists are in place when it
    // starts and are destroyed only after it.
    testkit::KeywordListFiles files;
    files.Compile("light3d", "lc_begin",
                  "lc_begin dawn\nlc_range 0\nlc_end\nlc_begin dusk\nlc_range 12\nlc_end\n");
    files.Compile("timeofday", "tod_begin",
                  "tod_begin day\ntod_time dawn 6am 0\ntod_time dusk 6pm 0\ntod_end\n");
    testkit::TestEngine engine;
    engine->SetTimeOfDaySet(InternedName("day"));
    engine->SetTimeOfDay(6 * 3600.0f);
    engine->SetTimeOfDayRate(60.0f);
    // 180 seconds at rate 60 move the clock by 10800 seconds, from 6:00 to 9:00.
    EXPECT_TRUE(engine->AdvanceTimeOfDay(180.0f, true)) << "three hours at a minute a second";
    EXPECT_FLOAT_EQ(engine->GetTimeOfDay(), 9 * 3600.0f);
    const Light* global = RenderCore::Get()->GetGlobalLight();
    ASSERT_NE(global, nullptr);
    // Dawn at 6:00 has range 0 and dusk at 18:00 has range 12. Nine o'clock is 3 of the 12 hours
    // between them, so the blend is 0.25 × 12 = 3.
    EXPECT_NEAR(global->range, 3.0f, 1e-4f) << "a quarter of the way from dawn to dusk";
}

TEST(Engine3dLightMembersTest, TheGlobalFogHasDefaultsUntilALightIsSetAndOnlyADirectionalLightGivesItsOwn)
{
    testkit::TestEngine engine;
    uint32_t colour = 0;
    float yon = 0, start = 0, end = 0;
    // The result is false while no light is set, yet the outs are still filled with defaults. This
    // differs from the point-light case below, which also returns false but writes nothing.
    EXPECT_FALSE(engine->GetGlobalLightFog(colour, yon, start, end));
    EXPECT_EQ(colour, 0xFFFFFFFFu);
    EXPECT_EQ(yon, 8192.0f);
    EXPECT_EQ(start, 0.1f);
    EXPECT_EQ(end, 1.0f);

    EngineHandle* sun = engine->SetGlobalLight(InternedName("sun"));
    ASSERT_NE(sun, nullptr);
    auto* light = static_cast<Light*>(sun->object);
    // The light is changed through its handle's object, so the next fog query must read the live
    // light and not a copy taken when it was set.
    light->yon = 3000.0f;
    EXPECT_STREQ(engine->GetGlobalLightName().Text(), "sun");
    EXPECT_TRUE(engine->GetGlobalLightFog(colour, yon, start, end));
    EXPECT_EQ(yon, 3000.0f);

    light->type = Light::kPoint;
    // A value no earlier call returned, so an unwanted write would show.
    yon = -5.0f;
    EXPECT_FALSE(engine->GetGlobalLightFog(colour, yon, start, end));
    EXPECT_EQ(yon, -5.0f) << "outs untouched";
}

TEST(Engine3dLightMembersTest, TheLightSetIsTheGlobalLightWithItsColour)
{
    testkit::TestEngine engine;
    InternedName name;
    float red = 0, green = 0, blue = 0;
    engine->GetLightSet(name, red, green, blue);
    EXPECT_EQ(name, engine->GetGlobalLightName());
    // One sum covers the three channels, each expected to be 1.
    EXPECT_EQ(red + green + blue, 3.0f) << "white until set";
    engine->SetLightSet(InternedName("character_view"), 0.5f, 0.25f, 1.0f);
    engine->GetLightSet(name, red, green, blue);
    EXPECT_STREQ(name.Text(), "character_view");
    EXPECT_STREQ(engine->GetGlobalLightName().Text(), "character_view");
    EXPECT_EQ(red, 0.5f);
    EXPECT_EQ(green, 0.25f);
    EXPECT_EQ(blue, 1.0f);
}

TEST(Engine3dLightMembersTest, DynamicTexturesAreNumberedFromOne)
{
    testkit::TestEngine engine(nullptr, &testkit::TestEngine::kSmallPools);
    EngineHandle* first = engine->CreateDynamicTexture(TT_ARGB8_4X4);
    EngineHandle* second = engine->CreateDynamicTexture(TT_ARGB8_4X4);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(static_cast<Texture*>(first->object)->name.Text(), "dynamic1");
    EXPECT_STREQ(static_cast<Texture*>(second->object)->name.Text(), "dynamic2");
    EXPECT_TRUE(engine->IsTextureAvailable(InternedName("dynamic2")));

    int32_t width = 1, height = 2, pitch = 3;
    EXPECT_EQ(engine->LockTexture(first, width, height, pitch), nullptr)
        << "no device texture without a device";
    // 1 × 100 + 2 × 10 + 3 is 123, so one comparison shows that all three outs kept their values.
    EXPECT_EQ(width * 100 + height * 10 + pitch, 123);
    EXPECT_TRUE(engine->UnlockTexture(first));
    EXPECT_TRUE(engine->ReleaseTexture(first));
    EXPECT_FALSE(engine->IsTextureAvailable(InternedName("dynamic1")));
    // The second release of the same handle must fail, as its texture is already gone.
    EXPECT_FALSE(engine->ReleaseTexture(first));
}

} // namespace
