// The client vehicle for the soldiers in and around it: view limits and offsets by seat, the dismount and
// death animation names, the turrets' turn, equipment access, the range cloak and the automatic turret's
// target, and the markers of the mount, cargo and equipment zones.
#include "vlclient/vehicles/ClientVehicle.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/Proximity.h"
#include "game_objects/model/Vehicle.h"
#include "game_objects/model/Weapon.h"
#include "game_objects/model/WeaponMountPoint.h"
#include "utils/SinCosTables.h"
#include "vlclient/objects/ClientAvatar.h"
#include "vlclient/objects/EffectSwitchRecord.h"
#include "vlclient/vehicles/ClientSeatTurretRecord.h"
#include "vlclient/vehicles/ClientVehicleSeat.h"

#include "support/VehicleFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

class VehicleSeatsTest : public testing::Test, public testkit::VehicleFixture {
protected:
    VehicleSeatsTest() { definitions.Define("trooper").Set("type", "avatar"); }

    ClientVehicle& Buggy()
    {
        if (manager == nullptr) {
            DefineBuggy();
            Start();
        }
        ClientVehicle* vehicle = MakeVehicle();
        EXPECT_NE(vehicle, nullptr);
        return *vehicle;
    }
    Avatar& Soldier() { return *static_cast<Avatar*>(Create("trooper")); }
    static ClientSeatTurretRecord& Turret(ClientVehicle& vehicle)
    {
        return *ClientSeatTurretRecord::Of(vehicle.GetVehicle()->GetWeaponMountPoint(2));
    }
};

TEST_F(VehicleSeatsTest, ViewLimitsAndOffsetsFollowTheSeat)
{
    DefineBuggy()
        .Set("mountpoint1_lookleftlimit", "45")
        .Set("mountpoint2_isgunner", "true")
        .Set("mountpoint2_refposeup", "0")
        .Set("mountpoint2_refposedown", "45");
    Start();
    ClientVehicle& buggy = Buggy();
    Vehicle& vehicle = *buggy.GetVehicle();
    Avatar& driver = Soldier();
    Avatar& gunner = Soldier();
    Avatar& outside = Soldier();
    ASSERT_TRUE(vehicle.AddChild(&driver, 0));
    ASSERT_TRUE(vehicle.AddChild(&gunner, 1));

    int32_t limits[4];
    buggy.GetViewLimits(&outside, limits[0], limits[1], limits[2], limits[3]);
    EXPECT_EQ((std::vector<int32_t>(limits, limits + 4)), (std::vector<int32_t>{4096, 4096, 4096, 4096}));
    buggy.GetViewLimits(&driver, limits[0], limits[1], limits[2], limits[3]);
    EXPECT_EQ(limits[0], 2048) << "45 degrees";
    EXPECT_EQ(limits[1], 4096);

    int32_t yaw = -1;
    int32_t pitch = -1;
    buggy.GetViewOffsets(&outside, yaw, pitch);
    EXPECT_EQ(yaw, 0);
    EXPECT_EQ(pitch, 0);

    // The driver looks as far as the wheels turn: the full wheel is a quarter turn; past it is held there.
    const struct {
        int32_t steering;
        int32_t yaw;
    } wheel[] = {{1365, 4096}, {-1365, -4096}, {0, 0}, {5000, 4096}};
    for (const auto& c : wheel) {
        buggy.SetSteeringAngle(c.steering);
        buggy.GetViewOffsets(&driver, yaw, pitch);
        EXPECT_EQ(yaw, c.yaw) << c.steering;
        EXPECT_EQ(pitch, 0);
    }

    // The gunner follows the turret: a half turn up with a reference pose of 0 (a quarter turn) is held at
    // -4096; below the half turn the pitch is scaled by "refposedown".
    const struct {
        int32_t pitch;
        int32_t yaw;
        int32_t viewPitch;
        int32_t viewYaw;
    } aims[] = {{8192, 0, -4096, 0}, {1024, 0, 2048, 0}, {16000, 15360, -384, -1024}, {0, 4096, 0, 4096}};
    for (const auto& c : aims) {
        Turret(buggy).current = EulerAngles16{0, c.pitch, c.yaw};
        buggy.GetViewOffsets(&gunner, yaw, pitch);
        EXPECT_EQ(pitch, c.viewPitch) << c.pitch;
        EXPECT_EQ(yaw, c.viewYaw) << c.yaw;
    }
}

TEST_F(VehicleSeatsTest, DismountAndDeathAnimationNames)
{
    const struct {
        const char* seat;
        bool dead;
        int32_t count;
        uint32_t random;
        const char* name;
    } cases[] = {
        {"gunner", false, 3, 7, "gunner_dismount"}, {"gunner", true, 0, 7, "gunner_death"},
        {"gunner", true, -1, 7, "gunner_death"},    {"gunner", true, 1, 7, "gunner_death1"},
        {"gunner", true, 3, 7, "gunner_death2"},    {"gunner", true, 3, 2, "gunner_death3"},
        {"DriverB", true, 1, 0, "driver_death1"},   {"driverb", false, 1, 0, "driverb_dismount"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClientVehicle::DismountAnimationName(c.seat, c.dead, c.count, c.random), c.name)
            << c.seat << " " << c.dead << " " << c.count;
}

TEST_F(VehicleSeatsTest, TurretsTurnTheShortWayAtTheirTrackingSpeed)
{
    EXPECT_EQ(ClientVehicle::StepTurretAngle(0, 100, 17), 17);
    EXPECT_EQ(ClientVehicle::StepTurretAngle(0, 10, 17), 10) << "never past the target";
    EXPECT_EQ(ClientVehicle::StepTurretAngle(16380, 10, 17), 16394) << "across zero";
    EXPECT_EQ(ClientVehicle::StepTurretAngle(10, 16380, 17), -4);

    // 1000 units a second ("trackingspeed" in degrees): 17 units in a 1/60 s frame, yaw and pitch alike.
    DefineBuggy().Set("weaponpoint1_trackingspeed", "21.97265625");
    Start();
    ClientVehicle& buggy = Buggy();
    ClientSeatTurretRecord& turret = Turret(buggy);
    turret.target = EulerAngles16{0, 100, 16284};
    buggy.UpdateTurrets(1.0f / 60.0f);
    EXPECT_EQ(turret.current.y, 17);
    EXPECT_EQ(turret.current.z, 16367);
    for (int i = 0; i < 10; ++i)
        buggy.UpdateTurrets(1.0f / 60.0f);
    EXPECT_EQ(turret.current.y, 100);
    EXPECT_EQ(turret.current.z, 16284);

    // The auto-targeting turret is left to the server's orientation.
    turret.target = EulerAngles16{};
    buggy.GetGameObject()->StartAutoTargeting(77);
    buggy.UpdateTurrets(1.0f / 60.0f);
    EXPECT_EQ(turret.current.y, 100);
}

TEST_F(VehicleSeatsTest, EquipmentAccessByOwnerEmpireAndSquad)
{
    ClientVehicle& buggy = Buggy();
    Vehicle& vehicle = *buggy.GetVehicle();
    Avatar& owner = Soldier();
    Avatar& other = Soldier();
    EXPECT_TRUE(buggy.CanAccess(&other)) << "no owner";
    vehicle.SetOwner(&owner);
    owner.mEmpire = 1;
    const struct {
        int32_t access;
        int32_t empire;
        int32_t ownerSquad;
        int32_t squad;
        bool allowed;
    } cases[] = {
        {2, 1, 0, 0, true},  {2, 2, 0, 0, false}, {1, 1, 5, 5, true},
        {1, 1, 0, 0, false}, {1, 1, 5, 6, false}, {0, 1, 5, 5, false},
    };
    for (const auto& c : cases) {
        vehicle.SetMountAccess(c.access);
        other.mEmpire = c.empire;
        owner.mSquadId = c.ownerSquad;
        other.mSquadId = c.squad;
        EXPECT_EQ(buggy.CanAccess(&other), c.allowed) << c.access << " " << c.empire << " " << c.squad;
        EXPECT_TRUE(buggy.CanAccess(&owner));
    }
}

TEST_F(VehicleSeatsTest, RangeCloakByDistance)
{
    const struct {
        float distance;
        int32_t percentage;
    } cases[] = {{50.0f, 50}, {100.0f, 0}, {150.0f, 0}, {10.0f, 100}, {25.0f, 75}};
    for (const auto& c : cases)
        EXPECT_EQ(ClientVehicle::RangeCloakPercentage(c.distance, 100.0f, 15.0f), c.percentage) << c.distance;
}

TEST_F(VehicleSeatsTest, TheAutomaticTurretTakesAndDropsItsTarget)
{
    ClientVehicle& buggy = Buggy();
    GameObject& generic = *buggy.GetGameObject();
    Avatar& soldier = Soldier();
    const uint16_t target = soldier.GetGuid();
    host.connected = true;

    buggy.ProximityNotify(kProximityContactGained, target, nullptr);
    ASSERT_TRUE(generic.IsAutoTargeting());
    EXPECT_EQ(generic.GetAutoTargetGuid(), target);
    buggy.ProximityNotify(kProximityContactLost, target + 1, nullptr);
    EXPECT_TRUE(generic.IsAutoTargeting()) << "another object left";
    buggy.ProximityNotify(kProximityContactLost, target, nullptr);
    EXPECT_FALSE(generic.IsAutoTargeting());

    // Offline, an avatar aboard keeps the turret quiet; so does an object that does not exist.
    host.connected = false;
    ASSERT_TRUE(buggy.GetVehicle()->AddChild(&Soldier(), 0));
    buggy.ProximityNotify(kProximityContactGained, target, nullptr);
    EXPECT_FALSE(generic.IsAutoTargeting());
    buggy.GetVehicle()->mChildren[0]->RemoveFromParent();
    buggy.ProximityNotify(kProximityContactGained, 999, nullptr);
    EXPECT_FALSE(generic.IsAutoTargeting());
    buggy.ProximityNotify(kProximityContactGained, target, nullptr);
    EXPECT_TRUE(generic.IsAutoTargeting());

    // Away from zone 0 the target is dropped and none is taken.
    buggy.SetRegion(3);
    buggy.ProximityNotify(kProximityContactGained, target, nullptr);
    EXPECT_FALSE(generic.IsAutoTargeting());
}

TEST_F(VehicleSeatsTest, MountMarkersByDistanceReadinessAndTheMountTest)
{
    using C = ClientVehicle::MarkerChoice;
    const struct {
        bool allowed;
        bool ready;
        int32_t reason;
        C choice;
    } cases[] = {
        {true, true, Vehicle::kMountAllowed, ClientVehicle::kMarkerAllowed},
        {true, true, Vehicle::kMountArmorNotAllowed, ClientVehicle::kMarkerRefused},
        {true, true, Vehicle::kMountNoAccess, ClientVehicle::kMarkerRefused},
        {true, true, Vehicle::kMountNoFreeSeat, ClientVehicle::kMarkerNone},
        {true, true, Vehicle::kMountOnlyDriver, ClientVehicle::kMarkerNone},
        {true, false, Vehicle::kMountAllowed, ClientVehicle::kMarkerNone},
        {false, true, Vehicle::kMountAllowed, ClientVehicle::kMarkerRefused},
        {false, false, Vehicle::kMountNoFreeSeat, ClientVehicle::kMarkerRefused},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClientVehicle::MountMarkerChoice(c.allowed, c.ready, c.reason), c.choice)
            << c.allowed << " " << c.ready << " " << c.reason;

    // Within 10 m of a standing vehicle of no empire the player sees them; 10.5 m away, or aboard, he does not.
    ClientVehicle& buggy = Buggy();
    Avatar& player = Soldier();
    const struct {
        float distance;
        bool shown;
    } distances[] = {{9.9f, true}, {10.0f, true}, {10.5f, false}};
    for (const auto& c : distances) {
        player.SetPosition({c.distance, 0.0f, 0.0f});
        EXPECT_EQ(buggy.ShowsMountMarkersTo(&player), c.shown) << c.distance;
    }
    player.SetPosition({3.0f, 0.0f, 0.0f});
    buggy.UpdateMountZoneMarkers(&player);
    EXPECT_TRUE(buggy.HasStateFlag(ClientVehicle::kStateSeatMarkers));
    ASSERT_TRUE(buggy.GetVehicle()->AddChild(&player, 1));
    EXPECT_FALSE(buggy.ShowsMountMarkersTo(&player));
    buggy.UpdateMountZoneMarkers(&player);
    EXPECT_FALSE(buggy.HasStateFlag(ClientVehicle::kStateSeatMarkers));
}

TEST_F(VehicleSeatsTest, EyePointsBySeatAndTheShakeOfAJolt)
{
    BuildSinCosTables();
    engine.bones = {{"eye_bone", 4}, {"chase_bone", 12}};
    engine.bonePositions = {{4, {1.0f, 2.0f, 3.0f}}, {12, {0.0f, -5.0f, 4.0f}}};
    engine.boneRotations = {{4, {0, 0, 4096}}, {12, {0, 0, 0}}};
    DefineBuggy()
        .Set("mountpoint1_viewpointbone", "eye_bone")
        .Set("mountpoint1_viewpoint", "1 0 0.5")
        .Set("mountpoint1_viewpointorientation", "0 0 90")
        .Set("mountpoint3_name", "rear")
        .Set("chasecamerabonename", "chase_bone")
        .Set("chasecameraviewpoint", "0 -2 1")
        .Set("jolt_damage_turbulence_duration", "1")
        .Set("jolt_damage_frequency", "1")
        .Set("jolt_damage_turbulence", "0.5");
    Start();
    ClientVehicle& buggy = Buggy();
    Vehicle& vehicle = *buggy.GetVehicle();
    vehicle.SetPosition({10.0f, 20.0f, 30.0f});
    Avatar& driver = Soldier();
    Avatar& passenger = Soldier();
    Avatar& outside = Soldier();
    ASSERT_TRUE(vehicle.AddChild(&driver, 0));
    ASSERT_TRUE(vehicle.AddChild(&passenger, 2));

    auto eye = [&](GameObject& occupant) {
        Vector3d position;
        EulerAngles16 angles;
        buggy.GetPassengerEyePoint(&occupant, position, angles);
        return std::make_pair(position, angles);
    };
    auto near = [](const Vector3d& a, const Vector3d& b) {
        return std::fabs(a.x - b.x) < 1e-4f && std::fabs(a.y - b.y) < 1e-4f && std::fabs(a.z - b.z) < 1e-4f;
    };
    // The driver sees from his seat's view point on its bone, turned with the bone (a quarter turn here),
    // looking as the vehicle does plus the seat's view orientation.
    auto [driverEye, driverAngles] = eye(driver);
    EXPECT_TRUE(near(driverEye, {1.0f, 3.0f, 3.5f})) << driverEye.x << " " << driverEye.y << " " << driverEye.z;
    EXPECT_EQ(driverAngles.z, 4096);
    // A passenger sees from the class's chase point on its bone.
    auto [passengerEye, passengerAngles] = eye(passenger);
    EXPECT_TRUE(near(passengerEye, {0.0f, -7.0f, 5.0f}));
    EXPECT_EQ(passengerAngles.z, 0);
    // Someone without a seat gets the vehicle's own place.
    EXPECT_TRUE(near(eye(outside).first, {10.0f, 20.0f, 30.0f}));

    // A jolt shakes the eye of the player aboard sideways, a quarter of the way through its shake here; with
    // no shake time left, or for a player outside, the eye stays put.
    host.playerObject = &driver;
    buggy.SetJoltCountdown(0.75f);
    Vector3d offset;
    EXPECT_TRUE(buggy.GetRenderOffset(offset));
    EXPECT_TRUE(near(offset, {0.0f, 0.5f, 0.0f}));
    EXPECT_TRUE(near(eye(driver).first, {1.0f, 3.5f, 3.5f}));
    host.freeCamera = true;
    EXPECT_TRUE(near(eye(driver).first, {1.0f, 3.0f, 3.5f})) << "a free camera is not shaken";
    host.freeCamera = false;
    buggy.SetJoltCountdown(-1.0f);
    EXPECT_FALSE(buggy.GetRenderOffset(offset));
    EXPECT_TRUE(near(eye(driver).first, {1.0f, 3.0f, 3.5f}));
    buggy.SetJoltCountdown(0.75f);
    host.playerObject = &outside;
    EXPECT_FALSE(buggy.GetRenderOffset(offset));
    EXPECT_TRUE(near(offset, {}));
}

TEST_F(VehicleSeatsTest, TheTurretPosesItsBonesAndFollowsItsGunner)
{
    engine.bones = {{"yaw_a", 5}, {"pitch_a", 6}, {"pitch_b", 7}, {"attach_a", 8}, {"attach_b", 9}, {"elevate", 10}};
    DefineBuggy().Set("mountpoint2_isgunner", "true").Set("weaponpoint1_canelevate", "true");
    definitions.Define("cannon").Set("type", "weapon");
    Start();
    ClientVehicle& buggy = Buggy();
    Vehicle& vehicle = *buggy.GetVehicle();
    ClientSeatTurretRecord& turret = Turret(buggy);
    GameObject& cannon = *Create("cannon");
    engine.referencePositions["seq:buggy 0"] = {0.5f, 0.25f, 1.5f};
    ASSERT_TRUE(vehicle.AddChild(&cannon, 2));
    ASSERT_EQ(vehicle.GetWeaponMountPoint(2)->mWeapon, &cannon);
    // The cannon's mesh hangs on the mount's first attach bone, set back by the hull's root rest offset.
    EXPECT_TRUE(Saw("engine AttachSequence seq:cannon seq:buggy attach_a null"));
    EXPECT_EQ(Count("engine SetPos seq:cannon root -0.5,-0.25,-1.5"), 1);

    // The bones take the turret's aim: pitch on the pitch bone, yaw on the yaw bone, the elevation as the
    // elevate bone's offset.
    turret.current = EulerAngles16{0, 300, 1200};
    turret.currentElevation = 0.5f;
    journal.clear();
    buggy.UpdateWeaponMountBones();
    EXPECT_TRUE(Saw("engine SetRot seq:buggy 6 0 300 0"));
    EXPECT_TRUE(Saw("engine SetRot seq:buggy 5 0 0 1200"));
    EXPECT_EQ(Count("engine SetPos seq:buggy 10 0.5,0,0"), 1);

    // The player in the gunner's seat aims the turret with his look.
    Avatar& gunner = Soldier();
    ASSERT_TRUE(vehicle.AddChild(&gunner, 1));
    host.playerObject = &gunner;
    gunner.SetViewAngles(0, 200, -100);
    buggy.UpdateOccupantViews(0.0f);
    EXPECT_EQ(turret.target.y, 200);
    EXPECT_EQ(turret.target.z, 16284) << "the yaw wrapped into one turn";

    // A soldier leaving the turret has it lowered to its minimum first, then his request goes again.
    vehicle.RemoveChild(&gunner);
    turret.currentElevation = 0.005f;
    buggy.SetEnteringOccupant(gunner.mClientObject);
    buggy.UpdateOccupantViews(0.0f);
    EXPECT_EQ(turret.targetElevation, 0.0f);
    buggy.UpdateTurrets(0.0f);
    EXPECT_EQ(buggy.GetEnteringOccupant(), nullptr) << "within 0.01 of the target: handed over";
}

TEST_F(VehicleSeatsTest, AFiringSpinningWeaponKeepsItsBoneWithinOneTurn)
{
    engine.bones = {{"spin", 14}};
    engine.boneRotations = {{14, {0, 0, 20000}}};
    DefineBuggy().Set("weaponpoint1_rotates", "true").Set("weaponpoint1_rotatebone", "spin");
    definitions.Define("cannon").Set("type", "weapon");
    Start();
    ClientVehicle& buggy = Buggy();
    EXPECT_TRUE(buggy.HasStateFlag(ClientVehicle::kStateRotatingBones));
    auto& cannon = *static_cast<Weapon*>(Create("cannon"));
    ASSERT_TRUE(buggy.GetVehicle()->AddChild(&cannon, 2));
    journal.clear();
    buggy.WrapRotatingBones();
    EXPECT_FALSE(Saw("engine SetRot seq:buggy 14 0 0 3616")) << "not firing";
    cannon.mWeaponState |= Weapon::kStateFiring;
    buggy.WrapRotatingBones();
    EXPECT_TRUE(Saw("engine SetRot seq:buggy 14 0 0 3616"));
}

TEST_F(VehicleSeatsTest, AWeaponWithoutRecoveryTimeHoldsItsDefaultConeOfFire)
{
    definitions.Define("cannon")
        .Set("type", "weapon")
        .Set("firemode0_defaultCOF", "2")
        .Set("firemode0_maxCOF", "9")
        .Set("firemode0_COFrecovery", "0");
    ClientVehicle& buggy = Buggy();
    auto& cannon = *static_cast<Weapon*>(Create("cannon"));
    ASSERT_TRUE(buggy.GetVehicle()->AddChild(&cannon, 2));
    cannon.SetConeOfFire(7.0f);
    buggy.UpdateTurrets(1.0f / 60.0f);
    EXPECT_EQ(cannon.GetConeOfFire(), 2.0f);
    cannon.SetConeOfFire(0.5f);
    buggy.UpdateTurrets(1.0f / 60.0f);
    EXPECT_EQ(cannon.GetConeOfFire(), 2.0f);
}

TEST_F(VehicleSeatsTest, HalfOpacityStopsThePlayersDrivingUntilItEnds)
{
    ClientVehicle& buggy = Buggy();
    Avatar& driver = Soldier();
    ASSERT_TRUE(buggy.GetVehicle()->AddChild(&driver, 0));
    host.playerObject = &driver;
    buggy.SetTargetThrottle(0.8f);
    buggy.SetHalfOpacity(true);
    EXPECT_EQ(buggy.GetOpacityScale(), 0.5f);
    EXPECT_TRUE(buggy.HasStateFlag(ClientVehicle::kStateControlsLimited));
    EXPECT_EQ(buggy.GetTargetThrottle(), 0.0f);
    buggy.SetHalfOpacity(false);
    EXPECT_EQ(buggy.GetOpacityScale(), 1.0f);
    EXPECT_FALSE(buggy.HasStateFlag(ClientVehicle::kStateControlsLimited));
}

TEST_F(VehicleSeatsTest, CargoAndEquipmentMarkersByZone)
{
    using C = ClientVehicle::MarkerChoice;
    const struct {
        bool occupied;
        bool accepted;
        bool hasOwner;
        int32_t access;
        bool squadShared;
        C choice;
    } cases[] = {
        {true, true, false, Vehicle::kAccessEmpire, false, ClientVehicle::kMarkerNone},
        {false, false, false, Vehicle::kAccessEmpire, false, ClientVehicle::kMarkerRefused},
        {false, true, false, Vehicle::kAccessOwner, false, ClientVehicle::kMarkerAllowed},
        {false, true, true, Vehicle::kAccessEmpire, false, ClientVehicle::kMarkerAllowed},
        {false, true, true, 1, true, ClientVehicle::kMarkerAllowed},
        {false, true, true, 1, false, ClientVehicle::kMarkerRefused},
        {false, true, true, Vehicle::kAccessOwner, true, ClientVehicle::kMarkerRefused},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClientVehicle::CargoMarkerChoice(c.occupied, c.accepted, c.hasOwner, c.access, c.squadShared),
                  c.choice)
            << c.occupied << c.accepted << c.hasOwner << c.access << c.squadShared;

    // A deployable hauler with a cargo bay for buggies and two equipment zones, the first for a deployed
    // hauler only.
    DefineBuggy();
    DefineBuggy("hauler")
        .Set("canvehiclebedeployed", "true")
        .Set("cargomountpoint1_name", "bay")
        .Set("cargomountzone1_cargomountpointindexes", "1")
        .Set("cargomountzone1_location", "0 -3 0")
        .Set("cargomountzone1_zorientation", "90")
        .Set("cargomountzone1_acceptedvehicles", "buggy")
        .Set("cargomountzone1_effect", "cargo_ok")
        .Set("cargomountzone1_effect_na", "cargo_no")
        .Set("equipmentmountpoint1_name", "rack")
        .Set("equipmentmountpoint2_name", "hitch")
        .Set("equipmentmountzone1_equipmentmountpointindexes", "1")
        .Set("equipmentmountzone1_requiresdeployment", "true")
        .Set("equipmentmountzone1_effect", "rack_ok")
        .Set("equipmentmountzone1_effect_na", "rack_no")
        .Set("equipmentmountzone2_equipmentmountpointindexes", "2")
        .Set("equipmentmountzone2_effect", "hitch_ok")
        .Set("equipmentmountzone2_effect_na", "hitch_no");
    engine.packageEffects["pkg:hauler"] = {{"cargo_ok"}, {"cargo_no"}, {"rack_ok"},
                                           {"rack_no"},  {"hitch_ok"}, {"hitch_no"}};
    Start();
    ClientVehicle& hauler = *MakeVehicle("hauler");
    ClientVehicle& buggy = *MakeVehicle("buggy");
    Vehicle& haul = *hauler.GetVehicle();
    ASSERT_EQ(haul.GetCargoMountZoneCount(), 1);
    ASSERT_EQ(haul.GetEquipmentMountZoneCount(), 2);
    auto* bay = dynamic_cast<ClientCargoMountZone*>(haul.GetCargoMountZone(0));
    auto* rack = dynamic_cast<ClientEquipmentMountZone*>(haul.GetEquipmentMountZone(0));
    auto* hitch = dynamic_cast<ClientEquipmentMountZone*>(haul.GetEquipmentMountZone(1));
    ASSERT_TRUE(bay != nullptr && rack != nullptr && hitch != nullptr);

    // The player driving a buggy 20 m off sees the bay's "load here" marker, set on the ground and turned
    // with the zone; 31 m off, none; a driver of an unlisted class, the "not here" marker.
    Avatar& driver = Soldier();
    ASSERT_TRUE(buggy.GetVehicle()->AddChild(&driver, 0));
    buggy.GetVehicle()->SetPosition({20.0f, 0.0f, 0.0f});
    hauler.UpdateCargoZoneMarkers(&driver);
    EXPECT_TRUE(bay->IsFirstEffectOn());
    EXPECT_FALSE(bay->IsSecondEffectOn());
    const std::string facing = " 0,0,4096";
    const bool placed = std::any_of(journal.begin(), journal.end(), [&](const std::string& line) {
        return line.rfind("engine SetWorldPositionAndOrientation pkg:hauler cargo_ok", 0) == 0 &&
               line.size() > facing.size() && line.compare(line.size() - facing.size(), facing.size(), facing) == 0;
    });
    EXPECT_TRUE(placed);
    buggy.GetVehicle()->SetPosition({31.0f, 0.0f, 0.0f});
    hauler.UpdateCargoZoneMarkers(&driver);
    EXPECT_FALSE(bay->IsFirstEffectOn());
    EXPECT_FALSE(hauler.HasStateFlag(ClientVehicle::kStateCargoMarkers));
    ClientVehicle& other = *MakeVehicle("hauler");
    Avatar& otherDriver = Soldier();
    ASSERT_TRUE(other.GetVehicle()->AddChild(&otherDriver, 0));
    other.GetVehicle()->SetPosition({10.0f, 0.0f, 0.0f});
    hauler.UpdateCargoZoneMarkers(&otherDriver);
    EXPECT_FALSE(bay->IsFirstEffectOn());
    EXPECT_TRUE(bay->IsSecondEffectOn());

    // A soldier on foot beside it: the rack waits for the hauler to deploy, the hitch is free; 10.5 m away
    // he sees none.
    Avatar& walker = Soldier();
    walker.SetPosition({5.0f, 0.0f, 0.0f});
    hauler.UpdateEquipmentZoneMarkers(&walker);
    EXPECT_FALSE(rack->IsFirstEffectOn());
    EXPECT_TRUE(hitch->IsFirstEffectOn());
    EXPECT_FALSE(hitch->IsSecondEffectOn());
    haul.SetDeployState(3);
    hauler.SetStateFlag(ClientVehicle::kStateZoneMarkersRefresh, true);
    hauler.UpdateEquipmentZoneMarkers(&walker);
    EXPECT_TRUE(rack->IsFirstEffectOn());
    walker.SetPosition({10.5f, 0.0f, 0.0f});
    hauler.UpdateEquipmentZoneMarkers(&walker);
    EXPECT_FALSE(rack->IsFirstEffectOn());
    EXPECT_FALSE(hitch->IsFirstEffectOn());
}

// The vehicle's own part of a mount or dismount, played by the soldier's seat sequences: skipped, it runs
// to its end at once; played, a dismount keeps the seat busy for the animation's length.
TEST_F(VehicleSeatsTest, TheVehiclesSeatAnimationsEndAtOnceWhenSkippedAndADismountHoldsItsSeat)
{
    ClientVehicle& buggy = Buggy();
    ASSERT_NE(buggy.GetAnimationSystem(), nullptr);
    Vehicle& vehicle = *buggy.GetVehicle();
    ClientVehicleSeat* seat = ClientVehicleSeat::Of(vehicle.GetSeat(1));
    ASSERT_NE(seat, nullptr);
    vehicle.mHealth = 100.0f;
    engine.namedDurations["gunner_dismount"] = 2.0f;
    Avatar& gunner = Soldier();
    auto* soldier = dynamic_cast<ClientAvatar*>(gunner.mClientObject);
    ASSERT_NE(soldier, nullptr);
    soldier->SetupSeatAnimations(&vehicle, 1);

    // A soldier neither drawn nor the player's skips his mount: the vehicle's part ends with it.
    journal.clear();
    soldier->MountSequence(&vehicle, 1, false);
    EXPECT_EQ(Count("engine TriggerAnimationByName anim:buggy gunner_mount 1 null"), 1);
    EXPECT_EQ(Count("engine ProcessAnims seq:buggy 60"), 1);
    EXPECT_NE(buggy.GetDriveFlags() & ClientVehicle::kDriveHideOccupants, 0u);
    journal.clear();
    soldier->DismountSequence(&vehicle, 1, false);
    EXPECT_EQ(Count("engine TriggerAnimationByName anim:buggy gunner_dismount 1 null"), 1);
    EXPECT_EQ(Count("engine ProcessAnims seq:buggy 60"), 1);
    EXPECT_TRUE(seat->IsReady());

    // Played through, the dismount keeps the seat busy for its length.
    journal.clear();
    buggy.PlayDismountAnimation("gunner", 1, false, false);
    EXPECT_FALSE(Saw("engine ProcessAnims seq:buggy 60"));
    EXPECT_FALSE(seat->IsReady());
    scheduler.RunUntil(1990);
    EXPECT_FALSE(seat->IsReady());
    scheduler.RunUntil(2010);
    EXPECT_TRUE(seat->IsReady());
}

// A turret that turns its gunner holds his turning pose at the share of a turn its yaw has reached (the
// pose's end faces ahead); an independent turret counts its yaw from the vehicle's, and a gunner whose
// events are held is left alone.
TEST_F(VehicleSeatsTest, AGunnerTurnedByHisTurretHoldsHisTurningPoseAtItsYaw)
{
    DefineBuggy()
        .Set("mountpoint2_isgunner", "true")
        .Set("weaponpoint1_rotateavatarwithpoint", "true")
        .Set("weaponpoint1_leftaof", "180")
        .Set("weaponpoint1_rightaof", "180");
    DefineBuggy("tower")
        .Set("mountpoint2_isgunner", "true")
        .Set("weaponpoint1_rotateavatarwithpoint", "true")
        .Set("weaponpoint1_isindependentturret", "true");
    Start();
    engine.animationDurations[ClientAvatar::kSeatTurnAnimation] = 2.0f;
    struct Case {
        const char* vehicleClass;
        int32_t vehicleYaw;
        int32_t turretYaw;
        const char* line;
    };
    const Case cases[] = {
        {"buggy", 0, 0, "engine SetAnimationTime anim:buggy 1 2"},
        {"buggy", 0, 4096, "engine SetAnimationTime anim:buggy 1 1.5"},
        {"buggy", 0, 12288, "engine SetAnimationTime anim:buggy 1 0.5"},
        {"buggy", 5000, 4096, "engine SetAnimationTime anim:buggy 1 1.5"},
        {"tower", 14336, 2048, "engine SetAnimationTime anim:tower 1 1.5"},
        {"tower", 12288, 4096, "engine SetAnimationTime anim:tower 1 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.vehicleClass) + " " + std::to_string(c.turretYaw));
        ClientVehicle* turret = MakeVehicle(c.vehicleClass);
        ASSERT_NE(turret, nullptr);
        Vehicle& vehicle = *turret->GetVehicle();
        vehicle.mOrientation.z = c.vehicleYaw;
        Avatar& gunner = Soldier();
        ASSERT_TRUE(vehicle.AddChild(&gunner, 1));
        auto* seated = dynamic_cast<ClientAvatar*>(gunner.mClientObject);
        ASSERT_NE(seated, nullptr);
        seated->InitializeMeshSequence();
        seated->SetupSeatAnimations(&vehicle, 1);
        ASSERT_NE(seated->GetSeatAnimationSystem(), nullptr);
        Turret(*turret).current.z = c.turretYaw;
        Turret(*turret).target.z = c.turretYaw;
        journal.clear();
        turret->UpdateTurrets(0.0f);
        EXPECT_EQ(Count(c.line), 1);

        gunner.mFlags |= GameObject::kFlagEventsHeld;
        journal.clear();
        turret->UpdateTurrets(0.0f);
        EXPECT_FALSE(Saw(c.line)) << "a gunner whose events are held";
    }
}

// An independent turret aims in the world's frame: its weapon takes the vehicle's heading as a gunner sits
// down and returns to rest, no longer firing, when he leaves; a turret fixed to the vehicle keeps its weapon.
TEST_F(VehicleSeatsTest, AnIndependentTurretsWeaponTurnsWithTheVehicleWhileManned)
{
    DefineBuggy().Set("mountpoint2_isgunner", "true").Set("weaponpoint1_isindependentturret", "true");
    DefineBuggy("jeep").Set("mountpoint2_isgunner", "true");
    definitions.Define("cannon").Set("type", "weapon");
    Start();
    for (const char* name : {"buggy", "jeep"}) {
        SCOPED_TRACE(name);
        const bool independent = std::string(name) == "buggy";
        ClientVehicle* carrier = MakeVehicle(name);
        ASSERT_NE(carrier, nullptr);
        Vehicle& vehicle = *carrier->GetVehicle();
        vehicle.mOrientation = EulerAngles16{300, 200, 20000};
        auto& cannon = *static_cast<Weapon*>(Create("cannon"));
        ASSERT_TRUE(vehicle.AddChild(&cannon, 2));
        cannon.mOrientation = EulerAngles16{0, 0, 77};
        Avatar& gunner = Soldier();
        ASSERT_TRUE(vehicle.AddChild(&gunner, 1));
        EXPECT_EQ(cannon.mOrientation.z, independent ? 20000 & 0x3fff : 77);
        EXPECT_EQ(cannon.mOrientation.x, 0);
        EXPECT_EQ(cannon.mOrientation.y, 0);

        cannon.mWeaponState |= Weapon::kStateFiring;
        vehicle.RemoveChild(&gunner);
        EXPECT_EQ(cannon.mOrientation.z, independent ? 0 : 77);
        EXPECT_EQ(cannon.mWeaponState & Weapon::kStateFiring, 0u);
    }
}

} // namespace
