// The game controller's callbacks: an occupied guid, the deletion of the controlled object, a weapon
// destroyed while its delayed fire waits, finished ray queries, held-object changes, shots fired, detonations
// and the deletion of the player's own projectiles.
#include "GameControllerFixture.h"

#include "game_engine/spatial/RaytraceTask.h"
#include "game_objects/model/GameObjectEvent.h"
#include "game_objects/model/Projectile.h"
#include "messages/FakeMessageObject.h"
#include "messages/MessageTypes.h"
#include "utils/IdPool.h"

#include <gmock/gmock.h>

using testing::ElementsAre;

namespace gametest {
namespace {

// Writes down every event 0 it hears.
class ControlWatcher final : public GameObjectObserver {
public:
    // The event arrives as the general GameObjectEvent, so its kind has to be known before the
    // pair can be read.
    void NotifyObjectChanged(const GameObjectEvent& event) override
    {
        // The cast is unchecked. It holds because the watcher is registered for
        // kEventControlledObjectChanged alone; observing another event with it would read fields
        // that event does not have.
        const auto& changed = static_cast<const ControlledObjectChangedEvent&>(event);
        // The new object goes first and the previous one second; the test's expected pairs rely on
        // this order.
        seen.push_back({changed.newObject, changed.previousObject});
    }
    // Plain addresses, kept for comparison. An object noted here may be deleted before the test
    // looks, so the entries must not be dereferenced.
    std::vector<std::pair<GameObject*, GameObject*>> seen;
};

// A controller whose local weapon fire is written down.
class FiringGame final : public VorlaneGame {
public:
    explicit FiringGame(VorlaneGameParts& parts) : VorlaneGame(parts) {}
    // Replaces the real firing, so a test sees which weapon was fired and whether the call came
    // from a finished wait (delayed is true) without needing a muzzle or ammunition.
    void FireLocalWeapon(GameObject* weapon, bool delayed) override { fired.push_back({weapon, delayed}); }
    std::vector<std::pair<GameObject*, bool>> fired;
};

TEST_F(GameControllerTest, AnOccupiedGuidIsFreedSilentlyFromPendingRemovalElseWithAnError)
{
    MakeGame();
    GameObject* pending = Objects().Create("crate", 5);
    // Queuing the crate marks guid 5 as about to be free. The next Create with 5 then takes the
    // guid over, empties the queue and logs no error.
    game->QueuePendingRemoval(pending);
    GameObject* replacement = Objects().Create("crate", 5);
    ASSERT_NE(replacement, nullptr);
    EXPECT_EQ(Objects().GetObject(5), replacement);
    EXPECT_TRUE(game->GetPendingRemovals().empty());
    EXPECT_FALSE(log.Contains("Forcible deletion"));

    // This occupant is not queued for removal, so the second Create with guid 6 has to force it
    // out, which is logged as an error with the guid and class.
    Objects().Create("crate", 6);
    GameObject* second = Objects().Create("crate", 6);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(Objects().GetObject(6), second);
    EXPECT_TRUE(log.Contains("Forcible deletion of game object 6 of class crate due to duplicate GUID!!"));
    // Both ways of freeing a guid go through the manager's RemoveObject, once per occupant, so the
    // journal holds 5 and then 6.
    EXPECT_THAT(Lines("objects RemoveObject"),
                ElementsAre("objects RemoveObject 5", "objects RemoveObject 6"));
    Objects().Update(0.0f); // the removed occupants are deleted without harm
}

TEST_F(GameControllerTest, DeletingTheControlledObjectLeavesTheFreeCameraAndRaisesEventZero)
{
    MakeGame();
    ControlWatcher watcher;
    // Observing starts before SetPlayerObject, otherwise the first of the two expected events
    // would be missed.
    Objects().StartObservingEvent(&watcher, kEventControlledObjectChanged);
    GameObject* avatar = Objects().Create("soldier", 7);
    game->SetPlayerObject(7);
    EXPECT_EQ(game->GetPlayer(), Objects().ClientOf(7));
    EXPECT_EQ(Objects().ClientOf(7)->GetClientFlags() & ClientGameObject::kClientControlled,
              ClientGameObject::kClientControlled);
    // The exact order matters here: key maps and physics are ready before the client is told that
    // it is controlled.
    EXPECT_THAT(Lines("client 7"),
                ElementsAre("client 7 RefreshKeyMaps", "client 7 EnsurePhysics", "client 7 SetControlled 1"));

    // RemoveObject hands the avatar to the late deletion, and the Update after it completes the
    // removal. The checks below describe the state after both.
    Objects().RemoveObject(avatar, true);
    Objects().Update(0.0f);
    EXPECT_EQ(game->GetControlledObject(), nullptr);
    EXPECT_EQ(game->GetPlayerObject(), nullptr);
    EXPECT_EQ(game->GetPlayer(), nullptr);
    // One event for gaining control (avatar, null) and one for losing it (null, avatar). The
    // avatar's address is compared by value, as the object itself may be gone by now.
    ASSERT_EQ(watcher.seen.size(), 2u);
    EXPECT_EQ(watcher.seen[0], std::make_pair(avatar, static_cast<GameObject*>(nullptr)));
    EXPECT_EQ(watcher.seen[1], std::make_pair(static_cast<GameObject*>(nullptr), avatar));
    // The watcher lives on this test's stack while the object manager lives until the fixture
    // ends, so the manager must let go of it here.
    Objects().StopObservingEvent(&watcher, kEventControlledObjectChanged);
}

TEST_F(GameControllerTest, AWeaponDestroyedWhileItsDelayedFireWaitsNeverFires)
{
    // Built directly instead of through MakeGame. Its constructor has the parts make the object
    // manager, so Objects() below means this controller's manager and the fixture's game stays
    // null.
    FiringGame firing(parts);
    GameObject* destroyed = Objects().Create("rifle", 20);
    GameObject* kept = Objects().Create("rifle", 21);
    // Both rifles get the same wait, so the destruction of one is the sole difference between
    // them.
    firing.ScheduleDelayedFire(destroyed, 300);
    firing.ScheduleDelayedFire(kept, 300);
    // The wait is dropped as the event is raised, before any Update: the check on the next line
    // already finds none.
    destroyed->RaiseEvent(kEventObjectDestroyed);
    EXPECT_FALSE(firing.HasDelayedFire(destroyed));
    // The wait is 300 ms, so a step of 301 ms puts the clock just past it and the next Update
    // finds the shot due.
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
    // Begin left the query without a user word, which makes it the crosshair probe; guid 9 and the
    // point are what the ray is said to have hit.
    task.hitGuid = 9;
    task.hitPoint = {1, 2, 3};
    game->OnRaytraceDone(true, task);
    EXPECT_EQ(game->GetUseTarget(), Objects().ClientOf(9));
    EXPECT_FLOAT_EQ(game->GetAimPoint().z, 3.0f);
    // The query is begun afresh, so the hit on guid 9 from the probe before does not carry over
    // into the miss.
    task.Begin({0, 0, 0}, {0, 0, -100}, kRaytraceObjects);
    game->OnRaytraceDone(false, task);
    EXPECT_EQ(game->GetUseTarget(), nullptr);
    // A miss puts the aim point back to zero. It keeps neither the old hit (1, 2, 3) nor takes the
    // ray's far end at z = -100.
    EXPECT_FLOAT_EQ(game->GetAimPoint().x, 0.0f);
    EXPECT_FLOAT_EQ(game->GetAimPoint().z, 0.0f);
    EXPECT_FALSE(game->IsProbePending());

    // An aimed query: visible when the ray reached the aimed object, blocked otherwise.
    task.userWord = 9;
    // The user word holds the guid aimed at. Here it equals the guid that was hit, so 9 counts as
    // visible.
    task.hitGuid = 9;
    game->OnRaytraceDone(true, task);
    // The hit guid is still 9 while the query now aims at 30: something else stopped the ray, so
    // 30 counts as blocked.
    task.userWord = 30;
    game->OnRaytraceDone(true, task);
    EXPECT_THAT(game->GetVisibleGuids(), ElementsAre(9u));
    EXPECT_THAT(game->GetBlockedGuids(), ElementsAre(30u));

    // Anything but a projectile stops a query, unknown guids included.
    Objects().Create("shot", 31);
    EXPECT_TRUE(game->AcceptHit(9, {}, task));
    EXPECT_TRUE(game->AcceptHit(1234, {}, task));
    EXPECT_TRUE(game->AcceptHit(30, {}, task));
    EXPECT_FALSE(game->AcceptHit(31, {}, task));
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
    // The rifle becomes the soldier's child before the soldier becomes the player's, so it is
    // among the weapons the controller starts to listen to.
    ASSERT_TRUE(avatar->AddChild(own, 0));
    game->SetPlayerObject(7);

    // Both rifles raise the same two events. The loose one, guid 21, must add nothing, which
    // leaves one dry fire and one fire state message, in the order raised.
    for (GameObject* weapon : {own, other}) {
        weapon->RaiseEvent(kEventWeaponOutOfAmmo);
        weapon->RaiseEvent(kEventWeaponFiringChanged);
    }
    EXPECT_THAT(comm.types, ElementsAre(PPT_WEAPONDRYFIRE, PPT_CHANGEFIRESTATE));
}

} // namespace
} // namespace gametest

namespace gametest {
namespace {

// A controller that writes down the local and remote shots it is asked for, and may be loading a map.
class ShootingGame final : public VorlaneGame {
public:
    explicit ShootingGame(VorlaneGameParts& parts) : VorlaneGame(parts) {}
    void FireLocalWeapon(GameObject* weapon, bool delayed) override
    {
        // Gives lines such as "local 20" for a shot fired at once and "local 20 delayed" for one
        // that waited.
        shots.push_back("local " + std::to_string(weapon->GetGuid()) + (delayed ? " delayed" : ""));
    }
    void SpawnRemoteProjectile(GameObject* weapon, GameObject* ammo) override
    {
        // Gives "remote 21", with " ammo" added when the caller passes an ammunition object.
        shots.push_back("remote " + std::to_string(weapon->GetGuid()) + (ammo != nullptr ? " ammo" : ""));
    }
    // Lets a test pretend that a map is loading by setting the flag, with no real load behind it.
    bool IsMapLoadPending() const override { return loading; }
    std::vector<std::string> shots;
    bool loading = false;
};

// The object registry's area impacts.
class RecordingRegistry final : public SplashHitTester {
public:
    explicit RecordingRegistry(Journal& journal) : m_journal(journal) {}
    void Test(Projectile* projectile, const Vector3d& point, GameObject* /*directHit*/) override
    {
        // The x coordinate is enough to tell the impacts apart; to_string writes six decimals, as
        // in "area 42 at 10.000000".
        m_journal.push_back("area " + std::to_string(projectile->GetGuid()) + " at " +
                            std::to_string(point.x));
    }

private:
    Journal& m_journal;
};

// What a world client sends for the call: the bytes the controller's messages are compared with.
template <class Call> std::vector<std::vector<uint8_t>> Expected(Call call)
{
    // A fresh client runs the real packing code and keeps the bytes, so the comparison covers
    // content, number and order of messages. It is initialised like the tests' own client, so that
    // both pack alike.
    WatchedComm reference;
    reference.Init(false);
    call(reference);
    return reference.messages;
}

class ShotsTest : public GameControllerTest {
protected:
    ShotsTest()
    {
        comm.Init(false);
        parts.comm = &comm;
        // Set before the game is made, so that the controller finds the factory whenever it asks
        // the parts for a registry. The registry writes into the fixture's journal.
        parts.makeRegistry = [this] { return std::make_unique<RecordingRegistry>(journal); };
        game = std::make_unique<ShootingGame>(parts);
        // The same object as game, borrowed under its real type so that the tests can reach shots
        // and loading; game keeps the ownership.
        shooter = static_cast<ShootingGame*>(game.get());
        avatar = Objects().Create("soldier", 7);
        game->SetPlayerObject(7);
        // Drops the lines from creating the soldier and taking control of it, so each test starts
        // with an empty journal.
        journal.clear();
    }

    WatchedComm comm;
    ShootingGame* shooter = nullptr;
    GameObject* avatar = nullptr;
};

TEST_F(ShotsTest, HeldObjectChangesOfTheControlledAvatarAreToldUnlessTheServerMadeThem)
{
    GameObject* rifle = Objects().Create("rifle", 20);
    // The slot number matters: 3 is what the first message reports as the held slot.
    ASSERT_TRUE(avatar->AddChild(rifle, 3));
    GameObject* other = Objects().Create("soldier", 8);
    RecordingClient* client = Objects().ClientOf(7);

    avatar->RaiseEvent(HeldObjectEvent(avatar, kEventHeldObjectChanged, rifle, nullptr));
    // Marks the next change as made by the server. The controller's handler takes the mark, which
    // clears it, and sends nothing for that event.
    client->serverHeldChange = true;
    avatar->RaiseEvent(HeldObjectEvent(avatar, kEventHeldObjectChanged, nullptr, rifle)); // the server's own
    EXPECT_FALSE(client->serverHeldChange);
    // The same event again, now without the mark, counts as the player's own change. Nothing is
    // held any more, so the slot sent is -1.
    avatar->RaiseEvent(HeldObjectEvent(avatar, kEventHeldObjectChanged, nullptr, rifle));
    other->RaiseEvent(HeldObjectEvent(other, kEventHeldObjectChanged, nullptr, nullptr)); // not observed
    EXPECT_EQ(comm.messages, Expected([](VlComm& c) {
                  c.SendObjectHeld(7, 3);
                  c.SendObjectHeld(7, -1);
              }));
}

TEST_F(ShotsTest, AShotFiredShowsRemoteProjectilesOrFiresThePlayersWeaponAfterItsChargeOrDelay)
{
    GameObject* own = Objects().Create("rifle", 20);
    GameObject* other = Objects().Create("rifle", 21);
    ASSERT_TRUE(avatar->AddChild(own, 0));
    RecordingClient* ownClient = Objects().ClientOf(20);

    other->RaiseEvent(kEventWeaponShotFired); // not the player's
    own->RaiseEvent(kEventWeaponShotFired);   // no delay
    // From here on the rifle asks for 300 ms between the trigger and the shot, so the next event
    // starts a charge and a wait instead of firing.
    ownClient->fireDelayMs = 300;
    own->RaiseEvent(kEventWeaponShotFired); // the shot charges
    own->RaiseEvent(kEventWeaponShotFired); // due while it charges: part of the same charge
    EXPECT_TRUE(shooter->HasDelayedFire(own));
    // The delayed shot's message, taken before the frame's own reports and the clock's step.
    EXPECT_EQ(comm.messages, Expected([&](VlComm& c) { c.SendWeaponDelayFire(*own); }));
    // One millisecond past the 300 ms wait, so the Update below fires the shot and ends the
    // charge.
    SetNow(Timer::Instance()->GetMilliseconds() + 301);
    shooter->Update(0.0f);
    avatar->StartAutoTargeting(0);
    own->RaiseEvent(kEventWeaponShotFired); // an auto-targeting player's shot shows as remote

    // Five events give four shots, because the two raised around the charge share one.
    EXPECT_THAT(shooter->shots, ElementsAre("remote 21", "local 20", "local 20 delayed", "remote 20"));
    EXPECT_THAT(Lines("client 20"), ElementsAre("client 20 SetCharging 1", "client 20 SetCharging 0"));
    // The delay reaches the avatar in seconds, 300 ms as 0.3, and once, since the second event
    // joined the running charge.
    EXPECT_THAT(Lines("client 7 Play"), ElementsAre("client 7 PlayFireAnimation 0.300000"));
}

TEST_F(ShotsTest, DetonationsAreReportedAsAStateAndAHitOrAnAreaImpact)
{
    struct Case {
        const char* name;
        const char* className;
        uint16_t guid;
        // The flight length is 10 minus this value, and the class arms after 5 units: a launch at
        // 0 flew 10 and is armed, one at 7 flew 3 and is a dud.
        float launchX; // the shot detonates at x = 10
        bool tracked;
        bool ignoresHits;
        bool loading;
        bool reported;
        bool dud;
        bool area;
    } const cases[] = {
        {"direct hit", "shot", 40, 0.0f, false, false, false, true, false, false},
        {"inside the arming distance", "shot", 41, 7.0f, false, false, false, true, true, false},
        {"area damage", "bomb", 42, 0.0f, false, false, false, true, false, true},
        {"area damage of a dud", "bomb", 43, 9.0f, false, false, false, true, true, false},
        {"tracked class, tracked", "tracer", 44, 0.0f, true, false, false, true, false, false},
        {"tracked class, not tracked", "tracer", 45, 0.0f, false, false, false, false, false, false},
        {"no guid", "shot", 0, 0.0f, false, false, false, false, false, false},
        {"a target that ignores hits", "shot", 46, 0.0f, false, true, false, true, false, false},
        {"while a map loads", "shot", 47, 0.0f, false, false, true, false, false, false},
    };
    // One crate serves as the target of all the cases, so anything set on it has to be set again
    // in each round.
    GameObject* target = Objects().Create("crate", 30);
    for (const Case& c : cases) {
        comm.messages.clear();
        journal.clear();
        auto* shot = static_cast<Projectile*>(Objects().Create(c.className, c.guid));
        ASSERT_NE(shot, nullptr) << c.name;
        shot->SetPosition({10.0f, 0.0f, 0.0f});
        // Reached through the shot itself and not by its guid, since one of the cases has guid 0.
        static_cast<RecordingClient*>(shot->mClientObject)->launchPoint = {c.launchX, 0.0f, 0.0f};
        // Written in every round, true or false, so that the flag of one case does not leak into
        // the next.
        Objects().ClientOf(30)->SetClientFlags(ClientGameObject::kClientIgnoresHits, c.ignoresHits);
        shooter->loading = c.loading;
        if (c.tracked)
            shooter->TrackProjectile(shot);
        // Starts the controller listening for this shot's detonation; without it Detonate would
        // reach no handler of the controller.
        Objects().StartObservingObject(game.get(), shot, kEventProjectileDetonated);
        const Vector3d up{0.0f, 0.0f, 1.0f};
        shot->Detonate(target, &up);

        EXPECT_EQ((shot->mProjectileFlags & Projectile::kDud) != 0, c.dud) << c.name;
        // A tracked shot must leave the list as it detonates, and an untracked one must not enter
        // it.
        EXPECT_TRUE(shooter->GetTrackedProjectiles().empty()) << c.name;
        // A dud and a target that ignores hits are both reported as having hit nothing: guid 0 in
        // the state message and no object in the hit message.
        const uint16_t hitGuid = c.dud || c.ignoresHits ? 0 : 30;
        GameObject* hit = hitGuid != 0 ? target : nullptr;
        std::vector<std::vector<uint8_t>> expected;
        if (c.reported)
            expected = Expected([&](VlComm& v) {
                // The state goes first and the hit second. An area impact sends the state alone,
                // since its effect goes through the registry.
                v.SendProjectileState(c.guid, shot->GetPosition(), shot->GetAngles(), shot->GetVelocity(), 0,
                                      true, hitGuid);
                if (!c.area)
                    v.SendHit(avatar, hit, *shot, {10.0f, 0.0f, 0.0f});
            });
        EXPECT_EQ(comm.messages, expected) << c.name;
        // Of the nine cases just the armed bomb, guid 42, reaches the registry; the dud bomb 43 is
        // reported as a plain hit on nothing.
        EXPECT_EQ(Lines("area"), c.area ? Journal{"area 42 at 10.000000"} : Journal{}) << c.name;
        shooter->loading = false;
        // The shot is destroyed before the next round. The qualified call is needed because the
        // test manager's Update(float) hides the base's Update(), and it also writes no journal
        // line.
        Objects().DestroyGameObject(shot, true);
        Objects().GameObjectManager::Update();
    }
}

TEST_F(ShotsTest, ThePlayersOwnProjectilesAreDestroyedOnTheServerUnlessTheyDetonated)
{
    // Guids for the player's own shots come from this pool. Taking both before the loop gives two
    // different ids and a known order for the checks at the end.
    IdPool* ids = game->GetLocalProjectileIds();
    const uint16_t first = ids->AllocateId();
    const uint16_t second = ids->AllocateId();
    for (const uint16_t guid : {first, second}) {
        auto* shot = static_cast<Projectile*>(Objects().Create("shot", guid));
        shot->mProjectileFlags |= Projectile::kLocalShot;
        // The second shot has already detonated when it is deleted, so its deletion must send no
        // destroy request.
        if (guid == second)
            shot->Detonate(nullptr, nullptr);
        Objects().StartObservingObject(game.get(), shot, kEventObjectDeleted);
        Objects().DestroyGameObject(shot, true);
        Objects().GameObjectManager::Update();
    }
    // Guid 60 does not come from the pool and the shot lacks kLocalShot, so its deletion must
    // neither send a message nor return an id.
    auto* remote = static_cast<Projectile*>(Objects().Create("shot", 60));
    Objects().StartObservingObject(game.get(), remote, kEventObjectDeleted);
    Objects().DestroyGameObject(remote, true);
    Objects().GameObjectManager::Update();

    EXPECT_EQ(comm.messages,
              Expected([&](VlComm& c) { c.SendRequestDestroy(testkit::FakeMessageObject(first)); }));
    EXPECT_EQ(ids->AllocateId(), first); // both ids came back, in order
    EXPECT_EQ(ids->AllocateId(), second);
}

} // namespace
} // namespace gametest
