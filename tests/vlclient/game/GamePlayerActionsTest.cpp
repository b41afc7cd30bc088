// The game controller's key actions as the key maps press them: the use key at a respawn tube, a terminal
// and a vehicle, offline under the mission's permissions and awaited use; the name display cycle; other
// actions for the controlled object; and the held medical tool's checks.
#include "PlayerActionFakes.h"

#include "game_engine/spatial/RaytraceTask.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/Vehicle.h"
#include "testkit/MemoryFileSource.h"
#include "testkit/vlclient/FakeMissionScriptHost.h"
#include "utils/CommandParser.h"
#include "vlclient/hud/NamePlateRenderer.h"
#include "vlclient/scripting/MissionScript.h"
#include "vlclient/scripting/MissionScriptPermissions.h"

namespace gametest {
namespace {

// The action code PressUse hands to OnActionPressed for the use key.
constexpr int32_t kUseItem = 27;
// The number the comm records in comm.types for a use message, so a press can be checked by type
// alone.
constexpr int kUseItemMessage = 16;

// A HUD that writes its message line into the journal.
class MessageHud final : public HUD {
public:
    explicit MessageHud(Journal& journal) : m_journal(journal) {}
    void ShowTimedMessage(const UIString& text, float, uint32_t) override
    {
        // The line starts with "hud" so that Lines("hud") picks it out of the journal shared with
        // the avatar and object calls.
        m_journal.push_back("hud message " + std::string(text.begin(), text.end()));
    }

private:
    // Borrowed from the fixture's base, which is built before this HUD and destroyed after it.
    Journal& m_journal;
};

// The player (1, empire 0, lite armour) at the origin looking along +x; a certification terminal (30) and
// a respawn tube (20) beside him; a jeep (40) whose seat zone is 1 ahead of him.
class GamePlayerActionsTest : public GameControllerTest {
protected:
    GamePlayerActionsTest()
    {
        definitions.Define("cert").Set("type", "cert_terminal");
        // Only the tube's guid and class reach the use: a plain object stands in for it.
        definitions.Define("tube").Set("type", "generic");
        // Placed at x = 2 with its seat zone at -1, the jeep has the zone at x = 1, within reach
        // of the player at the origin. The trunk lies 50 away along z, far from him.
        definitions.Define("jeep")
            .Set("type", "vehicle")
            .Set("trunklocation", "0 0 50")
            .Set("mountpoint1_name", "driver")
            .Set("mountpoint1_isdriver", "true")
            .Set("mountzone1_mountpointindexes", "1")
            .Set("mountzone1_location", "-1 0 0");
        // The game is built first and the parts are filled in afterwards, so the tests rely on the
        // game reading them through actionParts when it needs them. One test even swaps the
        // mission later on.
        game = std::make_unique<VorlaneGame>(actionParts);
        actionParts.actions = &actions;
        actionParts.mission = &mission;
        comm.Init(false);
        actionParts.comm = &comm;
        actionParts.hud = &hud;
        player = static_cast<Avatar*>(Objects().Create("soldier", 1));
        player->mEmpire = 0;
        player->mArmorType = Avatar::kArmorLite;
        Objects().Create("tube", 20)->mEmpire = 0;
        Objects().Create("cert", 30)->mEmpire = 0;
        game->SetPlayerObject(1);
        // Drops the lines written while the objects were created, so a test sees just what its own
        // steps cause.
        journal.clear();
    }
    // The game belongs to the base class and would outlive the parts, comm and HUD declared here,
    // so it is destroyed first, while they still exist.
    ~GamePlayerActionsTest() override
    {
        game.reset();
        actionParts.hud = nullptr;
    }
    // The manager of actionParts, which this fixture's game was built with.
    TestClientObjectManager& Objects() { return *actionParts.objects; }
    // Hands the game a finished object raytrace as if the crosshair had hit the guid; 0 stands for
    // hitting nothing.
    void AimAt(int32_t guid)
    {
        RaytraceTask task;
        task.Begin({0, 0, 0}, {100, 0, 0}, kRaytraceObjects);
        task.hitGuid = guid;
        game->OnRaytraceDone(true, task);
    }
    // The frame's prompt, then the use key.
    void PressUse()
    {
        game->UpdateInteractionCode();
        game->OnActionPressed(kUseItem);
    }
    // The position has to be set before FindMountTarget runs, because the search works from where
    // the jeep stands at that moment. The test's next PressUse then finds the seat.
    Vehicle* PlaceJeep()
    {
        auto* jeep = static_cast<Vehicle*>(Objects().Create("jeep", 40));
        jeep->mEmpire = 0;
        jeep->SetPosition({2, 0, 0});
        game->FindMountTarget();
        return jeep;
    }

    PlayerActionParts actionParts{journal, definitions.Database(), clock};
    RecordingAvatarActions actions{journal};
    FakeMissionPermissions mission;
    WatchedComm comm;
    MessageHud hud{journal};
    // Owned by the object manager, which created it.
    Avatar* player = nullptr;
};

TEST_F(GamePlayerActionsTest, OnlineTheUseKeyAtAUsableTubeSendsOneUsePerPressAndWaits)
{
    // From here on the game counts as online, so a use becomes a message to the server and not a
    // local call.
    game->OnLoginConnectionOpened();
    AimAt(30);
    game->OfferRespawnTube(Objects().GetObject(20), true);
    game->UpdateInteractionCode();
    // The tube beats the terminal under the crosshair.
    EXPECT_EQ(game->GetInteractionPrompt(), 6);
    // Clears what the login and the setup sent, so the lists below hold just the messages of the
    // presses.
    comm.types.clear();
    PressUse();
    EXPECT_EQ(comm.types, std::vector<int>{kUseItemMessage});
    EXPECT_TRUE(game->IsWaitingRespawn());
    EXPECT_EQ(actionParts.calls, std::vector<std::string>{"SetCameraMode 3"});
    // Waiting for the respawn does not block the key: a second press sends a second use.
    PressUse();
    EXPECT_EQ(comm.types, (std::vector<int>{kUseItemMessage, kUseItemMessage}));
    // The tube's use is left to the server, so no avatar call is made locally.
    EXPECT_TRUE(Lines("avatar").empty());
}

TEST_F(GamePlayerActionsTest, OfflineTheMissionPermitsThePromptThenTheObjectType)
{
    AimAt(30);
    // Each pair is a table name and a number: "DAT" goes with the prompt code (4 for the terminal)
    // and "GOT" with the object's type (51 for the terminal).
    struct Case {
        std::set<std::pair<std::string, int32_t>> permitted;
        bool used;
    };
    // Nothing, the type alone, the prompt alone, then both: the use goes through in the last row.
    const Case cases[] = {
        {{}, false},
        {{{"GOT", 51}}, false},
        {{{"DAT", 4}}, false},
        {{{"DAT", 4}, {"GOT", 51}}, true},
    };
    for (const Case& c : cases) {
        mission.permitted = c.permitted;
        journal.clear();
        PressUse();
        // The prompt is 4 in every row, so the permissions hold back the use and not the prompt.
        EXPECT_EQ(game->GetInteractionPrompt(), 4);
        EXPECT_EQ(Lines("avatar"), c.used ? Journal{"avatar UseItem 1 on 30 item none"} : Journal{});
    }
    EXPECT_TRUE(comm.types.empty());
}

TEST_F(GamePlayerActionsTest, OfflineTheTubeOpensTheMapAndTheSpawnWindowInstead)
{
    // The tube's prompt code 6 is enough here; no "GOT" pair is permitted, unlike the terminal's
    // case.
    mission.permitted = {{"DAT", 6}};
    game->OfferRespawnTube(Objects().GetObject(20), true);
    PressUse();
    EXPECT_EQ(actionParts.calls, (std::vector<std::string>{"ToggleMapView", "OpenSpawnSelection 0"}));
    // Offline no server will answer, so the game does not enter the waiting state the online press
    // leads to.
    EXPECT_FALSE(game->IsWaitingRespawn());
    EXPECT_TRUE(comm.types.empty());
}

TEST_F(GamePlayerActionsTest, OfflineTheMissionScriptsLocksDecideTheUseKeyAndItsUseWaitEndsOnTheUse)
{
    testkit::FakeMissionScriptHost host;
    testkit::MemoryFileSource files;
    CommandParser& console = *CommandParser::Global();
    // The console is global, so its file source is kept here and put back at the end for the tests
    // that follow.
    FileSource* previous = console.GetFileSource();
    console.SetFileSource(&files);
    // Any engine left from earlier goes first, so the instance created below starts with this
    // test's host.
    MissionScript::Destroy();
    MissionScript::SetHost(&host);
    MissionScript* engine = MissionScript::Instance();
    // Replaces the fake with the permissions the script's $change_action_lock commands change.
    actionParts.mission = &MissionScriptPermissions::Instance();
    AimAt(30);

    // Unlocked twice and locked once: the pair is gone, and the key does nothing.
    files.Add("locks.txt",
              "$begin locks\n$change_action_lock GOT 51 1\n$change_action_lock DAT 4 1\n"
              "$change_action_lock DAT 4 1\n$change_action_lock DAT 4 0\n$wait_on_use 0 4\n$end\n");
    engine->Start("locks.txt");
    // Eight frames of 0.05 s let the script work through its lock commands and stop at
    // $wait_on_use.
    for (int frame = 0; frame < 8; ++frame)
        engine->Update(0.05f);
    journal.clear();
    PressUse();
    EXPECT_EQ(Lines("avatar"), Journal{});
    // The refused press was no use, so the script still waits for prompt 4.
    EXPECT_TRUE(engine->IsRunning());

    // Unlocked again, the use goes ahead and is the awaited one: the wait ends with it.
    files.Add("use.txt", "$begin use\n$change_action_lock DAT 4 1\n$wait_on_use 0 4\n$end\n");
    // This script unlocks "DAT" 4 alone; the "GOT" 51 unlock made by locks.txt is still in force
    // and is needed for the use below.
    engine->Start("use.txt");
    for (int frame = 0; frame < 4; ++frame)
        engine->Update(0.05f);
    EXPECT_TRUE(engine->IsRunning());
    PressUse();
    EXPECT_EQ(Lines("avatar"), Journal{"avatar UseItem 1 on 30 item none"});
    // The use ends the wait, but the script runs to its $end in an update, so one more frame is
    // needed before the check.
    engine->Update(0.05f);
    EXPECT_FALSE(engine->IsRunning());
    EXPECT_TRUE(comm.types.empty());

    // The engine's host and the file source are locals of this test, so the globals must let go of
    // them before it returns. The checks above are EXPECTs, which do not return early and skip
    // this.
    actionParts.mission = &mission;
    MissionScript::Destroy();
    MissionScript::SetHost(nullptr);
    console.SetFileSource(previous);
}

TEST_F(GamePlayerActionsTest, AnAwaitedMountIsDoneByMountingNotByATerminal)
{
    // Both the terminal's pairs and the jeep's are permitted, so what differs below is whether the
    // use matches the awaited one.
    mission.permitted = {{"DAT", 4}, {"GOT", 51}, {"DAT", 13}, {"GOT", 3}};
    mission.expectedPrompt = 13;
    mission.expectedType = 3;
    AimAt(30);
    PressUse();
    // The terminal was used with prompt 4 and type 51, which do not match the awaited 13 and 3, so
    // the wait stays.
    EXPECT_EQ(mission.expectedPrompt, 13);
    EXPECT_EQ(mission.expectedType, 3);

    // Takes the terminal out from under the crosshair, so the prompt can come from the jeep's
    // seat.
    AimAt(0);
    PlaceJeep();
    PressUse();
    EXPECT_EQ(game->GetInteractionPrompt(), 13);
    EXPECT_EQ(Lines("avatar UseObject"), Journal{"avatar UseObject 1 40"});
    // Mounting matches the awaited pair, and both halves are reset to 0.
    EXPECT_EQ(mission.expectedPrompt, 0);
    EXPECT_EQ(mission.expectedType, 0);
}

TEST_F(GamePlayerActionsTest, CyclingTheNameDisplayThreeTimesReturnsToTheStart)
{
    NamePlateRenderer plates(nullptr);
    const int32_t start = plates.GetMode();
    std::vector<std::string> stored;
    // The mode wraps after three values: from 0 the presses store 1, 2 and then 0 again. The
    // stored list holds just when the start is 0.
    for (int i = 0; i < 3; ++i) {
        game->OnActionPressed(77);
        stored.push_back(actionParts.calls.back());
    }
    EXPECT_EQ(plates.GetMode(), start);
    EXPECT_EQ(stored, (std::vector<std::string>{"NameDisplay 1", "NameDisplay 2", "NameDisplay 0"}));
}

TEST_F(GamePlayerActionsTest, OtherActionsGoToTheControlledObjectAndSquadKeysToTheSquadList)
{
    game->OnActionPressed(40);
    // Without a squad list the squad keys do nothing.
    game->OnActionPressed(94);
    // Actions 94 and 103 must leave no line either, since the check below expects the single line
    // of action 40.
    game->OnActionPressed(103);
    EXPECT_EQ(Lines("client 1 OnActionPressed"), Journal{"client 1 OnActionPressed 40"});
    // The object itself still exists; without the game's pointer to it the action has nowhere to
    // go.
    game->SetPlayerObjectPtr(nullptr);
    journal.clear();
    game->OnActionPressed(40);
    EXPECT_TRUE(Lines("client 1 OnActionPressed").empty());
}

TEST_F(GamePlayerActionsTest, AFiredApplicatorNeedsTheCertificationForTheDeadButTheUseKeyDoesNot)
{
    HeldApplicator medigun(journal, 50);
    // Puts the applicator in the hand of the player's client object, as it would be when he fires
    // it.
    Objects().ClientOf(1)->held = &medigun.tool;
    auto* dead = static_cast<Avatar*>(Objects().Create("soldier", 2));
    dead->mEmpire = 0;
    // Zero health makes the target dead, the case that asks for the certification. He is of the
    // player's empire, so the empire is no reason for a refusal.
    dead->SetHealth(0.0f);
    ClientGameObject* target = Objects().GetObject(2)->mClientObject;
    ClientGameObject* held = &medigun.client;

    // The last argument tells a fired tool (true) from the use key (false). Fired without the
    // certification, it ends in a HUD message and no use.
    game->UseHeldItemOn(target, held, true);
    EXPECT_EQ(Lines("hud"), Journal{"hud message (@NoCertification)"});
    EXPECT_TRUE(Lines("avatar").empty());

    // Same target and tool, but by the use key: the use goes through with item 50.
    game->UseHeldItemOn(target, held, false);
    EXPECT_EQ(Lines("avatar"), Journal{"avatar UseItem 1 on 2 item 50"});
}

TEST_F(GamePlayerActionsTest, AQuickSlotChatTextIsSubmittedAsTyped)
{
    Avatar::Shortcut shortcut;
    // Kind 1 is the chat text shortcut; text1 reaches SubmitChatLine with its leading slash
    // intact.
    shortcut.kind = 1;
    shortcut.text1 = "/squad regroup";
    player->SetShortcut(shortcut, 3);
    game->UseQuickSlot(3);
    EXPECT_EQ(actionParts.calls, std::vector<std::string>{"SubmitChatLine /squad regroup"});
}

} // namespace
} // namespace gametest
