// The vehicles' and projectiles' behaviours as the client object manager attaches them: another driver's
// vehicle following the server's states (steered or snapped, eased to the state's orientation, along an arc
// for a flight vehicle), the player's own vehicle, and a projectile steered to its target until it detonates.
#include "game_objects/model/AngleConversions.h"
#include "game_objects/model/Projectile.h"
#include "game_objects/model/Vehicle.h"
#include "messages/CombatReportMessages.h"
#include "messages/ObjectStateMessages.h"
#include "utils/SinCosTables.h"
#include "vlclient/objects/ClientProjectile.h"
#include "vlclient/vehicles/LocalVehicleBehavior.h"
#include "vlclient/vehicles/NetworkProjectileBehavior.h"
#include "vlclient/vehicles/NetworkVehicleBehavior.h"

#include "support/VehicleFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Each test places an object, hands it a server state message, moves the fake clock on and then
// checks the position, angles, flags or attached behaviour. The clock and the frame time are
// separate inputs: Advance moves the timer without running a frame, and Update runs a frame
// without moving the timer. Classes are defined in the constructor, and a test calls Start before
// it creates objects from them.
class VehicleBehaviorsTest : public testing::Test, public testkit::VehicleFixture {
protected:
    VehicleBehaviorsTest()
    {
        BuildSinCosTables();
        definitions.Define("car").Set("type", "vehicle").Set("mountpoint1_name", "driver").Set(
            "mountpoint1_isdriver", "true");
        definitions.Define("orbital_shuttle").Set("type", "vehicle");
        // The flight test depends on these values: 180 km/h is the 50 units a second its states
        // carry, and its expected circle is worked out from the 20 degrees of minyawspeed.
        definitions.Define("jet")
            .Set("type", "flightvehicle")
            .Set("maxspeed", "180")
            .Set("maxyawspeed", "40")
            .Set("minyawspeed", "20");
        definitions.Define("shell").Set("type", "projectile").Set("initial_velocity", "0");
        definitions.Define("target").Set("type", "vehicle").Set("radius", "2");
    }

    // The application timer moved on by the milliseconds.
    void Advance(int64_t milliseconds)
    {
        // The ticks must change before the timer is updated, or it would read the old time.
        clock.ticks += milliseconds;
        Timer::Instance()->Update();
    }
    // The heading is in angle units, 16384 to the full circle, so 4096 is a quarter turn. It goes
    // into the z angle alone; x and y stay level.
    static VehicleStateMessage State(uint16_t guid, const Vector3d& at, const Vector3d& velocity,
                                     int32_t heading = 0, float turn = 0.0f)
    {
        VehicleStateMessage::State state;
        state.guid = guid;
        state.position = {at.x, at.y, at.z};
        state.velocity = {velocity.x, velocity.y, velocity.z};
        state.orientation = {0, 0, heading};
        state.turn = turn;
        return VehicleStateMessage(state);
    }
    NetworkVehicleBehavior& FollowerOf(ClientVehicle& vehicle)
    {
        auto* behavior = dynamic_cast<NetworkVehicleBehavior*>(vehicle.GetBehavior());
        EXPECT_NE(behavior, nullptr);
        return *behavior;
    }
    // The vehicle placed by a first state (which it takes at once), then the clock moved on.
    ClientVehicle& Placed(const char* className, const Vector3d& at)
    {
        // A new vehicle is made on every call, so cases in a loop do not inherit each other's
        // states.
        ClientVehicle* vehicle = MakeVehicle(className);
        EXPECT_NE(vehicle, nullptr);
        Advance(100);
        VehicleStateMessage first = State(vehicle->GetGuid(), at, {});
        vehicle->ReceiveNetworkState(first);
        // The gap gives the state a test sends next a later time than the first one.
        Advance(50);
        return *vehicle;
    }
};

TEST_F(VehicleBehaviorsTest, AnotherDriversVehicleIsSteeredTowardANearStateAndSnapsToAFarOne)
{
    Start();
    struct Case {
        float ahead;
        bool snaps;
    };
    // The two distances bracket the limit between steering and snapping: 20 units is still
    // steered, 30 is not.
    for (const Case c : {Case{20.0f, false}, Case{30.0f, true}}) {
        SCOPED_TRACE(c.ahead);
        ClientVehicle& vehicle = Placed("car", {100.0f, 100.0f, 0.0f});
        EXPECT_FALSE(vehicle.IsLocallyControlled());
        EXPECT_EQ(vehicle.GetGameObject()->mPosition.x, 100.0f) << "the first state is taken at once";
        VehicleStateMessage next = State(vehicle.GetGuid(), {100.0f + c.ahead, 100.0f, 0.0f}, {});
        vehicle.ReceiveNetworkState(next);
        vehicle.Update(0.05f);
        const float x = vehicle.GetGameObject()->mPosition.x;
        if (c.snaps) {
            // Exact equality is meant: a snap copies the state's position, while steering for one
            // 0.05 s frame must end strictly between start and goal.
            EXPECT_EQ(x, 100.0f + c.ahead);
        } else {
            EXPECT_GT(x, 100.0f);
            EXPECT_LT(x, 100.0f + c.ahead);
        }
    }
}

TEST_F(VehicleBehaviorsTest, OrientationReachesTheStatesIn0_75sAndTurnsAboveAHundredthSetTheSteerFlags)
{
    Start();
    ClientVehicle& vehicle = Placed("car", {0.0f, 0.0f, 0.0f});
    VehicleStateMessage turned = State(vehicle.GetGuid(), {1.0f, 0.0f, 0.0f}, {}, 4096);
    vehicle.ReceiveNetworkState(turned);
    NetworkVehicleBehavior& follower = FollowerOf(vehicle);
    // Halfway through the 0.75 s, half of the 4096 units is due, 2048; the small tolerances leave
    // room for rounding.
    EXPECT_NEAR(follower.EasedAngles(0.375f).z, 2048, 2);
    EXPECT_NEAR(follower.EasedAngles(0.75f).z, 4096, 1);
    EXPECT_NEAR(follower.EasedAngles(2.0f).z, 4096, 1) << "and stays there";
    // The easing runs on the timer, not on the frame time: 0.05 s alone would give only about 273
    // of the 4096 units.
    Advance(750);
    vehicle.Update(0.05f);
    EXPECT_NEAR(vehicle.GetGameObject()->mOrientation.z, 4096, 1);

    struct Case {
        float turn;
        uint32_t flags;
    };
    // One vehicle takes these in order, so the last case also shows that steering right clears the
    // left flag set just before it.
    const Case cases[] = {{0.005f, 0},
                          {-0.005f, 0},
                          {0.5f, ClientVehicle::kDriveSteerLeft},
                          {-0.5f, ClientVehicle::kDriveSteerRight}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.turn);
        VehicleStateMessage state = State(vehicle.GetGuid(), {1.0f, 0.0f, 0.0f}, {}, 4096, c.turn);
        vehicle.ReceiveNetworkState(state);
        // Masked to the two steer flags, so other drive flags cannot affect the comparison.
        EXPECT_EQ(vehicle.GetDriveFlags() & (ClientVehicle::kDriveSteerLeft | ClientVehicle::kDriveSteerRight),
                  c.flags);
    }
}

TEST_F(VehicleBehaviorsTest, AFlightVehicleExtrapolatesStraightOrAlongItsTurnsCircle)
{
    Start();
    ClientVehicle& jet = Placed("jet", {0.0f, 0.0f, 100.0f});
    const Vector3d velocity{50.0f, 0.0f, 0.0f};
    VehicleStateMessage straight = State(jet.GetGuid(), {0.0f, 0.0f, 100.0f}, velocity);
    jet.ReceiveNetworkState(straight);
    NetworkVehicleBehavior& follower = FollowerOf(jet);
    // 2 s at 50 units a second is 100 units; the next check asks for 5 s and gets 3 s' worth, 150.
    EXPECT_NEAR(follower.Predict(2.0f).x, 100.0f, 1e-3f);
    EXPECT_NEAR(follower.Predict(5.0f).x, 150.0f, 1e-3f) << "three seconds at most";

    // Turning fully at full speed (180 km/h): the yaw rate is the minimum, 20 degrees a second.
    VehicleStateMessage turning = State(jet.GetGuid(), {0.0f, 0.0f, 100.0f}, velocity, 0, 1.0f);
    jet.ReceiveNetworkState(turning);
    // Radius is speed over yaw rate in radians: 50 / 0.349 is about 143.2 units.
    const float radius = 50.0f / (20.0f * 3.14159265f / 180.0f);
    // A positive turn is to the left, so for flight along +x the centre lies on the +y side.
    const Vector3d centre{0.0f, radius, 100.0f};
    // Quarter seconds are exact in a float, so the loop does reach 3.0, the longest prediction
    // made.
    for (float t = 0.25f; t <= 3.0f; t += 0.25f) {
        SCOPED_TRACE(t);
        const Vector3d at = follower.Predict(t);
        // The tolerance of 0.2 percent is about 0.29 units here.
        EXPECT_NEAR(std::sqrt(at.DistanceSquared(centre)), radius, radius * 0.002f) << "on the circle";
        // The turn is taken in whole angle units: within one unit's travel of the arc's length.
        EXPECT_LT(std::sqrt(at.DistanceSquared({0.0f, 0.0f, 100.0f})), 50.0f * t + 0.06f)
            << "never further than the straight flight";
    }
}

TEST_F(VehicleBehaviorsTest, AnOrbitalShuttleNeverFollowsAndTheDriversOwnVehicleIsLocal)
{
    Start();
    ClientVehicle& shuttle = Placed("orbital_shuttle", {0.0f, 0.0f, 0.0f});
    VehicleStateMessage moved = State(shuttle.GetGuid(), {10.0f, 0.0f, 0.0f}, {});
    // Ten units is within the distance at which a car is steered, so a shuttle that followed would
    // have left x = 0.
    shuttle.ReceiveNetworkState(moved);
    shuttle.Update(0.05f);
    EXPECT_EQ(shuttle.GetGameObject()->mPosition.x, 0.0f);

    ClientVehicle& car = Placed("car", {0.0f, 0.0f, 0.0f});
    // Taking control swaps the behaviour object, and giving it up below swaps it back and leaves
    // the throttle at zero.
    car.SetControlled(true);
    EXPECT_NE(dynamic_cast<LocalVehicleBehavior*>(car.GetBehavior()), nullptr);
    EXPECT_TRUE(car.IsLocallyControlled());
    VehicleStateMessage echoed = State(car.GetGuid(), {10.0f, 0.0f, 0.0f}, {});
    car.ReceiveNetworkState(echoed);
    car.Update(0.05f);
    EXPECT_EQ(car.GetGameObject()->mPosition.x, 0.0f) << "the driver's own vehicle is not moved by the states";
    car.SetControlled(false);
    EXPECT_NE(dynamic_cast<NetworkVehicleBehavior*>(car.GetBehavior()), nullptr);
    EXPECT_EQ(car.GetCurrentThrottle(), 0.0f);
}

TEST_F(VehicleBehaviorsTest, AHomingProjectileWhoseTargetVanishesDetonatesAtItsPoint)
{
    Start();
    GameObject* generic = Create("shell");
    ASSERT_NE(generic, nullptr);
    auto* shell = dynamic_cast<ClientProjectile*>(generic->mClientObject);
    ASSERT_NE(shell, nullptr);
    ASSERT_NE(dynamic_cast<NetworkProjectileBehavior*>(shell->GetBehavior()), nullptr);
    generic->SetPosition({0.0f, 0.0f, 10.0f});
    Advance(100);

    // The state marks it homing on an object that is gone by now: it flies to the point.
    generic->mVelocity = {20.0f, 0.0f, 0.0f};
    ProjectileStateMessage state(generic->GetGuid(), {0.0f, 0.0f, 10.0f}, {20.0f, 0.0f, 0.0f}, {0, 0, 0}, 0, true,
                                 999);
    shell->ReceiveNetworkState(state);
    // The impact point is given apart from the state and is where the flight must end, as no
    // object answers to guid 999.
    shell->SetImpact({20.0f, 0.0f, 10.0f}, 999);
    auto& projectile = *static_cast<Projectile*>(generic);
    int frames = 0;
    // Clock and frame time advance together by 20 ms. At 20 units a second the 20 units take
    // roughly 50 frames; the limit of 1000 ends the loop if the shell never detonates.
    for (; frames < 1000 && (projectile.mProjectileFlags & Projectile::kDetonated) == 0; ++frames) {
        Advance(20);
        shell->Update(0.02f);
    }
    ASSERT_LT(frames, 1000) << "never arrived: at " << generic->mPosition.x << ", " << generic->mPosition.y << ", "
                            << generic->mPosition.z;
    // Rules out a shell that detonates where it started because its target is missing.
    EXPECT_GT(frames, 5) << "it flew there";
    EXPECT_LT(std::sqrt(generic->mPosition.DistanceSquared({20.0f, 0.0f, 10.0f})), 3.0f);
}

} // namespace
