// The hover vehicle: made by the client object manager for its classes, its rider queue and hull offset,
// its drive and its water and surface rules, on the fake engine and physics.
#include "vlclient/vehicles/ClientHoverVehicle.h"

#include "game_objects/model/Vehicle.h"
#include "utils/InputRecords.h"

#include "support/DrivingFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

constexpr float kKmh = 0.27778f;

class ClientHoverVehicleTest : public testing::Test, public testkit::DrivingFixture {
protected:
    // A hover class with a driver's seat and a passenger's seat: 72 km/h top, 36 km/h strafe.
    testkit::DefinitionsFixture& DefineHover(const std::string& name = "skimmer")
    {
        return definitions.Define(name)
            .Set("type", "hovervehicle")
            .Set("usesphysics", "true")
            .Set("physics", name + "_phys")
            .Set("mountpoint1_name", "driver")
            .Set("mountpoint1_isdriver", "true")
            .Set("mountpoint2_name", "passenger")
            .Set("maxspeed", "72")
            .Set("maxforward", "72")
            .Set("strafespeed", "36")
            .Set("hover_animzoffset", "-1")
            .Set("hover_animzoffsettime", "0.5");
    }
    ClientHoverVehicle* MakeHover(const char* className = "skimmer")
    {
        if (manager == nullptr)
            Start();
        GameObject* generic = Create(className);
        return generic != nullptr ? dynamic_cast<ClientHoverVehicle*>(generic->mClientObject) : nullptr;
    }
    // Another soldier, not the player's.
    ClientAvatar& Rider()
    {
        GameObject* generic = Create("trmdef");
        return *dynamic_cast<ClientAvatar*>(generic->mClientObject);
    }
    // The player driving a new hover vehicle, his own drive.
    ClientHoverVehicle& Drive(ClientAvatar& avatar, const char* className = "skimmer")
    {
        ClientHoverVehicle* vehicle = MakeHover(className);
        EXPECT_NE(vehicle, nullptr);
        Seat(avatar, *vehicle);
        vehicle->SetControlled(true);
        return *vehicle;
    }
};

TEST_F(ClientHoverVehicleTest, TheManagerMakesAHoverVehicleForHoverClassesOnly)
{
    DefineHover();
    DefineBuggy();
    Start();
    EXPECT_NE(MakeHover(), nullptr);
    ClientVehicle* buggy = MakeVehicle("buggy");
    ASSERT_NE(buggy, nullptr);
    EXPECT_EQ(dynamic_cast<ClientHoverVehicle*>(buggy), nullptr);
}

TEST_F(ClientHoverVehicleTest, QueuedRidersAreSeatedWhenTheHullHasSunkAndItRisesAfterwards)
{
    DefineHover();
    DefineHover("upward").Set("hover_animzoffset", "1");
    DefineHover("flat").Set("hover_animzoffset", "0");
    DefineHover("sudden").Set("hover_animzoffsettime", "0");
    definitions.Define("trmdef").Set("type", "avatar");
    Start();
    struct Case {
        const char* className;
        int updatesToSeat; // updates of 0.25 s until the queue is empty
    };
    // 1 m in 0.5 s: two updates; a positive offset counts as its negative; no offset or no time: at once.
    const Case cases[] = {{"skimmer", 2}, {"upward", 2}, {"flat", 1}, {"sudden", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className);
        ClientHoverVehicle* vehicle = MakeHover(c.className);
        ASSERT_NE(vehicle, nullptr);
        ClientAvatar& first = Rider();
        ClientAvatar& second = Rider();
        vehicle->QueueRiderEntry(&first, 0);
        vehicle->QueueRiderEntry(&second, 1);
        vehicle->QueueRiderEntry(nullptr, 1);
        int32_t seat = -1;
        EXPECT_TRUE(vehicle->FindEnteringRider(&second, seat));
        EXPECT_EQ(seat, 1);
        EXPECT_EQ(vehicle->GetQueuedRiderCount(), 2u);
        int updates = 0;
        while (vehicle->GetQueuedRiderCount() > 0 && updates < 10) {
            vehicle->Update(0.25f);
            ++updates;
            if (vehicle->GetQueuedRiderCount() > 0)
                EXPECT_EQ(vehicle->GetQueuedRiderCount(), 2u) << "both riders go in one update";
        }
        EXPECT_EQ(updates, c.updatesToSeat);
        const float depth = std::string(c.className) == "flat" ? 0.0f : -1.0f;
        EXPECT_FLOAT_EQ(vehicle->GetCameraHeightOffset(), depth);
        // Held down until an animation ends, then it rises back to rest.
        vehicle->Update(0.25f);
        EXPECT_FLOAT_EQ(vehicle->GetCameraHeightOffset(), depth);
        vehicle->AllowRise();
        for (int i = 0; i < 4; ++i)
            vehicle->Update(0.25f);
        EXPECT_FLOAT_EQ(vehicle->GetCameraHeightOffset(), 0.0f);
    }
}

TEST_F(ClientHoverVehicleTest, ADestroyedHullReleasesItsRidersAtOnceAndAGoneRiderIsDropped)
{
    DefineHover().Set("hover_animzoffsettime", "100");
    definitions.Define("trmdef").Set("type", "avatar");
    Start();
    ClientHoverVehicle* vehicle = MakeHover();
    ASSERT_NE(vehicle, nullptr);
    ClientAvatar& getsOn = Rider();
    ClientAvatar& getsOff = Rider();
    vehicle->QueueRiderEntry(&getsOn, 0);
    vehicle->QueueRiderExit(&getsOff, 1);
    vehicle->Update(0.1f);
    EXPECT_EQ(vehicle->GetQueuedRiderCount(), 2u);
    EXPECT_LT(vehicle->GetCameraHeightOffset(), 0.0f);
    vehicle->GetGameObject()->mFlags |= GameObject::kFlagDestroyed;
    vehicle->Update(0.1f);
    EXPECT_EQ(vehicle->GetQueuedRiderCount(), 0u);

    // A rider deleted while he waits is simply gone from the queue's release.
    ClientHoverVehicle* other = MakeHover();
    ASSERT_NE(other, nullptr);
    ClientAvatar& leaves = Rider();
    other->QueueRiderEntry(&leaves, 0);
    manager->RemoveObject(leaves.GetGameObject(), true);
    manager->Update(0.1f);
    other->ReleaseRiders();
    EXPECT_EQ(other->GetQueuedRiderCount(), 0u);
}

TEST_F(ClientHoverVehicleTest, CruiseStepsSetTheHoverSpeedAndResetControlsCentresTheSteering)
{
    DefineHover();
    ClientAvatar& avatar = Player();
    ClientHoverVehicle& vehicle = Drive(avatar);
    const float v = 72.0f * kKmh;
    struct Case {
        std::vector<int32_t> commands;
        float speed;
        bool cruise;
    };
    const Case cases[] = {
        {{ClientHoverVehicle::kCommandCruise0}, 0.0f, false}, // 81 leaves the speed alone
        {{86}, 0.5f * v, true},
        {{86, ClientHoverVehicle::kCommandCruise0}, 0.5f * v, true},
        {{ClientHoverVehicle::kCommandCruise100, ClientHoverVehicle::kCommandCruiseUp}, v, true},
        {{82, ClientHoverVehicle::kCommandCruiseDown, ClientHoverVehicle::kCommandCruiseDown}, 0.08f * v, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commands.front());
        vehicle.StopDriving();
        vehicle.SetCruiseSpeed(0.0f);
        for (int32_t command : c.commands)
            vehicle.OnVehicleCommand(command);
        EXPECT_NEAR(vehicle.GetCruiseSpeed(), c.speed, 1e-4f);
        EXPECT_EQ(vehicle.HasDriveFlag(ClientVehicle::kDriveCruise), c.cruise);
    }
    // Reversing by the decrements stops at a tenth of the top speed backward, without turning cruise on.
    vehicle.StopDriving();
    vehicle.SetCruiseSpeed(0.0f);
    for (int i = 0; i < 30; ++i)
        vehicle.OnVehicleCommand(ClientHoverVehicle::kCommandCruiseDown);
    EXPECT_NEAR(vehicle.GetCruiseSpeed(), -0.1f * v, 1e-4f);
    EXPECT_FALSE(vehicle.HasDriveFlag(ClientVehicle::kDriveCruise));

    // The mouse steers and the steering stays where it was left, whatever the turn keys, until the reset.
    MouseState mouse;
    mouse.dx = -200; // to the left
    vehicle.OnMouseLook(mouse);
    const float steering = vehicle.GetSteeringPosition();
    EXPECT_GT(steering, 0.0f);
    for (int32_t key : {kKeyA, kKeyD}) {
        Frame(avatar, {key});
        vehicle.Update(0.1f);
        EXPECT_FLOAT_EQ(vehicle.GetVehicle()->mSteeringInput, steering) << "the turn keys do nothing";
    }
    vehicle.OnVehicleCommand(ClientHoverVehicle::kCommandResetControls);
    vehicle.Update(0.1f);
    EXPECT_EQ(vehicle.GetVehicle()->mSteeringInput, 0.0f);
}

TEST_F(ClientHoverVehicleTest, StrafeReachesItsSpeedInTheRampTimeLessAtFullThrottle)
{
    DefineHover().Set("secondstomaxstrafe", "1").Set("strafefractionatmaxspeed", "0.25");
    ClientAvatar& avatar = Player();
    ClientHoverVehicle& vehicle = Drive(avatar);
    const float full = 36.0f * kKmh;
    float output[2] = {0.0f, 0.0f};
    struct Case {
        float throttle;
        float speed;
    };
    for (const Case& c : {Case{0.0f, full}, Case{1.0f, full * 0.25f}}) {
        SCOPED_TRACE(c.throttle);
        vehicle.StopDriving();
        // Strafe Left (A) held through the key maps.
        const auto step = [&] {
            Frame(avatar, {kKeyA});
            vehicle.StrafeStep(c.throttle, 0.1f, output);
        };
        for (int i = 0; i < 9; ++i)
            step();
        EXPECT_LT(std::hypot(output[0], output[1]), c.speed * 0.95f) << "still ramping after 0.9 s";
        for (int i = 0; i < 2; ++i)
            step();
        EXPECT_NEAR(std::hypot(output[0], output[1]), c.speed, 1e-3f);
        EXPECT_FLOAT_EQ(vehicle.GetStrafeValue(), 1.0f);
    }
}

} // namespace
