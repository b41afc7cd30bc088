// The orbital shuttle made by the object manager: the lift-off's rate, fade and delayed sound, the animation
// names it binds, the far clip it keeps near the player, the passenger camera's hold and stasis, the effects
// and sound of its flight states, and an offline run with its pad on the game's scheduler.
#include "vlclient/vehicles/ClientFlightVehicle.h"

#include "game_objects/model/FlightVehicle.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectEvent.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_engine/anim/AnimationListener.h"
#include "messages/MessageTypes.h"
#include "testkit/vlclient/CapturingVlComm.h"
#include "vlclient/objects/RenderContext.h"
#include "vlclient/vehicles/LaunchEffectSequencer.h"

#include "support/PlacedSoundFixture.h"
#include "support/ShuttleFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Unlike the pad's tests, these keep the shuttle in a local variable and hand it to the helpers.
// Most set updated before Play, so that the shuttle's clock advances.
class OrbitalShuttleTest : public testing::Test, public testkit::ShuttleFixture {
protected:
    void Fire(int32_t id) { manager->NotifyEventObservers(GameObjectEvent(nullptr, id)); }
    int32_t State(ClientFlightVehicle& shuttle) { return shuttle.GetCurrentFlightState(); }
    // Picks the far clip changes for the shuttle's sequence out of the journal. An empty result
    // means that the clip was left alone.
    std::vector<std::string> Yons() { return Lines("engine SetCustomYonState seq:orbital_shuttle"); }
    // The shuttle's animation system tells it that one of its animations ended.
    void EndShuttleAnimation(int index) { engine.listeners.at("anim:orbital_shuttle")->AnimationEnded(index); }
};

TEST_F(OrbitalShuttleTest, TheLiftOffRunsAtTheConfiguredTimeFadesAtItsEndAndSoundsAfterItsDelay)
{
    // The duration of 20 s halves the lift-off's rate, because the animation lasts 10 s by itself:
    // 10 / 20 = 0.5. Times set for normal speed are stretched by that rate, so the sound delay of
    // 3.5 becomes 3.5 / 0.5 = 7 s.
    DefineShuttle()
        .Set("land_anim_duration", "20")
        .Set("sound_liftoff", "liftoff.wav 0.9 400")
        .Set("sound_liftoff_delay", "3.5");
    testkit::PlacedSoundFixture sounds(host, {"liftoff.wav"});
    ASSERT_TRUE(sounds.opened);
    Start();
    ClientFlightVehicle* shuttle = MakeShuttle();
    ASSERT_NE(shuttle, nullptr);
    EXPECT_EQ(State(*shuttle), ClientFlightVehicle::kStateShuttleHidden);
    shuttle->SetFlightState(ClientFlightVehicle::kStateShuttleLaunch);
    updated = {shuttle};

    Fire(kEventShuttleLiftOff);
    // The second event arrives while the lift-off is running and must not trigger it again; the
    // check below expects a single line.
    Fire(kEventShuttleLiftOff);
    EXPECT_EQ(Lines("engine TriggerAnimation anim:orbital_shuttle"),
              std::vector<std::string>{"engine TriggerAnimation anim:orbital_shuttle 0 0.5 null"});
    // The fade starts at 16 s of the 20 s run and takes one second, as the opacity steps at the
    // end of this test show.
    EXPECT_FLOAT_EQ(shuttle->GetShuttleFadeStart(), 16.0f);
    EXPECT_FLOAT_EQ(shuttle->GetLiftOffSoundDelay(), 7.0f);

    // 6.9 s and then 7.2 s lie on either side of the 7 s sound delay.
    Play(6.9f);
    EXPECT_TRUE(sounds.Sounds().empty());
    Play(0.3f);
    ASSERT_EQ(sounds.Sounds().size(), 1u);
    EXPECT_FLOAT_EQ(sounds.Sounds()[0]->maximumDistance, 400.0f);
    // As with the pad's claxon, the minimum distance is a tenth of the configured range: 400 / 10
    // = 40.
    EXPECT_FLOAT_EQ(sounds.Sounds()[0]->minimumDistance, 40.0f);

    RenderContext context;
    struct Step {
        float until;
        int32_t opacity;
    };
    // These are points on the shuttle's own clock, so they have to ascend. Halfway through the
    // fade, at 16.5 s, half of 255 is left, about 128; from 17 s on it stays at 0.
    for (const Step& step : {Step{15.9f, 255}, Step{16.5f, 128}, Step{17.0f, 0}, Step{18.0f, 0}}) {
        // Plays just the time missing up to the wanted point, so rounding in earlier steps does
        // not add up.
        Play(step.until - shuttle->GetShuttleClock());
        shuttle->Render(context);
        EXPECT_NEAR(shuttle->GetOpacity(), step.opacity, 2) << "at " << shuttle->GetShuttleClock();
    }
}

TEST_F(OrbitalShuttleTest, AClassNamingOnlyTheLiftOffAnimationBindsLiftOffAndLand)
{
    DefineShuttle().Set("liftoff_anim_name", "up").Set("land_anim_name", "down");
    Start();
    ASSERT_NE(MakeShuttle(), nullptr);
    // The names bound are "liftoff" and "land", not the configured values "up" and "down": slot 0
    // takes the lift-off and slot 1 the landing.
    EXPECT_EQ(engine.boundSlots, (std::vector<std::pair<int32_t, std::string>>{{0, "liftoff"}, {1, "land"}}));
}

TEST_F(OrbitalShuttleTest, TheLiftOffLimitsTheFarClipFromThreeHundredUpAndAFarLandingLeavesItAlone)
{
    DefineShuttle();
    Start();
    ClientFlightVehicle* shuttle = MakeShuttle();
    ASSERT_NE(shuttle, nullptr);
    updated = {shuttle};
    Fire(kEventShuttleLiftOff);
    struct Case {
        float height;
        std::vector<std::string> yon;
    };
    // The limit falls in a straight line from 8192 at 300 high to 2750. At 550 it is halfway: 8192
    // - (8192 - 2750) / 2 = 5471. At 900 it has reached the lower end and stays there, and below
    // 300 nothing is set.
    for (const Case& c : {Case{200.0f, {}},
                          Case{300.0f, {"engine SetCustomYonState seq:orbital_shuttle 1 8192"}},
                          Case{550.0f, {"engine SetCustomYonState seq:orbital_shuttle 1 5471"}},
                          Case{900.0f, {"engine SetCustomYonState seq:orbital_shuttle 1 2750"}}}) {
        SCOPED_TRACE(c.height);
        journal.clear();
        // The height comes from the animated bone, so the test moves bone 0 and leaves the
        // object's own position alone.
        engine.bonePositions[0] = {0.0f, 0.0f, c.height};
        Play(0.1f);
        EXPECT_EQ(Yons(), c.yon);
    }

    // The landing near the player holds 2750 until 300 high; far from him nothing changes.
    GameObject* player = Create("trooper");
    host.playerObject = player;
    // One distance on each side of the 1024 limit that the check below uses.
    for (float distance : {500.0f, 1100.0f}) {
        SCOPED_TRACE(distance);
        player->SetPosition({distance, 0.0f, 0.0f});
        shuttle->SetFlightState(ClientFlightVehicle::kStateShuttleWarmUp);
        journal.clear();
        // Puts the landing back to not begun, so the event below starts from the same state in
        // both rounds.
        shuttle->SetShuttleLanding(false);
        Fire(kEventShuttleLanding);
        // 250 is already under 300, so near the player the limit is set and released again within
        // the same round, which gives two lines.
        engine.bonePositions[0] = {0.0f, 0.0f, 250.0f};
        Play(0.1f);
        if (distance < 1024.0f)
            EXPECT_EQ(Yons(), (std::vector<std::string>{"engine SetCustomYonState seq:orbital_shuttle 1 2750",
                                                       "engine SetCustomYonState seq:orbital_shuttle 0 0"}));
        else
            EXPECT_TRUE(Yons().empty());
    }
    host.playerObject = nullptr;
}

TEST_F(OrbitalShuttleTest, APassengerHeldAboveTheHoldHeightIsDismountedAfterTheStasisTimeAndNeverBelowIt)
{
    DefineShuttle().Set("flightostimebeforestasis", "2");
    Start();
    // Records the types of the messages the shuttle sends, which is how the dismount is noticed
    // below.
    testkit::CapturingVlComm comm;
    host.comm = &comm;
    ClientFlightVehicle* shuttle = MakeShuttle();
    GameObject* rider = Create("trooper");
    ASSERT_TRUE(shuttle != nullptr && rider != nullptr);
    host.playerObject = rider;
    // The hold and the stasis time concern a player who is aboard, so the rider must be the
    // shuttle's child as well as the host's player.
    ASSERT_TRUE(shuttle->GetGameObject()->AddChild(rider, 1));
    ASSERT_TRUE(shuttle->IsPlayerAboard());
    updated = {shuttle};
    Vector3d eye;
    EulerAngles16 angles;
    auto look = [&](float height) {
        // The seat's eye follows the shuttle's bones.
        engine.bonePositions[0] = {0.0f, 0.0f, height};
        shuttle->GetPassengerEyePoint(rider, eye, angles);
    };

    // Fifty frames of 0.1 s make 5 s, far more than the 2 s of stasis time. Time spent below the
    // hold height therefore does not count.
    for (int frame = 0; frame < 50; ++frame) {
        look(100.0f + static_cast<float>(frame) * 4.0f); // up to 296: below the hold height
        Play(0.1f);
    }
    EXPECT_FALSE(shuttle->IsStasisTimer());
    EXPECT_TRUE(comm.Types().empty());

    // The first look above 300 starts the timer and fixes the camera at the height seen then, 310
    // and not 300. Climbing on to 400 does not move the eye.
    look(310.0f);
    EXPECT_TRUE(shuttle->IsStasisTimer());
    look(400.0f);
    EXPECT_FLOAT_EQ(eye.z, 310.0f) << "the camera holds where the shuttle passed the hold height";
    // 1.9 s and then 2.1 s lie on either side of the 2 s stasis time. The timer runs on through
    // the updates alone, with no further look, and one message is sent.
    Play(1.9f);
    EXPECT_TRUE(comm.Types().empty());
    Play(0.2f);
    EXPECT_EQ(comm.Types(), std::vector<int>{PPT_DISMOUNTVEHICLE});
    host.playerObject = nullptr;
    // The comm object is a local of this test, so the host must not keep a pointer to it.
    host.comm = nullptr;
}

TEST_F(OrbitalShuttleTest, TheFlightStatesStartTheirEffectBanksAndTheHiddenStateDrawsNothing)
{
    DefineShuttle().Set("sound_engine_warmup", "warmup.wav 1 60");
    testkit::PlacedSoundFixture sounds(host, {"warmup.wav"});
    ASSERT_TRUE(sounds.opened);
    Start();
    ClientFlightVehicle* shuttle = MakeShuttle();
    ASSERT_NE(shuttle, nullptr);
    ASSERT_NE(shuttle->GetLaunchEffects(), nullptr);
    RenderContext context;
    journal.clear();
    shuttle->Render(context);
    EXPECT_TRUE(Lines("engine RenderMeshSequence").empty()) << "state 15 hides the shuttle";

    // Leaving the hidden state starts the launch effects together with the warm-up sound. The
    // launch state goes on with the same bank, and only the return changes to the landing bank.
    shuttle->SetFlightState(ClientFlightVehicle::kStateShuttleWarmUp);
    EXPECT_EQ(shuttle->GetLaunchEffects()->GetRunningBank(), LaunchEffectSequencer::kLaunch);
    ASSERT_EQ(sounds.Sounds().size(), 1u);
    EXPECT_FLOAT_EQ(sounds.Sounds()[0]->maximumDistance, 60.0f);
    shuttle->SetFlightState(ClientFlightVehicle::kStateShuttleLaunch);
    EXPECT_EQ(shuttle->GetLaunchEffects()->GetRunningBank(), LaunchEffectSequencer::kLaunch);
    shuttle->SetFlightState(ClientFlightVehicle::kStateShuttleReturn);
    EXPECT_EQ(shuttle->GetLaunchEffects()->GetRunningBank(), LaunchEffectSequencer::kLand);
    // Clears the journal so that the mesh lines checked next can come only from this render.
    journal.clear();
    shuttle->Render(context);
    EXPECT_FALSE(Lines("engine RenderMeshSequence").empty());
}

// The pad's action to the landed shuttle lowered again, offline, on the scheduler; each phase's calls.
TEST_F(OrbitalShuttleTest, AnOfflineRunGoesFromThePadsActionToTheShuttleLoweredAgain)
{
    DefineShuttle();
    DefinePad();
    Start();
    ClientOrbitalShuttlePad* pad = MakePad({0.0f, 0.0f, 0.0f});
    ClientFlightVehicle* shuttle = MakeShuttle();
    ASSERT_TRUE(pad != nullptr && shuttle != nullptr);
    GameObject* padObject = pad->GetGameObject();
    GameObject* shuttleObject = shuttle->GetGameObject();
    // Parenting is what links the two: the pad finds its shuttle among its children, and the notes
    // below read the same link to tell "on the pad" from "free".
    ASSERT_TRUE(padObject->AddChild(shuttleObject, 0));
    ASSERT_EQ(pad->GetShuttle(), shuttle);
    updated = {pad, shuttle};
    std::vector<std::string> calls;
    // Writes one heading for a phase, with the shuttle's state and parent, then the animations
    // triggered since the last note. Clearing the journal at the end keeps one phase's triggers
    // out of the next.
    auto note = [&](const std::string& phase) {
        calls.push_back(phase + ": state " + std::to_string(State(*shuttle)) + ", " +
                        (shuttleObject->mParent == padObject ? "on the pad" : "free"));
        // The shortened prefix matches the pad's and the shuttle's animations alike, in the order
        // in which they were triggered.
        for (const std::string& line : Lines("engine TriggerAnimation anim:"))
            calls.push_back("  " + line.substr(std::string("engine TriggerAnimation ").size()));
        journal.clear();
    };
    journal.clear();

    pad->Activate();
    note("action");
    // The raise lasts 10 s; its end frees the shuttle, closes the doors and triggers the lift-off.
    Play(10.1f);
    note("raised");
    Play(0.1f);
    // The shuttle's own animations end through the engine's listener, not through the scheduler,
    // so the test reports them by hand: 0 is the lift-off, 1 the landing. The first end opens the
    // doors and starts the landing; the second puts the shuttle back on the pad and starts the
    // lowering.
    EndShuttleAnimation(0);
    Play(0.1f);
    note("lift-off ended");
    EndShuttleAnimation(1);
    Play(0.1f);
    note("landed");
    EXPECT_EQ(pad->GetSoundFlags() & 0x70u, ClientOrbitalShuttlePad::kGantryOn | ClientOrbitalShuttlePad::kClaxonOn);
    // Outlasts the 5 s of the lowering, after which the gantry and claxon flags and the faded-in
    // lights flag are clear.
    Play(5.1f);
    note("lowered");
    EXPECT_EQ(pad->GetSoundFlags() & 0x70u, 0u);
    EXPECT_EQ(pad->GetPadFlags() & ClientOrbitalShuttlePad::kLightsFadedIn, 0u);

    const std::vector<std::string> golden = {
        "action: state 11, on the pad",
        "  anim:shuttle_pad 0 1 null",
        "raised: state 12, free",
        "  anim:shuttle_pad 1 1 null",
        "  anim:orbital_shuttle 0 1 null",
        "lift-off ended: state 13, free",
        "  anim:shuttle_pad 2 1 null",
        "  anim:orbital_shuttle 1 1 null",
        "landed: state 13, on the pad",
        "  anim:shuttle_pad 3 1 null",
        "lowered: state 13, on the pad",
    };
    EXPECT_EQ(calls, golden);
}

} // namespace
