// The player's timed actions as the server reports them through the client avatar's action record: results,
// progress, cancels and their acknowledgement; the hack check of the prompt; and the object, generic,
// medical-terminal and death-state messages.
#include "PlayerActionFakes.h"

#include "game_engine/spatial/RaytraceTask.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/Building.h"
#include "game_objects/model/Terminal.h"
#include "messages/ActionMessages.h"
#include "messages/AttributeMessages.h"
#include "messages/AvatarStateMessages.h"
#include "messages/ItemUseMessages.h"
#include "messages/SpawnMessages.h"

namespace gametest {
namespace {

// A HUD that writes its message line, progress bar and chat into the journal.
class ActionHud final : public HUD {
public:
    // Only a reference to the journal is kept, so the journal has to outlive this HUD. The fixture
    // passes the one it shares with the recording actions, which puts the lines of both into one
    // order.
    explicit ActionHud(Journal& journal) : m_journal(journal) {}
    // The duration and the last argument are dropped, so the tests can check which text was shown
    // but not for how long.
    void ShowTimedMessage(const UIString& text, float, uint32_t) override
    {
        m_journal.push_back("hud message " + std::string(text.begin(), text.end()));
    }
    void ShowProgressBar(bool show, int32_t kind) override
    {
        // The bool is promoted to an integer, so showing kind 5 gives "hud ShowProgressBar 1 5"
        // and hiding it gives "hud ShowProgressBar 0 5".
        m_journal.push_back("hud ShowProgressBar " + std::to_string(show) + " " + std::to_string(kind));
    }
    void SetProgress(int32_t kind, int32_t percent) override
    {
        m_journal.push_back("hud SetProgress " + std::to_string(kind) + " " + std::to_string(percent));
    }
    void AddChatMessage(ChatMessage& message) override
    {
        const std::u16string& text = message.GetWideText();
        // The channel goes in front of the text, so an expected line such as "hud chat 76
        // (@NotEnoughHackCerts)" checks both. Copying character by character narrows UTF-16 to
        // char, which keeps only plain ASCII text intact.
        m_journal.push_back("hud chat " + std::to_string(message.GetChannel()) + " " +
                            std::string(text.begin(), text.end()));
    }

private:
    Journal& m_journal;
};

// The player (1, empire 0); a building of empire 0 (30) with its capture terminal (31) and one of empire 1
// (32) with its terminal (33).
class GameActionRecordTest : public GameControllerTest {
protected:
    GameActionRecordTest()
    {
        // The types are defined before the objects below are created from them by name.
        definitions.Define("base").Set("type", "building");
        definitions.Define("capterm").Set("type", "capture_terminal");
        definitions.Define("pad").Set("type", "vehicle_creation_pad");
        definitions.Define("medterm").Set("type", "medical_terminal");
        definitions.Define("hacker").Set("type", "rek");
        // The game is made over actionParts here instead of through MakeGame. The actions and the
        // HUD are attached only afterwards, so the game has to read those pointers when it uses
        // them.
        game = std::make_unique<VorlaneGame>(actionParts);
        actionParts.actions = &actions;
        actionParts.hud = &hud;
        Objects().Create("soldier", 1)->mEmpire = 0;
        // Each terminal takes the guid after its building's and the same empire: 30 and 31 belong
        // to empire 0, 32 and 33 to empire 1. The cases below choose an own or a foreign target by
        // these numbers.
        for (uint16_t guid : {30, 32}) {
            GameObject* building = Objects().Create("base", guid);
            building->mEmpire = guid == 30 ? 0 : 1;
            GameObject* terminal = Objects().Create("capterm", static_cast<uint16_t>(guid + 1));
            terminal->mEmpire = building->mEmpire;
            // EXPECT is used because a fatal ASSERT returns from the function, which a constructor
            // does not allow.
            EXPECT_TRUE(building->AddChild(terminal, 0));
        }
        game->SetPlayerObject(1);
        // Anything the setup wrote is dropped, so a test finds only its own lines.
        journal.clear();
    }
    ~GameActionRecordTest() override
    {
        // The game belongs to the base fixture and would otherwise be destroyed after this class's
        // members, while it still refers to actionParts, the actions and the HUD. It therefore
        // goes first.
        game.reset();
        actionParts.hud = nullptr;
    }
    TestClientObjectManager& Objects() { return *actionParts.objects; }
    // A reference into the player's client avatar is returned, so a test can write the record as
    // well as read it.
    AvatarActionRecord& Record() { return *Objects().GetObject(1)->mClientObject->GetActionRecord(); }
    // Writes a running action straight into the record, with active set, start 100 and end 200, so
    // that no start message is needed.
    void Start(int32_t kind, uint16_t targetGuid)
    {
        Record() = AvatarActionRecord{Objects().GetObject(targetGuid), true, kind, 100, 200};
    }
    // Fills in a ray by hand and gives it to the game as a finished one, so no ray queue has to
    // run. The object named here stays the aimed one for later prompt updates until another call
    // replaces it.
    void AimAt(int32_t guid)
    {
        RaytraceTask task;
        task.Begin({0, 0, 0}, {100, 0, 0}, kRaytraceObjects);
        task.hitGuid = guid;
        game->OnRaytraceDone(true, task);
    }

    PlayerActionParts actionParts{journal, definitions.Database(), clock};
    RecordingAvatarActions actions{journal};
    ActionHud hud{journal};
};

TEST_F(GameActionRecordTest, ACancelAcknowledgementClearsOnlyARecordTheServerHasNotStarted)
{
    // With active set, the acknowledgement must leave target, kind and times alone.
    Start(AvatarActionRecord::kHack, 31);
    Deliver<ActionCancelAcknowledgeMessage>(1, 31);
    EXPECT_TRUE(Record().active);
    EXPECT_EQ(Record().target, Objects().GetObject(31));
    EXPECT_EQ(Record().kind, AvatarActionRecord::kHack);
    EXPECT_EQ(Record().endMs, 200u);

    // Only the active flag changes from the first half, so the reset of the other fields can be
    // put down to it alone.
    Record().active = false;
    Deliver<ActionCancelAcknowledgeMessage>(1, 31);
    EXPECT_EQ(Record().target, nullptr);
    EXPECT_EQ(Record().kind, 0);
    EXPECT_EQ(Record().startMs, 0u);
    EXPECT_EQ(Record().endMs, 0u);
}

TEST_F(GameActionRecordTest, AFailedActionIsExplainedByItsKindTargetAndCode)
{
    struct Case {
        int32_t kind;
        uint16_t target;
        uint32_t code;
        const char* message; // null: none
    };
    // For a hack the code is read together with the terminal's empire: code 0 is explained only at
    // the player's own terminal 31, code 1 only at the foreign 33, and the two crossed pairs stay
    // silent. For a repair, code 0 is explained and code 1 is not.
    const Case cases[] = {
        {AvatarActionRecord::kHack, 31, 0, "hud message (@FacilityUnpowered)"},
        {AvatarActionRecord::kHack, 31, 1, nullptr},
        {AvatarActionRecord::kHack, 33, 1, "hud message (@CaptureTerminalInvalidUse)"},
        {AvatarActionRecord::kHack, 33, 0, nullptr},
        {AvatarActionRecord::kRepair, 31, 0, "hud message (@NoRepairRequired)"},
        {AvatarActionRecord::kRepair, 31, 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind) + " target " + std::to_string(c.target) + " code " +
                     std::to_string(c.code));
        // A failure empties the record, so each case has to start its action again.
        Start(c.kind, c.target);
        journal.clear();
        game->OnActionResultMsg(false, c.code);
        EXPECT_EQ(Lines("hud message"), c.message != nullptr ? Journal{c.message} : Journal{});
        EXPECT_FALSE(Record().active);
        EXPECT_EQ(Record().target, nullptr);
    }
    // Without a running action nothing is explained.
    journal.clear();
    // The last case left the record inactive and without a target. Code 0, which was explained for
    // a running repair, now has nothing to refer to.
    game->OnActionResultMsg(false, 0);
    EXPECT_TRUE(Lines("hud").empty());
}

TEST_F(GameActionRecordTest, ARevivesProgressRunsUntilItsCancel)
{
    HeldApplicator medigun(journal, 50);
    // The applicator has to be in hand before the progress message arrives; the end of this test
    // shows that the message starts nothing without it.
    Objects().ClientOf(1)->held = &medigun.tool;
    SetNow(1000);
    Deliver<ActionProgressMessage>(5, 0);
    ASSERT_NE(game->GetUseProgress(), nullptr);
    EXPECT_EQ(game->GetUseProgress()->startMs, 1000);
    // The bar is shown before its value is set, and the comparison fixes that order.
    EXPECT_EQ(Lines("hud"), (Journal{"hud ShowProgressBar 1 5", "hud SetProgress 5 0"}));

    journal.clear();
    Deliver<ActionCancelMessage>(5, 1, 0);
    EXPECT_EQ(game->GetUseProgress(), nullptr);
    EXPECT_EQ(Lines("hud"), Journal{"hud ShowProgressBar 0 5"});

    // Without an applicator in hand no revive runs.
    Objects().ClientOf(1)->held = nullptr;
    Deliver<ActionProgressMessage>(5, 0);
    EXPECT_EQ(game->GetUseProgress(), nullptr);
}

TEST_F(GameActionRecordTest, TheHackCheckTakesThePromptAndTellsAMissingCertificationOnce)
{
    definitions.Define("cert").Set("type", "cert_terminal");
    GameObject* cert = Objects().Create("cert", 34);
    cert->mEmpire = 1;
    // The capture terminal already sits in slot 0 of building 32, so this one takes slot 1.
    ASSERT_TRUE(Objects().GetObject(32)->AddChild(cert, 1));
    Objects().ClientOf(1)->held = Objects().Create("hacker", 50);

    // Another empire's terminal needs the hacking certification the player lacks.
    AimAt(34);
    // The prompt must stay 26 in every frame, while the journal, which is not cleared in between,
    // may gain the chat line only once.
    for (int frame = 0; frame < 3; ++frame) {
        game->UpdateInteractionCode();
        game->ShowInteractionPrompt();
        EXPECT_EQ(game->GetInteractionPrompt(), 26);
    }
    EXPECT_EQ(Lines("hud"), Journal{"hud chat 76 (@NotEnoughHackCerts)"});
    EXPECT_TRUE(Lines("avatar").empty());

    // Its capture terminal may be hacked by anyone: the avatar starts.
    journal.clear();
    // Terminal 33 is of the same foreign empire as 34 and the player still has no certification,
    // so the different outcome comes from the kind of terminal.
    AimAt(33);
    game->UpdateInteractionCode();
    game->ShowInteractionPrompt();
    EXPECT_EQ(game->GetInteractionPrompt(), 26);
    EXPECT_EQ(Lines("avatar"), Journal{"avatar StartHack 1 33"});
    EXPECT_EQ(Lines("hud").size(), 1u);

    // Without the tool the prompt is the object's own.
    Objects().ClientOf(1)->held = nullptr;
    // There is no new ray, so terminal 33 is still aimed at and only the empty hand changes the
    // prompt.
    game->UpdateInteractionCode();
    game->ShowInteractionPrompt();
    EXPECT_NE(game->GetInteractionPrompt(), 26);
}

TEST_F(GameActionRecordTest, ObjectActionsReachThePadTheBurstAndTheVehicleReport)
{
    GameObject* pad = Objects().Create("pad", 60);
    GameObject* crate = Objects().Create("crate", 61);
    // Three messages give two lines: code 8 activates the pad but does nothing on the crate, and
    // code 5 plays the burst on the crate.
    Deliver<GenericObjectActionMessage>(pad, 8);
    Deliver<GenericObjectActionMessage>(crate, 8);
    Deliver<GenericObjectActionMessage>(crate, 5);
    EXPECT_EQ(Lines("avatar"), (Journal{"avatar ActivatePad 60", "avatar PlayBurstEffect 61"}));

    GameObject* buggy = Objects().Create("buggy", 62);
    game->StartVehicleReport(buggy->mClientObject);
    ASSERT_EQ(game->GetReportedVehicles().size(), 1u);
    // Code 10 ends the report: the vehicle leaves the list and its report time goes back to -1.
    Deliver<GenericObjectActionMessage>(buggy, 10);
    EXPECT_TRUE(game->GetReportedVehicles().empty());
    EXPECT_EQ(buggy->mClientObject->GetSubstateReportTime(), -1.0f);
}

TEST_F(GameActionRecordTest, ThePlacesActionGivesTheSquadWaypointsAtWarpgatesAndPointedFacilities)
{
    // Four gates are made but only waypoints 8, 9 and 10 are given out, so gate 83 gets none. Each
    // gate's x is its guid, which lets the journal line tell them apart.
    definitions.Define("gate").Set("type", "warpgate");
    for (uint16_t guid = 80; guid < 84; ++guid)
        Objects().Create("gate", guid)->SetPosition({static_cast<float>(guid), 0, 0});
    auto* pointed = static_cast<Building*>(Objects().GetObject(32));
    pointed->SetPosition({32, 0, 0});
    // This status bit is what marks the facility as pointed. Building 30 lacks it and gets no
    // waypoint.
    pointed->SetStatusBits(0x4000, true);
    journal.clear();
    Deliver<GenericObjectActionMessage>(Objects().GetObject(1), 11);
    EXPECT_EQ(Lines("squads waypoint"),
              (Journal{"squads waypoint 5 at 32 zone 0", "squads waypoint 8 at 80 zone 0",
                       "squads waypoint 9 at 81 zone 0", "squads waypoint 10 at 82 zone 0"}));
}

TEST_F(GameActionRecordTest, TheMedicalTerminalAndTheDeathStateTakeTheirMessages)
{
    auto* terminal = static_cast<MedicalTerminal*>(Objects().Create("medterm", 70));
    Deliver<MedicalTerminalUseMessage>(1, 70, true);
    EXPECT_EQ(terminal->IsActive(), 1);
    Deliver<MedicalTerminalUseMessage>(1, 70, false);
    EXPECT_EQ(terminal->IsActive(), 0);

    // The recorded call ends with the x of the position, so the vectors starting with 1 and 7 show
    // that each message's own position is passed on.
    Deliver<AvatarDeadStateMessage>(1, 30u, 10u, MessageVector{1, 2, 3}, 0);
    EXPECT_EQ(game->GetDeadState(), 1);
    Deliver<AvatarDeadStateMessage>(2, 0u, 0u, MessageVector{7, 2, 3}, 0);
    EXPECT_EQ(game->GetDeadState(), 2);
    EXPECT_EQ(actionParts.calls,
              (std::vector<std::string>{"ShowDeadState 1 30 10 1", "ShowDeadState 2 0 0 7"}));
}

} // namespace
} // namespace gametest
