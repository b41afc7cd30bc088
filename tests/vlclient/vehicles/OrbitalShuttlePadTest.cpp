// The orbital shuttle pad made by the object manager: its configured animation rates, the animations' ends
// on the game's scheduler, the pose of a state joined late, the departure countdown with the buildings'
// lights and the passenger's progress, the hangar lights and the gantry, steam, claxon and ambience sounds.
#include "vlclient/vehicles/ClientOrbitalShuttlePad.h"

#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectEvent.h"
#include "game_objects/model/GameObjectManager.h"
#include "testkit/vlclient/StubHUD.h"

#include "support/PlacedSoundFixture.h"
#include "support/ShuttleFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// A HUD that writes down the progress bar's label, values and hiding.
class ProgressHUD final : public testkit::StubHUD {
public:
    void SetProgressText(const char* key) override { label = key; }
    // Any value counts as showing the bar, so shown turns true here and not in ShowProgressBar.
    // The whole history is kept, which lets a test compare the first value with the last.
    void SetProgress(int32_t kind, int32_t percentage) override
    {
        shown = true;
        lastKind = kind;
        values.push_back(percentage);
    }
    // Hiding alone is recorded. A later SetProgress turns shown on again, so false at the end of a
    // test means that the hide came after the last value.
    void ShowProgressBar(bool show, int32_t /*kind*/) override
    {
        if (!show)
            shown = false;
    }
    std::string label;
    bool shown = false;
    int32_t lastKind = 0;
    std::vector<int32_t> values;
};

// The tests share one order of work: define the shuttle and pad classes, call Start, make the pad
// and store it in the pad member, then fire events or set timers. Tests that advance time with
// Play first put the pad into updated.
class OrbitalShuttlePadTest : public testing::Test, public testkit::ShuttleFixture {
protected:
    // The event goes to the manager's observers with no object attached, so the pad has to react
    // as an observer; nothing here calls it directly.
    void Fire(int32_t id) { manager->NotifyEventObservers(GameObjectEvent(nullptr, id)); }
    // Counts the journal lines for one animation triggered at the pad's present rate. The rate is
    // part of the text compared, so a trigger at another rate is not counted.
    size_t Triggers(int32_t index)
    {
        return static_cast<size_t>(Count("engine TriggerAnimation anim:shuttle_pad " + std::to_string(index) + " " +
                                         Rate(index) + " null"));
    }
    // %g drops trailing zeros, so 1.0f becomes "1" and 0.5f becomes "0.5", which is how the
    // journal lines write the rate.
    std::string Rate(int32_t index)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%g", pad->GetAnimationRate(index));
        return text;
    }

    // Null until a test stores the result of MakePad; Rate, and Triggers through it, dereference
    // it unchecked.
    ClientOrbitalShuttlePad* pad = nullptr;
};

TEST_F(OrbitalShuttlePadTest, TheManagerMakesThePadWhichTakesOnlyDurationsAboveAThousandth)
{
    DefineShuttle();
    // The raise is given exactly 0.001 and the door opening 0, and neither is above the limit, so
    // both keep their defaults. The other two values are taken.
    DefinePad()
        .Set("animname_raise_duration", "0.001")
        .Set("animname_closedoors_duration", "20")
        .Set("animname_opendoors_duration", "0")
        .Set("animname_lower_duration", "2.5");
    Start();
    pad = MakePad();
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(padHost.facilitiesMarked, 1);
    EXPECT_EQ(pad->GetDockDuration(), 10.0f);
    struct Case {
        int32_t index;
        float duration;
        float rate;
    };
    // The rate is the animation's own length divided by the configured duration. Closing the doors
    // takes 10 s by itself, so 20 s gives 10 / 20 = 0.5; lowering takes 5 s, so 2.5 s gives 5 /
    // 2.5 = 2. The two ignored settings leave the rate at 1.
    for (const Case& c : {Case{0, 10.0f, 1.0f}, Case{1, 20.0f, 0.5f}, Case{2, 4.0f, 1.0f}, Case{3, 2.5f, 2.0f}}) {
        SCOPED_TRACE(c.index);
        EXPECT_FLOAT_EQ(pad->GetAnimationDuration(c.index), c.duration);
        EXPECT_FLOAT_EQ(pad->GetAnimationRate(c.index), c.rate);
    }
}

TEST_F(OrbitalShuttlePadTest, TheRaiseEndsOnTheSchedulerAndAgainWhilePlayingDoesNothing)
{
    DefineShuttle();
    DefinePad();
    Start();
    pad = MakePad();
    ASSERT_NE(pad, nullptr);
    updated = {pad};
    Fire(kEventShuttleGantryRaised);
    // The event has already started the raise, so a direct request for the same animation is
    // refused with false, and the repeated event below adds no second trigger.
    EXPECT_FALSE(pad->PlayAnimation(ClientOrbitalShuttlePad::kRaise, 0.0f));
    Fire(kEventShuttleGantryRaised);
    EXPECT_EQ(Triggers(0), 1u);
    EXPECT_EQ(pad->GetCurrentAnimation(), 0);
    // 9.9 s and then 10.1 s in total lie on either side of the raise's 10 s duration.
    Play(9.9f);
    EXPECT_FALSE(pad->IsFinished(0));
    Play(0.2f);
    EXPECT_TRUE(pad->IsFinished(0));
    // Offline the raise's end lifts the shuttle off, and the doors close behind it.
    EXPECT_EQ(pad->GetCurrentAnimation(), ClientOrbitalShuttlePad::kCloseDoors);
    // Raised: only the claxon stays on.
    EXPECT_EQ(pad->GetSoundFlags() & 0x70u, ClientOrbitalShuttlePad::kClaxonOn);
}

TEST_F(OrbitalShuttlePadTest, JoiningAClosedDoorStateShowsTheGantryRaisedAndTheDoorsClosedAtOnce)
{
    DefineShuttle();
    DefinePad();
    Start();
    pad = MakePad();
    ASSERT_NE(pad, nullptr);
    // The game session's hooks of the first shuttle-time message.
    pad->SetShuttleState(3);
    // State and start time are only stored by the setters; RunShuttleStateChange then acts on
    // both, so it has to come last. The 1.5 s turn up again below as the pending skip.
    pad->SetShuttleStartTime(1.5f);
    pad->RunShuttleStateChange();
    EXPECT_EQ(Triggers(0), 1u);
    EXPECT_EQ(Triggers(1), 1u);
    EXPECT_EQ(Triggers(2), 0u);
    EXPECT_TRUE(pad->IsFinished(0));
    EXPECT_TRUE(pad->IsFinished(1));
    // Two long steps of 60 match the two animations triggered, the raise and the door closing.
    // They carry the hangar to its final pose at once, so both animations already count as
    // finished.
    EXPECT_EQ(Count("engine ProcessAnims seq:hangar 60"), 2);
    EXPECT_TRUE(scheduler.TimeRemaining(nullptr) == 0);
    EXPECT_FLOAT_EQ(pad->GetPendingSkip(), 1.5f);
    // The skip is added once to the next animation step.
    journal.clear();
    pad->Update(0.1f);
    pad->Update(0.1f);
    // The first step is 0.1 + 1.5 = 1.6, the second a plain 0.1.
    EXPECT_EQ(Lines("engine ProcessAnims seq:hangar"),
              (std::vector<std::string>{"engine ProcessAnims seq:hangar 1.6", "engine ProcessAnims seq:hangar 0.1"}));
}

TEST_F(OrbitalShuttlePadTest, TheCountdownShowsOnTheClockTurnsTheBuildingsGreenAndShowsTheFlightProgress)
{
    DefineShuttle();
    DefinePad();
    // Both classes are of type building, yet the list checked further down holds only object 90.
    // The type alone does not make a building one of the shuttle's.
    definitions.Define("orbital_building_a").Set("type", "building");
    definitions.Define("tower").Set("type", "building");
    Start();
    // Gives the building the mesh state hart_state, the one that the light effects below are added
    // to.
    engine.placedObjects = {{"orbital_building_a", "hart_state"}};
    GameObject* building = manager->CreateGameObject(InternedName("orbital_building_a"), 90, 0);
    ASSERT_NE(manager->CreateGameObject(InternedName("tower"), 91, 0), nullptr);
    ASSERT_NE(building, nullptr);
    ProgressHUD hud;
    host.hud = &hud;
    pad = MakePad();
    ClientFlightVehicle* shuttle = MakeShuttle();
    GameObject* rider = Create("trooper");
    ASSERT_TRUE(pad != nullptr && shuttle != nullptr && rider != nullptr);
    // The progress bar is for a passenger, so the rider has to be both a child of the shuttle and
    // the host's player object.
    ASSERT_TRUE(shuttle->GetGameObject()->AddChild(rider, 1));
    host.playerObject = rider;
    updated = {pad};

    // Departure is 2.001 s away. The first Play stops before it, at 1.0 s, and the second after
    // it, at 2.2 s.
    pad->SetShuttleTimers(2.001f, 0.0f);
    Play(1.0f);
    EXPECT_EQ(pad->GetShuttleBuildings(), std::vector<uint16_t>{90});
    EXPECT_EQ(padHost.clock.front(), 2);
    EXPECT_TRUE(hud.values.empty()) << "no progress before the departure";
    // Before departure red goes on and green off; afterwards the pair is reversed. In both cases
    // the light coming on is written before the one going out.
    EXPECT_EQ(Lines("engine AddMeshStateSurfaceEffect"),
              (std::vector<std::string>{"engine AddMeshStateSurfaceEffect hart_state hart_red_on 11 hart",
                                        "engine AddMeshStateSurfaceEffect hart_state hart_green_off 11 hart"}));
    journal.clear();
    Play(1.2f);
    EXPECT_EQ(padHost.clock.back(), 0);
    EXPECT_EQ(Lines("engine AddMeshStateSurfaceEffect"),
              (std::vector<std::string>{"engine AddMeshStateSurfaceEffect hart_state hart_green_on 11 hart",
                                        "engine AddMeshStateSurfaceEffect hart_state hart_red_off 11 hart"}));
    // Has to be an assertion that stops the test, because front and back on an empty vector are
    // undefined.
    ASSERT_FALSE(hud.values.empty());
    EXPECT_EQ(hud.label, "@OrbitalShuttleStatus");
    EXPECT_EQ(hud.lastKind, 1);
    EXPECT_EQ(hud.values.front(), 100);
    Play(5.0f);
    // The percentage runs downwards: 100 at first, about 50 after five more seconds and 0 after
    // ten.
    EXPECT_NEAR(hud.values.back(), 50, 1);
    Play(5.0f);
    EXPECT_EQ(hud.values.back(), 0);
    Play(0.3f);
    EXPECT_FALSE(hud.shown) << "the bar goes once the flight is over";
    // The HUD is a local of this test while the host belongs to the fixture, so the pointer is
    // cleared before the HUD goes out of scope.
    host.hud = nullptr;
}

TEST_F(OrbitalShuttlePadTest, TheHangarLightsFadeInAtTheirPlacesTurnedWithThePadAndOutWhenTheDoorsAreShut)
{
    DefineShuttle();
    DefinePad();
    Start();
    // The package holds just three lights, with gaps in their numbers. Exactly these three are
    // expected to fade in, and later out.
    engine.packageEffects["pkg:shuttle_pad"] = {{"lights1"}, {"lights3"}, {"lights8"}};
    // A quarter turn: the pad's x axis points along the world's y.
    pad = MakePad({100.0f, 200.0f, 10.0f}, {0, 0, 4096});
    ASSERT_NE(pad, nullptr);
    updated = {pad};
    Play(0.1f);
    // Drops the lines written while the pad was made and first updated, so that what follows comes
    // from the raise event.
    journal.clear();
    Fire(kEventShuttleGantryRaised);
    const std::vector<std::string> faded = Lines("engine FadeIn pkg:shuttle_pad");
    EXPECT_EQ(faded, (std::vector<std::string>{"engine FadeIn pkg:shuttle_pad lights1 1", "engine FadeIn pkg:shuttle_pad lights3 1",
                                               "engine FadeIn pkg:shuttle_pad lights8 1"}));
    const std::vector<std::string> placed = Lines("engine SetWorldPositionAndOrientation pkg:shuttle_pad lights3");
    ASSERT_EQ(placed.size(), 1u);
    // Light 3 sits 54.4 from the pad's centre along its own y axis, half a unit up; turned, it is no longer
    // on the world's y axis.
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    const std::string prefix = "engine SetWorldPositionAndOrientation pkg:shuttle_pad lights3 ";
    ASSERT_EQ(std::sscanf(placed[0].c_str() + prefix.size(), "%f,%f,%f", &x, &y, &z), 3) << placed[0];
    // The distance from the pad's centre must survive the turn, and the next check puts all of it
    // on the world's x axis. Light 3 thus lies at x = 45.6 or 154.4; fabs leaves the side open.
    EXPECT_NEAR(std::hypot(x - 100.0f, y - 200.0f), 54.4f, 0.05f);
    EXPECT_NEAR(std::fabs(x - 100.0f), 54.4f, 0.05f) << placed[0];
    EXPECT_FLOAT_EQ(z, 10.5f);
    Fire(kEventShuttleLiftOff);
    // Closing the doors takes 10 s at rate 1, so 10.1 s is just enough for the lights to go out.
    Play(10.1f);
    EXPECT_EQ(Lines("engine FadeOut pkg:shuttle_pad").size(), 3u);
}

TEST_F(OrbitalShuttlePadTest, TheGantryStartsAfterItsDelayOverTheRateWithTheClaxonAndTheAmbienceBelow)
{
    DefineShuttle();
    DefinePad()
        .Set("animname_raise_duration", "5")
        .Set("sound_gantry_moving", "gantry.wav")
        .Set("sound_gantry_moving_delay", "2")
        .Set("sound_alert_claxon", "claxon.wav")
        .Set("sound_alert_claxon_range", "300")
        .Set("sound_ambient_shuttle_hangar", "hangar.wav")
        .Set("sound_ambient_shuttle_hangar_volume", "0.5");
    testkit::PlacedSoundFixture sounds(host, {"gantry.wav", "claxon.wav", "hangar.wav"});
    ASSERT_TRUE(sounds.opened);
    Start();
    pad = MakePad({10.0f, 20.0f, 30.0f});
    ASSERT_NE(pad, nullptr);
    updated = {pad};
    Fire(kEventShuttleGantryRaised);
    // Raised in 5 s of a 10 s animation: rate 2, the gantry after 2 / 2 s.
    EXPECT_FLOAT_EQ(pad->GetGantryDelay(), 1.0f);
    Play(0.5f);
    // Tells the sounds apart by their range, since a record is looked up by nothing else here. The
    // claxon's 300 is configured above; 500 and 50 belong to the gantry and the ambience, which
    // set no range. Returns null while no such sound has started.
    auto started = [&](float range) {
        for (const auto* record : sounds.Sounds())
            if (record->maximumDistance == range)
                return record;
        // The cast gives both return statements the same type, which a lambda with a deduced
        // return type requires.
        return static_cast<const platform::RecordingSoundLibrary::SampleRecord*>(nullptr);
    };
    EXPECT_EQ(started(500.0f), nullptr) << "the gantry waits for its delay";
    const auto* claxon = started(300.0f);
    ASSERT_NE(claxon, nullptr);
    // The minimum distance is a tenth of the range: 300 / 10 = 30.
    EXPECT_FLOAT_EQ(claxon->minimumDistance, 30.0f);
    const auto* ambience = started(50.0f);
    ASSERT_NE(ambience, nullptr);
    EXPECT_EQ(ambience->loopCount, 0);
    EXPECT_FLOAT_EQ(ambience->volume, 0.5f);
    EXPECT_FLOAT_EQ(ambience->position[2], 10.0f);
    // Brings the time to 1.2 s, past the gantry's delay of 1.0 s.
    Play(0.7f);
    const auto* gantry = started(500.0f);
    ASSERT_NE(gantry, nullptr);
    EXPECT_EQ(gantry->loopCount, 1);
}

} // namespace
