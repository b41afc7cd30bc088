// Driving a ground vehicle: the player's keys and commands through the default key maps into the vehicle's
// control values, the refusals and requests they make, and the drive model's steering, throttle ramp and
// wheel motors on the recording physics.
#include "game_objects/model/Avatar.h"
#include "game_objects/model/CargoMountPoint.h"
#include "game_objects/model/FlightVehicle.h"
#include "game_objects/model/Vehicle.h"
#include "messages/MessageTypes.h"
#include "messages/MountMessages.h"
#include "physics/Physics.h"
#include "vlclient/objects/ClientObjectHost.h"
#include "utils/InputRecords.h"
#include "utils/Joystick.h"
#include "vlclient/vehicles/ClientVehicle.h"
#include "vlclient/vehicles/ClientWheel.h"

#include "support/DrivingFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using testing::ElementsAre;

constexpr int32_t kAutorun = 25;
constexpr int32_t kCruise0 = 81;
constexpr int32_t kCruise50 = 86;
constexpr int32_t kCruise100 = 91;
constexpr int32_t kCruiseUp = 92;
constexpr int32_t kCruiseDown = 93;
constexpr int32_t kBail = ClientAvatar::kKeyBailVehicle;
constexpr int32_t kResetControls = 80;

class VehicleDrivingTest : public testing::Test, public testkit::DrivingFixture {
protected:
    VehicleDrivingTest()
    {
        frontLeft = reinterpret_cast<PhysicsPart*>(0x100);
        rearRight = reinterpret_cast<PhysicsPart*>(0x200);
        physics.models = {{"whl_fl", frontLeft}, {"whl_rr", rearRight}};
        physics.steeringWheels = {"whl_fl"};
        physics.drivenWheels = {"whl_fl", "whl_rr"};
        physics.brakingWheels = {"whl_fl", "whl_rr"};
        physics.wheelRadius = 0.5f;
    }

    // The buggy at 36 km/h: "maxforward" is 10 m/s.
    auto& Buggy() { return DefineBuggy().Set("maxforward", "36"); }
    // The player seated in the driver's seat of a new buggy.
    ClientVehicle& Drive(ClientAvatar& avatar)
    {
        ClientVehicle* vehicle = MakeVehicle();
        EXPECT_NE(vehicle, nullptr);
        Seat(avatar, *vehicle);
        vehicle->SetControlled(true);
        return *vehicle;
    }
    testkit::FakePhysics& PhysicsOf(ClientVehicle& vehicle)
    {
        return *static_cast<testkit::FakePhysics*>(vehicle.GetPhysics());
    }

    PhysicsPart* frontLeft = nullptr;
    PhysicsPart* rearRight = nullptr;
};

TEST_F(VehicleDrivingTest, CruiseStepsAutorunAndTheIncrementsSetTheCruiseSpeed)
{
    Buggy();
    ClientAvatar& avatar = Player();
    ClientVehicle& vehicle = Drive(avatar);
    const float top = vehicle.GetMaxForwardSpeed();
    ASSERT_NEAR(top, 10.0f, 1e-3f);

    struct Case {
        std::vector<int32_t> actions;
        float speed;
    };
    const Case cases[] = {
        {{kCruise100, kCruise0}, 0.0f},
        {{kCruise50}, 0.5f * top},
        {{kCruise100}, top},
        {{kAutorun}, top}, // Autorun is the 100 percent step
        {{kCruise0, kCruiseUp, kCruiseUp, kCruiseUp, kCruiseUp, kCruiseUp, kCruiseUp, kCruiseUp, kCruiseUp,
          kCruiseUp, kCruiseUp},
         0.1f * top},
        {{kCruise100, kCruiseUp, kCruiseUp}, top}, // never past the top speed
        {{kCruise0, kCruiseDown}, 0.0f},          // a decrement at 0 stays at 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.actions.front());
        for (int32_t action : c.actions)
            avatar.OnActionPressed(action);
        EXPECT_NEAR(vehicle.GetCruiseSpeed(), c.speed, 1e-4f);
        EXPECT_TRUE(vehicle.HasDriveFlag(ClientVehicle::kDriveCruise));
        vehicle.Update(0.01f);
        EXPECT_NEAR(vehicle.GetTargetThrottle(), c.speed / top, 1e-4f);
    }
    // The Forward key takes the cruise off.
    Frame(avatar, {kKeyW});
    EXPECT_FALSE(vehicle.HasDriveFlag(ClientVehicle::kDriveCruise));
}

TEST_F(VehicleDrivingTest, TheKeysSetTheDriveFlagsAndTheThrottleAndBrakeAgainstTheRoll)
{
    Buggy();
    ClientAvatar& avatar = Player();
    ClientVehicle& vehicle = Drive(avatar);
    Vehicle& generic = *vehicle.GetVehicle();

    Frame(avatar, {kKeyW, kKeyA});
    vehicle.Update(0.01f);
    EXPECT_TRUE(vehicle.HasDriveFlag(ClientVehicle::kDriveForward));
    EXPECT_EQ(vehicle.GetTargetThrottle(), 1.0f);
    EXPECT_EQ(generic.mSteeringInput, 1.0f) << "left is positive";

    // A key let go stays down until its frame ends: the change takes a second frame.
    Frame(avatar, {kKeyS, kKeyD});
    Frame(avatar, {kKeyS, kKeyD});
    vehicle.Update(0.01f);
    EXPECT_EQ(vehicle.GetTargetThrottle(), -1.0f) << "at rest Backward reverses";
    EXPECT_EQ(generic.mSteeringInput, -1.0f);

    struct Case {
        float forwardSpeed;
        int32_t key;
        bool brake;
        uint32_t flag;
    };
    const Case cases[] = {
        {0.6f, kKeyS, true, 0},                            // rolling forward: Backward brakes
        {0.6f, kKeyW, false, ClientVehicle::kDriveForward},
        {-0.6f, kKeyW, true, 0},                           // rolling back: Forward brakes
        {-0.6f, kKeyS, false, ClientVehicle::kDriveReverse},
        {0.5f, kKeyS, false, ClientVehicle::kDriveReverse}, // 0.5 is not yet rolling
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.forwardSpeed);
        vehicle.SetForwardSpeed(c.forwardSpeed);
        Frame(avatar, {c.key});
        Frame(avatar, {c.key});
        EXPECT_EQ(generic.mBrake, c.brake);
        EXPECT_EQ(vehicle.GetDriveFlags() & (ClientVehicle::kDriveForward | ClientVehicle::kDriveReverse), c.flag);
    }

    // A dead vehicle neither steers nor pulls.
    vehicle.SetForwardSpeed(0.0f);
    Frame(avatar, {kKeyW, kKeyA});
    Frame(avatar, {kKeyW, kKeyA});
    generic.mHealth = 0.0f;
    vehicle.Update(0.01f);
    EXPECT_EQ(vehicle.GetTargetThrottle(), 0.0f);
    EXPECT_EQ(generic.mSteeringInput, 0.0f);
}

TEST_F(VehicleDrivingTest, AGriefLimitedDriverGetsTheCapAndADeployedRigRefusesToMove)
{
    Buggy();
    global.Define("game_properties").Set("grief_throttle_max", "0.1");
    definitions.Define("rig")
        .Set("type", "vehicle")
        .Set("mountpoint1_name", "driver")
        .Set("mountpoint1_isdriver", "true")
        .Set("deploybonename", "mast")
        .Set("canvehiclebedeployed", "true");
    ClientAvatar& avatar = Player();
    ClientVehicle& vehicle = Drive(avatar);
    avatar.GetAvatar()->SetEquipmentLockTime(30.0f);
    vehicle.GetGameObject()->mController = avatar.GetGameObject();
    ASSERT_TRUE(vehicle.IsControllerGriefLimited());
    Frame(avatar, {kKeyW});
    vehicle.Update(0.01f);
    EXPECT_FLOAT_EQ(vehicle.GetTargetThrottle(), 0.1f);

    avatar.GetGameObject()->mParent->RemoveChild(avatar.GetGameObject());
    ClientVehicle* rig = MakeVehicle("rig");
    ASSERT_NE(rig, nullptr);
    ASSERT_NE(rig->GetDeployRig(), nullptr);
    Seat(avatar, *rig);
    rig->GetVehicle()->SetDeployState(2);
    hud.Clear();
    avatar.OnActionPressed(kCruise50);
    Frame(avatar, {kKeyW});
    rig->Update(0.01f);
    EXPECT_FALSE(rig->HasDriveFlag(ClientVehicle::kDriveCruise));
    EXPECT_EQ(rig->GetTargetThrottle(), 0.0f);
    ASSERT_FALSE(hud.shown.empty());
    EXPECT_EQ(hud.shown.front(), "(@AMSDeployedCannotMove)");
}

TEST_F(VehicleDrivingTest, BailVehicleDismountsAtRestBailsAboveTwoAndTheDriverMayNot)
{
    Buggy();
    ClientAvatar& avatar = Player();
    ClientVehicle* vehicle = MakeVehicle();
    ASSERT_NE(vehicle, nullptr);
    GameObject* driver = Create("trmdef");
    Seat(avatar, *vehicle, 1);
    ASSERT_TRUE(vehicle->GetGameObject()->AddChild(driver, 0));
    Vehicle& generic = *vehicle->GetVehicle();

    struct Case {
        float speed;
        bool bails;
    };
    for (const Case c : {Case{2.0f, false}, Case{2.5f, true}}) {
        SCOPED_TRACE(c.speed);
        comm.sent.clear();
        avatar.ReleaseEvents();
        generic.mVelocity = {0.0f, c.speed, 0.0f};
        avatar.OnActionPressed(kBail);
        ASSERT_THAT(SentTypes(), ElementsAre(PPT_DISMOUNTVEHICLE));
        EXPECT_EQ(comm.Last<DismountVehicleMessage>()->GetBail(), c.bails);
    }

    // Without a driver nobody bails: they dismount.
    generic.RemoveChild(driver);
    comm.sent.clear();
    avatar.ReleaseEvents();
    avatar.OnActionPressed(kBail);
    EXPECT_THAT(SentTypes(), ElementsAre(PPT_DISMOUNTVEHICLE));

    // The driver is told he may not.
    generic.RemoveChild(avatar.GetGameObject());
    Seat(avatar, *vehicle, 0);
    avatar.ReleaseEvents();
    comm.sent.clear();
    hud.Clear();
    avatar.OnActionPressed(kBail);
    EXPECT_TRUE(SentTypes().empty());
    EXPECT_THAT(hud.shown, ElementsAre("(@Bail_DriversCannotBail)"));
}

TEST_F(VehicleDrivingTest, TheDriversMouseSteersWhileTheUsersMouseSteeringIsOnAndNoSteeringKeyIsHeld)
{
    Buggy();
    ClientAvatar& avatar = Player();
    ClientVehicle& vehicle = Drive(avatar);
    Vehicle& generic = *vehicle.GetVehicle();
    const auto move = [&](int32_t dx) {
        MouseState motion;
        motion.dx = dx;
        avatar.OnMouseLook(motion);
        return generic.mSteeringInput;
    };

    EXPECT_EQ(move(10), 0.0f) << "mouse steering is off";
    host.mouseSteering = true;
    // Each motion moves the input by the sensitivity (0.04) over the mouse's own a count; right is negative.
    EXPECT_NEAR(move(10), -0.4f, 1e-5f);
    EXPECT_NEAR(move(10), -0.8f, 1e-5f);
    EXPECT_NEAR(generic.mPrevSteeringInput, -0.4f, 1e-5f);
    EXPECT_EQ(move(30), -1.0f) << "limited";
    EXPECT_EQ(move(-50), 1.0f);
    host.mouseSensitivity = 2.0f;
    EXPECT_NEAR(move(10), 0.8f, 1e-5f);
    host.mouseSensitivity = 0.0f;
    EXPECT_NEAR(move(10), 0.8f, 1e-5f) << "no sensitivity: no steering, and no NaN";

    // A held steering key wins over the mouse.
    host.mouseSensitivity = 1.0f;
    Frame(avatar, {kKeyD});
    vehicle.Update(0.01f);
    EXPECT_EQ(move(-10), -1.0f);

    // A passenger's mouse does not steer.
    Frame(avatar, {});
    Frame(avatar, {});
    generic.RemoveChild(avatar.GetGameObject());
    Seat(avatar, vehicle, 1);
    generic.mSteeringInput = 0.0f;
    EXPECT_EQ(move(10), 0.0f);
}

// A stick whose x axis the test sets; the joystick layer has applied the stick's sensitivity already.
class SteeringStick final : public Joystick {
public:
    int32_t GetDeviceCount() override { return 4; }
    int32_t GetCurrentDevice() override { return device; }
    const char* GetDeviceName(int32_t) override { return "Stick"; }
    bool Update(int32_t) override { return true; }
    bool HasChanged(uint32_t) override { return true; }
    int32_t SetAxisScale(int32_t stick, float) override { return stick; }
    int32_t SetInvertY(int32_t stick, bool) override { return stick; }
    bool AnswerTrue() override { return true; }
    int32_t GetX(int32_t) override { return x; }
    int32_t GetY(int32_t) override { return 0; }
    int32_t GetZ(int32_t) override { return 0; }
    int32_t GetRx(int32_t) override { return 0; }
    int32_t GetRy(int32_t) override { return 0; }
    int32_t GetRz(int32_t) override { return 0; }
    int32_t GetPovCount(int32_t) override { return 0; }
    int32_t GetPov(int32_t) override { return -1; }
    bool IsPovCentered(int32_t) override { return true; }
    int32_t GetButtonCount(int32_t) override { return 0; }
    const char* GetButtonName(int32_t, int32_t) override { return nullptr; }
    bool IsButtonDown(int32_t) override { return false; }
    bool HasShiftButton(int32_t) override { return false; }
    bool IsShiftDown() override { return false; }
    int32_t GetMaxButtonIds() override { return 0; }
    int32_t GetButtonId(int32_t, int32_t, bool) override { return -1; }
    int32_t GetMaxPovIds() override { return 0; }
    int32_t GetPovId(int32_t, int32_t) override { return -1; }
    int32_t AnswerZero(int32_t) override { return 0; }
    int32_t GetSlider(int32_t) override { return 0; }
    int32_t device = 0;
    int32_t x = 0;
};

// The driver's stick steers through his soldier: right is negative, full deflection full lock, taken once as
// the layer scaled it. The frame's update leaves the stick's and the mouse's steering alone; a steering key
// wins while held and straightens the wheel when let go. A fourth stick steers nothing.
TEST_F(VehicleDrivingTest, TheDriversStickAndMouseSteeringLastThroughTheFrameUntilASteeringKeyTakesOver)
{
    Buggy();
    ClientAvatar& avatar = Player();
    ClientVehicle& vehicle = Drive(avatar);
    Vehicle& generic = *vehicle.GetVehicle();
    SteeringStick stick;
    const auto frame = [&](const std::vector<int32_t>& keys) {
        Frame(avatar, keys);
        vehicle.Update(0.01f);
        return generic.mSteeringInput;
    };
    stick.x = 5000;
    avatar.OnMoveInput(stick);
    EXPECT_NEAR(generic.mSteeringInput, -0.5f, 1e-6f);
    EXPECT_NEAR(frame({kKeyW}), -0.5f, 1e-6f);
    stick.x = -30000;
    avatar.OnMoveInput(stick);
    EXPECT_EQ(frame({kKeyW}), 1.0f);

    host.mouseSteering = true;
    MouseState motion;
    motion.dx = 10;
    avatar.OnMouseLook(motion);
    EXPECT_NEAR(frame({kKeyW}), 0.6f, 1e-5f);

    EXPECT_EQ(frame({kKeyW, kKeyD}), -1.0f);
    stick.x = 5000;
    avatar.OnMoveInput(stick);
    EXPECT_EQ(generic.mSteeringInput, -1.0f) << "a held key wins";
    frame({kKeyW}); // the key map lets go of the key a frame later
    EXPECT_EQ(frame({kKeyW}), 0.0f) << "let go, the wheel straightens";

    stick.device = 3;
    avatar.OnMoveInput(stick);
    EXPECT_EQ(generic.mSteeringInput, 0.0f);
    stick.device = 0;
    vehicle.SetControlsLimited(true);
    avatar.OnMoveInput(stick);
    EXPECT_EQ(generic.mSteeringInput, 0.0f);
}

TEST_F(VehicleDrivingTest, StopDrivingLetsGoOfTheSteeringAsTheServerTakesTheVehicleBack)
{
    Buggy();
    ClientAvatar& avatar = Player();
    ClientVehicle& vehicle = Drive(avatar);
    Frame(avatar, {kKeyW, kKeyA});
    vehicle.Update(0.01f);
    ASSERT_EQ(vehicle.GetVehicle()->mSteeringInput, 1.0f);
    vehicle.SetControlled(false);
    EXPECT_EQ(vehicle.GetVehicle()->mSteeringInput, 0.0f);
    EXPECT_EQ(vehicle.GetTargetThrottle(), 0.0f);
    EXPECT_EQ(vehicle.GetDriveFlags() & (ClientVehicle::kDriveSteerLeft | ClientVehicle::kDriveForward), 0u);
}

TEST_F(VehicleDrivingTest, ResetControlsBringsTheDriversViewBackToRestAndHoldsTheMouseMeanwhile)
{
    Buggy();
    ClientAvatar& avatar = Player();
    Drive(avatar);
    Avatar& soldier = *static_cast<Avatar*>(avatar.GetGameObject());
    soldier.SetViewAngles(600, -300, 100);

    avatar.OnActionPressed(kResetControls);
    ASSERT_TRUE(avatar.HasStateFlag(AvatarFlags::kStateViewKickRecovering));
    // 5461 units a second: 273 in a twentieth, each angle toward 0 and none past it.
    avatar.Update(0.05f);
    EXPECT_EQ(soldier.GetViewAngles().x, 327);
    EXPECT_EQ(soldier.GetViewAngles().y, -27);
    EXPECT_EQ(soldier.GetViewAngles().z, 0);
    MouseState motion;
    motion.dx = 40;
    avatar.OnMouseLook(motion);
    EXPECT_FALSE(avatar.HasControlFlag(AvatarFlags::kControlMouseMotion)) << "the mouse waits for the view";
    avatar.Update(0.05f);
    EXPECT_EQ(soldier.GetViewAngles().x, 54);
    EXPECT_EQ(soldier.GetViewAngles().y, 0);
    avatar.Update(0.05f);
    EXPECT_EQ(soldier.GetViewAngles().x, 0);
    EXPECT_FALSE(avatar.HasStateFlag(AvatarFlags::kStateViewKickRecovering)) << "at rest it stops";
}

// The driver of a vehicle carried as cargo: Use Item and Bail Vehicle by the carrier's flight state and the
// cargo record's state.
TEST_F(VehicleDrivingTest, UseAndBailInACarriedVehicleGoByTheCargoRecordAndTheCarriersFlight)
{
    Buggy();
    definitions.Define("carrier")
        .Set("type", "flightvehicle")
        .Set("mountpoint1_name", "pilot")
        .Set("mountpoint1_isdriver", "true")
        .Set("cargomountpoint1_name", "bay");
    ClientAvatar& avatar = Player();
    ClientVehicle& vehicle = Drive(avatar);
    auto* carrier = static_cast<FlightVehicle*>(Create("carrier"));
    ASSERT_NE(carrier, nullptr);
    ASSERT_TRUE(carrier->IsKindOf(kGameObjectTypeFlightVehicle));
    ASSERT_TRUE(carrier->AddChild(vehicle.GetGameObject(), 1));
    CargoMountPoint* record = carrier->GetCargoMountPointOfChild(vehicle.GetGameObject());
    ASSERT_NE(record, nullptr);

    constexpr uint32_t kDocked = CargoMountPoint::kStateDocked;
    struct Case {
        const char* name;
        int32_t action;
        int32_t flightState;
        uint32_t recordState;
        const char* text; // null: the request goes
    };
    const Case cases[] = {
        {"use, landed and docked", ClientAvatar::kKeyUseItem, 0, kDocked, nullptr},
        {"use while the bay moves", ClientAvatar::kKeyUseItem, 0, 1, "(@CargoWaitUntilMountDismountFinishes)"},
        {"use in flight", ClientAvatar::kKeyUseItem, 5, kDocked, "(@CargoCannotDismountOnlyBail)"},
        {"bail in flight, docked", kBail, 5, kDocked, nullptr},
        {"bail while the bay moves", kBail, 5, 1, "(@CargoWaitUntilMountDismountFinishes)"},
        {"bail landed", kBail, 0, kDocked, "(@CargoCannotBailUnlessFlying)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        carrier->SetFlightState(c.flightState);
        record->mState = c.recordState;
        avatar.ReleaseEvents();
        comm.sent.clear();
        hud.Clear();
        avatar.OnActionPressed(c.action);
        if (c.text == nullptr) {
            EXPECT_TRUE(hud.shown.empty());
            ASSERT_THAT(SentTypes(), ElementsAre(PPT_DISMOUNTVEHICLE_CARGO));
            EXPECT_EQ(comm.Last<DismountVehicleCargoMessage>()->GetBail(), c.action == kBail);
        } else {
            EXPECT_THAT(hud.shown, ElementsAre(c.text));
            EXPECT_TRUE(SentTypes().empty());
        }
    }
}

TEST_F(VehicleDrivingTest, TheWheelTurnsAsFarAsTheSpeedAndTheBrakeAllow)
{
    Buggy().Set("maxwheelwhenstopped", "30").Set("maxwheelatfullspeed", "10");
    ClientAvatar& avatar = Player();
    ClientVehicle& vehicle = Drive(avatar);
    const auto& wheels = vehicle.GetWheels();
    ASSERT_TRUE(wheels[0]->steers);
    const auto units = [](float degrees) { return static_cast<int32_t>(std::lround(degrees * 45.511112f)); };

    struct Case {
        float forwardSpeed;
        bool brake;
        int32_t angle;
    };
    const Case cases[] = {
        {0.0f, false, units(30.0f)},
        {10.0f, false, units(10.0f)},
        {-5.0f, false, units(20.0f)},
        {10.0f, true, units(30.0f)}, // braked: the standstill angle
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.forwardSpeed);
        vehicle.SetForwardSpeed(c.forwardSpeed);
        vehicle.GetVehicle()->mBrake = c.brake;
        vehicle.SetSteerAndThrottle(1.0f, 0.0f, c.brake);
        for (int i = 0; i < 100; ++i)
            vehicle.StepSteering(0.05f);
        EXPECT_NEAR(vehicle.GetSteeringAngle(), c.angle, 1);
        EXPECT_EQ(wheels[0]->steeringAngle, vehicle.GetSteeringAngle());
    }
    // It turns at the rate "secondstomaxwheel" gives (0.5 s to the full angle), never past it.
    vehicle.SetForwardSpeed(0.0f);
    vehicle.SetSteerAndThrottle(0.0f, 0.0f, false);
    for (int i = 0; i < 100; ++i)
        vehicle.StepSteering(0.05f);
    vehicle.SetSteerAndThrottle(1.0f, 0.0f, false);
    vehicle.StepSteering(0.25f);
    EXPECT_NEAR(vehicle.GetSteeringAngle(), units(15.0f), 1);
}

TEST_F(VehicleDrivingTest, TheThrottleRampsToItsTargetAndLandsOnIt)
{
    Buggy().Set("secondstofullthrottle", "2").Set("secondstofullreversethrottle", "4");
    // A throttle curve: 0.5 in 1 s, then 0.5 more in 4 s; a third time without a level is ignored.
    definitions.Define("curvy")
        .Set("type", "vehicle")
        .Set("throttlevalue1", "0.5")
        .Set("throttlevalue2", "1.0")
        .Set("secondstothrottle1", "1")
        .Set("secondstothrottle2", "4")
        .Set("secondstothrottle3", "9");
    definitions.Define("instant").Set("type", "vehicle").Set("secondstofullthrottle", "0");
    ClientAvatar& avatar = Player();
    ClientVehicle& vehicle = Drive(avatar);
    PhysicsOf(vehicle).enabled = true;
    // Steps of the drive model toward the target.
    const auto ramp = [&](float target, float seconds, int steps) {
        vehicle.SetTargetThrottle(target);
        for (int i = 0; i < steps; ++i)
            vehicle.DriveModel(seconds, true);
        return vehicle.GetCurrentThrottle();
    };
    EXPECT_NEAR(ramp(1.0f, 0.1f, 10), 0.5f, 1e-5f);
    EXPECT_EQ(ramp(1.0f, 0.1f, 10), 1.0f) << "full after secondstofullthrottle";
    EXPECT_EQ(ramp(1.0f, 0.1f, 5), 1.0f);
    vehicle.SetCurrentThrottle(0.0f);
    EXPECT_NEAR(ramp(-1.0f, 0.1f, 1), -0.025f, 1e-6f);
    EXPECT_EQ(ramp(-1.0f, 0.1f, 44), -1.0f) << "lands exactly on -1 and stays";
    EXPECT_NEAR(ramp(0.0f, 1.0f, 3), -0.25f, 1e-6f) << "back toward 0 at the reverse rate";
    EXPECT_EQ(ramp(0.0f, 1.0f, 2), 0.0f);

    ClientVehicle* curvy = MakeVehicle("curvy");
    ASSERT_NE(curvy, nullptr);
    curvy->SetTargetThrottle(1.0f);
    EXPECT_NEAR(curvy->GetTorqueIncrement(0.1f), 0.05f, 1e-6f);
    curvy->SetCurrentThrottle(0.5f);
    EXPECT_NEAR(curvy->GetTorqueIncrement(0.1f), 0.0125f, 1e-6f);
    // A zero time in a definition lands on the target at once, with no NaN.
    ClientVehicle* instant = MakeVehicle("instant");
    ASSERT_NE(instant, nullptr);
    instant->SetTargetThrottle(1.0f);
    EXPECT_EQ(instant->GetTorqueIncrement(0.1f), 1.0f);
}

TEST_F(VehicleDrivingTest, TheDriveModelSetsTheWheelMotorsUnlessUnpoweredOrFixed)
{
    Buggy().Set("secondstofullthrottle", "0.5");
    definitions.Define("post").Set("type", "vehicle").Set("usesphysics", "true").Set("physics", "post_phys")
        .Set("fixed", "true").Set("wheel1_model", "whl_fl").Set("wheel1_bonename", "bone_fl");
    ClientAvatar& avatar = Player();
    ClientVehicle& vehicle = Drive(avatar);
    testkit::FakePhysics& body = PhysicsOf(vehicle);
    body.enabled = true;
    const ClientWheel& wheel = *vehicle.GetWheels()[0];
    ASSERT_TRUE(vehicle.IsLocallyControlled());
    Frame(avatar, {kKeyW});
    vehicle.Update(0.01f);
    for (int i = 0; i < 60; ++i)
        vehicle.OnBehaviourUpdate(1.0f / 60.0f);
    EXPECT_EQ(vehicle.GetCurrentThrottle(), 1.0f);
    // 10 m/s on wheels of radius 0.5: 20 radians a second, with the throttle and idle torques.
    EXPECT_NEAR(wheel.driveState[0], 20.0f, 1e-3f);
    EXPECT_EQ(wheel.driveState[1], 700.0f);

    // Braked: no speed, the brake torque plus the drive's on a wheel that drives.
    vehicle.GetVehicle()->mBrake = true;
    vehicle.DriveModel(1.0f / 60.0f, true);
    EXPECT_EQ(wheel.driveState[0], 0.0f);
    EXPECT_EQ(wheel.driveState[1], 1700.0f);
    EXPECT_EQ(vehicle.GetCurrentThrottle(), 0.0f);

    // Power state 3: the torque stays, the wheels are told to stand.
    vehicle.GetVehicle()->mBrake = false;
    vehicle.GetVehicle()->SetPowerState(3);
    for (int i = 0; i < 60; ++i)
        vehicle.DriveModel(1.0f / 60.0f, true);
    EXPECT_EQ(wheel.driveState[0], 0.0f);
    EXPECT_EQ(wheel.driveState[1], 700.0f);

    // Only the physics step drives it (forced); the frame's drive step does not.
    vehicle.GetVehicle()->SetPowerState(0);
    // Losing the power stopped the drive; back to normal, the driver's throttle is full again.
    vehicle.SetTargetThrottle(1.0f);
    vehicle.SetCurrentThrottle(1.0f);
    vehicle.UpdateDrive(0.1f, false);
    EXPECT_EQ(wheel.driveState[0], 0.0f);
    vehicle.OnBehaviourUpdate(1.0f / 60.0f);
    EXPECT_NEAR(wheel.driveState[0], 20.0f, 1e-3f);

    // A fixed class never drives its wheels.
    ClientVehicle* post = MakeVehicle("post");
    ASSERT_NE(post, nullptr);
    PhysicsOf(*post).enabled = true;
    post->SetTargetThrottle(1.0f);
    post->SetCurrentThrottle(1.0f);
    post->DriveModel(0.1f, true);
    ASSERT_FALSE(post->GetWheels().empty());
    EXPECT_EQ(post->GetWheels()[0]->driveState[0], 0.0f);
    EXPECT_EQ(post->GetWheels()[0]->driveState[1], 0.0f);
}

// Seated by the server inside a building, the player's buggy finds the exit path and, once his soldier has
// finished mounting, drives itself out along it: the throttle climbs by the frame up to what the path's bend
// allows, the steering follows the turn, his keys do nothing; the path's end gives him the controls and sends
// the vehicle's state.
TEST_F(VehicleDrivingTest, InsideABuildingTheDriversBuggyDrivesItselfOutAlongTheExitPath)
{
    using Step = ClientObjectHost::BuildingPathStep;
    Buggy();
    host.engine.outside = false;
    host.nearestPath = 3;
    host.nearestPathDistanceSquared = 900.0f;
    // A gentle left bend: 200 of the look-ahead's 4096, a curvature of 0.049.
    host.pathStep = Step{false, false, {}, 200};
    // The soldier's mount animation takes a second.
    host.engine.animationDurations[2] = 1.0f;
    ClientAvatar& avatar = Player();
    ClientVehicle& vehicle = Drive(avatar);
    testkit::FakePhysics& body = PhysicsOf(vehicle);
    body.enabled = true;
    Vehicle& generic = *vehicle.GetVehicle();
    EXPECT_EQ(generic.mAutoDrivePath, 3);
    EXPECT_THAT(host.journal, testing::Contains("path begin 3"));

    // Until the mount is over nothing drives.
    vehicle.OnBehaviourUpdate(0.1f);
    EXPECT_EQ(vehicle.GetTargetThrottle(), 0.0f);
    EXPECT_THAT(host.journal, testing::Not(testing::Contains(testing::HasSubstr("path step"))));

    avatar.FinishMount();
    EXPECT_TRUE(vehicle.HasStateFlag(ClientVehicle::kStateAutoDriveReady));
    for (int i = 0; i < 10; ++i) {
        Frame(avatar, {kKeyS, kKeyD});
        vehicle.OnBehaviourUpdate(0.1f);
    }
    EXPECT_THAT(host.journal, testing::Contains("path step 3 lookahead 4096"));
    EXPECT_TRUE(vehicle.HasStateFlag(ClientVehicle::kStateControlsLimited));
    EXPECT_NEAR(vehicle.GetTargetThrottle(), 0.45f, 1e-6f);
    EXPECT_NEAR(generic.mSteeringInput, 200.0f / 4096.0f, 1e-6f);
    EXPECT_EQ(vehicle.GetDriveFlags() & 0xF, ClientVehicle::kDriveForward | ClientVehicle::kDriveSteerLeft);
    EXPECT_THAT(hud.shown, testing::Contains("(@AutoDrivingOutOfBldg)"));
    EXPECT_THAT(host.physics.stepped, ElementsAre(&body));

    // A tight right bend (300: 0.073) holds it to a quarter throttle.
    host.pathStep = Step{false, false, {}, -300};
    vehicle.OnBehaviourUpdate(0.1f);
    EXPECT_NEAR(vehicle.GetTargetThrottle(), 0.25f, 1e-6f);
    EXPECT_NEAR(generic.mSteeringInput, -300.0f / 4096.0f, 1e-6f);
    EXPECT_EQ(vehicle.GetDriveFlags() & 0xF, ClientVehicle::kDriveForward | ClientVehicle::kDriveSteerRight);

    // The end: the driver has the controls, the state goes to the server, the physics is let go.
    const size_t sentBefore = comm.sent.size();
    host.pathStep = Step{true, false, {}, 0};
    vehicle.OnBehaviourUpdate(0.1f);
    vehicle.OnBehaviourUpdate(0.1f);
    EXPECT_EQ(generic.mAutoDrivePath, -1);
    EXPECT_FALSE(vehicle.HasStateFlag(ClientVehicle::kStateControlsLimited));
    EXPECT_FALSE(vehicle.HasStateFlag(ClientVehicle::kStateAutoDriveOut));
    EXPECT_FALSE(vehicle.IsAutoDriving());
    EXPECT_THAT(hud.shown, testing::Contains("(@DriverNowHasControl)"));
    ASSERT_EQ(comm.sent.size(), sentBefore + 1);
    EXPECT_EQ(comm.sent.back().bytes[0], PPT_VEHICLESTATE);
    EXPECT_TRUE(host.physics.stepped.empty());
    EXPECT_TRUE(body.HasReleaseMark());
    // The keys drive again.
    Frame(avatar, {kKeyW});
    vehicle.Update(0.01f);
    EXPECT_EQ(vehicle.GetTargetThrottle(), 1.0f);
}

// A drive out that has not ended after 25 s puts the vehicle at the path's end when it is on the last
// segment, which ends it; short of the last segment the way is blocked, and the driver gets the controls back
// where the vehicle stands. No path within 30 units, or a vehicle out in the open, starts none.
TEST_F(VehicleDrivingTest, ADriveOutStuckPastTwentyFiveSecondsEndsAtThePathsEndOrGivesTheControlsBack)
{
    using Step = ClientObjectHost::BuildingPathStep;
    Buggy();
    host.engine.outside = false;
    host.nearestPath = 0;
    host.pathStep = Step{false, false, {}, 0};
    ClientAvatar& avatar = Player();
    ClientVehicle& vehicle = Drive(avatar);
    PhysicsOf(vehicle).enabled = true;
    avatar.FinishMount();
    const Vector3d standing = vehicle.GetVehicle()->mPosition;
    for (int i = 0; i < 240; ++i)
        vehicle.OnBehaviourUpdate(0.1f);
    EXPECT_EQ(vehicle.GetVehicle()->mAutoDrivePath, 0);
    EXPECT_TRUE(vehicle.HasStateFlag(ClientVehicle::kStateControlsLimited));
    for (int i = 0; i < 20; ++i)
        vehicle.OnBehaviourUpdate(0.1f);
    EXPECT_EQ(vehicle.GetVehicle()->mAutoDrivePath, -1);
    EXPECT_FALSE(vehicle.HasStateFlag(ClientVehicle::kStateControlsLimited));
    EXPECT_EQ(vehicle.GetVehicle()->mPosition.x, standing.x);
    EXPECT_EQ(vehicle.GetVehicle()->mPosition.y, standing.y);

    host.pathStep = Step{false, true, {70.0f, 80.0f, 2.0f}, 0};
    vehicle.GetGameObject()->RemoveChild(avatar.GetGameObject());
    ClientVehicle& stuck = Drive(avatar);
    PhysicsOf(stuck).enabled = true;
    avatar.FinishMount();
    for (int i = 0; i < 260; ++i)
        stuck.OnBehaviourUpdate(0.1f);
    EXPECT_EQ(stuck.GetVehicle()->mAutoDrivePath, -1);
    EXPECT_EQ(stuck.GetVehicle()->mPosition.x, 70.0f);
    EXPECT_EQ(stuck.GetVehicle()->mPosition.y, 80.0f);
    EXPECT_FALSE(stuck.HasStateFlag(ClientVehicle::kStateControlsLimited));

    struct Case {
        bool outside;
        float distanceSquared;
        int32_t expected;
    };
    GameObject* seatedIn = stuck.GetGameObject();
    for (const Case& c : {Case{false, 900.5f, -1}, Case{true, 1.0f, -1}, Case{false, 1.0f, 0}}) {
        host.engine.outside = c.outside;
        host.nearestPathDistanceSquared = c.distanceSquared;
        seatedIn->RemoveChild(avatar.GetGameObject());
        ClientVehicle& next = Drive(avatar);
        seatedIn = next.GetGameObject();
        EXPECT_EQ(next.GetVehicle()->mAutoDrivePath, c.expected) << c.outside << " " << c.distanceSquared;
    }
}

// The physics hold: a vehicle on a path that the player does not drive is kept in the simulation and stepped
// wherever it is, and let go when the path ends; half opacity holds the vehicle still and kept, and lifting it
// gives the instance back to the far release, except in a training mission.
TEST_F(VehicleDrivingTest, AVehicleOnAPathOrAtHalfOpacityIsHeldInTheSimulationAndLetGoAfter)
{
    Buggy();
    Start();
    ClientVehicle* vehicle = MakeVehicle();
    ASSERT_NE(vehicle, nullptr);
    vehicle->SetControlled(true);
    testkit::FakePhysics& body = PhysicsOf(*vehicle);
    body.enabled = true;
    EXPECT_TRUE(body.HasReleaseMark());
    vehicle->GetVehicle()->mAutoDrivePath = 2;
    vehicle->OnBehaviourUpdate(1.0f / 60.0f);
    EXPECT_FALSE(body.HasReleaseMark());
    EXPECT_THAT(host.physics.stepped, ElementsAre(&body));
    vehicle->GetVehicle()->mAutoDrivePath = -1;
    vehicle->OnBehaviourUpdate(1.0f / 60.0f);
    EXPECT_TRUE(body.HasReleaseMark());
    EXPECT_TRUE(host.physics.stepped.empty());

    body.velocity = {3.0f, 0.0f, 0.0f};
    vehicle->SetHalfOpacity(true);
    EXPECT_FALSE(body.HasReleaseMark());
    EXPECT_EQ(body.velocity.x, 0.0f);
    vehicle->SetHalfOpacity(false);
    EXPECT_TRUE(body.HasReleaseMark());

    host.training = true;
    vehicle->SetHalfOpacity(true);
    vehicle->SetHalfOpacity(false);
    EXPECT_FALSE(body.HasReleaseMark());
    ClientVehicle* trainer = MakeVehicle();
    ASSERT_NE(trainer, nullptr);
    ASSERT_NE(trainer->GetPhysics(), nullptr);
    EXPECT_FALSE(trainer->GetPhysics()->HasReleaseMark());
}

} // namespace
