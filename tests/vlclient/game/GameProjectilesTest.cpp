// The game controller's projectiles: the player's shots under local guids with one weapon-fire message each,
// the remote shots and launch messages, used-up weapons and deployable throws, reached as the weapon's shot
// event reaches them.
#include "GameControllerFixture.h"
#include "PlayerActionFakes.h"

#include "game_engine/spatial/RaytraceTask.h"
#include "game_objects/definitions/ClientProjectileProperties.h"
#include "game_objects/model/Ammunition.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObjectEvent.h"
#include "game_objects/model/GameObjectState.h"
#include "game_objects/model/Projectile.h"
#include "game_objects/model/Weapon.h"
#include "messages/MessageTypes.h"
#include "messages/WeaponMessages.h"
#include "utils/IdPool.h"
#include "utils/SinCosTables.h"
#include "vlclient/game/ProgramProjectileClientOps.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

namespace gametest {
namespace {

using ::testing::ElementsAre;

// The client weapon, projectile and avatar calls of a shot: a muzzle at (1, 2, 3) pointing along +y, the
// spawn point of every class as set, and the calls the controller makes written down.
class RecordingProjectileOps final : public ProgramProjectileClientOps {
public:
    // The class is ignored, so one setting decides the spawn point for any projectile a test
    // fires.
    int32_t GetSpawnPoint(const ProjectileProperties&) override { return spawnPoint; }
    bool GetMuzzle(ClientGameObject&, Vector3d& position, Matrix& rotation) override
    {
        // On failure the position and rotation are left untouched, so the caller has to go by the
        // result.
        if (!hasMuzzle)
            return false;
        position = {1.0f, 2.0f, 3.0f};
        // Angles count 16384 units to a full turn, so a yaw of 4096 is a quarter turn, from +x to
        // +y.
        MatrixFromAngles16(rotation, {0, 0, 4096});
        return true;
    }
    void SetLaunchPoint(ClientGameObject& projectile, const Vector3d& point) override
    {
        // std::to_string writes six decimals, hence "1.000000" in the expected lines. The x alone
        // is enough to tell the muzzle's point.
        calls.push_back("launch point " + std::to_string(projectile.GetGuid()) + " " +
                        std::to_string(point.x));
    }
    // Written without a guid, because remote projectiles have none; tests count these lines to see
    // how many remote shots were shown.
    void Refresh(ClientGameObject&) override { calls.push_back("refresh"); }
    void SetActionTimer(ClientGameObject&, float seconds) override
    {
        calls.push_back("action timer " + std::to_string(seconds));
    }
    void StartGuiding(ClientGameObject&, GameObject& projectile) override
    {
        calls.push_back("guiding " + std::to_string(projectile.GetGuid()));
    }

    // The same answer for any target; the AI test sets it to decide whether shots home.
    float GetTargetingValue(GameObject&) override { return targetingValue; }

    int32_t spawnPoint = ClientProjectileProperties::kSpawnAtMuzzle;
    bool hasMuzzle = true;
    float targetingValue = 0.0f;
    std::vector<std::string> calls;
};

// The objects the manager announces as created (remote projectiles have no guid to find them by).
struct CreatedObjects final : GameObjectObserver {
    // Keeps the bare pointers in order of creation; the object manager still owns the objects.
    void NotifyObjectChanged(const GameObjectEvent& event) override { objects.push_back(event.object); }
    std::vector<GameObject*> objects;
};

// The player "soldier" 7 of empire 1 holds weapon 20 of the class under test, loaded with 30 "rounds" whose
// projectile is "slug" (speed 100). Classes: "triple" (three slugs a shot, 10 added speed), "launcher"
// (used up by firing), "frag" (a hand grenade used up by firing), "mine_layer" (places "mine"),
// "empty_layer" (places nothing), "torch" (ammunition without projectiles: a tool).
class ProjectilesTest : public GameControllerTest {
protected:
    ProjectilesTest()
    {
        // The sine tables are filled before any test turns 16-bit angles into a direction.
        BuildSinCosTables();
        definitions.Define("slug").Set("type", "projectile").Set("initial_velocity", "100");
        // The second name is the class whose properties are taken over, so a guided slug flies at
        // 100 as well.
        definitions.Define("guided_slug", "slug").Set("player_guided", "true");
        definitions.Define("rounds").Set("type", "ammunition").Set("projectile", "slug");
        definitions.Define("guided_rounds").Set("type", "ammunition").Set("projectile", "guided_slug");
        definitions.Define("not_a_shot").Set("type", "generic");
        definitions.Define("turret").Set("type", "vehicle").Set("has_ai", "1");
        // Ammunition whose projectile class exists but is no projectile, for the failing case.
        definitions.Define("bad_rounds").Set("type", "ammunition").Set("projectile", "not_a_shot");
        definitions.Define("triple")
            .Set("type", "weapon")
            .Set("firemode0_ammo_types", "rounds")
            .Set("firemode0_shotsperround", "3")
            .Set("firemode0_add_velocity", "10")
            .Set("firemode0_refiretime", "200");
        // Takes over the added speed of 10 and the 200 ms refire time from "triple", as do the
        // classes based on "single" below.
        definitions.Define("single", "triple").Set("firemode0_shotsperround", "1");
        definitions.Define("launcher", "single").Set("delete_after_use", "true");
        definitions.Define("frag", "single").Set("type", "hand_grenade").Set("delete_after_use", "true");
        definitions.Define("mine_layer", "single")
            .Set("deployable_is_active", "true")
            .Set("firemode0_deployed_weapon", "mine");
        // Neither "spitfire_turret" nor "mine" is defined here: the throw passes the name on to
        // the server and creates no such object.
        definitions.Define("spitfire_layer", "single")
            .Set("deployable_is_active", "true")
            .Set("firemode0_deployed_weapon", "spitfire_turret");
        definitions.Define("empty_layer", "single").Set("deployable_is_active", "true");
        comm.Init(false);
        parts.comm = &comm;
        MakeGame();
        // Belongs to the game and not to the fixture's parts, so a test that builds a new game has
        // to set it again.
        game->SetProjectileClientOps(&ops);
        avatar = Objects().Create("soldier", 7);
        // Shots take their empire from the shooter, which the tests check as 1.
        avatar->SetEmpire(1);
        game->SetPlayerObject(7);
        journal.clear();
    }

    // The player's weapon of the class in slot 0, with its ammunition.
    Weapon* Arm(const char* className, const char* ammoClass = "rounds", int32_t rounds = 30)
    {
        // The guids 20 and 21 are fixed, so Arm works once per game; a second weapon needs guids
        // of its own.
        auto* weapon = static_cast<Weapon*>(Objects().Create(className, 20));
        // An EXPECT, because ASSERT macros return without a value and cannot stand in a function
        // that returns a pointer.
        EXPECT_TRUE(avatar->AddChild(weapon, 0));
        GameObject* ammo = Objects().Create(ammoClass, 21);
        ammo->SetQuantity(rounds);
        EXPECT_TRUE(weapon->AddChild(ammo, 0));
        return weapon;
    }
    Projectile* ProjectileAt(uint16_t guid)
    {
        GameObject* object = Objects().GetObject(guid);
        // The kind is checked before the cast, so a free guid and a guid held by another sort of
        // object both give null.
        return object != nullptr && object->IsKindOf(kGameObjectTypeProjectile)
                   ? static_cast<Projectile*>(object)
                   : nullptr;
    }

    WatchedComm comm;
    RecordingProjectileOps ops;
    GameObject* avatar = nullptr;
};

TEST_F(ProjectilesTest, AThreeProjectileShotMakesThreeLocalProjectilesAndTellsEachInOrder)
{
    Weapon* weapon = Arm("triple");
    // Firing goes through the weapon's event, which the game listens to, so the whole path from
    // event to message is covered.
    weapon->RaiseEvent(kEventWeaponShotFired);

    std::vector<Projectile*> shots;
    // The local pool starts at 5600 and hands out ids in rising order, one for each of the three
    // slugs.
    for (uint16_t guid : {5600, 5601, 5602}) {
        Projectile* shot = ProjectileAt(guid);
        ASSERT_NE(shot, nullptr) << guid;
        shots.push_back(shot);
        EXPECT_NE(shot->mProjectileFlags & Projectile::kLocalShot, 0u);
        EXPECT_EQ(shot->mController, weapon);
        EXPECT_EQ(shot->mEmpire, 1);
        EXPECT_EQ(shot->GetShooterRoot(), avatar);
        EXPECT_NE(shot->mFlags & GameObject::kFlagStateReceived, 0u);
        // From the muzzle along its +y axis at the class's speed plus the fire mode's.
        EXPECT_FLOAT_EQ(shot->mPosition.y, 2.0f);
        EXPECT_NEAR(shot->mVelocity.x, 0.0f, 1e-3f);
        // The slug's 100 plus the fire mode's 10 gives 110, all of it along y because the muzzle
        // points that way.
        EXPECT_NEAR(shot->mVelocity.y, 110.0f, 1e-3f);
    }
    EXPECT_EQ(ProjectileAt(5603), nullptr);
    // A second comm sends the same three messages, and the recorded messages are compared whole.
    // This checks their content and order without spelling out the encoding.
    EXPECT_EQ(comm.messages, [&] {
        WatchedComm reference;
        reference.Init(false);
        for (Projectile* shot : shots)
            reference.SendWeaponFire(*weapon, shot->AsMessageProjectile());
        return reference.messages;
    }());
    EXPECT_THAT(ops.calls, ElementsAre("launch point 5600 1.000000", "launch point 5601 1.000000",
                                       "launch point 5602 1.000000"));

    // Deleting a shot that never detonated asks the server to destroy it and frees its id.
    comm.messages.clear();
    Objects().RemoveObject(shots[0], true);
    // RemoveObject marks the shot; the deletion, and with it the destroy request, comes with the
    // manager's update.
    Objects().Update(0.0f);
    EXPECT_THAT(comm.types, ::testing::Contains(PPT_REQUESTDESTROY));
}

TEST_F(ProjectilesTest, AShotStopsWhereTheLocalIdsRunOut)
{
    // With no free id no slug is made; with two, the first two of three are made and the third
    // fails.
    const struct {
        uint32_t freeIds;
        size_t made;
    } cases[] = {{0, 0}, {2, 2}};
    for (const auto& c : cases) {
        // Each case gets a new game and with it a full id pool, and can create guids 7, 20 and 21
        // again.
        game.reset();
        MakeGame();
        game->SetProjectileClientOps(&ops);
        avatar = Objects().Create("soldier", 7);
        game->SetPlayerObject(7);
        Weapon* weapon = Arm("triple");
        IdPool& ids = *game->GetLocalProjectileIds();
        // Uses up the pool except for freeIds ids. AllocateId returns 0 when it has none left, so
        // a 0 here would mean the count is wrong.
        for (uint32_t i = 0; i < VorlaneGame::kLocalProjectileCount - c.freeIds; ++i)
            ASSERT_NE(ids.AllocateId(), 0);
        comm.messages.clear();
        log.Clear();

        weapon->RaiseEvent(kEventWeaponShotFired);
        // One message for each slug made; the slug that found no id sends none.
        EXPECT_EQ(comm.messages.size(), c.made) << c.freeIds;
        std::vector<GameObject*> projectiles;
        Objects().GetObjectsOfType(kGameObjectTypeProjectile, projectiles);
        EXPECT_EQ(projectiles.size(), c.made) << c.freeIds;
        // Logged in both cases, since even with two ids free the third slug asks in vain.
        EXPECT_TRUE(
            log.Contains("Our local guid factory for projectiles is out of guids!! (tried to create a "
                         "projectile of class slug)"))
            << c.freeIds;
        game.reset();
    }
}

TEST_F(ProjectilesTest, AFailedProjectileClassLogsAndGivesItsIdBack)
{
    Weapon* weapon = Arm("single", "bad_rounds");
    // The ammunition leads to "not_a_shot", a generic object: it is turned down with a log line
    // and no fire message.
    weapon->RaiseEvent(kEventWeaponShotFired);
    EXPECT_TRUE(log.Contains("Could created object of class not_a_shot, the object was not a projectile"));
    EXPECT_TRUE(comm.messages.empty());
    // Had the failed shot kept its id, the next one would be 5601.
    EXPECT_EQ(game->GetLocalProjectileIds()->AllocateId(), 5600); // given back
}

TEST_F(ProjectilesTest, AMapLoadReplacesTheIdPoolAndOldShotsDoNotReturnTheirIds)
{
    Weapon* weapon = Arm("single");
    weapon->RaiseEvent(kEventWeaponShotFired);
    ASSERT_NE(ProjectileAt(5600), nullptr);

    // The 40000 and 3 are the first id and the number of ids of the new local pool.
    game->RequestLoadMap("map01", "home1", 40000, 3, true, false, 0);
    // The update comes after the load on purpose: the old shot, with id 5600, is deleted while the
    // new pool is in place.
    Objects().Update(0.0f); // the old shot is deleted now
    IdPool& ids = *game->GetLocalProjectileIds();
    EXPECT_EQ(ids.AllocateId(), 40000);
    EXPECT_EQ(ids.AllocateId(), 40001);
    EXPECT_EQ(ids.AllocateId(), 40002);
    // Three ids and then 0: had the old shot returned 5600 to this pool, a fourth id would be
    // found here.
    EXPECT_EQ(ids.AllocateId(), 0);
}

TEST_F(ProjectilesTest, TheLaunchPointFollowsTheClassesSpawnPoint)
{
    // Each row gives the spawn point and whether there is a muzzle, then the expected position and
    // yaw of the launch.
    const struct {
        const char* name;
        int32_t spawnPoint;
        bool hasMuzzle;
        Vector3d position;
        int32_t yaw;
    } cases[] = {
        // The test clients' eye is their position (the avatar at the origin) looking along +x.
        {"eye", ClientProjectileProperties::kSpawnAtEye, true, {0, 0, 0}, 0},
        {"muzzle", ClientProjectileProperties::kSpawnAtMuzzle, true, {1, 2, 3}, 4096},
        // Toward the point 50 ahead of the eye: atan2(-2, 49), 106 units short of a full turn.
        {"muzzle following the eye",
         ClientProjectileProperties::kSpawnAtMuzzleFollowingEye,
         true,
         {1, 2, 3},
         16384 - 106},
        {"no muzzle: the weapon's place", ClientProjectileProperties::kSpawnAtMuzzle, false, {5, 0, 0}, 0},
    };
    Weapon* weapon = Arm("single");
    // Away from both the eye at 0 and the muzzle at x = 1, so the fallback to the weapon's own
    // place can be told apart.
    weapon->SetPosition({5.0f, 0.0f, 0.0f});
    // The game is not rebuilt between rows and the earlier shots still exist, so the guid moves on
    // by one each time.
    uint16_t guid = 5600;
    for (const auto& c : cases) {
        ops.spawnPoint = c.spawnPoint;
        ops.hasMuzzle = c.hasMuzzle;
        EulerAngles16 launch;
        std::vector<GameObject*> spawned;
        // Called directly and not through the shot event, to get at the launch angles and the
        // spawned objects, both filled in by the call.
        game->SpawnLocalProjectile(weapon, weapon->GetAmmunition(), launch, spawned);
        ASSERT_EQ(spawned.size(), 1u) << c.name;
        EXPECT_EQ(spawned[0]->GetGuid(), guid++) << c.name;
        EXPECT_FLOAT_EQ(spawned[0]->mPosition.x, c.position.x) << c.name;
        EXPECT_FLOAT_EQ(spawned[0]->mPosition.y, c.position.y) << c.name;
        EXPECT_FLOAT_EQ(spawned[0]->mPosition.z, c.position.z) << c.name;
        // The mask brings the yaw into 0 to 16383, so a slight turn to the right, -106, compares
        // as 16278.
        EXPECT_EQ(launch.z & 0x3fff, c.yaw) << c.name;
    }
    EXPECT_TRUE(comm.messages.empty()); // spawning alone tells the server nothing
}

TEST_F(ProjectilesTest, AGuidedProjectileIsGuidedByThePlayerAndTheWeapon)
{
    Weapon* weapon = Arm("single", "guided_rounds");
    // The class's player_guided setting alone brings this about; the weapon and the avatar get no
    // other order to guide.
    weapon->RaiseEvent(kEventWeaponShotFired);
    Projectile* shot = ProjectileAt(5600);
    ASSERT_NE(shot, nullptr);
    EXPECT_TRUE(weapon->IsGuiding());
    // Both ends have to agree: the weapon reports that it is guiding, and the avatar knows which
    // object it guides.
    EXPECT_EQ(static_cast<Avatar*>(avatar)->GetGuidedObject(), shot);
    EXPECT_NE(shot->mClientObject->GetClientFlags() & 0x40, 0u);
    EXPECT_THAT(ops.calls, ::testing::Contains("guiding 5600"));
}

TEST_F(ProjectilesTest, AUsedUpWeaponGoesAtOnceAndAHandGrenadeTwoSecondsLater)
{
    // The class decides whether firing uses the weapon up, and the rounds left decide whether this
    // shot was the last. A launcher with one round left stays, and so does an empty "single".
    const struct {
        const char* className;
        int32_t rounds; // left after the shot
        bool removedAtOnce;
        bool removedLater;
    } cases[] = {
        {"launcher", 0, true, false},
        {"launcher", 1, false, false},
        {"frag", 0, false, true},
        {"single", 0, false, false}, // not used up by firing
    };
    for (const auto& c : cases) {
        game.reset();
        MakeGame();
        game->SetProjectileClientOps(&ops);
        avatar = Objects().Create("soldier", 7);
        game->SetPlayerObject(7);
        Weapon* weapon = Arm(c.className, "rounds", c.rounds);
        // The weapon also has to be in the client's hand, as it is when a player fires it.
        Objects().ClientOf(7)->held = weapon;
        // Counted on from the timer's present value, so time does not run backwards from one case
        // to the next.
        const uint32_t fired = Timer::Instance()->GetMilliseconds() + 1000;
        SetNow(fired);
        // Lets the game take up the new time before the shot, so that a delayed removal counts
        // from it.
        game->Update(0.0f);
        journal.clear();

        game->FireLocalWeapon(weapon, false);
        const std::string removal = "objects RemoveObject 20";
        EXPECT_EQ(Lines(removal).size(), c.removedAtOnce ? 1u : 0u) << c.className << " " << c.rounds;
        // One millisecond short of two seconds: the hand grenade must still be there.
        SetNow(fired + 1999);
        game->Update(0.0f);
        EXPECT_EQ(Lines(removal).size(), c.removedAtOnce ? 1u : 0u) << c.className;
        SetNow(fired + 2001); // the scheduler runs an event once its time has passed
        game->Update(0.0f);
        // The journal is not cleared after the shot, so the count covers the whole case: a
        // launcher removed at once must still show one removal and not two. The || binds before
        // the ?:, so either flag gives 1.
        EXPECT_EQ(Lines(removal).size(), c.removedAtOnce || c.removedLater ? 1u : 0u) << c.className;

        game.reset();
    }
}

TEST_F(ProjectilesTest, ARemoteShotIsShownUnlessALaunchMessageCameWithinTwiceTheRefireTime)
{
    // Soldier 8 is not the player, so his weapon's shots take the remote path, with no local guid
    // and no message.
    GameObject* other = Objects().Create("soldier", 8);
    auto* weapon = static_cast<Weapon*>(Objects().Create("single", 30));
    ASSERT_TRUE(other->AddChild(weapon, 0));
    GameObject* ammo = Objects().Create("rounds", 31);
    ASSERT_TRUE(weapon->AddChild(ammo, 0));

    SetNow(1000);
    weapon->RaiseEvent(kEventWeaponShotFired); // no launch message yet: shown
    EXPECT_THAT(ops.calls, ElementsAre("refresh"));

    ops.calls.clear();
    // Arrives at time 1000 for weapon 30. With a refire time of 200 ms it hides that weapon's shot
    // events up to and including 1400, so that a launched projectile is not shown twice.
    Deliver<ProjectileLaunchMessage>(uint16_t(30), MessageVector{4.0f, 5.0f, 6.0f}, MessageAngles{0, 0, 4096},
                                     kLaunchKindThrown, MessageVector{0.0f, 7.0f, 8.0f});
    EXPECT_THAT(ops.calls, ElementsAre("refresh")); // the launched projectile
    SetNow(1400);                                   // twice the 200 ms refire time
    weapon->RaiseEvent(kEventWeaponShotFired);
    EXPECT_THAT(ops.calls, ElementsAre("refresh"));
    // One millisecond past the limit, the shot event shows a projectile again.
    SetNow(1401);
    weapon->RaiseEvent(kEventWeaponShotFired);
    EXPECT_THAT(ops.calls, ElementsAre("refresh", "refresh"));
    // Neither remote shots nor launch messages make this client send anything.
    EXPECT_TRUE(comm.messages.empty());

    // A shot without a muzzle shows nothing.
    ops.hasMuzzle = false;
    weapon->RaiseEvent(kEventWeaponShotFired);
    // The count stays at the two of the step before; the log line tells why nothing was added.
    EXPECT_EQ(ops.calls.size(), 2u);
    EXPECT_TRUE(log.Contains("Could not create projectile of class slug - mesh not found"));
}

TEST_F(ProjectilesTest, ALaunchMessagePlacesTheProjectileWhereTheServerSays)
{
    GameObject* other = Objects().Create("soldier", 8);
    other->SetEmpire(2);
    auto* weapon = static_cast<Weapon*>(Objects().Create("single", 30));
    ASSERT_TRUE(other->AddChild(weapon, 0));
    ASSERT_TRUE(weapon->AddChild(Objects().Create("rounds", 31), 0));
    CreatedObjects created;
    // Watching starts after the weapon and its ammunition are made, so the list holds just what
    // the messages create.
    Objects().StartObservingEvent(&created, kEventObjectCreated);

    Deliver<ProjectileLaunchMessage>(uint16_t(30), MessageVector{4.0f, 5.0f, 6.0f}, MessageAngles{0, 0, 4096},
                                     kLaunchKindThrown, MessageVector{0.0f, 7.0f, 8.0f});
    // The same place and angles but another launch kind: the speed has to come from the class,
    // since this message's velocity is zero.
    Deliver<ProjectileLaunchMessage>(uint16_t(30), MessageVector{4.0f, 5.0f, 6.0f}, MessageAngles{0, 0, 4096},
                                     1u, MessageVector{});
    // No object has guid 99, so the message is logged and dropped, and the list below ends at two.
    Deliver<ProjectileLaunchMessage>(uint16_t(99), MessageVector{}, MessageAngles{}, 1u, MessageVector{});
    // The observer is a local, so it is taken off before an ASSERT below can leave the test.
    Objects().StopObservingEvent(&created, kEventObjectCreated);

    ASSERT_EQ(created.objects.size(), 2u);
    GameObject* thrown = created.objects[0];
    EXPECT_EQ(thrown->GetGuid(), 0);
    // Taken from the shooter, soldier 8 of empire 2, as the message carries no empire.
    EXPECT_EQ(thrown->mEmpire, 2);
    EXPECT_EQ(thrown->mController, weapon);
    EXPECT_FLOAT_EQ(thrown->mPosition.z, 6.0f);
    EXPECT_FLOAT_EQ(thrown->mVelocity.z, 8.0f);                  // a throw keeps the message's velocity
    EXPECT_NEAR(created.objects[1]->mVelocity.y, 110.0f, 1e-3f); // else along the angles
    EXPECT_TRUE(log.Contains("Object with Guid 99 does not exist"));
}

TEST_F(ProjectilesTest, AnAiShooterAimingAtThePlayerMakesItsShotsHomeByItsTargetingValue)
{
    // The class has has_ai set, which makes the turret a shooter that can aim by itself.
    GameObject* turret = Objects().Create("turret", 40);
    auto* weapon = static_cast<Weapon*>(Objects().Create("single", 41));
    ASSERT_TRUE(turret->AddChild(weapon, 0));
    ASSERT_TRUE(weapon->AddChild(Objects().Create("rounds", 42), 0));
    CreatedObjects created;
    Objects().StartObservingEvent(&created, kEventObjectCreated);

    // The values stand for the two ends, 100 % and 0 %, so the outcome is certain. The last row
    // aims the turret at its own guid, which is not the player's.
    const struct {
        uint16_t target;
        float targetingValue;
        bool homes;
        bool automated;
    } cases[] = {
        {7, 2.0f, true, true},    // 100 %
        {7, 0.0f, false, true},   // 0 %
        {40, 2.0f, false, false}, // aiming at someone else
    };
    for (const auto& c : cases) {
        turret->StartAutoTargeting(c.target);
        ops.targetingValue = c.targetingValue;
        // Drops the earlier rows' shots, so that the first entry is the one fired in this row.
        created.objects.clear();
        weapon->RaiseEvent(kEventWeaponShotFired);
        ASSERT_EQ(created.objects.size(), 1u) << c.target << " " << c.targetingValue;
        auto* shot = static_cast<Projectile*>(created.objects[0]);
        EXPECT_EQ(shot->IsHoming(), c.homes) << c.target << " " << c.targetingValue;
        if (c.homes) {
            // Homing is a state of the shot, and its related object is the target: the player's
            // avatar.
            EXPECT_EQ(shot->mStates.GetState(kStateHoming)->GetRelatedObject(), avatar);
        }
        // The flag follows from aiming at the player and not from homing: the second row's shot
        // has it and flies straight.
        EXPECT_EQ((shot->mProjectileFlags & Projectile::kAutomatedShooter) != 0, c.automated) << c.target;
    }
    Objects().StopObservingEvent(&created, kEventObjectCreated);
}

TEST_F(ProjectilesTest, AWeaponWithoutAmmunitionIsUsedOnTheUseTargetWhenFired)
{
    // The fixture's game goes first, because this test needs parts that record avatar actions and
    // builds a game of its own on them.
    game.reset();
    PlayerActionParts actionParts(journal, definitions.Database(), clock);
    RecordingAvatarActions actions(journal);
    actionParts.actions = &actions;
    game = std::make_unique<VorlaneGame>(actionParts);
    TestClientObjectManager& objects = *actionParts.objects;
    GameObject* player = objects.Create("soldier", 7);
    game->SetPlayerObject(7);
    GameObject* tool = objects.Create("single", 20); // no ammunition
    ASSERT_TRUE(player->AddChild(tool, 0));
    objects.Create("crate", 30);
    RaytraceTask probe;
    probe.Begin({0, 0, 0}, {10, 0, 0}, kRaytraceObjects);
    probe.hitGuid = 30;
    // The finished raytrace makes object 30 the use target, which the shot then acts on.
    game->OnRaytraceDone(true, probe);
    journal.clear();

    game->FireLocalWeapon(tool, false);
    // The trailing "fired" marks a use by firing; a use by the key is written without it.
    EXPECT_THAT(Lines("avatar UseItem"), ElementsAre("avatar UseItem 7 on 30 item 20 fired"));
    // The parts and actions are locals, so the game built on them is destroyed before they are.
    game.reset();
}

TEST_F(ProjectilesTest, ADeployableThrowAsksTheServerWhereThePlacementFoundRoom)
{
    Weapon* layer = Arm("mine_layer");
    // The layer must be in hand here, as the test checks that the throw empties it.
    static_cast<Avatar*>(avatar)->SetHeldObject(layer);
    // Filled in by hand in place of a placement search; the throw takes its position, angles and
    // radius from here.
    DeployPlacement& placement = game->GetDeployPlacement();
    placement.position = {10.0f, 20.0f, 30.0f};
    placement.angles = {0, 100, 200};
    placement.radius = 2.5f;
    comm.messages.clear();

    game->FireLocalWeapon(layer, true);
    EXPECT_EQ(static_cast<Avatar*>(avatar)->GetHeldObject(), nullptr);
    EXPECT_EQ(comm.messages, [&] {
        WatchedComm reference;
        reference.Init(false);
        // The empty hand is reported before the deploy request, and the comparison of whole
        // message lists keeps that order.
        reference.SendObjectHeld(7, -1); // the avatar's hand is empty
        reference.SendDeployObject(avatar, layer, "mine", {10.0f, 20.0f, 30.0f}, {0, 100, 200}, 1000, false,
                                   0, 0, 2.5f);
        return reference.messages;
    }());
    EXPECT_EQ(layer->mMembership.count(124), 1u);
    EXPECT_THAT(ops.calls, ElementsAre("action timer 1.050000"));
    // A layer that places something is not removed here by the client after the throw.
    EXPECT_TRUE(Lines("objects RemoveObject").empty());

    // A spitfire is turned half a turn from the avatar; a layer with nothing to place is removed.
    comm.messages.clear();
    // Half a turn is 8192 of 16384 units: 10000 + 8192 = 18192, which the mask wraps to 1808. The
    // position and radius still come from the placement, but its angles are not used.
    avatar->SetOrientation({0, 0, 10000});
    auto* spitfire = static_cast<Weapon*>(Objects().Create("spitfire_layer", 22));
    ASSERT_TRUE(avatar->AddChild(spitfire, 1));
    uint32_t delay = 0;
    // Called directly with a layer that is not in hand, so the deploy request is the one message
    // expected, with no report of an emptied hand.
    ASSERT_TRUE(game->SendDeployableThrow(spitfire, delay));
    EXPECT_EQ(comm.messages, [&] {
        WatchedComm reference;
        reference.Init(false);
        reference.SendDeployObject(avatar, spitfire, "spitfire_turret", {10.0f, 20.0f, 30.0f},
                                   {0, 0, (10000 + 8192) & 0x3fff}, 1000, false, 0, 0, 2.5f);
        return reference.messages;
    }());
    auto* empty = static_cast<Weapon*>(Objects().Create("empty_layer", 23));
    ASSERT_TRUE(avatar->AddChild(empty, 2));
    game->FireLocalWeapon(empty, false);
    // The list holds 23 alone, so neither the mine layer nor the spitfire layer has been removed
    // up to the end of the test.
    EXPECT_THAT(Lines("objects RemoveObject"), ElementsAre("objects RemoveObject 23"));
}

} // namespace
} // namespace gametest
