// The client vehicle as the client object manager makes it: its defaults, collision damage tables, wheels,
// skins and decal, physics and name rules, deploy rig, rebuild after destruction, and the release of
// everything it owns.
#include "vlclient/vehicles/ClientVehicle.h"
#include "game_objects/definitions/ClientVehicleProperties.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/MapObject.h"
#include "game_objects/model/Vehicle.h"
#include "game_objects/model/WeaponMountPoint.h"
#include "vlclient/vehicles/ClientSeatTurretRecord.h"
#include "vlclient/vehicles/ClientVehicleSeat.h"
#include "vlclient/vehicles/ClientWheel.h"
#include "utils/InternedName.h"

#include "support/VehicleFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace {

class ClientVehicleTest : public testing::Test, public testkit::VehicleFixture {
protected:
    ClientVehicleTest()
    {
        // Every bone has its own number, so an expected index names exactly one bone: a 7 can only
        // have come from pitch_b. Bones that are not in this map are expected as -1 or left out of
        // the lists.
        engine.bones = {{"wheel_bone", 3}, {"yaw_a", 5},    {"pitch_a", 6},  {"pitch_b", 7},
                        {"attach_a", 8},   {"attach_b", 9}, {"elevate", 10}, {"bone_fl", 11}};
    }
};

// A placed object of the map.
class Statue final : public MapObject {
public:
    explicit Statue(GameObjectProperties* properties) : MapObject(properties, 0) {}
};

// A client object that carries an outfit decal, as an owner's avatar does.
class DecalOwner final : public ClientGameObject {
public:
    using ClientGameObject::ClientGameObject;
    // ApplySkins asks the owner's client object for its decal through this virtual, so the test
    // picks the answer by setting the field before the call.
    InternedName GetOutfitDecalName() override { return decal; }
    InternedName decal{""};
};

TEST_F(ClientVehicleTest, ConstructionSetsEveryDefault)
{
    // With neither a game object nor properties, the constructor and all the getters below have to
    // cope with null. The values read here are therefore those that hold without a class, such as
    // 1.0 for the underwater time.
    ClientVehicle bare(nullptr, nullptr);
    // The comparison is with the whole flag word, so a further flag set by the constructor fails
    // here.
    EXPECT_EQ(bare.GetDriveFlags(), ClientVehicle::kDriveImpactArmed);
    EXPECT_EQ(bare.GetVehicleStateFlags(), ClientVehicle::kStateZoneMarkersRefresh |
                                               ClientVehicle::kStateEngineSounds |
                                               ClientVehicle::kStateOccupantQueryAnswer);
    EXPECT_TRUE(bare.HasDrivePhysics()) << "the drive is the vehicle's own model's";
    EXPECT_EQ(bare.GetTargetThrottle(), 0.0f);
    EXPECT_EQ(bare.GetCurrentThrottle(), 0.0f);
    EXPECT_EQ(bare.GetForwardSpeed(), 0.0f);
    // The timer rests at -1 and not at 0, and in that state the vehicle does not count as being
    // pushed.
    EXPECT_EQ(bare.GetPushTimer(), -1.0f);
    EXPECT_FALSE(bare.IsBeingPushed());
    EXPECT_EQ(bare.GetTransportEffectCooldown(), -1.0f);
    EXPECT_EQ(bare.GetUnderwaterTimeLeft(), 1.0f);
    EXPECT_EQ(bare.GetMarkerEffectIndex(0), -1);
    EXPECT_EQ(bare.GetMarkerEffectIndex(1), -1);
    EXPECT_EQ(bare.GetBodyIndex(), nullptr);
    EXPECT_EQ(bare.GetHardpoints(), nullptr);
    EXPECT_EQ(bare.GetDamageEffects(), nullptr);
    EXPECT_TRUE(bare.OccupantQuery());
    EXPECT_EQ(bare.GetTargetKindMask(), 8);
    EXPECT_TRUE(bare.KeepsSpherePackInParent());
    EXPECT_EQ(bare.GetTopSpeed(), 10.0f);
    // This comes after the getters on purpose: neither they nor the constructor may have left a
    // line in the journal.
    EXPECT_TRUE(journal.empty()) << "construction touches no engine";

    // The class gives its speed in km/h and the vehicle keeps it in metres per second: 36 / 3.6 =
    // 10. The life span is taken over as it stands.
    DefineBuggy().Set("water_underwaterlifespan", "7.5").Set("maxforward", "36");
    Start();
    ClientVehicle* vehicle = MakeVehicle();
    ASSERT_NE(vehicle, nullptr);
    EXPECT_EQ(vehicle->GetUnderwaterTimeLeft(), 7.5f);
    EXPECT_NEAR(vehicle->GetTopSpeed(), 10.0f, 1e-3f) << "36 km/h";
    EXPECT_EQ(vehicle->GetMaxForwardSpeed(), vehicle->GetTopSpeed());
    // The wreck's class is looked up under the vehicle's class name with "_destroyed" added, and a
    // missing one gives null.
    EXPECT_EQ(vehicle->GetWreckDefinition(), nullptr) << "no buggy_destroyed";
}

TEST_F(ClientVehicleTest, CollisionDamageTablesScaleByMassSpeedAndHeight)
{
    // Heights feed the vertical table and throttles the horizontal one. The throttles are not in
    // rising order, so the entries have to keep the place they have in the list.
    const std::array<float, 5> heights{1.0f, 2.0f, 3.0f, 4.0f, 5.0f};
    const std::array<float, 5> throttles{0.5f, 1.0f, 0.1f, 0.2f, 0.3f};
    const std::array<float, 5> hitPoints{7.0f, 8.0f, 9.0f, 10.0f, 11.0f};
    // The speed is in metres per second here. The same hit points go in twice, once for the
    // vertical and once for the horizontal table.
    const auto full =
        ClientVehicle::BuildCollisionDamageTables(1000.0f, 20.0f, heights, hitPoints, throttles, hitPoints);
    // Mass x speed x throttle x 60: 1000 x 20 x 0.5 x 60 = 600000.
    EXPECT_FLOAT_EQ(full.horizontalImpulse[0], 600000.0f);
    // Mass x the speed of a fall from the height x 60: the square root of 2 x 9.81 x 1 is about
    // 4.429, and 1000 x 4.429 x 60 gives about 265767.
    EXPECT_NEAR(full.verticalImpulse[0], 265767.0f, 1.0f);
    // The speed of a fall grows with the square root of the height, so twice the height gives
    // about 1.41 times the impulse and not twice.
    EXPECT_NEAR(full.verticalImpulse[1], 265767.0f * std::sqrt(2.0f), 1.0f);
    EXPECT_EQ(full.verticalHitPoints[4], 11.0f);
    EXPECT_EQ(full.horizontalHitPoints[0], 7.0f);

    // Lists of two entries: -1 at entries 2 to 4 of every table.
    const std::array<float, 2> shortList{1.0f, 0.5f};
    const auto shortTables =
        ClientVehicle::BuildCollisionDamageTables(1000.0f, 20.0f, shortList, shortList, shortList, shortList);
    // An entry without a value must be told apart from a real impulse or hit point count of 0,
    // hence -1 in all four tables.
    for (size_t i = 2; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(shortTables.verticalImpulse[i], -1.0f);
        EXPECT_EQ(shortTables.verticalHitPoints[i], -1.0f);
        EXPECT_EQ(shortTables.horizontalImpulse[i], -1.0f);
        EXPECT_EQ(shortTables.horizontalHitPoints[i], -1.0f);
    }
    // The second throttle of the short list is 0.5, so 1000 x 20 x 0.5 x 60 is again 600000: the
    // entries that do exist are worked out as in a full list.
    EXPECT_FLOAT_EQ(shortTables.horizontalImpulse[1], 600000.0f);

    // Initialize builds them from the class.
    DefineBuggy().Set("mass", "1000").Set("maxforward", "72").Set("collision_z_height1", "1.0");
    Start();
    ClientVehicle* vehicle = MakeVehicle();
    ASSERT_NE(vehicle, nullptr);
    EXPECT_NEAR(vehicle->GetCollisionDamageTables().verticalImpulse[0], 265767.0f, 1.0f);
    // 72 km/h is 20 metres per second, so the last entry is about 1200000. The tolerance of 20
    // leaves room for float rounding in the conversion of the speed.
    EXPECT_NEAR(vehicle->GetCollisionDamageTables().horizontalImpulse[4], 1000.0f * 20.0f * 1.0f * 60.0f,
                20.0f)
        << "72 km/h, throttle 1.0 by default";
}

TEST_F(ClientVehicleTest, TheManagerMakesAVehicleWithItsBodyWheelsAndSeatBones)
{
    DefineBuggy();
    Start();
    ClientVehicle* vehicle = MakeVehicle();
    ASSERT_NE(vehicle, nullptr);
    // The typed pointer and the generic one must lead to the same object.
    EXPECT_EQ(vehicle->GetVehicle(), vehicle->GetGameObject());
    EXPECT_TRUE(Saw("engine CreateMeshSequence buggy"));
    EXPECT_EQ(vehicle->GetAnimationSystem(), engine.Handle("anim:buggy"));
    EXPECT_EQ(vehicle->GetEffectPackage(0), engine.Handle("pkg:buggy"));
    EXPECT_NE(vehicle->GetHardpoints(), nullptr);
    EXPECT_NE(vehicle->GetDamageEffects(), nullptr);
    EXPECT_TRUE(Saw("physics CreatePhysics buggy_phys mesh"));
    EXPECT_EQ(vehicle->GetSteeringWheelBone(), 3);

    // The turret's bones, by position in its lists ("null" and unknown bones left unstored).
    ClientSeatTurretRecord* turret =
        ClientSeatTurretRecord::Of(vehicle->GetVehicle()->GetWeaponMountPoint(2));
    // The record belongs to the weapon mount point and is reached through it, so the manager must
    // have filled it in while making the vehicle.
    ASSERT_NE(turret, nullptr);
    EXPECT_EQ(turret->yawBones, (std::vector<int32_t>{5}));
    EXPECT_EQ(turret->pitchBones, (std::vector<int32_t>{6, 7}));
    EXPECT_EQ(turret->attachBones, (std::vector<int32_t>{8, 9}));
    EXPECT_EQ(turret->elevateBone, 10);
    // Asking for the record of no mount point is allowed and gives null.
    EXPECT_EQ(vehicle->GetMountPointRecord(nullptr), nullptr);
}

TEST_F(ClientVehicleTest, WheelsTakeTheirPhysicsCornerAndBones)
{
    DefineBuggy();
    // The two part addresses are made up and must never be dereferenced. They only have to differ,
    // so that the checks can tell which part was handed on.
    PhysicsPart* const frontLeft = reinterpret_cast<PhysicsPart*>(0x100);
    PhysicsPart* const root = reinterpret_cast<PhysicsPart*>(0x200);
    // Only whl_fl and root have a model. The missing entry for whl_rr is what leaves the second
    // wheel without a size below.
    physics.models = {{"whl_fl", frontLeft}, {"root", root}};
    physics.steeringWheels = {"whl_fl"};
    physics.drivenWheels = {"whl_rr"};
    physics.brakingWheels = {"whl_fl", "whl_rr"};
    // The physics gives this one radius, yet it may only reach a wheel whose model was found.
    physics.wheelRadius = 0.45f;
    Start();
    ClientVehicle* vehicle = MakeVehicle();
    ASSERT_NE(vehicle, nullptr);
    const auto& wheels = vehicle->GetWheels();
    ASSERT_EQ(wheels.size(), 4u);
    EXPECT_EQ(vehicle->GetRootBodyIndex(), root);

    struct Expected {
        int32_t corner;
        bool steers, drives, brakes;
        float size;
        int32_t bone;
    };
    // The rows follow the order of GetWheels. whl_fl is in the steering and braking lists but not
    // in the driven one, hence true, false, true, and its model brings the radius 0.45. whl_rr is
    // driven and braking, and those marks hold even though its size stays unknown.
    const Expected expected[] = {
        {ClientWheel::kFrontLeft, true, false, true, 0.45f, 11},
        {ClientWheel::kRearRight, false, true, true, ClientWheel::kUnknownSize, -1}, // no model found
        {ClientWheel::kOther, false, false, false, ClientWheel::kUnknownSize, -1},
        {ClientWheel::kOther, false, false, false, ClientWheel::kUnknownSize, -1}, // "_f_r" without physics
    };
    for (size_t i = 0; i < wheels.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(wheels[i]->corner, expected[i].corner);
        EXPECT_EQ(wheels[i]->steers, expected[i].steers);
        EXPECT_EQ(wheels[i]->drives, expected[i].drives);
        EXPECT_EQ(wheels[i]->brakes, expected[i].brakes);
        EXPECT_EQ(wheels[i]->size, expected[i].size);
        EXPECT_EQ(wheels[i]->boneIndex, expected[i].bone);
    }
    EXPECT_EQ(wheels[0]->wheelModel, frontLeft);
}

TEST_F(ClientVehicleTest, ADestroyedVehicleRollsOnItsWrecksWheelsWhenThereIsAWreck)
{
    // Both classes name a destroyed body, but only the buggy also has a "_destroyed" class, so the
    // two runs of the loop differ in that alone.
    DefineBuggy().Set("destroyedphysics", "buggy_wreck");
    definitions.Define("buggy_destroyed").Set("type", "vehicle").Set("wheel1_model", "stub_fl");
    DefineBuggy("van").Set("destroyedphysics", "van_wreck");
    Start();
    for (const char* name : {"buggy", "van"}) {
        SCOPED_TRACE(name);
        ClientVehicle* vehicle = MakeVehicle(name);
        ASSERT_NE(vehicle, nullptr);
        // The flag has to be set before the meshes are reported as changed, because the wheels are
        // chosen anew in that call.
        vehicle->GetGameObject()->mFlags |= GameObject::kFlagDestroyed;
        vehicle->OnMeshSequencesChanged();
        const bool hasWreck = vehicle->GetWreckDefinition() != nullptr;
        EXPECT_EQ(hasWreck, std::string(name) == "buggy");
        // The wreck class names one wheel model, so the destroyed buggy has 1 wheel. The van is
        // just as destroyed but has no wreck class and keeps its own 4.
        EXPECT_EQ(vehicle->GetWheels().size(), hasWreck ? 1u : 4u);
    }
}

TEST_F(ClientVehicleTest, SkinsFollowHealthAndEmpireOnEveryMesh)
{
    // One property holds two mesh names separated by a space, and each becomes a mesh sequence of
    // its own.
    DefineBuggy().Set("meshsequence", "hull tracks");
    Start();
    ClientVehicle* vehicle = MakeVehicle();
    ASSERT_NE(vehicle, nullptr);
    GameObject& generic = *vehicle->GetGameObject();
    struct Case {
        float health;
        int32_t empire;
        const char* package;
    };
    // Health is tested before the empire: at -5 the vehicle of empire 2 gets "gen", while at 100
    // it gets "vs". Of the empires 0 gives "tr" and 2 gives "vs"; 1 and the values outside the
    // range, -1 and 5, all end at "nc".
    const Case cases[] = {{0.0f, 0, "gen"},  {-5.0f, 2, "gen"},  {100.0f, 0, "tr"}, {100.0f, 2, "vs"},
                          {100.0f, 1, "nc"}, {100.0f, -1, "nc"}, {100.0f, 5, "nc"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.health << " " << c.empire);
        generic.mHealth = c.health;
        generic.mEmpire = c.empire;
        // Without this the counts below would include the packages set in earlier rounds and while
        // the vehicle was made.
        journal.clear();
        vehicle->ApplySkins();
        // The package is an interned name, spelt as the process's name table first met it ("vs" or "VS").
        const std::string package = InternedName(c.package).Text();
        EXPECT_EQ(Count("engine SetSwapPackage seq:hull " + package), 1);
        EXPECT_EQ(Count("engine SetSwapPackage seq:tracks " + package), 1);
    }
}

TEST_F(ClientVehicleTest, TheOwnersDecalIsShownOnEveryMeshOrHidden)
{
    DefineBuggy().Set("meshsequence", "hull tracks");
    definitions.Define("soldier").Set("type", "avatar");
    Start();
    ClientVehicle* vehicle = MakeVehicle();
    ASSERT_NE(vehicle, nullptr);
    GameObject* soldier = Create("soldier");
    ASSERT_NE(soldier, nullptr);
    // The decal is the owner's and not the vehicle's, so ApplySkins goes from the owner to its
    // client object.
    vehicle->GetVehicle()->mOwner = soldier;

    journal.clear();
    vehicle->ApplySkins(); // a client avatar with no decal
    EXPECT_EQ(Count("engine HideMaterial seq:hull decal"), 1);
    EXPECT_EQ(Count("engine HideMaterial seq:tracks decal"), 1);

    DecalOwner owner(soldier, nullptr);
    ClientGameObject* avatarClient = soldier->mClientObject;
    // The soldier stays the owner and only its client object is exchanged, so the decal name is
    // what changes between the two calls.
    soldier->mClientObject = &owner;
    owner.decal = InternedName("oi_decal07");
    journal.clear();
    vehicle->ApplySkins();
    // The replacement is a local of this test. The soldier must have its own client object back
    // before the local is destroyed, or it would be left with a dangling pointer.
    soldier->mClientObject = avatarClient;
    for (const char* mesh : {"seq:hull", "seq:tracks"}) {
        EXPECT_TRUE(Saw(std::string("engine SwapMaterial ") + mesh + " decal oi_decal07")) << mesh;
        // The first call hid the material, so swapping it is not enough: it has to be shown again
        // as well.
        EXPECT_TRUE(Saw(std::string("engine ShowMaterial ") + mesh + " decal")) << mesh;
    }
    EXPECT_FALSE(Saw("engine HideMaterial seq:hull decal"));

    vehicle->GetVehicle()->mOwner = nullptr;
    journal.clear();
    vehicle->ApplySkins();
    EXPECT_EQ(Count("engine HideMaterial seq:hull decal"), 1) << "no owner";
}

TEST_F(ClientVehicleTest, EffectsComeFromTheFirstPackageWithTheTrunkMarkers)
{
    DefineBuggy();
    DefineBuggy("still").Set("noanims", "true");
    // The position in this list is the effect's index: glow1 is 0, trunk 1 and trunknoentry 2,
    // which gives the marker indices 1 and 2 checked below.
    engine.packageEffects["pkg:buggy"] = {{"glow1"}, {"trunk"}, {"trunknoentry"}};
    Start();
    ClientVehicle* vehicle = MakeVehicle();
    ASSERT_NE(vehicle, nullptr);
    EXPECT_EQ(vehicle->GetMarkerEffectIndex(0), 1);
    EXPECT_EQ(vehicle->GetMarkerEffectIndex(1), 2);
    EXPECT_TRUE(Saw("engine FadeIn pkg:buggy glow1 0.2")) << "the running lights";

    // Made again: the old sets stop, the animation system stays.
    journal.clear();
    // CreateEffects may be called on a vehicle that already has its effects. It gives back the old
    // package and makes one new one, so repeated calls do not pile packages up.
    vehicle->CreateEffects();
    EXPECT_EQ(Count("engine ReleaseEffectPackage pkg:buggy"), 1);
    EXPECT_EQ(Count("engine CreateEffectPackage seq:buggy buggy"), 1);
    EXPECT_FALSE(Saw("engine CreateAnimationSystem seq:buggy buggy"));

    ClientVehicle* still = MakeVehicle("still");
    ASSERT_NE(still, nullptr);
    // The noanims property leaves the vehicle without an animation system, so users of the getter
    // have to expect null. The effect package is looked up all the same.
    EXPECT_EQ(still->GetAnimationSystem(), nullptr);
    EXPECT_EQ(still->GetMarkerEffectIndex(0), -1) << "a package without the markers";
}

TEST_F(ClientVehicleTest, TheRebuildAfterDestructionMakesTheWreckBody)
{
    DefineBuggy().Set("destroyedphysics", "buggy_wreck");
    engine.packageEffects["pkg:buggy_wreck"] = {{"explosion", false}};
    Start();
    ClientVehicle* vehicle = MakeVehicle();
    ASSERT_NE(vehicle, nullptr);
    GameObject& generic = *vehicle->GetGameObject();
    // Both flags are set by hand here, in place of a state update that reports the vehicle
    // destroyed.
    generic.mFlags |= GameObject::kFlagDestroyed | GameObject::kFlagStateReceived;
    journal.clear();
    // For a destroyed vehicle this call is the way into the rebuild: it releases the animation
    // system, the old mesh and the physics, and builds the mesh and effect package that
    // destroyedphysics names.
    vehicle->StopCloaking();
    EXPECT_EQ(Count("engine ReleaseAnimationSystem anim:buggy"), 1);
    EXPECT_EQ(Count("engine ReleaseMeshSequence seq:buggy"), 1);
    EXPECT_EQ(Count("engine CreateMeshSequence buggy_wreck"), 1);
    EXPECT_EQ(Count("engine CreateEffectPackage seq:buggy_wreck buggy_wreck"), 1);
    EXPECT_EQ(Count("physics ReleasePhysics"), 1);
    // Physics and root body are not made again for the wreck. Both getters give null from here on,
    // so no pointer to the released physics is left behind.
    EXPECT_EQ(vehicle->GetPhysics(), nullptr);
    EXPECT_EQ(vehicle->GetRootBodyIndex(), nullptr);
    EXPECT_EQ(vehicle->GetAnimationSystem(), nullptr);
    EXPECT_NE(vehicle->GetHardpoints(), nullptr) << "new hardpoints on the wreck's package";
    EXPECT_EQ(vehicle->GetDamageEffects(), nullptr);
    EXPECT_TRUE(Saw("engine TriggerEffect pkg:buggy_wreck explosion")) << "hardpoint kind 0x200000";
    // The rebuild leaves this mark set, so that the zone markers are refreshed for the new body.
    EXPECT_TRUE(vehicle->HasStateFlag(ClientVehicle::kStateZoneMarkersRefresh));
}

TEST_F(ClientVehicleTest, AWreckedMannedTurretSmokesAndTurnsItsMeshesToTheirWreckLook)
{
    DefineBuggy("manned_turret");
    definitions.Define("cannon").Set("type", "weapon");
    engine.packageEffects["pkg:manned_turret"] = {{"smoke1"}, {"smoke2"}, {"smoke3"}, {"explosion", false}};
    Start();
    ClientVehicle* turret = MakeVehicle("manned_turret");
    GameObject* cannon = Create("cannon");
    ASSERT_NE(turret, nullptr);
    ASSERT_NE(cannon, nullptr);
    WeaponMountPoint* mount = turret->GetVehicle()->GetWeaponMountPoint(2);
    ASSERT_NE(mount, nullptr);
    // The cannon is put straight into the mount point and not added as a child, since the wreck
    // look only needs to find it there. It is taken out again after the call.
    mount->mWeapon = cannon;
    // A mesh state of the engine's own marks this turret as a placed one, which is why its body is
    // not released at the end of the test.
    turret->SetEngineMeshState(engine.Handle("placed:turret"));
    journal.clear();
    turret->StopCloaking();
    mount->mWeapon = nullptr;
    turret->SetEngineMeshState(nullptr);

    std::vector<std::string> order;
    // Only package swaps and triggered effects are kept, so other engine calls in between do not
    // disturb the comparison of the order.
    for (const std::string& line : journal)
        if (line.rfind("engine SetSwapPackage", 0) == 0 || line.rfind("engine TriggerEffect", 0) == 0)
            order.push_back(line);
    // The turret's own mesh changes first, then the smokes start from the third down to the first,
    // then the mounted weapon's mesh changes, and the explosion comes last. A change of this order
    // fails the test even if the same calls are made.
    EXPECT_EQ(order, (std::vector<std::string>{
                         "engine SetSwapPackage seq:manned_turret des",
                         "engine TriggerEffect pkg:manned_turret smoke3",
                         "engine TriggerEffect pkg:manned_turret smoke2",
                         "engine TriggerEffect pkg:manned_turret smoke1",
                         "engine SetSwapPackage seq:cannon des",
                         "engine TriggerEffect pkg:manned_turret explosion",
                     }));
    EXPECT_FALSE(Saw("engine ReleaseMeshSequence seq:manned_turret")) << "a placed turret keeps its body";
}

TEST_F(ClientVehicleTest, PlacedObjectsAndMannedTurretsHaveNoPhysics)
{
    DefineBuggy();
    DefineBuggy("manned_turret");
    Start();
    ClientVehicle* buggy = MakeVehicle("buggy");
    ClientVehicle* turret = MakeVehicle("manned_turret");
    ASSERT_NE(buggy, nullptr);
    ASSERT_NE(turret, nullptr);
    EXPECT_TRUE(buggy->HasPhysics());
    // The turret is defined by the same helper as the buggy, so it is the class name that decides
    // here.
    EXPECT_FALSE(turret->HasPhysics());
    EXPECT_EQ(turret->GetPhysics(), nullptr);
    // The statue takes the buggy's own properties. The class data is thus the same as for the
    // vehicle that has physics, and only the kind of game object differs.
    Statue statue(buggy->GetGameObject()->mProperties);
    ClientVehicle placed(&statue, buggy->GetProperties());
    EXPECT_FALSE(placed.HasPhysics());
}

TEST_F(ClientVehicleTest, NamesShowByTheFlagNeverWhenDestroyedAndForEnemiesOnlyInTheZone)
{
    DefineBuggy().Set("namevisiblebynamedisplaymanager", "true");
    DefineBuggy("nameless");
    definitions.Define("soldier").Set("type", "avatar");
    Start();
    ClientVehicle* vehicle = MakeVehicle();
    ClientVehicle* nameless = MakeVehicle("nameless");
    ASSERT_NE(vehicle, nullptr);
    ASSERT_NE(nameless, nullptr);
    GameObject* soldier = Create("soldier");
    // The controlled object stands for the player, and its empire decides which vehicles count as
    // enemies.
    host.controlled = soldier->mClientObject;
    soldier->mEmpire = 1;
    vehicle->GetGameObject()->mEmpire = 1;
    nameless->GetGameObject()->mEmpire = 1;
    EXPECT_TRUE(vehicle->IsNameVisible());
    // Empire and zone are the same as for the vehicle above, so the missing name flag is the only
    // reason for the false.
    EXPECT_FALSE(nameless->IsNameVisible());

    vehicle->GetGameObject()->mEmpire = 2;
    vehicle->SetZone(4);
    host.currentZone = 4;
    EXPECT_TRUE(vehicle->IsNameVisible()) << "an enemy vehicle in the player's zone";
    host.currentZone = 5;
    // The vehicle is still in zone 4 while the player is now in zone 5, and this alone hides an
    // enemy's name.
    EXPECT_FALSE(vehicle->IsNameVisible());
    // Back on the player's side, where the zone did not matter, so that only the destroyed flag
    // can hide the name.
    vehicle->GetGameObject()->mEmpire = 1;
    vehicle->GetGameObject()->mFlags |= GameObject::kFlagDestroyed;
    EXPECT_FALSE(vehicle->IsNameVisible());
    // The host must not keep pointing at the soldier's client object when the fixture clears up.
    host.controlled = nullptr;
}

TEST_F(ClientVehicleTest, OnlyAClassWithADeployBoneGetsADeployRig)
{
    DefineBuggy();
    DefineBuggy("ams")
        .Set("deploybonename", "deploy_a")
        .Set("deploybonename2", "deploy_b")
        .Set("terminalbonename", "terminal")
        .Set("spawndoorleftfrontbonename", "door_lf");
    // Two of the bones named by the class are known to the engine. deploy_b and terminal are left
    // out on purpose, to show that a named bone the model lacks becomes -1.
    engine.bones["deploy_a"] = 20;
    engine.bones["door_lf"] = 21;
    Start();
    ClientVehicle* buggy = MakeVehicle("buggy");
    ClientVehicle* ams = MakeVehicle("ams");
    ASSERT_NE(buggy, nullptr);
    ASSERT_NE(ams, nullptr);
    EXPECT_EQ(buggy->GetDeployRig(), nullptr);
    ASSERT_NE(ams->GetDeployRig(), nullptr);
    // Every joint keeps its place: a missing bone leaves -1 at its position and does not move the
    // later ones up.
    EXPECT_EQ(ams->GetDeployRig()->jointBones, (std::array<int32_t, 3>{20, -1, -1}))
        << "missing bones are -1";
    EXPECT_EQ(ams->GetDeployRig()->terminalBone, -1);
    EXPECT_EQ(ams->GetDeployRig()->doorBones, (std::array<int32_t, 4>{21, -1, -1, -1}));
    EXPECT_EQ(ams->GetDeployRig()->rotators[0].bone, -1);
}

TEST_F(ClientVehicleTest, StopDrivingZeroesThrottleSteeringAndKeys)
{
    ClientVehicle vehicle(nullptr, nullptr);
    // One throttle key, one steering key and cruise, so that each kind of input has something to
    // be cleared.
    vehicle.SetDriveFlags(ClientVehicle::kDriveForward | ClientVehicle::kDriveSteerLeft |
                          ClientVehicle::kDriveCruise);
    vehicle.SetDriveCommand(0.8f);
    EXPECT_TRUE(vehicle.HasThrottleInput());
    EXPECT_TRUE(vehicle.HasSteeringInput());
    vehicle.StopDriving();
    EXPECT_EQ(vehicle.GetTargetThrottle(), 0.0f);
    EXPECT_FALSE(vehicle.HasThrottleInput());
    EXPECT_FALSE(vehicle.HasSteeringInput());
    // An exact comparison, which shows that cruise is gone as well, although neither of the two
    // input checks names it.
    EXPECT_EQ(vehicle.GetDriveFlags(), ClientVehicle::kDriveImpactArmed) << "the vehicle's own marks stay";
}

TEST_F(ClientVehicleTest, SeatsAreFoundByTheirOccupant)
{
    DefineBuggy();
    definitions.Define("soldier").Set("type", "avatar");
    Start();
    ClientVehicle* vehicle = MakeVehicle();
    ASSERT_NE(vehicle, nullptr);
    GameObject* soldier = Create("soldier");
    // The soldier goes into seat 1 of the vehicle. The search below depends on it, so the test
    // stops here if the seat refuses him.
    ASSERT_TRUE(vehicle->GetVehicle()->AddChild(soldier, 1));
    // The search takes the occupant's client object and not the game object that was seated.
    ClientVehicleSeat* seat = vehicle->GetOccupantSeatRecord(soldier->mClientObject);
    ASSERT_NE(seat, nullptr);
    EXPECT_STREQ(seat->GetName().Text(), "gunner");
    // No occupant gives no record, and not that of some empty seat.
    EXPECT_EQ(vehicle->GetOccupantSeatRecord(nullptr), nullptr);
}

TEST_F(ClientVehicleTest, DestructionReleasesEachOwnedThingOnce)
{
    DefineBuggy();
    Start();
    ClientVehicle* vehicle = MakeVehicle();
    ASSERT_NE(vehicle, nullptr);
    // Without physics to begin with, the count of its releases below would say nothing about the
    // destruction.
    ASSERT_NE(vehicle->GetPhysics(), nullptr);
    // Cleared after the vehicle was made, so that the counts cover its destruction alone.
    journal.clear();
    // The vehicle is gone after this call. Its pointer must not be used any more, so the checks
    // read the journal only. A count of 1 rules out both a leak and a second release.
    Remove(*vehicle);
    EXPECT_EQ(Count("engine ReleaseAnimationSystem anim:buggy"), 1);
    EXPECT_EQ(Count("physics ReleasePhysics"), 1);
    EXPECT_EQ(Count("engine ReleaseEffectPackage pkg:buggy"), 1);
    EXPECT_EQ(Count("engine ReleaseMeshSequence seq:buggy"), 1);
}

} // namespace
