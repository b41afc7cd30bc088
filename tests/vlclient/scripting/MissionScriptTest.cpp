// The mission engine: the "$" lines' arguments, Start, the walk frame by frame with its countdown, the end
// of a script, Reset, and the lines typed while a script runs.
#include "MissionScriptFixture.h"

#include "game_objects/model/GameObject.h"
#include "testkit/CapturingLogSink.h"
#include "vlclient/scripting/ScriptEvent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <variant>
#include <vector>

namespace {

using testkit::MissionScriptFixture;

// Keeps every line the executor hands on.
struct RecordingSink final : ScriptBuilderSink {
    // Records the values after the executor has converted them, so a test can compare both their
    // types and their contents.
    void BuildKeyword(int32_t id, const ScriptValues& values) override { lines.push_back({id, values}); }
    struct Line {
        int32_t id;
        ScriptValues values;
    };
    std::vector<Line> lines;
};

// An event that counts its operations, running for a given number of frames.
struct CountingEvent final : ScriptEvent {
    explicit CountingEvent(int frames = 0) : frames(frames) {}
    // Counts the call before comparing, so the event reports itself running for exactly `frames`
    // calls: with frames = 1 the first call returns true and the second false. The default of 0
    // stops at its first update.
    bool Update() override { return ++updates <= frames; }
    void Begin() override { ++begins; }
    void Finish() override { ++finishes; }
    void Cancel() override { ++cancels; }
    int frames;
    int updates = 0, begins = 0, finishes = 0, cancels = 0;
};

using MissionScriptTest = MissionScriptFixture;

TEST_F(MissionScriptTest, LinesReachTheirBuildersWithTheTablesConversions)
{
    GameObject* player = build.Make("soldier");
    ASSERT_NE(player, nullptr);
    // The empire decides what "$wait_until_zone -1" turns into: 11 for this player, while the next
    // test, which has no player, gets 0.
    player->mEmpire = 1;
    host.player = player;
    RecordingSink sink;
    engine->SetBuilderSink(&sink);

    // A surplus argument does not just get dropped: "$play f 90" gives 90, but "$play f 90 x"
    // falls back to 127, as if no number had been given. Switch words are matched by case, so
    // "TRUE" counts as false.
    const struct {
        const char* line;
        ScriptValues values; // empty: the line is ignored
    } rows[] = {
        {"$play f 90", {std::string("f"), 90}},
        {"$play f", {std::string("f"), 127}},
        {"$play f 90 x", {std::string("f"), 127}},
        {"$show page on", {std::string("page"), true, std::string()}},
        {"$show page none", {std::string("page"), true, std::string()}},
        {"$show page TRUE", {std::string("page"), false, std::string()}},
        {"$wait_until_zone -1", {11}},
        {"$destroy_object", {15010}},
        {"$deploy_vehicle 5", {}},
        {"$zone 1 2 3", {}},
    };
    for (const auto& row : rows) {
        // Cleared for each row, so that the size checks below count what this one line produced.
        sink.lines.clear();
        parser.ExecuteLine(row.line);
        if (row.values.empty()) {
            EXPECT_TRUE(sink.lines.empty()) << row.line;
            continue;
        }
        // An assertion rather than an expectation, because the next line reads element 0.
        ASSERT_EQ(sink.lines.size(), 1u) << row.line;
        EXPECT_EQ(sink.lines[0].values, row.values) << row.line;
    }
}

TEST_F(MissionScriptTest, ConversionsOfNumbersSwitchesAndDefaults)
{
    RecordingSink sink;
    engine->SetBuilderSink(&sink);
    // Numbers are read as far as they make sense: "12abc" gives 12, "x" gives 0 and "-2.5e1m"
    // gives -25. The argument count can change what a position means: in "$set_waypoint 1 2 9" the
    // 9 is the trailing integer and the third coordinate becomes 0, while a fourth argument makes
    // the third one a coordinate.
    const struct {
        const char* line;
        ScriptValues values;
    } rows[] = {
        {"$wait 12abc", {12}},
        {"$wait x", {0}},
        {"$radar_range -2.5e1m", {-25.0f}},
        {"$radar_range .5", {0.5f}},
        {"$freeze", {true}},
        {"$freeze off", {false}},
        {"$add_certification c 7", {std::string("c"), true}},
        {"$add_certification c", {std::string("c"), false}},
        {"$set_waypoint 1 2 9", {1.0f, 2.0f, 0.0f, 9}},
        {"$set_waypoint 1 2 3 9", {1.0f, 2.0f, 3.0f, 9}},
        {"$set_position 4 1 2 3", {4, 1.0f, 2.0f, 3.0f, -1}},
        {"$get a b", {std::string("a"), std::string("b"), 1048575}},
        {"$wait_click x 300", {300}},
        {"$wait_click", {1048575}},
        {"$wait_until_facing 1 2 0.5", {1, 2, 0.5f}},
        {"$wait_waypoint", {-1.0f}},
        {"$create_avatar c 1 2 3 4 a b d 5",
         {std::string("c"), 1.0f, 2.0f, 3.0f, 4, std::string("a"), std::string("b"), std::string("d"), 5}},
    };
    for (const auto& row : rows) {
        sink.lines.clear();
        parser.ExecuteLine(row.line);
        ASSERT_EQ(sink.lines.size(), 1u) << row.line;
        EXPECT_EQ(sink.lines[0].values, row.values) << row.line;
    }
    // Without a player the sanctuary is zone 0.
    sink.lines.clear();
    parser.ExecuteLine("$wait_until_zone -1");
    ASSERT_EQ(sink.lines.size(), 1u);
    EXPECT_EQ(sink.lines[0].values, ScriptValues{0});
}

TEST_F(MissionScriptTest, AWaitOfOneSecondEndsTheScriptAfterOneSecond)
{
    GameObject* crate = build.Make("crate");
    ASSERT_NE(crate, nullptr);
    // The guid is kept because the object itself is gone by the time of the last check, which can
    // only look it up by number.
    const uint16_t crateGuid = crate->GetGuid();
    // Set by hand so that the end of the script has something to clear.
    OfflineTraining::Create()->running = true;
    StartScript("# the shortest mission\n$begin short\n$wait 1000\n");
    EXPECT_EQ(progress.ids, (std::vector<int32_t>{159}));
    ASSERT_TRUE(engine->IsRunning());

    // The wait runs in the first frame; the sync then holds for 1000 ms of frames.
    engine->Update(0.25f);
    // The frame that runs the wait sets the countdown without taking its own 250 ms off it. Three
    // more frames leave 1000 - 750 = 250.
    EXPECT_EQ(engine->countdownMs, 1000);
    EXPECT_EQ(RunFrames(3, 0.25f), 3);
    EXPECT_TRUE(engine->IsRunning());
    EXPECT_EQ(engine->countdownMs, 250);
    // Ten frames are offered but one is used: it takes the last 250 ms to 0, and the sync
    // completes and ends the script in that same frame.
    EXPECT_EQ(RunFrames(10, 0.25f), 1);

    // Start reports 159, each completed event 160 (here the wait and the sync that its line adds),
    // the reset 161 and the end of the script 162.
    EXPECT_EQ(progress.ids, (std::vector<int32_t>{159, 160, 160, 161, 162}));
    EXPECT_FALSE(engine->IsRunning());
    EXPECT_EQ(engine->rootEvent, nullptr);
    EXPECT_EQ(engine->currentEvent, nullptr);
    EXPECT_TRUE(engine->allEvents.empty());
    EXPECT_FALSE(OfflineTraining::Create()->running);
    EXPECT_EQ(objects.GetObject(crateGuid), nullptr) << "the end of a script resets the objects";
}

TEST_F(MissionScriptTest, FramesLowerTheCountdownByTheirRoundedMilliseconds)
{
    StartScript("$begin t\n$sync\n");
    // The rows build on each other. 0.4 ms rounds to 0 and leaves 10, 0.6 ms rounds to 1 and
    // leaves 9, negative and zero lengths take nothing off, and 5000 ms stops at 0 instead of
    // going below it.
    const struct {
        float seconds;
        int32_t after;
    } frames[] = {{0.0004f, 10}, {0.0006f, 9}, {-1.0f, 9}, {0.0f, 9}, {5.0f, 0}};
    // Set before the first frame, since with a countdown of 0 the sync would complete at once and
    // end the script before the later rows.
    engine->countdownMs = 10;
    for (const auto& frame : frames) {
        engine->Update(frame.seconds);
        EXPECT_EQ(engine->countdownMs, frame.after) << frame.seconds;
    }
}

TEST_F(MissionScriptTest, TheFirstEventRunsOnceAndOnlyLaterEventsArePending)
{
    parser.ExecuteLine("$begin built");
    ASSERT_NE(engine->rootEvent, nullptr);
    // The test never deletes its events: each one joins the engine's allEvents when it is made,
    // and the engine frees it.
    auto* first = new CountingEvent(1);
    auto* second = new CountingEvent;
    engine->rootEvent->AddChild(first);
    engine->rootEvent->AddChild(second);
    parser.ExecuteLine("$sync");
    // Start keeps a tree that typed lines have already built, so a file without any "$" line is
    // enough to set it walking.
    StartScript("# the tree is already built\n");

    // Start itself enters the first event, before any frame has run.
    EXPECT_EQ(engine->currentEvent, first);
    EXPECT_EQ(first->begins, 1);
    engine->Update(0.01f); // first keeps running
    engine->Update(0.01f); // first finishes; second becomes current and pending
    EXPECT_EQ(first->updates, 2);
    EXPECT_EQ(engine->currentEvent, second);
    // The first event is missing here although it has run and finished, because only events
    // entered after it are put on the list.
    EXPECT_EQ(engine->pendingEvents, std::vector<ScriptEvent*>{second});
    engine->Update(0.01f); // second finishes; the sync becomes current
    EXPECT_EQ(second->finishes, 1);
    EXPECT_EQ(second->updates, 1);

    // The last read through these pointers, as the next frame ends the script and the engine drops
    // its events.
    EXPECT_EQ(first->updates, 2) << "never run again";

    // The sync completes at once and the script ends: 159, three 160, 161, 162.
    engine->Update(0.01f);
    EXPECT_FALSE(engine->IsRunning());
    EXPECT_EQ(progress.ids, (std::vector<int32_t>{159, 160, 160, 160, 161, 162}));
}

TEST_F(MissionScriptTest, APendingEventIsFinishedThreeTimes)
{
    // The counts outlive the events through this record.
    struct Record {
        int finishes = 0;
        int cancels = 0;
    } record;
    struct Watched final : ScriptEvent {
        explicit Watched(Record& record) : record(record) {}
        void Finish() override { ++record.finishes; }
        void Cancel() override { ++record.cancels; }
        Record& record;
    };
    parser.ExecuteLine("$begin pending");
    // This sync takes the first place in the walk. The first event never becomes pending, so the
    // watched one has to come later.
    parser.ExecuteLine("$sync");
    engine->rootEvent->AddChild(new Watched(record));
    parser.ExecuteLine("$sync");
    // Keeps the script going after the second sync. Without it that frame would also end the
    // script, and the reset at its end would add a Finish before the count of 2 is read.
    parser.ExecuteLine("$wait 100");
    StartScript("# built\n");

    engine->Update(0.01f); // the first sync completes; the watched event becomes current and pending
    engine->Update(0.01f); // it stops running: Finish 1
    EXPECT_EQ(record.finishes, 1);
    engine->Update(0.01f); // the second sync completes: Finish 2
    EXPECT_EQ(record.finishes, 2);
    engine->Reset(); // the teardown: Finish 3, then Cancel
    EXPECT_EQ(record.finishes, 3);
    EXPECT_EQ(record.cancels, 1);
}

TEST_F(MissionScriptTest, QuitAsTheFirstActionEndsTheScriptInThatFrame)
{
    const uint16_t crateGuid = build.Make("crate")->GetGuid();
    StartScript("$begin q\n$quit\n$wait 5000\n");
    engine->Update(0.01f);
    EXPECT_FALSE(engine->IsRunning());
    EXPECT_EQ(engine->rootEvent, nullptr);
    EXPECT_EQ(engine->countdownMs, 0) << "the wait after the quit never ran";
    // A single 160, for the quit itself: the wait behind it is never entered.
    EXPECT_EQ(progress.ids, (std::vector<int32_t>{159, 160, 161, 162}));
    EXPECT_EQ(objects.GetObject(crateGuid), nullptr);
}

TEST_F(MissionScriptTest, ResetEmptiesThePendingListAndKeepsTheSettings)
{
    // Two "$levelup" lines are needed to fill the pending list: the first action stays off it, and
    // the second is on it once one frame has completed the first.
    StartScript(
        "$begin r\n$cps 20\n$timeout_script late.txt\n$inactivity_timer 9\n$levelup\n$levelup\n$sync\n");
    engine->Update(0.01f);
    ASSERT_EQ(engine->pendingEvents.size(), 1u);
    // These values are planted so that the checks can tell what a reset puts back (the freeze, the
    // name slots) from what it keeps (the favorites).
    engine->freezeMode = 2;
    engine->favorites[1] = {"kit"};
    engine->nameSlots[3] = InternedName("held");
    engine->Reset();

    EXPECT_TRUE(engine->pendingEvents.empty());
    EXPECT_EQ(engine->currentEvent, nullptr);
    EXPECT_EQ(engine->freezeMode, 0) << "the teardown has thawed the player";
    EXPECT_EQ(engine->nameSlots[3], InternedName("null"));
    EXPECT_EQ(engine->charsPerSecond, 20);
    EXPECT_EQ(engine->timeoutScript, "late.txt");
    EXPECT_EQ(engine->inactivityTimeout, 9);
    EXPECT_EQ(engine->favorites.size(), 1u);
    // A bare Reset stops at 161. The 162 comes only when a script ends by itself or by "$quit".
    EXPECT_EQ(progress.ids.back(), 161);
    engine->Update(0.01f);
    EXPECT_EQ(progress.ids.back(), 161) << "a reset engine runs nothing";
}

TEST_F(MissionScriptTest, ABeginTypedWhileAScriptRunsEndsItFirst)
{
    StartScript("$begin first\n$wait 100\n");
    engine->Update(0.01f);
    ASSERT_NE(engine->currentEvent, nullptr);
    parser.ExecuteLine("$begin second");

    EXPECT_EQ(engine->currentEvent, nullptr);
    ASSERT_NE(engine->rootEvent, nullptr);
    EXPECT_STREQ(engine->rootEvent->GetName().Text(), "second");
    // The old wait and its sync are gone too, because a "$begin" during a run goes through a full
    // reset. Outside a run the old children would stay in the list.
    EXPECT_EQ(engine->allEvents.size(), 1u) << "only the new root is left";
    EXPECT_EQ(progress.ids.back(), 161);
    engine->Update(0.01f); // nothing runs, nothing is touched
    EXPECT_EQ(progress.ids.back(), 161);
}

TEST_F(MissionScriptTest, AnActionTypedWhileAScriptRunsJoinsTheRootAndIsWalked)
{
    StartScript("$begin typed\n$wait 100\n");
    engine->Update(0.1f);
    parser.ExecuteLine("$wait 500");
    // 100 ms of the script's own wait, then the typed 500 ms.
    EXPECT_EQ(RunFrames(100, 0.1f), 7);
    EXPECT_FALSE(engine->IsRunning());
}

TEST_F(MissionScriptTest, ActionLinesBeforeAnyBeginAreDroppedAndLogged)
{
    testkit::CapturingLogSink log;
    parser.ExecuteLine("$wait 10");
    parser.ExecuteLine("$cps 7");
    EXPECT_TRUE(engine->allEvents.empty());
    EXPECT_EQ(engine->rootEvent, nullptr);
    EXPECT_TRUE(log.Contains("$wait before any $begin"));
    EXPECT_EQ(engine->charsPerSecond, 7) << "the settings need no root";
    // IsRunning therefore does not prove that a script is being walked; currentEvent does.
    EXPECT_TRUE(engine->IsRunning()) << "any $ line clears the stop flag";
    engine->Update(0.01f);
    EXPECT_TRUE(progress.ids.empty());
}

TEST_F(MissionScriptTest, ScriptsWithoutActionsStartNothingAndTheRestrictionComesBack)
{
    struct Probe final : CommandHandler {
        Probe() { AddToken(InternedName("probe"), 0); }
        void CommandCallback(int, const std::vector<std::string>&) override { ++calls; }
        int calls = 0;
    } probe;
    // Limits the console to the probe's commands. The engine's "$" lines are not among them, so
    // they take effect below only because Start lifts the limit while it reads a file and then
    // restores it.
    parser.SetSecureHandlers(&probe, nullptr);
    for (const char* text : {"# nothing\n", "$begin empty\n$end\n"}) {
        StartScript(text);
        EXPECT_EQ(engine->currentEvent, nullptr) << text;
        EXPECT_EQ(parser.SecureHandler1(), &probe) << text;
        // Clears the root that the "$begin empty" text leaves behind, so that no start builds on
        // the one before.
        engine->Reset();
    }
    engine->Start("missing.txt");
    EXPECT_EQ(engine->currentEvent, nullptr);
    // The script's own lines ran unrestricted, other families too.
    StartScript("probe\n$begin full\n$sync\n");
    EXPECT_EQ(probe.calls, 1);
    EXPECT_NE(engine->currentEvent, nullptr);
    EXPECT_EQ(parser.SecureHandler1(), &probe);
    // Only the last start had an action to enter, so the fruitless ones before it reported
    // nothing.
    EXPECT_EQ(std::count(progress.ids.begin(), progress.ids.end(), 159), 1);
}

TEST_F(MissionScriptTest, ASecondBeginOutsideARunReplacesTheRoot)
{
    parser.ExecuteLine("$begin old");
    parser.ExecuteLine("$quit");
    parser.ExecuteLine("$begin new");
    parser.ExecuteLine("$wait 0");
    // The four are the old "$quit", the new root, and the wait with the sync its line adds; the
    // old root itself has been removed.
    EXPECT_EQ(engine->allEvents.size(), 4u) << "the old root's child stays until the script is cleared";
    EXPECT_EQ(engine->rootEvent->GetChildren().size(), 2u);
    EXPECT_EQ(engine->rootEvent->GetId() + 1, engine->nextEventId) << "ids count up";
    StartScript("# built\n");
    // The old "$quit" is out of reach: the new script runs its wait and sync (a "$wait 0" ends at once).
    engine->Update(0.01f);
    EXPECT_TRUE(engine->IsRunning());
    engine->Update(0.01f);
    EXPECT_FALSE(engine->IsRunning());
    EXPECT_EQ(engine->countdownMs, 0);
}

TEST_F(MissionScriptTest, TheEngineSetsTheClockAndStartsIdle)
{
    // The fixture's constructor has just created the engine, so these are its values before any
    // line has run.
    EXPECT_EQ(host.clockDigits, (std::vector<std::pair<int32_t, int32_t>>{{0, 0}}));
    EXPECT_FALSE(engine->IsRunning());
    EXPECT_EQ(engine->charsPerSecond, 50);
    EXPECT_EQ(engine->allowedRespawnType, 7);
    for (InternedName slot : engine->nameSlots)
        EXPECT_EQ(slot, InternedName("null"));
    EXPECT_EQ(MissionScript::Get(), engine);
}

TEST(ScriptEventTest, BaseSlotsAndCursor)
{
    CommandParser parser;
    testkit::FakeMissionScriptHost host;
    // This test does without the fixture, so it clears away any earlier engine and sets the host
    // itself before the first event is made, as making one registers it with the engine.
    MissionScript::Destroy();
    MissionScript::SetHost(&host);
    auto* root = new ScriptEvent;
    EXPECT_STREQ(root->GetName().Text(), "Root Event");
    root->SetName(InternedName("lesson"));
    EXPECT_EQ(root->Describe(), "lesson");
    EXPECT_EQ(root->NextChild(), nullptr);
    root->Begin();
    EXPECT_EQ(root->NextChild(), nullptr);
    // The base event has nothing to run and reports itself finished at once.
    EXPECT_FALSE(root->Update());
    EXPECT_TRUE(root->KeepUntilSync());

    auto* a = new ScriptEvent;
    auto* b = new ScriptEvent;
    root->AddChild(a);
    root->AddChild(b);
    EXPECT_EQ(a->GetParent(), root);
    root->Begin();
    EXPECT_EQ(root->NextChild(), a);
    // With a already handed out, the walk goes on to b, then to this new child, and then to null.
    root->AddChild(new ScriptEvent); // appending while walking keeps the cursor
    EXPECT_EQ(root->NextChild(), b);
    EXPECT_NE(root->NextChild(), nullptr);
    EXPECT_EQ(root->NextChild(), nullptr);
    root->Begin(); // entered again: the walk starts over
    EXPECT_EQ(root->NextChild(), a);
    // Cancel only empties the list of children. The root, a, b and the third child all remain in
    // allEvents until Destroy.
    root->Cancel();
    EXPECT_TRUE(root->GetChildren().empty());
    EXPECT_EQ(MissionScript::Instance()->allEvents.size(), 4u) << "the engine owns every event";
    MissionScript::Destroy();
    MissionScript::SetHost(nullptr);
}

} // namespace
