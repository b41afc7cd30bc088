// The client flight vehicle over the client object manager: what each aircraft kind is made with, the
// boarding rules, the lift-off and landing sounds, the afterburner's capacitor, fire sound, loop fades and
// thrust, the grief cap and its notices, and which thrust stage shows at which speed.
#include "vlclient/vehicles/ClientFlightVehicle.h"

#include "game_objects/model/Avatar.h"
#include "game_objects/model/FlightVehicle.h"
#include "game_objects/model/GameObjectEvent.h"
#include "testkit/vlclient/StubHUD.h"
#include "vlclient/game/WaterHeightManager.h"
#include "vlclient/vehicles/EffectHardpointSet.h"

#include "support/PlacedSoundFixture.h"
#include "support/VehicleFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// 360 km/h: vmax is 100 m/s.
constexpr const char* kMaxSpeed = "360";
constexpr float kVmax = 360.0f * ClientFlightVehicle::kKmhToMs;

class FlightVehicleTest : public testing::Test, public testkit::VehicleFixture {
protected:
    FlightVehicleTest()
    {
        host.hud = &hud;
        definitions.Define("trooper").Set("type", "avatar");
    }

    // A flight class with a driver's seat.
    testkit::DefinitionsFixture& DefineAircraft(const std::string& name)
    {
        return definitions.Define(name)
            .Set("type", "flightvehicle")
            .Set("maxspeed", kMaxSpeed)
            .Set("mass", "1000")
            .Set("mountpoint1_name", "driver")
            .Set("mountpoint1_isdriver", "true")
            .Set("mountpoint2_name", "passenger");
    }
    // The afterburner class: a 5 s capacitor, 10 s to recharge after 1 s, the fire and loop sounds with 1 s
    // fades, 500 ms to full force.
    ClientFlightVehicle& Jet()
    {
        DefineAircraft("mosquito")
            .Set("flighthasafterburners", "true")
            .Set("flightafterburnerforce", "100")
            .Set("sound_afterburner_fire", "ab_fire.wav 0.9 80")
            .Set("sound_afterburner_loop", "ab_loop.wav 0.9 80");
        Start();
        return *Make("mosquito");
    }
    ClientFlightVehicle* Make(const char* name)
    {
        GameObject* generic = Create(name);
        return generic != nullptr ? dynamic_cast<ClientFlightVehicle*>(generic->mClientObject) : nullptr;
    }
    Avatar& Soldier() { return *static_cast<Avatar*>(Create("trooper")); }
    // Fires with the key held for the time, in steps of 0.1 s.
    void Burn(ClientFlightVehicle& jet, float seconds, bool held = true)
    {
        jet.SetOwnDriveFlags(ClientFlightVehicle::kDriveFlightAfterburners, held);
        Vector3d thrust;
        Vector3d turbulence;
        for (int i = 0; i < static_cast<int>(seconds * 10.0f + 0.5f); ++i)
            jet.StepAfterburner(0.1f, thrust, turbulence);
    }
    int Fired(testkit::PlacedSoundFixture& sounds)
    {
        int fired = 0;
        for (const auto* sound : sounds.Sounds())
            fired += sound->loopCount == 1 ? sound->starts : 0;
        return fired;
    }

    testkit::RecordingStubHUD hud;
};

TEST_F(FlightVehicleTest, EachKindGetsItsOwnRecordsAndAClassOutsideTheKindListNone)
{
    DefineAircraft("jet");
    DefineAircraft("droppod");
    DefineAircraft("orbital_shuttle");
    DefineAircraft("dropship").Set("flightcanelevate", "true");
    Start();
    struct Case {
        const char* name;
        bool pod;
        bool shuttle;
        bool arrays;
    };
    for (const Case& c : {Case{"jet", false, false, false}, Case{"droppod", true, false, false},
                          Case{"orbital_shuttle", false, true, false}, Case{"dropship", false, false, true}}) {
        SCOPED_TRACE(c.name);
        ClientFlightVehicle* aircraft = Make(c.name);
        ASSERT_NE(aircraft, nullptr);
        EXPECT_EQ(aircraft->GetDropPodRecord() != nullptr, c.pod);
        EXPECT_EQ(aircraft->IsCeilingDamping(), c.pod);
        EXPECT_EQ(aircraft->GetShuttleCameraRecord() != nullptr, c.shuttle);
        EXPECT_EQ(aircraft->IsObservingShuttleEvents(), c.shuttle);
        EXPECT_EQ(aircraft->HasPhysics(), !c.shuttle && aircraft->ClientVehicle::HasPhysics());
        EXPECT_EQ(aircraft->HasVerticalForceArrays(), c.arrays);
        // The shuttle waits hidden until its pad raises it.
        EXPECT_EQ(aircraft->GetFlightState(),
                  c.shuttle ? ClientFlightVehicle::kStateShuttleHidden : ClientFlightVehicle::kStateGrounded);
        EXPECT_FALSE(aircraft->HasAfterburner());
        EXPECT_EQ(aircraft->GetAfterburnerFraction(), 0.0f);
        EXPECT_EQ(aircraft->GetFlightTopSpeed(), 360.0f);
        EXPECT_EQ(aircraft->GetFlightMaxHeight(), 120.0f);
    }
}

TEST_F(FlightVehicleTest, TheCapacitorIsFullAtCreationAndFiresAtOnce)
{
    ClientFlightVehicle& jet = Jet();
    EXPECT_TRUE(jet.HasAfterburner());
    EXPECT_TRUE(jet.IsAfterburnerHasLoop());
    EXPECT_EQ(jet.GetAfterburnerFraction(), 1.0f);
    EXPECT_TRUE(jet.IsAfterburnerReady());
    EXPECT_FALSE(jet.HasStateFlag(ClientVehicle::kStateEngineSounds));

    // It fires at once once flying.
    jet.SetFlightState(ClientFlightVehicle::kStateFlying);
    Burn(jet, 0.5f);
    EXPECT_TRUE(jet.IsAfterburnerFiring());
    EXPECT_FLOAT_EQ(jet.GetAfterburner().force, 100.0f);
    EXPECT_NEAR(jet.GetAfterburnerFraction(), 0.9f, 1e-5f);
    // The thrust pushes along the nose (local x), the shake only up and down.
    Vector3d thrust;
    Vector3d turbulence;
    jet.StepAfterburner(0.1f, thrust, turbulence);
    EXPECT_NEAR(thrust.x, 100.0f, 1e-3f);
    EXPECT_NEAR(thrust.y, 0.0f, 1e-3f);
    EXPECT_EQ(turbulence.x, 0.0f);
    EXPECT_EQ(turbulence.y, 0.0f);
}

TEST_F(FlightVehicleTest, TheStateChangesPlayTheLiftOffAndLandingSoundsOnce)
{
    testkit::PlacedSoundFixture sounds(host, {"liftoff.wav", "landing.wav"});
    ASSERT_TRUE(sounds.opened);
    DefineAircraft("mosquito").Set("sound_liftoff", "liftoff.wav 0.7 150").Set("sound_landing", "landing.wav 0.6 90");
    Start();
    ClientFlightVehicle& jet = *Make("mosquito");
    jet.SetFlightState(ClientFlightVehicle::kStateFlying);
    jet.SetFlightState(ClientFlightVehicle::kStateFlying);
    ASSERT_EQ(sounds.Sounds().size(), 1u);
    EXPECT_FLOAT_EQ(sounds.Sounds()[0]->maximumDistance, 150.0f);
    // Flying on to another flying state is no lift-off; landing is a landing sound.
    jet.SetFlightState(ClientFlightVehicle::kStateFlyingAlt2);
    EXPECT_EQ(sounds.Sounds().size(), 1u);
    jet.SetFlightState(ClientFlightVehicle::kStateLanding);
    ASSERT_EQ(sounds.Sounds().size(), 2u);
    EXPECT_FLOAT_EQ(sounds.Sounds()[1]->maximumDistance, 90.0f);
    EXPECT_EQ(jet.GetFlightVehicle()->GetFlightState(), ClientFlightVehicle::kStateLanding);
}

TEST_F(FlightVehicleTest, BoardingWithARunningLockPrintsTheGriefNoticeOnceAndACapLiftedPrintsTheOther)
{
    definitions.Define("game_properties").Set("grief_throttle_max", "0.25");
    ClientFlightVehicle& jet = Jet();
    Vehicle& vehicle = *jet.GetVehicle();
    Avatar& player = Soldier();
    host.playerObject = &player;
    player.SetEquipmentLockTime(30.0f);

    // A child-added event whose slot is past the slot list finds nobody.
    jet.NotifyObjectChanged(ChildEvent(&vehicle, kEventChildAdded, &player, 7));
    EXPECT_FALSE(jet.IsPlayerAboard());
    EXPECT_TRUE(hud.chat.empty());

    ASSERT_TRUE(vehicle.AddChild(&player, 0));
    EXPECT_TRUE(jet.IsPlayerAboard());
    EXPECT_EQ(hud.chat, (std::vector<std::string>{"(@GriefCannotAfterburn)"}));
    // The lock set again while aboard: the notice stands, nothing more is printed.
    player.SetEquipmentLockTime(20.0f);
    EXPECT_EQ(hud.chat.size(), 1u);

    // The cruise speed is capped at a quarter of vmax either way.
    vehicle.mController = &player;
    jet.SetCruiseSpeed(kVmax);
    EXPECT_FLOAT_EQ(jet.GetCruiseSpeed(), 0.25f * kVmax);
    jet.SetCruiseSpeed(-kVmax);
    EXPECT_FLOAT_EQ(jet.GetCruiseSpeed(), -0.25f * kVmax);

    // The lock ends: the next cruise change lifts the cap and says so, once.
    player.SetEquipmentLockTime(0.0f);
    jet.SetCruiseSpeed(kVmax);
    jet.SetCruiseSpeed(0.5f * kVmax);
    EXPECT_FLOAT_EQ(jet.GetCruiseSpeed(), 0.5f * kVmax);
    EXPECT_EQ(hud.chat, (std::vector<std::string>{"(@GriefCannotAfterburn)", "(@GriefCanAfterburn)"}));

    // A lock set again while aboard shows the first notice again; out of the vehicle, nothing.
    player.SetEquipmentLockTime(10.0f);
    EXPECT_EQ(hud.chat.size(), 3u);
    vehicle.RemoveChild(&player);
    EXPECT_FALSE(jet.IsPlayerAboard());
    EXPECT_FALSE(jet.IsGriefNotice());
    player.SetEquipmentLockTime(15.0f);
    EXPECT_EQ(hud.chat.size(), 3u);
}

TEST_F(FlightVehicleTest, ALowCapacitorFiresSilentlyAndQuickRepressesWaitOutTheCooldown)
{
    testkit::PlacedSoundFixture sounds(host, {"ab_fire.wav", "ab_loop.wav"});
    ASSERT_TRUE(sounds.opened);
    ClientFlightVehicle& jet = Jet();
    jet.SetFlightState(ClientFlightVehicle::kStateFlying);

    // Below a tenth of the capacitor: thrust, no fire sound.
    jet.GetAfterburner().capacitor = 0.45f;
    Burn(jet, 0.2f);
    EXPECT_GT(jet.GetAfterburner().force, 0.0f);
    EXPECT_EQ(Fired(sounds), 0);
    EXPECT_EQ(jet.GetAfterburnerCooldown(), 0u);

    // Full again: the first press sounds; a re-press 1 s later is silent; one 2.1 s after the first sounds.
    jet.GetAfterburner().capacitor = 5.0f;
    Burn(jet, 0.2f, false);
    Burn(jet, 0.1f);
    EXPECT_EQ(Fired(sounds), 1);
    EXPECT_EQ(jet.GetAfterburnerCooldown(), 2000u);
    Burn(jet, 0.9f, false);
    Burn(jet, 0.1f);
    EXPECT_EQ(Fired(sounds), 1);
    Burn(jet, 1.0f, false);
    Burn(jet, 0.1f);
    EXPECT_EQ(Fired(sounds), 2);
}

TEST_F(FlightVehicleTest, AReleaseMidFadeInFadesOutFromTheLevelReachedAndTheThrustDiesOverTheDelay)
{
    ClientFlightVehicle& jet = Jet();
    jet.SetFlightState(ClientFlightVehicle::kStateFlying);
    Burn(jet, 0.3f);
    EXPECT_TRUE(jet.IsAfterburnerLoopActive());
    EXPECT_EQ(jet.GetAfterburnerFadeIn(), 1000u);
    jet.StepAfterburnerLoop(0.3f);
    EXPECT_EQ(jet.GetAfterburnerFadeIn(), 700u);
    const float force = jet.GetAfterburner().force;
    EXPECT_NEAR(force, 60.0f, 1e-3f);

    // Released: 30 % reached, so 30 % of the fade-out is left.
    Burn(jet, 0.1f, false);
    EXPECT_EQ(jet.GetAfterburnerFadeIn(), 0u);
    EXPECT_EQ(jet.GetAfterburnerFadeOut(), 300u);
    EXPECT_FLOAT_EQ(jet.GetAfterburner().forceAtRelease, force);
    EXPECT_FLOAT_EQ(jet.GetAfterburner().force, force);

    // Half the 1 s recharge delay later, half the thrust; at its end none, and only then the capacitor grows.
    const float capacitor = jet.GetAfterburner().capacitor;
    Burn(jet, 0.5f, false);
    EXPECT_NEAR(jet.GetAfterburner().force, 0.5f * force, 1e-3f);
    EXPECT_FLOAT_EQ(jet.GetAfterburner().capacitor, capacitor);
    Burn(jet, 0.5f, false);
    EXPECT_NEAR(jet.GetAfterburner().force, 0.0f, 1e-3f);
    Burn(jet, 0.2f, false);
    EXPECT_FLOAT_EQ(jet.GetAfterburner().force, 0.0f);
    EXPECT_GT(jet.GetAfterburner().capacitor, capacitor);

    // A frame longer than the fade left ends the loop: the unsigned time stops at 0.
    jet.StepAfterburnerLoop(10.0f);
    EXPECT_FALSE(jet.IsAfterburnerLoopActive());
    EXPECT_EQ(jet.GetAfterburnerFadeOut(), 0u);
}

TEST_F(FlightVehicleTest, AnAircraftTheServerMovesRechargesOnlyAfterTheDelay)
{
    ClientFlightVehicle& jet = Jet();
    jet.GetAfterburner().capacitor = 0.0f;
    jet.SetAfterburnerReady(false);
    jet.ApplyWheelDrive(0.5f);
    EXPECT_EQ(jet.GetAfterburner().capacitor, 0.0f);
    EXPECT_FALSE(jet.IsAfterburnerReady());
    // The step that passes the 1 s delay charges for its whole 0.6 s, at 5 s of firing per 10 s of recharge.
    jet.ApplyWheelDrive(0.6f);
    EXPECT_TRUE(jet.IsAfterburnerReady());
    EXPECT_NEAR(jet.GetAfterburner().capacitor, 0.3f, 1e-5f);
    for (int i = 0; i < 40; ++i)
        jet.ApplyWheelDrive(0.5f);
    EXPECT_EQ(jet.GetAfterburnerFraction(), 1.0f);
}

TEST_F(FlightVehicleTest, TheThrustStagesFollowTheSpeedShareAndNoneShowsAtOnePercent)
{
    engine.packageEffects["pkg:mosquito"] = {{"thrust1a"}, {"thrust2a"}, {"thrust3a"}, {"afterburn1"}};
    ClientFlightVehicle& jet = Jet();
    ASSERT_NE(jet.GetHardpoints(), nullptr);
    jet.SetFlightState(ClientFlightVehicle::kStateFlying);
    using Kind = EffectHardpointSet::Kind;
    struct Case {
        float share;
        bool afterburner;
        uint32_t shown;
    };
    for (const Case& c : {Case{0.01f, false, 0}, Case{0.2f, false, Kind::kThrust1}, Case{0.4f, false, Kind::kThrust2},
                          Case{0.8f, false, Kind::kThrust3}, Case{1.2f, false, Kind::kThrust3},
                          Case{1.2f, true, Kind::kThrust2 | Kind::kAfterburner}, Case{0.005f, false, 0}}) {
        SCOPED_TRACE(c.share);
        jet.SetForwardSpeed(c.share * kVmax);
        jet.SetOwnDriveFlags(ClientFlightVehicle::kDriveFlightAfterburners, c.afterburner);
        jet.UpdateSteeringAndEffects(0.1f);
        for (uint32_t kind : {Kind::kThrust1, Kind::kThrust2, Kind::kThrust3, Kind::kAfterburner})
            EXPECT_EQ(jet.GetHardpoints()->IsEffectActive(kind), (c.shown & kind) != 0) << kind;
    }
}

TEST_F(FlightVehicleTest, TheDriverWarmsTheEnginesUpAndLeavingDropsTheFlightKeys)
{
    engine.packageEffects["pkg:mosquito"] = {{"idle1"}, {"warmup1"}};
    ClientFlightVehicle& jet = Jet();
    Vehicle& vehicle = *jet.GetVehicle();
    using Kind = EffectHardpointSet::Kind;
    EXPECT_TRUE(jet.GetHardpoints()->IsEffectActive(Kind::kIdle));
    Avatar& passenger = Soldier();
    Avatar& driver = Soldier();
    ASSERT_TRUE(vehicle.AddChild(&passenger, 1));
    EXPECT_FALSE(jet.GetHardpoints()->IsEffectActive(Kind::kWarmUp));
    ASSERT_TRUE(vehicle.AddChild(&driver, 0));
    EXPECT_TRUE(jet.GetHardpoints()->IsEffectActive(Kind::kWarmUp));

    const uint32_t keys = ClientFlightVehicle::kDriveFlightInputs | ClientFlightVehicle::kDriveFlightAfterburners;
    jet.SetOwnDriveFlags(keys, true);
    vehicle.RemoveChild(&passenger);
    EXPECT_TRUE(jet.IsFlightElevateHeld());
    vehicle.RemoveChild(&driver);
    EXPECT_FALSE(jet.IsStrafeLeftHeld() || jet.IsStrafeRightHeld() || jet.IsFlightElevateHeld() ||
                 jet.IsFlightLowerHeld());
    EXPECT_FALSE(jet.GetHardpoints()->IsEffectActive(Kind::kWarmUp));
}

TEST_F(FlightVehicleTest, WaterAboveTheAircraftMarksItOverWater)
{
    ClientFlightVehicle& jet = Jet();
    jet.GetGameObject()->SetPosition(Vector3d{100.0f, 100.0f, 5.0f});
    WaterHeightManager& water = WaterHeightManager::Instance();
    for (const float surface : {10.0f, 2.0f}) {
        SCOPED_TRACE(surface);
        water.Clear();
        std::vector<uint8_t> wet(16, 1);
        std::vector<float> heights(16, surface);
        water.BuildFromCells(256, 64, 2, wet.data(), heights.data(), 0, nullptr, nullptr);
        jet.Update(0.1f);
        EXPECT_EQ(jet.IsOverWater(), surface > 5.0f);
    }
    water.Clear();
}

} // namespace
