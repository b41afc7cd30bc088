// Flying an aircraft: the pilot's keys, mouse and commands into the flight inputs, and the flight model's
// forces, impulses and orientation on the recording physics, step by step, worked out by hand.
#include "game_objects/model/FlightVehicle.h"
#include "game_objects/model/Vehicle.h"
#include "physics/Physics.h"
#include "utils/InputRecords.h"
#include "utils/SinCosTables.h"
#include "vlclient/vehicles/ClientFlightVehicle.h"

#include "support/DrivingFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using testing::ElementsAre;

constexpr float kStep = 0.1f;
constexpr float kMass = 1000.0f;
constexpr float kWeight = kMass * 9.81f;
// "maxspeed" 36 km/h: vmax is 36 x 0.27778.
constexpr float kVmax = 36.0f * 0.27778f;

class FlightModelTest : public testing::Test, public testkit::DrivingFixture {
protected:
    FlightModelTest() { BuildSinCosTables(); }

    testkit::DefinitionsFixture& DefineAircraft(const std::string& name = "mosquito")
    {
        return definitions.Define(name)
            .Set("type", "flightvehicle")
            .Set("usesphysics", "true")
            .Set("physics", name + "_phys")
            .Set("mountpoint1_name", "pilot")
            .Set("mountpoint1_isdriver", "true")
            .Set("maxspeed", "36");
    }
    // The player at the controls of a new aircraft in the state, its body at the height with the recording
    // physics answering its pose, out of contact with anything.
    ClientFlightVehicle& Fly(int32_t state, float height = 50.0f, const char* className = "mosquito")
    {
        if (player == nullptr)
            player = &Player();
        if (GameObject* seatedIn = player->GetGameObject()->mParent)
            seatedIn->RemoveChild(player->GetGameObject());
        GameObject* generic = Create(className);
        auto* aircraft =
            generic != nullptr ? dynamic_cast<ClientFlightVehicle*>(generic->mClientObject) : nullptr;
        EXPECT_NE(aircraft, nullptr);
        Seat(*player, *aircraft);
        aircraft->SetControlled(true);
        testkit::FakePhysics& body = Body(*aircraft);
        body.enabled = true;
        body.answersPose = true;
        body.position = {0.0f, 0.0f, height};
        body.SetTotalMass(kMass);
        aircraft->GetFlightVehicle()->SetFlightState(state);
        aircraft->ProcessContacts(0, 1);
        return *aircraft;
    }
    static testkit::FakePhysics& Body(ClientFlightVehicle& aircraft)
    {
        return *static_cast<testkit::FakePhysics*>(aircraft.GetPhysics());
    }
    // One fixed physics step of the locally driven aircraft; the body calls it made.
    std::vector<testkit::FakePhysics::BodyCall> Step(ClientFlightVehicle& aircraft)
    {
        Body(aircraft).bodyCalls.clear();
        aircraft.OnBehaviourUpdate(kStep);
        return Body(aircraft).bodyCalls;
    }
    // The five body calls of a step: strafe and turn impulse, lift and tracking force, afterburner impulse
    // and force, water push.
    static void ExpectCalls(const std::vector<testkit::FakePhysics::BodyCall>& calls,
                            const std::vector<Vector3d>& values, float tolerance = 0.05f)
    {
        const char* kinds[] = {"impulse", "force", "impulse", "force", "impulse"};
        ASSERT_EQ(calls.size(), 5u);
        for (size_t i = 0; i < 5; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(calls[i].kind, kinds[i]);
            EXPECT_NEAR(calls[i].value.x, values[i].x, tolerance);
            EXPECT_NEAR(calls[i].value.y, values[i].y, tolerance);
            EXPECT_NEAR(calls[i].value.z, values[i].z, tolerance);
        }
    }

    ClientAvatar* player = nullptr;
};

// ---- The forced step, worked out by hand ----

TEST_F(FlightModelTest, LevelFlightCarriesTheWeightAndTracksTheNoseAtTheFlightSpeed)
{
    DefineAircraft();
    ClientFlightVehicle& aircraft = Fly(ClientFlightVehicle::kStateFlying);
    aircraft.SetFlightSpeed(10.0f);
    aircraft.SetCruiseSpeed(10.0f);
    // Flying along the nose (x at yaw 0) at the flight speed: no speed error, nothing to track.
    Body(aircraft).velocity = {10.0f, 0.0f, 0.0f};
    ExpectCalls(Step(aircraft), {{}, {0.0f, 0.0f, kWeight}, {}, {}, {}});
    EXPECT_TRUE(Saw("physics ConstrainOrientation 0.2 0.2 0.2"));
    EXPECT_EQ(Body(aircraft).orientation.x, 0);
    EXPECT_EQ(Body(aircraft).orientation.y, 0);
    EXPECT_NEAR(aircraft.GetForwardSpeed(), 10.0f, 1e-4f);

    // Slower than the nose wants: the tracking force makes up the difference in one step (m / dt).
    Body(aircraft).velocity = {8.0f, 1.0f, -0.5f};
    ExpectCalls(Step(aircraft),
                {{}, {2.0f * kMass / kStep, -kMass / kStep, kWeight + 0.5f * kMass / kStep}, {}, {}, {}},
                0.5f);
}

TEST_F(FlightModelTest, FlightElevateClimbsByTheWeightedForceOfTheLastThirtySteps)
{
    DefineAircraft().Set("flightcanelevate", "true");
    ClientFlightVehicle& aircraft = Fly(ClientFlightVehicle::kStateFlying);
    aircraft.SetOwnDriveFlags(ClientFlightVehicle::kDriveFlightElevate, true);
    // At rest the authority is whole: each step adds 10 / 30 x m, weighted (30 - i) / 30 by its age. The
    // tracking force, standing still, asks for the climb that force gives in a second (vertical / m), which
    // takes vertical / dt more.
    const float c = 10.0f / 30.0f * kMass;
    const float expected[] = {c, c * (1.0f + 29.0f / 30.0f), c * (1.0f + 29.0f / 30.0f + 28.0f / 30.0f)};
    for (float vertical : expected) {
        ExpectCalls(Step(aircraft), {{}, {0.0f, 0.0f, kWeight + vertical + vertical / kStep}, {}, {}, {}},
                    0.5f);
        EXPECT_NEAR(aircraft.GetVerticalForce(), vertical, 0.01f);
    }
    // Let go, the pushes age out: the newest entry is 0 and the three older ones count a step less each.
    aircraft.SetOwnDriveFlags(ClientFlightVehicle::kDriveFlightElevate, false);
    Step(aircraft);
    EXPECT_NEAR(aircraft.GetVerticalForce(), c * (29.0f + 28.0f + 27.0f) / 30.0f, 0.01f);
}

TEST_F(FlightModelTest, StrafeMovesSidewaysAtTheStrafeSpeedAsItsValueBuildsUp)
{
    DefineAircraft();
    ClientFlightVehicle& aircraft = Fly(ClientFlightVehicle::kStateFlying);
    aircraft.SetOwnDriveFlags(ClientFlightVehicle::kDriveStrafeLeft, true);
    // "strafespeed" 10 km/h at rest; the value builds up by dt / "secondstomaxstrafe" (1 s) a step; left is
    // +y at yaw 0; the impulse is the speed times the mass.
    const float strafe = 10.0f * 0.27778f;
    ExpectCalls(Step(aircraft), {{0.0f, 0.1f * strafe * kMass, 0.0f}, {0.0f, 0.0f, kWeight}, {}, {}, {}});
    ExpectCalls(Step(aircraft), {{0.0f, 0.2f * strafe * kMass, 0.0f}, {0.0f, 0.0f, kWeight}, {}, {}, {}});
    EXPECT_NEAR(aircraft.GetStrafeValue(), 0.2f, 1e-5f);
    // Let go: the value falls back by dt / "secondstozerostrafe" a step.
    aircraft.SetOwnDriveFlags(ClientFlightVehicle::kDriveStrafeLeft, false);
    ExpectCalls(Step(aircraft), {{0.0f, 0.1f * strafe * kMass, 0.0f}, {0.0f, 0.0f, kWeight}, {}, {}, {}});
}

TEST_F(FlightModelTest, AYawInputAheadOfTheYawValueTurnsTheMomentumAndRollsTheBody)
{
    DefineAircraft();
    ClientFlightVehicle& aircraft = Fly(ClientFlightVehicle::kStateFlying);
    aircraft.SetFlightSpeed(10.0f);
    aircraft.SetCruiseSpeed(10.0f);
    Body(aircraft).velocity = {10.0f, 0.0f, 0.0f};
    // Hard left on the mouse: the yaw input goes to 1.
    aircraft.OnMouseLook(MouseState{.dx = -100000});
    ASSERT_EQ(aircraft.GetYawInput(), 1.0f);
    // The value moves 2 dt / 0.75 toward it; the input is ahead by more than the cut-off, so the turn pushes
    // f dt m (v.y, -v.x) = (0, -1000 f); the yaw itself turns from the next step on (the value was 0).
    const float f = 10.0f / kVmax;
    ExpectCalls(Step(aircraft),
                {{0.0f, -f * kStep * kMass * 10.0f, 0.0f}, {0.0f, 0.0f, kWeight}, {}, {}, {}});
    EXPECT_NEAR(aircraft.GetYawValue(), 2.0f * kStep / 0.75f, 1e-5f);
    // Roll: -rnd(rnd(R (1 - u |yaw value|) f) yaw value), R = rnd(5 x 45.511112) = 228, u = f.
    const float value = 2.0f * kStep / 0.75f;
    const auto inner = static_cast<float>(std::lround(228.0f * (1.0f - f * value) * f));
    EXPECT_EQ(Body(aircraft).orientation.x, -static_cast<int32_t>(std::lround(inner * value)));
    EXPECT_EQ(Body(aircraft).orientation.z, 0);
    // The history keeps the first push: the second step adds its own to it.
    const std::vector<testkit::FakePhysics::BodyCall> second = Step(aircraft);
    ASSERT_EQ(second.size(), 5u);
    EXPECT_NEAR(second[0].value.y, -2.0f * f * kStep * kMass * 10.0f, 0.5f);
    EXPECT_GT(Body(aircraft).orientation.z, 0) << "the yaw turns toward the input";
}

TEST_F(FlightModelTest, AtLowSpeedHighUpGravityTakesOverTheLift)
{
    DefineAircraft().Set("flightgravityactsatlowspeed", "true").Set("flightgravitycutoffspeed", "0.5");
    struct Case {
        float height;
        float flightSpeed;
        float lift;
    };
    // c = (cut-off - f) / cut-off: W - 1.5 c W; low down ("flightminheight" 20) or fast, the lift stays.
    const float f = 2.5f / kVmax;
    const Case cases[] = {
        {50.0f, 0.0f, kWeight - 1.5f * kWeight},
        {50.0f, 2.5f, kWeight - 1.5f * (0.5f - f) / 0.5f * kWeight},
        {10.0f, 0.0f, kWeight},
        {50.0f, 6.0f, kWeight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        SCOPED_TRACE(c.flightSpeed);
        ClientFlightVehicle& aircraft = Fly(ClientFlightVehicle::kStateFlying, c.height);
        aircraft.SetFlightSpeed(c.flightSpeed);
        aircraft.SetCruiseSpeed(c.flightSpeed);
        Body(aircraft).velocity = {c.flightSpeed, 0.0f, 0.0f};
        const auto calls = Step(aircraft);
        ASSERT_EQ(calls.size(), 5u);
        EXPECT_NEAR(calls[1].value.z, c.lift, 0.5f);
    }
}

TEST_F(FlightModelTest, WithoutPowerTheStepPushesNothingAndKeepsOnlyTheConstraints)
{
    DefineAircraft().Set("flightcanelevate", "true");
    ClientFlightVehicle& aircraft = Fly(ClientFlightVehicle::kStateFlying);
    aircraft.GetVehicle()->mPowered = 0;
    aircraft.SetFlightSpeed(10.0f);
    aircraft.SetCruiseSpeed(5.0f);
    aircraft.SetOwnDriveFlags(
        ClientFlightVehicle::kDriveFlightElevate | ClientFlightVehicle::kDriveStrafeLeft, true);
    aircraft.OnMouseLook(MouseState{.dx = -100000});
    Body(aircraft).velocity = {3.0f, 2.0f, 1.0f};
    journal.clear();
    ExpectCalls(Step(aircraft), {{}, {}, {}, {}, {}}, 0.0f);
    EXPECT_TRUE(Saw("physics ConstrainOrientation 0.2 0.2 0.2"));
}

TEST_F(FlightModelTest, HoveringAboveTheCeilingLocksTheVerticalThrustUntilBelowIt)
{
    DefineAircraft().Set("flightcanelevate", "true").Set("flightmaxheight", "120");
    ClientFlightVehicle& aircraft = Fly(ClientFlightVehicle::kStateFlying, 130.0f);
    aircraft.SetOwnDriveFlags(ClientFlightVehicle::kDriveFlightElevate, true);
    hud.Clear();
    // Above it and hovering: no lift, no vertical force, Flight Elevate dropped and refused by the keys.
    for (int i = 0; i < 3; ++i)
        ExpectCalls(Step(aircraft), {{}, {}, {}, {}, {}});
    EXPECT_TRUE(aircraft.IsVerticalThrustLocked());
    EXPECT_FALSE(aircraft.IsFlightElevateHeld());
    EXPECT_EQ(aircraft.GetCurrentFlightState(), ClientFlightVehicle::kStateFlyingAlt2);
    EXPECT_THAT(hud.shown, ElementsAre(testing::HasSubstr("FlyingAboveFlightCeiling")));

    // Sunk 10 below it: unlocked; the lift is back and the new vertical force, and the climb the tracking
    // asks for by it, are scaled by (120 - 110) / 35.
    Body(aircraft).position.z = 110.0f;
    aircraft.SetOwnDriveFlags(ClientFlightVehicle::kDriveFlightElevate, true);
    const float vertical = 10.0f / 30.0f * kMass * 10.0f / 35.0f;
    ExpectCalls(Step(aircraft), {{}, {0.0f, 0.0f, kWeight + vertical + vertical / kStep}, {}, {}, {}}, 0.5f);
    EXPECT_FALSE(aircraft.IsVerticalThrustLocked());
    EXPECT_THAT(hud.shown.back(), testing::HasSubstr("FlyingNowBelowFlightCeiling"));
}

TEST_F(FlightModelTest, LandingCompletesInTheStepTheSquaredSpeedReachesATenth)
{
    DefineAircraft();
    struct Case {
        Vector3d velocity;
        int32_t state;
    };
    const Case cases[] = {
        {{0.3f, 0.0f, 0.0f}, ClientFlightVehicle::kStateGrounded}, // 0.09
        {{0.3f, 0.2f, 0.0f}, ClientFlightVehicle::kStateLanding},  // 0.13
    };
    for (const Case& c : cases) {
        ClientFlightVehicle& aircraft = Fly(ClientFlightVehicle::kStateLanding, 2.0f);
        Body(aircraft).velocity = c.velocity;
        journal.clear();
        // Landing, nothing pushes.
        ExpectCalls(Step(aircraft), {{}, {}, {}, {}, {}}, 0.0f);
        EXPECT_EQ(aircraft.GetCurrentFlightState(), c.state);
    }
}

// ---- The pilot's controls ----

TEST_F(FlightModelTest, AMouseMoveMostlyAlongOneAxisSteersThatAxisOnly)
{
    // The pitch over the yaw speed is 1: a and b scale alike.
    DefineAircraft().Set("flightmaxpitchatmaxspeed", "30").Set("maxyawspeed", "30");
    ClientFlightVehicle& aircraft = Fly(ClientFlightVehicle::kStateFlying);
    const float k = 0.04f * 0.02197265625f;
    struct Case {
        int32_t dx;
        int32_t dy;
        float yaw;
        float pitch;
    };
    const Case cases[] = {
        {95, 31, -95.0f * k, 0.0f},       // 95 % of the movement across: yaw only
        {31, 95, 0.0f, -95.0f * k},       // and along: pitch only
        {90, 44, -90.0f * k, -44.0f * k}, // 81 %: both
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dx);
        aircraft.OnVehicleCommand(80);
        aircraft.OnMouseLook(MouseState{.dx = c.dx, .dy = c.dy});
        EXPECT_NEAR(aircraft.GetYawInput(), c.yaw, 1e-6f);
        EXPECT_NEAR(aircraft.GetPitchInput(), c.pitch, 1e-6f);
    }
}

TEST_F(FlightModelTest, TheKeysOfTheShippedMapsHoldTheFlightInputs)
{
    DefineAircraft().Set("flightcanelevate", "true");
    ClientFlightVehicle& aircraft = Fly(ClientFlightVehicle::kStateFlying);
    // Seated in an aircraft, the player's keys go through the air map first.
    player->UpdateKeymapList(false);
    // Set-1 scan codes of Space and Left Shift, which the air map binds to Flight Elevate and Flight
    // Afterburners.
    constexpr int32_t kSpace = 57;
    constexpr int32_t kLeftShift = 42;
    Frame(*player, {kSpace, kLeftShift});
    EXPECT_TRUE(aircraft.IsFlightElevateHeld());
    EXPECT_TRUE(aircraft.IsFlightAfterburnersHeld());
    // Over water neither vertical key nor the afterburner counts.
    aircraft.SetOverWater(true);
    aircraft.SetDisabledByWater(true);
    Frame(*player, {kSpace, kLeftShift});
    EXPECT_FALSE(aircraft.IsFlightElevateHeld());
    EXPECT_FALSE(aircraft.IsFlightAfterburnersHeld());
}

TEST_F(FlightModelTest, CruiseCommandsSetTheCruiseSpeedInTenthsAndHundredthsOfTheTopSpeed)
{
    DefineAircraft();
    ClientFlightVehicle& aircraft = Fly(ClientFlightVehicle::kStateFlying);
    ASSERT_NEAR(aircraft.GetMaxForwardSpeed(), kVmax, 1e-5f);
    player->OnActionPressed(86);
    EXPECT_NEAR(aircraft.GetCruiseSpeed(), 0.5f * kVmax, 1e-5f);
    EXPECT_TRUE(aircraft.HasDriveFlag(ClientVehicle::kDriveCruise));
    player->OnActionPressed(81);
    player->OnActionPressed(93);
    EXPECT_NEAR(aircraft.GetCruiseSpeed(), -0.01f * kVmax, 1e-5f);
    for (int i = 0; i < 20; ++i)
        player->OnActionPressed(93);
    EXPECT_NEAR(aircraft.GetCruiseSpeed(), -0.1f * kVmax, 1e-5f) << "reverse stops at a tenth";
    // On the ground the cruise commands wait for the take-off.
    aircraft.GetFlightVehicle()->SetFlightState(ClientFlightVehicle::kStateGrounded);
    player->OnActionPressed(91);
    EXPECT_NEAR(aircraft.GetCruiseSpeed(), -0.1f * kVmax, 1e-5f);
}

} // namespace
