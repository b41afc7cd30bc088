// The game controller's callbacks: an occupied guid, the deletion of the controlled object, a weapon
// destroyed while its delayed fire waits, and finished ray queries.
#include "GameControllerFixture.h"

#include "game_engine/spatial/RaytraceTask.h"
#include "game_objects/model/GameObjectEvent.h"
#include "messages/MessageTypes.h"

#include <gmock/gmock.h>

using testing::ElementsAre;

namespace gametest {
namespace {

// Writes down every event 0 it hears.
class ControlWatcher final : public GameObjectObserver {
public:
    void NotifyObjectChanged(const GameObjectEvent& event) override
    {
        const auto& changed = static_cast<const ControlledObjectChangedEvent&>(event);
        seen.push_back({changed.newObject, changed.previousObject});
    }
    std::vector<std::pair<GameObject*, GameObject*>> seen;
};

// A controller whose local weapon fire is written down.
class FiringGame final : public VorlaneGame {
public:
    explicit FiringGame(VorlaneGameParts& parts) : VorlaneGame(parts) {}
    void FireLocalWeapon(GameObject* weapon, bool delayed) override { fired.push_back({weapon, delayed}); }
    std::vector<std::pair<GameObject*, bool>> fired;
};

TEST_F(GameControllerTest, AnOccupiedGuidIsFreedSilentlyFromPendingRemovalElseWithAnError)
{
    MakeGame();
    GameObject* pending = Objects().Create("crate", 5);
    game->QueuePendingRemoval(pending);
    GameObject* replacement = Objects().Create("crate", 5);
    ASSERT_NE(replacement, nullptr);
    EXPECT_EQ(Objects().GetObject(5), replacement);
    EXPECT_TRUE(game->GetPendingRemovals().empty());
    EXPECT_FALSE(log.Contains("Forcible deletion"));

    Objects().Create("crate", 6);
    GameObject* second = Objects().Create("crate", 6);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(Objects().GetObject(6), second);
    EXPECT_TRUE(log.Contains("Forcible deletion of game object 6 of class crate due to duplicate GUID!!"));
    EXPECT_THAT(Lines("objects RemoveObject"),
                ElementsAre("objects RemoveObject 5", "objects RemoveObject 6"));
    Objects().Update(0.0f); // the removed occupants are deleted without harm
}

TEST_F(GameControllerTest, DeletingTheControlledObjectLeavesTheFreeCameraAndRaisesEventZero)
{
    MakeGame();
    ControlWatcher watcher;
    Objects().StartObservingEvent(&watcher, kEventControlledObjectChanged);
    GameObject* avatar = Objects().Create("soldier", 7);
    game->SetPlayerObject(7);
    EXPECT_EQ(game->GetPlayer(), Objects().ClientOf(7));
    EXPECT_EQ(Objects().ClientOf(7)->GetClientFlags() & ClientGameObject::kClientControlled,
              ClientGameObject::kClientControlled);
    EXPECT_THAT(Lines("client 7"),
                ElementsAre("client 7 RefreshKeyMaps", "client 7 EnsurePhysics", "client 7 SetControlled 1"));

    Objects().RemoveObject(avatar, true);
    Objects().Update(0.0f);
    EXPECT_EQ(game->GetControlledObject(), nullptr);
    EXPECT_EQ(game->GetPlayerObject(), nullptr);
    EXPECT_EQ(game->GetPlayer(), nullptr);
    ASSERT_EQ(watcher.seen.size(), 2u);
    EXPECT_EQ(watcher.seen[0], std::make_pair(avatar, static_cast<GameObject*>(nullptr)));
    EXPECT_EQ(watcher.seen[1], std::make_pair(static_cast<GameObject*>(nullptr), avatar));
    Objects().StopObservingEvent(&watcher, kEventControlledObjectChanged);
}

TEST_F(GameControllerTest, AWeaponDestroyedWhileItsDelayedFireWaitsNeverFires)
{
    FiringGame firing(parts);
    GameObject* destroyed = Objects().Create("rifle", 20);
    GameObject* kept = Objects().Create("rifle", 21);
    firing.ScheduleDelayedFire(destroyed, 300);
    firing.ScheduleDelayedFire(kept, 300);
    destroyed->RaiseEvent(kEventObjectDestroyed);
    EXPECT_FALSE(firing.HasDelayedFire(destroyed));
    SetNow(Timer::Instance()->GetMilliseconds() + 301);
    firing.Update(0.0f);
    EXPECT_THAT(firing.fired, ElementsAre(std::make_pair(kept, true)));
    EXPECT_FALSE(firing.HasDelayedFire(kept));
}

TEST_F(GameControllerTest, FinishedRayQueries)
{
    MakeGame();
    Objects().Create("crate", 9);
    Objects().Create("rifle", 30);
    RaytraceTask task;

    // The crosshair probe: a hit names the object under the crosshair, a miss clears it.
    task.Begin({0, 0, 0}, {0, 0, -100}, kRaytraceObjects);
    task.hitGuid = 9;
    task.hitPoint = {1, 2, 3};
    game->OnRaytraceDone(true, task);
    EXPECT_EQ(game->GetUseTarget(), Objects().ClientOf(9));
    EXPECT_FLOAT_EQ(game->GetAimPoint().z, 3.0f);
    task.Begin({0, 0, 0}, {0, 0, -100}, kRaytraceObjects);
    game->OnRaytraceDone(false, task);
    EXPECT_EQ(game->GetUseTarget(), nullptr);
    EXPECT_FLOAT_EQ(game->GetAimPoint().x, 0.0f);
    EXPECT_FLOAT_EQ(game->GetAimPoint().z, 0.0f);
    EXPECT_FALSE(game->IsProbePending());

    // An aimed query: visible when the ray reached the aimed object, blocked otherwise.
    task.userWord = 9;
    task.hitGuid = 9;
    game->OnRaytraceDone(true, task);
    task.userWord = 30;
    game->OnRaytraceDone(true, task);
    EXPECT_THAT(game->GetVisibleGuids(), ElementsAre(9u));
    EXPECT_THAT(game->GetBlockedGuids(), ElementsAre(30u));

    // Anything but a projectile stops a query, unknown guids included.
    EXPECT_TRUE(game->AcceptHit(9, {}, task));
    EXPECT_TRUE(game->AcceptHit(1234, {}, task));
    EXPECT_TRUE(game->AcceptHit(30, {}, task));
}

} // namespace
} // namespace gametest

namespace gametest {
namespace {

TEST_F(GameControllerTest, TheControlledObjectsWeaponsReportTheirDryFireAndFireState)
{
    WatchedComm comm;
    comm.Init(false);
    parts.comm = &comm;
    MakeGame();
    GameObject* avatar = Objects().Create("soldier", 7);
    GameObject* own = Objects().Create("rifle", 20);
    GameObject* other = Objects().Create("rifle", 21);
    ASSERT_TRUE(avatar->AddChild(own, 0));
    game->SetPlayerObject(7);

    for (GameObject* weapon : {own, other}) {
        weapon->RaiseEvent(kEventWeaponOutOfAmmo);
        weapon->RaiseEvent(kEventWeaponFiringChanged);
    }
    EXPECT_THAT(comm.types, ElementsAre(PPT_WEAPONDRYFIRE, PPT_CHANGEFIRESTATE));
}

} // namespace
} // namespace gametest
