// The outfit pane in the running program: the world server's outfit messages make the player a member of
// "Alpha", the button bar's outfit button opens the pane with the outfit's name, and its Leave button with
// the question's OK reach the loopback world server as a request to leave.
#include "support/WorldServerTest.h"

#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObject.h"
#include "messages/CharacterStatusMessages.h"
#include "messages/MessageTypes.h"
#include "messages/OutfitMessages.h"
#include "support/DefinitionsFixture.h"
#include "support/TestObjectManager.h"
#include "testkit/AdbWriter.h"
#include "testkit/StepTrace.h"
#include "testkit/vlclient/HeadlessClient.h"
#include "ui/core/UIText.h"
#include "ui/core/UITypeIds.h"
#include "vlclient/comm/VlComm.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/shell/VorlaneUI.h"
#include "vlclient/social/OutfitManager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

const std::string kToken = "e2e-token-outfit-0123456789abcdef";
constexpr uint16_t kSoldierGuid = 310;
// The soldier built only for the character list. Its guid differs from kSoldierGuid, the soldier
// the server creates in the world.
constexpr uint16_t kListedGuid = 311;
// Sent in the character list and later compared with the id the client says it entered with,
// before any outfit message goes out.
constexpr uint32_t kCharacterId = 5150;
// A zone outside training and not 0: the character is no newcomer.
constexpr uint32_t kCharacterZone = 4;
constexpr uint32_t kOutfitId = 4242;
constexpr uint32_t kFrameMs = 50;
// With kFrameMs this bounds the run: 600 frames of 50 ms are 30 seconds of frame time.
constexpr int kMaxFrames = 600;

// The world's character list: the account's one character, "tester", then the list's end.
std::vector<uint8_t> CharacterList()
{
    // The avatar belongs to this local manager and the record below is given its pointer, so the
    // bytes are framed before the function returns. Only the finished payload leaves.
    testkit::DefinitionsFixture definitions(endtoend::SoldierDefinitions());
    testkit::TestObjectManager manager(definitions.Database());
    GameObject* soldier = manager.Create("soldier", kListedGuid);
    // Guards the static_cast below. The empty result makes SetUp's assertion on
    // entry.characterList fail, so a bad definition stops the test before the client starts.
    if (soldier == nullptr || !soldier->IsKindOf(kGameObjectTypeAvatar))
        return {};
    auto* avatar = static_cast<Avatar*>(soldier);
    avatar->SetName(u"tester");
    std::vector<uint8_t> payload;
    // The avatar's create record goes into the payload ahead of the framed character messages that
    // are added after it.
    endtoend::AppendCreateRecord(payload, *avatar);
    CharacterInfoMessage record(0, kCharacterZone, kCharacterId, avatar, false);
    // The terminator: zone 0, character id 0 and no avatar, framed directly after the one real
    // record.
    CharacterInfoMessage end(0, 0, 0, nullptr, false);
    const testkit::LoopbackServer::Bytes framed = testkit::LoopbackServer::Frame({&record, &end});
    payload.insert(payload.end(), framed.begin(), framed.end());
    return payload;
}

// Returns the text a widget shows, or an empty string when no text widget is found at the path.
// Each UTF-16 unit of 0x80 or above becomes '?', so "Alpha" compares as a plain string and a
// surrogate pair would give two question marks.
std::string ShownText(const char* path)
{
    auto* text = static_cast<UIText*>(VorlaneUI::Get()->FindObject(path, UITypeText));
    std::string out;
    if (text != nullptr)
        for (char16_t unit : text->GetLocalText())
            out.push_back(unit < 0x80 ? static_cast<char>(unit) : '?');
    return out;
}

class OutfitInWorldTest : public endtoend::WorldServerTest {
protected:
    void SetUp() override
    {
        // The entry must be complete before SetUpWorld runs at the end. A failed assertion returns
        // from SetUp early and leaves the world not set up.
        entry.playerGuid = kSoldierGuid;
        entry.createRecords = endtoend::SoldierRecord(kSoldierGuid, {40.0f, 40.0f, 2.0f});
        entry.characterList = CharacterList();
        ASSERT_FALSE(entry.createRecords.empty());
        ASSERT_FALSE(entry.characterList.empty());
        // The name after -C: is the one CharacterList gives its avatar, so change both together.
        client.commandLine = "-headless -W:alpha -C:tester";
        SetUpWorld(kToken, endtoend::SoldierDefinitions());
    }

    static OutfitManager* Outfits()
    {
        // Null until the game exists, so callers have to test the result each frame.
        VorlaneGame* game = VorlaneGame::Get();
        return game != nullptr ? game->GetOutfitManager() : nullptr;
    }
    static HUD* Hud()
    {
        VorlaneUI* ui = VorlaneUI::Get();
        return ui != nullptr ? ui->GetHud() : nullptr;
    }
    // The player's outfit as the world server sends it: the outfit, the player as a member of rank 3, and the
    // player's own standing, in one burst.
    bool SendOutfit(uint32_t player)
    {
        // Begin and end carry the same outfit id and enclose the two membership records, and the
        // order in SendRecords keeps them that way.
        OutfitEventMessage begin;
        begin.SetAction(OutfitEventMessage::kBeginBatch);
        begin.SetOutfitId(kOutfitId);
        begin.SetOutfitName(u"Alpha");
        begin.SetMessageOfTheDay(u"Hold the bridge");
        begin.SetPoints(120000);
        begin.SetFormed(true);
        begin.SetOutfitValue(1700000000);
        OutfitMemberEventMessage member;
        member.SetAction(OutfitMemberEventMessage::kAddOrUpdate);
        member.SetOutfitId(kOutfitId);
        member.SetCharacterId(player);
        member.SetMemberName(u"tester");
        member.SetRank(3);
        member.SetMember(true);
        // Repeats the outfit, character and rank 3 of the member record. Keep the two in step when
        // changing either.
        OutfitMemberUpdateMessage standing;
        standing.SetOutfitId(kOutfitId);
        standing.SetCharacterId(player);
        standing.SetRank(3);
        standing.SetMember(true);
        OutfitEventMessage end;
        end.SetAction(OutfitEventMessage::kEndBatch);
        end.SetOutfitId(kOutfitId);
        // The result tells the caller whether the burst went out; on false the test tries again
        // the next frame.
        return client.world.SendRecords({&begin, &member, &standing, &end});
    }
    // The outfit membership requests the world server received, each as "kind target".
    std::vector<std::string> MembershipRequests() const
    {
        // Rebuilt on every call from all the packets received so far, so a request stays in the
        // result once it has arrived.
        std::vector<std::string> requests;
        for (const testkit::LoopbackServer::Bytes& packet : client.world.Received()) {
            OutfitMembershipRequestMessage message;
            // The emptiness test must come first because packet[0] is read next. Packets of
            // another type, or ones that do not unpack, are skipped.
            if (packet.empty() || packet[0] != PPT_OUTFITMEMBERSHIPREQUEST ||
                !message.UnpackFrom(packet.data(), packet.size()))
                continue;
            requests.push_back(std::to_string(message.GetAction()) + " " +
                               std::to_string(message.GetTargetId()));
        }
        return requests;
    }

    Entry entry;
};

TEST_F(OutfitInWorldTest, TheOutfitButtonOpensThePaneAndLeaveReachesTheServer)
{
    // These locals are captured by reference: the frame callback fills them and the expectations
    // after the run read them.
    uint32_t player = 0;
    bool outfitSent = false;
    std::string shownName;
    const testkit::StepTrace trace = RunInWorld(
        entry,
        {"the world server's outfit messages make the player a member of Alpha",
         "the button bar's outfit button opens the outfit pane with the outfit's name",
         "Leave and the question's OK reach the world server as a request to leave"},
        [&](testkit::StepTrace& steps) {
            OutfitManager* outfits = Outfits();
            HUD* hud = Hud();
            if (outfits == nullptr || hud == nullptr)
                return;
            // The three steps named above are numbers 4, 5 and 6 in the trace; the code for the
            // last one follows the two early returns.
            if (steps.Next() == 4) {
                if (!outfitSent) {
                    player = VorlaneUI::Get()->GetVlComm()->GetEnteredCharacterId();
                    // SendOutfit runs only once the entered id is 5150. Until then the flag stays
                    // false and the id is read again on the next frame.
                    outfitSent = player == kCharacterId && SendOutfit(player);
                }
                // Membership is tested first, so GetOutfit() is dereferenced only for a member.
                steps.Check(outfits->IsOutfitMember() && outfits->GetOutfit()->GetName() == u"Alpha");
                return;
            }
            if (steps.Next() == 5) {
                // Clicked again on each frame until the pane is visible, then left alone.
                if (!hud->IsOutfitPaneVisible())
                    testkit::HeadlessClient::Click("hud.SoldierManagement.button_stats");
                shownName = ShownText("hud.OutfitPane.OutfitName");
                steps.Check(hud->IsOutfitPaneVisible() && shownName == "Alpha");
                return;
            }
            const UIWidget* question = testkit::HeadlessClient::Widget("Dialogs.DefaultOKCancelDialog");
            // One click a frame: Leave while the question is hidden, OK once it shows. As soon as
            // a request has arrived the clicking stops, which keeps the count at the one request
            // expected below.
            if (MembershipRequests().empty()) {
                if (question == nullptr || !question->IsVisible())
                    testkit::HeadlessClient::Click("hud.OutfitPane.LeaveButton");
                else
                    testkit::HeadlessClient::Click("Dialogs.DefaultOKCancelDialog.OK");
            }
            // Leaving is a kick aimed at the player's own character, so the expected text is the
            // number of kKick, a space and 5150.
            for (const std::string& request : MembershipRequests())
                steps.Check(request == std::to_string(OutfitMembershipRequestMessage::kKick) + " " +
                                           std::to_string(player));
        },
        kMaxFrames, kFrameMs);
    // Recorded before the assertions, so the steps reached are in the report even when one of them
    // fails.
    RecordProperty("reached", trace.Describe());

    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();
    EXPECT_EQ(shownName, "Alpha");
    EXPECT_EQ(MembershipRequests().size(), 1u);
}

} // namespace
