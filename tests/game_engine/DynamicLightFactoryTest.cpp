// Tests of the dynamic lights: the seven nearest sent to the device each frame, timed lights and their fade,
// the pool and post limits, handle checks, and the factory the engine builds.
#include "game_engine/render/DynamicLightFactory.h"

#include "game_engine/core/EngineCommandParser.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/render/Light.h"
#include "game_engine/render/LightFactory.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/render/TimeOfDay.h"

#include "platform/gfx/RecordingDevice.h"
#include "testkit/CapturingLogSink.h"
#include "testkit/TestEngine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

using ::testing::UnorderedElementsAreArray;

// Tests post lights, call Update and look at what was sent, either through the factory's counts or
// in the device's light slots. The camera sits at the origin, so a light placed at (x, 0, 0) is
// simply |x| away.
class DynamicLightFactoryTest : public ::testing::Test {
protected:
    DynamicLightFactoryTest()
    {
        // Registers the light under the name the tests use later to create dynamic lights from it.
        // The pointer belongs to lights, which lives as long as the fixture.
        lamp = lights.GetLight(InternedName("lamp"), true);
        lamp->type = Light::kPoint;
        core.SetDevice(&device);
        core.SetCamera(0, 0, 0, 0, 10, 0, 0, 0, 1);
    }

    // The x of every light the device has enabled in slots 1..7, back in world coordinates.
    std::vector<float> SentX()
    {
        std::vector<float> xs;
        for (uint32_t slot = 1; slot <= 7; ++slot) {
            bool enabled = false;
            device.GetLightEnable(slot, enabled);
            platform::Light light;
            // The device holds positions relative to the camera, so the camera's x is added back.
            // Slots that are switched off are passed over, whatever light they may hold.
            if (enabled && device.GetLight(slot, light) == platform::kGfxOk)
                xs.push_back(light.position.x + core.GetCameraOrigin().x);
        }
        return xs;
    }

    testkit::CapturingLogSink log;
    // Comes before the factories in the member order, so it is built before them and destroyed
    // after them.
    MyMem memory{4 << 20, {0, 0, 0, 0, 0, 0, 0, 0, 0}};
    EngineCommandParser parser;
    LightFactory lights;
    platform::RecordingDevice device;
    RenderCore core;
    DynamicLightFactory factory;
    Light* lamp = nullptr;
};

TEST_F(DynamicLightFactoryTest, TheSevenNearestPostedLightsAreSent)
{
    std::vector<DynamicLight*> placed;
    // Eight lights for seven slots, in mixed order so that taking the first seven posted would
    // give the wrong set. The one at x = 8 must lose.
    for (float x : {5.0f, 8.0f, 1.0f, 7.0f, 2.0f, 6.0f, 3.0f, 4.0f}) {
        placed.push_back(factory.CreateDynamicLight(InternedName("lamp"), {x, 0.0f, 0.0f}));
        ASSERT_NE(placed.back(), nullptr);
    }
    // Index 2 is the light at x = 1, the one expected at half brightness below.
    placed[2]->intensity = 0.5f;
    lamp->diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    for (DynamicLight* light : placed)
        factory.PostDynamicLight(light);
    factory.Update(0.1f);
    EXPECT_EQ(factory.GetSentCount(), 7);
    EXPECT_THAT(SentX(), UnorderedElementsAreArray({1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f}));
    EXPECT_EQ(factory.GetPostedCount(), 0) << "the posted list is emptied";
    for (uint32_t slot = 1; slot <= 7; ++slot) {
        platform::Light light;
        device.GetLight(slot, light);
        EXPECT_EQ(light.diffuse.r, light.position.x == 1.0f ? 0.5f : 1.0f) << "scaled by its own intensity";
    }

    // A nearer light takes the place of the farthest.
    DynamicLight* close = factory.CreateDynamicLight(InternedName("lamp"), {0.5f, 0.0f, 0.0f});
    for (DynamicLight* light : placed)
        factory.PostDynamicLight(light);
    factory.PostDynamicLight(close);
    factory.Update(0.1f);
    EXPECT_THAT(SentX(), UnorderedElementsAreArray({0.5f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f}));

    // Persistent lights take part only while posted; a moved light is sent where it is.
    placed[0]->SetPosition({-2.0f, 0.0f, 0.0f});
    factory.PostDynamicLight(placed[0]);
    factory.Update(0.1f);
    EXPECT_THAT(SentX(), UnorderedElementsAreArray({-2.0f}));
    // Nothing was posted since the last update, so nothing is sent and the slots go dark. A light
    // has to be posted again for each frame it should shine.
    factory.Update(0.1f);
    EXPECT_TRUE(SentX().empty());
    EXPECT_EQ(factory.GetSentCount(), 0);
    // The eight lights and the close one still hold their places in the pool: being unposted does
    // not free them.
    EXPECT_EQ(factory.GetPersistentInUse(), 9);

    // A released light goes back to its pool with an empty handle, and is not sent even when still posted.
    factory.PostDynamicLight(placed[1]);
    // A persistent light does not fade: in spite of the 5 seconds asked for, it leaves its pool at
    // once. The second release finds an empty handle and changes nothing, so the count is 8 and
    // not 7.
    factory.ReleaseDynamicLight(placed[1], 5.0f);
    factory.ReleaseDynamicLight(placed[1], 0.0f);
    EXPECT_EQ(placed[1]->handle.object, nullptr);
    EXPECT_EQ(factory.GetPersistentInUse(), 8);
    factory.Update(0.1f);
    EXPECT_EQ(factory.GetSentCount(), 0);
}

TEST_F(DynamicLightFactoryTest, TimedLightsAgeOutAndAFadeKeepsThemOn)
{
    // With steps of one second the light is still within 1.5 s at ages 0 and 1 and past it at 2,
    // which gives two frames of light out of four.
    ASSERT_TRUE(factory.CreateTimedLight(lamp->GetHandle(), {1.0f, 0.0f, 0.0f}, 1.5f));
    int sent = 0;
    for (int frame = 0; frame < 4; ++frame) {
        factory.Update(1.0f);
        sent += factory.GetSentCount();
    }
    EXPECT_EQ(sent, 2) << "sent while its age had not passed 1.5 s";
    EXPECT_EQ(factory.GetTimedInUse(), 0);

    ASSERT_TRUE(factory.CreateTimedLight(lamp->GetHandle(), {1.0f, 0.0f, 0.0f}, 100.0f));
    factory.Update(1.0f);
    // Creating a timed light gives the test just a yes or no here, so the light itself is fetched
    // from the sent list after an update.
    DynamicLight* fading = factory.GetSent(0);
    ASSERT_NE(fading, nullptr);
    factory.PostDynamicLight(fading); // a posted timed light is counted once
    // The lifetime of 100 s is far off, so the fade alone ends this light. Four updates of 0.5 s
    // use up the 2 s, and the light is sent in each of them.
    factory.ReleaseDynamicLight(fading, 2.0f);
    EXPECT_EQ(fading->state, uint32_t(DynamicLight::kFadingOut));
    for (int frame = 0; frame < 4; ++frame) {
        factory.Update(0.5f);
        EXPECT_EQ(factory.GetSentCount(), 1) << "2 s of fading, at frame " << frame;
    }
    // Two more updates are allowed for it to go, so the test does not pin the exact frame in which
    // it leaves the pool.
    for (int frame = 0; frame < 2; ++frame)
        factory.Update(0.5f);
    EXPECT_EQ(factory.GetSentCount(), 0);
    EXPECT_EQ(factory.GetTimedInUse(), 0);

    ASSERT_TRUE(factory.CreateTimedLight(lamp->GetHandle(), {1.0f, 0.0f, 0.0f}, 100.0f));
    factory.Update(1.0f);
    // No update follows before the count is read: the place is free as soon as the call returns.
    factory.ReleaseDynamicLight(factory.GetSent(0), 0.0f);
    EXPECT_EQ(factory.GetTimedInUse(), 0) << "without a fade it goes at once";
}

TEST_F(DynamicLightFactoryTest, PoolsAndPostsHaveTheirLimitsAndHandlesAreChecked)
{
    for (int i = 0; i < DynamicLightFactory::kTimedLights; ++i)
        EXPECT_TRUE(factory.CreateTimedLight(lamp->GetHandle(), {}, 10.0f));
    // A full pool refuses the new light and does not push out an old one.
    EXPECT_FALSE(factory.CreateTimedLight(lamp->GetHandle(), {}, 10.0f));

    std::vector<DynamicLight*> placed;
    for (int i = 0; i < DynamicLightFactory::kPersistentLights; ++i)
        placed.push_back(factory.CreateDynamicLightFromHandle(lamp->GetHandle(), {float(i), 0.0f, 0.0f}));
    EXPECT_EQ(factory.CreateDynamicLight(InternedName("lamp"), {}), nullptr);
    // Frees a single place in the full pool, so the next creation can succeed only by using it.
    // The checks below show that the light comes back ready for use, with its handle pointing at
    // itself and its intensity at 1.
    factory.ReleaseDynamicLight(placed.back(), 0.0f);
    DynamicLight* again = factory.CreateDynamicLight(InternedName("lamp"), {});
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->handle.object, again);
    EXPECT_EQ(again->handle.type, EHT_DYNAMIC_LIGHT);
    EXPECT_EQ(again->intensity, 1.0f);
    EXPECT_EQ(again->lifetime, DynamicLight::kPersistentLifetime);

    // Posts past the limit are dropped without harm to those already in the list, so 130 calls
    // leave exactly kMaxPosted.
    for (int i = 0; i < 130; ++i)
        factory.PostDynamicLight(placed[size_t(i)]);
    EXPECT_EQ(factory.GetPostedCount(), DynamicLightFactory::kMaxPosted);

    EngineHandle wrongType = *lamp->GetHandle();
    wrongType.type = EHT_DYNAMIC_LIGHT;
    Light other;
    EngineHandle borrowed{&other, EHT_LIGHT};
    const EngineHandle* handles[] = {nullptr, &wrongType, &borrowed};
    for (const EngineHandle* handle : handles) {
        EXPECT_EQ(factory.CreateDynamicLightFromHandle(handle, {}), nullptr);
        EXPECT_FALSE(factory.CreateTimedLight(handle, {}, 1.0f));
    }
    EXPECT_EQ(factory.CreateDynamicLight(InternedName("nowhere"), {}), nullptr);
}

// Leaving a map empties every list: no light stays sent, posted or in a pool, and the old handles stop
// answering; the pools serve whole again.
TEST_F(DynamicLightFactoryTest, ClearEmptiesAllFourListsAndDropsTheHandles)
{
    ASSERT_TRUE(factory.CreateTimedLight(lamp->GetHandle(), {1.0f, 0.0f, 0.0f}, 100.0f));
    DynamicLight* kept = factory.CreateDynamicLight(InternedName("lamp"), {2.0f, 0.0f, 0.0f});
    ASSERT_NE(kept, nullptr);
    factory.PostDynamicLight(kept);
    factory.Update(0.1f);
    ASSERT_EQ(factory.GetSentCount(), 2);
    // The update emptied the posted list, so the light is posted again. All four lists, timed,
    // persistent, sent and posted, now hold something for Clear to remove.
    factory.PostDynamicLight(kept);

    factory.Clear();
    EXPECT_EQ(factory.GetSentCount(), 0);
    EXPECT_EQ(factory.GetPostedCount(), 0);
    EXPECT_EQ(factory.GetTimedInUse(), 0);
    EXPECT_EQ(factory.GetPersistentInUse(), 0);
    // Reading the light after Clear works because pool places are reused and not freed; the empty
    // handle is what tells an old owner that its light is gone.
    EXPECT_EQ(kept->handle.object, nullptr);
    factory.ReleaseDynamicLight(kept, 0.0f); // a late release by its old owner is let go
    // The late release must not take the count below zero.
    EXPECT_EQ(factory.GetPersistentInUse(), 0);
    factory.Update(0.1f);
    EXPECT_TRUE(SentX().empty()) << "the device's slots are switched off at the next update";
    // Filling the pool to its limit proves that the place held by the earlier timed light came
    // back too.
    for (int i = 0; i < DynamicLightFactory::kTimedLights; ++i)
        EXPECT_TRUE(factory.CreateTimedLight(lamp->GetHandle(), {}, 10.0f));
}

// Uses the factories the engine itself installs, found through their Get functions, where the
// other tests build their own.
TEST(DynamicLightEngineTest, TheEngineBuildsTheLightsAndTheTimeOfDay)
{
    testkit::TestEngine engine;
    DynamicLightFactory* factory = DynamicLightFactory::Get();
    ASSERT_NE(factory, nullptr);
    ASSERT_NE(factory->GetTimeOfDay(), nullptr);
    // The time is kept in seconds: 10 * 3600 = 36000.
    EXPECT_EQ(factory->GetTimeOfDay()->GetTime(), 36000.0f) << "the day starts at 10:00";
    ASSERT_NE(LightFactory::Get(), nullptr);
    Light* lamp = LightFactory::Get()->GetLight(InternedName("lamp"), true);
    EXPECT_TRUE(factory->CreateTimedLight(lamp->GetHandle(), {}, 1.0f));
    // Half a second is within the light's lifetime of one second, so it is still sent.
    factory->Update(0.5f);
    EXPECT_EQ(factory->GetSentCount(), 1);
}

} // namespace
