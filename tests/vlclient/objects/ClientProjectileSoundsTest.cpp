// The client projectile's sounds on the sound service: the flight loop that follows the listener's range, the
// fly-by played once where the shot came closest, and one lash sound a pulse however many are lashed.
#include "vlclient/objects/ClientProjectile.h"

#include "game_engine/spatial/SpherePackContext.h"
#include "game_objects/model/Projectile.h"

#include "support/ClientWeaponFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Flies projectiles past a listener at the origin and counts the sounds that the sound service
// starts. Flying creates a shot at a place, and FlyTo moves it and then runs the sound update, so
// a series of FlyTo calls acts as the frames of a flight. The lash test instead fills the engine's
// range list and runs Update. Starts are counted from the beginning of the test, so later
// expectations include the earlier ones.
class ClientProjectileSoundsTest : public ::testing::Test, protected testkit::ClientWeaponFixture {
protected:
    ClientProjectileSoundsTest()
    {
        definitions.Define("whistler")
            .Set("type", "projectile")
            .Set("sound", "loop.wav")
            .Set("sound_loop", "true")
            .Set("sound_range", "20")
            .Set("sound_min", "2");
        // The same range as the whistler but no sound_loop, which makes this sound a fly-by
        // instead of a flight loop.
        definitions.Define("screamer")
            .Set("type", "projectile")
            .Set("sound", "fire.wav")
            .Set("sound_range", "20");
        definitions.Define("lasher")
            .Set("type", "projectile")
            .Set("lasher_projectile", "true")
            .Set("lash_radius", "10")
            .Set("lash_interval", "0.5")
            .Set("sound_lash", "mode.wav");
        definitions.Define("soldier").Set("type", "avatar");
        // With the listener at the origin, a shot's distance is simply the length of its position.
        audio->SetListener(AudioVector{0.0f, 0.0f, 0.0f}, AudioAngles{}, 0);
    }

    // The cast is unchecked, so className must be one of the projectile classes defined above.
    ClientProjectile& Flying(const char* className, const Vector3d& at)
    {
        GameObject* shot = Create(className);
        shot->SetPosition(at);
        return *static_cast<ClientProjectile*>(shot->mClientObject);
    }
    // Moves the shot and lets it place its flight sound.
    static void FlyTo(ClientProjectile& shot, const Vector3d& at)
    {
        shot.GetGameObject()->SetPosition(at);
        shot.UpdateLoopingSounds();
    }
    size_t StartsOf(const std::string& name) const
    {
        const std::vector<std::string> names = StartedNames();
        return static_cast<size_t>(std::count(names.begin(), names.end(), name));
    }
};

TEST_F(ClientProjectileSoundsTest, TheFlightLoopPlaysWithinRangeAndStopsOutsideIt)
{
    ClientProjectile& shot = Flying("whistler", {30.0f, 0.0f, 0.0f});
    shot.UpdateLoopingSounds();
    EXPECT_EQ(StartsOf("loop.wav"), 0u) << "out of range";

    // The range is 20. The shot came from 30, so 10 starts the loop and 5 just moves it; -25 then
    // ends it, and -15 starts a second one.
    FlyTo(shot, {10.0f, 0.0f, 0.0f});
    FlyTo(shot, {5.0f, 0.0f, 0.0f});
    const std::vector<Played> started = Started();
    ASSERT_EQ(started.size(), 1u) << "started once, then moved";
    EXPECT_EQ(started[0].name, "loop.wav");
    EXPECT_EQ(started[0].loopCount, 0) << "endless";
    EXPECT_FLOAT_EQ(started[0].minimumDistance, 2.0f);

    FlyTo(shot, {-25.0f, 0.0f, 0.0f});
    EXPECT_EQ(library.CallsStartingWith("End3DSample").size(), 1u) << "out of range again";
    FlyTo(shot, {-15.0f, 0.0f, 0.0f});
    EXPECT_EQ(StartsOf("loop.wav"), 2u) << "back in range";
}

TEST_F(ClientProjectileSoundsTest, AFlyByPlaysOnceWhereTheShotCameClosest)
{
    ClientProjectile& shot = Flying("screamer", {-30.0f, 5.0f, 0.0f});
    // The distance shrinks at each step, from about 25.5 at x = -25 to 5 at x = 0. The shot is
    // within range from x = -15 on, yet being in range does not start the sound.
    for (float x = -25.0f; x <= 0.0f; x += 5.0f)
        FlyTo(shot, {x, 5.0f, 0.0f});
    EXPECT_EQ(StartsOf("fire.wav"), 0u) << "still closing";

    // Here the distance grows for the first time, from 5 to about 7.07, which shows that the
    // previous place was the closest.
    FlyTo(shot, {5.0f, 5.0f, 0.0f});
    ASSERT_EQ(StartsOf("fire.wav"), 1u);
    // The last place given before the start is the closest point, 5 from the listener.
    const std::vector<std::string> placed = library.CallsStartingWith("Set3DPosition");
    ASSERT_FALSE(placed.empty());
    unsigned handle = 0;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    // The position is parsed from the recorded call; all four fields must match, or the
    // coordinates would keep their zeros.
    ASSERT_EQ(std::sscanf(placed.back().c_str(), "Set3DPosition(%u, %f, %f, %f)", &handle, &x, &y, &z), 4);
    EXPECT_NEAR(std::sqrt(x * x + y * y + z * z), 5.0f, 1e-3f);

    // The shot leaves the range altogether and then returns to its closest point, and neither step
    // may start the sound again.
    for (float later = 10.0f; later <= 40.0f; later += 5.0f)
        FlyTo(shot, {later, 5.0f, 0.0f});
    FlyTo(shot, {0.0f, 5.0f, 0.0f});
    EXPECT_EQ(StartsOf("fire.wav"), 1u) << "never again";
}

TEST_F(ClientProjectileSoundsTest, APulseLashingSeveralEnemiesSoundsOnce)
{
    ClientProjectile& lasher = Flying("lasher", {0.0f, 0.0f, 1.0f});
    lasher.GetGameObject()->mEmpire = 0;
    // All five stand within the lash radius of 10; the farthest, at (2, 4, 0), is about 4.6 from
    // the shot.
    for (int i = 0; i < 5; ++i) {
        GameObject* enemy = Create("soldier");
        enemy->mEmpire = 1;
        enemy->mPosition = {2.0f, static_cast<float>(i), 0.0f};
        SpherePackContext found;
        found.userData = enemy->mClientObject;
        found.guid = enemy->GetGuid();
        engine.inRange.push_back(found);
    }
    Advance(10);
    lasher.Update(0.01f);
    EXPECT_EQ(StartsOf("mode.wav"), 1u);
    // 500 ms is exactly one lash interval, so one further pulse is due.
    Advance(500);
    lasher.Update(0.01f);
    EXPECT_EQ(StartsOf("mode.wav"), 2u) << "one more pulse, one more sound";
}

} // namespace
