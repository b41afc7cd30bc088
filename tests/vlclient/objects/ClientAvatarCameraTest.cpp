// Where the soldier puts the camera: its eye turned by its view for the camera's mode, and the places that
// guiding a shot, a building path, the seat sequences and the bail-out give instead; and the spent single-use
// weapon that goes once its throw is over.
#include "../vehicles/support/VehicleFixture.h"

#include "game_objects/model/Avatar.h"
#include "game_objects/model/CargoMountPoint.h"
#include "game_objects/model/Vehicle.h"
#include "utils/SinCosTables.h"
#include "vlclient/objects/ClientAvatar.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr float kUnitsPerRadian = 2607.5945f;

class ClientAvatarCameraTest : public testing::Test, public testkit::VehicleFixture {
protected:
    ClientAvatarCameraTest()
    {
        BuildSinCosTables();
        definitions.Define("trmdef").Set("type", "avatar");
        definitions.Define("trmlite").Set("armortype", "lite_armor");
        definitions.Define("car").Set("type", "vehicle").Set("mountpoint1_name", "driver");
        definitions.Define("missile").Set("type", "projectile");
        definitions.Define("frag").Set("type", "hand_grenade").Set("delete_after_use", "true");
        Start();
        soldier = static_cast<Avatar*>(Create("trmdef"));
        avatar = dynamic_cast<ClientAvatar*>(soldier->mClientObject);
        soldier->SetPosition({10.0f, 20.0f, 3.0f});
        soldier->mOrientation = {50, 60, 1000};
        soldier->SetViewAngles(0, 300, 200);
    }

    struct Eye {
        Vector3d at;
        EulerAngles16 angles;
        bool placed = false;
    };
    Eye Ask()
    {
        Eye eye;
        eye.placed = avatar->GetEyePoint(eye.at, eye.angles);
        return eye;
    }
    // The camera as the orbit puts it: the radius out from the centre along the yaw, raised to the eye,
    // facing back.
    static Eye Orbit(const Vector3d& centre, int32_t yaw, float radius)
    {
        const float radians = static_cast<float>(yaw) / kUnitsPerRadian;
        return {{centre.x + radius * std::cos(radians), centre.y + radius * std::sin(radians), centre.z + 1.6f},
                {0, 0, (yaw + 8192) % 16384},
                true};
    }
    static void ExpectEye(const Eye& actual, const Eye& expected)
    {
        EXPECT_EQ(actual.placed, expected.placed);
        EXPECT_NEAR(actual.at.x, expected.at.x, 0.01f);
        EXPECT_NEAR(actual.at.y, expected.at.y, 0.01f);
        EXPECT_NEAR(actual.at.z, expected.at.z, 0.01f);
        EXPECT_NEAR(actual.angles.x, expected.angles.x, 2);
        EXPECT_NEAR(actual.angles.y, expected.angles.y, 2);
        EXPECT_NEAR(actual.angles.z, expected.angles.z, 2);
    }

    Avatar* soldier = nullptr;
    ClientAvatar* avatar = nullptr;
};

TEST_F(ClientAvatarCameraTest, TheEyeTurnsWithTheViewInFirstPersonAndChaseAndRisesWithTheBob)
{
    struct Case {
        int32_t mode;
        bool bob;
        EulerAngles16 angles;
        float height;
    };
    const Case cases[] = {
        {-1, false, {50, 60, 1000}, 4.6f},  // no camera manager: the body's angles
        {1, false, {50, 360, 1200}, 4.6f},  // first person: the view added
        {4, false, {0, 300, 1200}, 4.6f},   // chase: roll and pitch dropped, then the view added
        {6, false, {0, 300, 1200}, 4.6f},   // chase in a gunner seat: the same
        {5, false, {0, 300, 1200}, 4.6f},   // chase as driver on foot: no vehicle to follow, as the chase
        {2, true, {50, 60, 1000}, 4.61f},   // the bob at rest lifts the eye by its full 0.01
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        avatarHost.cameraMode = c.mode;
        avatarHost.viewBob = c.bob;
        ExpectEye(Ask(), {{10.0f, 20.0f, c.height}, c.angles, false});
    }
}

TEST_F(ClientAvatarCameraTest, AGuidedShotCarriesTheCameraAlongItsFlightUntilItIsDestroyed)
{
    avatarHost.cameraMode = 1;
    GameObject* missile = Create("missile");
    ASSERT_NE(missile, nullptr);
    missile->SetPosition({30.0f, 20.0f, 8.0f});
    missile->mVelocity = {10.0f, 0.0f, -10.0f};
    soldier->SetGuidedObject(missile);
    // Along +x and diving at 45 degrees: pitch down an eighth of a turn.
    ExpectEye(Ask(), {{30.0f, 20.0f, 8.0f}, {0, 2048, 0}, true});
    missile->mVelocity = {0.0f, -5.0f, 0.0f};
    ExpectEye(Ask(), {{30.0f, 20.0f, 8.0f}, {0, 0, 12288}, true});

    missile->mFlags |= GameObject::kFlagDestroyed;
    EXPECT_FALSE(Ask().placed);
}

TEST_F(ClientAvatarCameraTest, ABuildingPathIsWatchedFromBehindItsFirstPointUnlessTheMapLacksIt)
{
    host.buildingPaths = {{{0.0f, 0.0f, 1.0f}, {0.0f, 10.0f, 4.0f}, {5.0f, 10.0f, 4.0f}}};
    soldier->mPathIndex = 0;
    ExpectEye(Ask(), {{0.0f, -7.5f, 2.6f}, {0, 0, 4096}, true});
    soldier->mPathIndex = 3;
    EXPECT_FALSE(Ask().placed) << "a path number the map does not have";
}

TEST_F(ClientAvatarCameraTest, TheSeatSequencesOrbitTheVehicleAndTheFallingSoldierIsWatchedFromSixUnits)
{
    avatarHost.cameraMode = 1;
    GameObject* car = Create("car");
    ASSERT_NE(car, nullptr);
    car->SetPosition({100.0f, 0.0f, 0.0f});
    EXPECT_FALSE(Ask().placed) << "on foot, no sequence";

    // Getting in with no vehicle near: the camera watches the soldier's head from where he got in.
    avatar->SetSpecialState(2);
    EXPECT_TRUE(Ask().placed);

    // The car in reach: it is orbited at the mount camera's radius, in the car's direction.
    car->SetPosition({12.0f, 20.0f, 3.0f});
    car->mOrientation = {0, 0, 4096};
    for (int32_t state : {2, 3, 4}) {
        SCOPED_TRACE(state);
        avatar->SetSpecialState(state);
        ExpectEye(Ask(), Orbit({12.0f, 20.0f, 3.0f}, car->mOrientation.z, 5.0f));
    }
    avatar->SetSpecialState(-1);
    avatar->SetStateFlag(AvatarFlags::kStateDismountRequested, true);
    ExpectEye(Ask(), Orbit({12.0f, 20.0f, 3.0f}, car->mOrientation.z, 5.0f));
    avatar->SetStateFlag(AvatarFlags::kStateDismountRequested, false);

    for (int32_t state : {144, 145}) {
        SCOPED_TRACE(state);
        avatar->SetSpecialState(state);
        ExpectEye(Ask(), Orbit({10.0f, 20.0f, 3.0f}, 1000, 6.0f));
    }
}

// A soldier in a vehicle carried by a flight vehicle: while its bay is open for unloading the camera stands
// beyond the carried vehicle's radius plus 4 from the carrier's exit bone, away from the carrier's root, at
// the ground under the root plus that radius, looking back at the carrier; otherwise the caller keeps its own.
TEST_F(ClientAvatarCameraTest, AVehicleUnloadedFromAFlightVehicleIsWatchedFromBeyondTheCarriersExit)
{
    definitions.Define("lifter")
        .Set("type", "flightvehicle")
        .Set("cargomountpoint1_name", "bay")
        .Set("mountpoint1_name", "pilot")
        .Set("mountzone1_name", "ramp_bone")
        .Set("mountzone1_mountpointindexes", "1")
        .Set("mountzone1_location", "0 0 0");
    definitions.Define("small_car").Set("type", "vehicle").Set("radius", "2");
    avatarHost.cameraMode = 1;
    auto* lifter = static_cast<Vehicle*>(Create("lifter"));
    GameObject* car = Create("small_car");
    ASSERT_NE(lifter, nullptr);
    ASSERT_NE(car, nullptr);
    ASSERT_TRUE(lifter->AddChild(car, 1)); // the bay's slot follows the pilot's seat
    ASSERT_TRUE(car->AddChild(soldier, 0));
    CargoMountPoint* bay = lifter->GetCargoMountPointOfChild(car);
    ASSERT_NE(bay, nullptr);
    ASSERT_NE(lifter->mClientObject->GetEffectPackage(0), nullptr);
    engine.bones["ramp_bone"] = 7;
    engine.bonePositions[7] = {20.0f, 30.0f, 5.0f}; // the exit, ahead of the root along +x
    engine.bonePositions[0] = {10.0f, 30.0f, 6.0f}; // the carrier's root
    physics.groundHeight = 1.0f;

    bay->mState = 4;
    EXPECT_FALSE(Ask().placed) << "the bay not open for unloading";
    bay->mState = 5;
    ExpectEye(Ask(), {{26.0f, 30.0f, 3.0f}, {0, 0, 8192}, true});
}

TEST_F(ClientAvatarCameraTest, ASpentSingleUseWeaponGoesWhenItsThrowIsOver)
{
    soldier->SetArmorType(Avatar::kArmorLite, 0);
    GameObject* frag = Create("frag");
    ASSERT_NE(frag, nullptr);
    ASSERT_TRUE(soldier->AddChild(frag, 0));
    soldier->SetHeldObject(frag);
    const uint16_t guid = frag->GetGuid();
    avatar->OnAnimationEvent(275);
    manager->Update(0.1f);
    EXPECT_NE(manager->GetObject(guid), nullptr) << "another animation event";
    avatar->OnAnimationEvent(274);
    manager->Update(0.1f);
    EXPECT_EQ(manager->GetObject(guid), nullptr) << "no rounds left: gone";
}

} // namespace
