// The player pane's squad and friends pages, clicked as a player: the buttons' states, the confirmations and
// the add-friend dialog on the shared default dialogs, and the no-friends text.
#include "PlayerPaneFixture.h"

#include "ui/core/UITextbox.h"

#include <gmock/gmock.h>

namespace playerpanetest {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Drives the player pane by clicking its widgets, then reads back what a player would see and what
// the client would send. Squad and friend data goes in first, by server messages or straight on
// the squad objects; then a tab is opened, rows and buttons are clicked, and widget states, dialog
// texts and the messages captured in comm.sent are compared. Helpers squeeze these into short
// strings such as "11111000 v-v-" or "2 Bob". Sent messages pile up in comm.sent, so a test that
// looks at one answer clears it just before pressing OK.
const std::string kSquadRows = "hud.PlayerPane.SquadInfoPage.SquadListbox";
const std::string kFriendRows = "hud.PlayerPane.FriendsPage.FriendListbox";
const std::string kOKCancel = "Dialogs.DefaultOKCancelDialog";

// The order is part of the expected strings below: digit n of SquadState() is entry n here, and
// entries 4 to 7 must stay the four voice buttons because the visibility loop picks them by index.
const char* const kSquadButtons[] = {"PromoteButton",        "KickButton",           "LeaveButton",
                                     "MiniButton",           "VoiceHostStartButton", "VoiceHostStopButton",
                                     "VoiceJoinStartButton", "VoiceJoinStopButton"};

class PlayerPanePagesTest : public PlayerPaneTest {
protected:
    // "1" for each enabled squad button, then "v" or "-" for the four voice buttons' visibility.
    std::string SquadState()
    {
        // For a leader with nothing chosen this gives "00111000 v-v-": entries 2, 3 and 4 (leave,
        // mini, start hosting) are enabled, and of the voice buttons the two start buttons are
        // visible while the two stop buttons are hidden.
        std::string state;
        for (const char* name : kSquadButtons)
            state += Enabled(std::string("SquadInfoPage.") + name) ? "1" : "0";
        state += " ";
        for (int i = 4; i < 8; ++i)
            state += Visible(std::string("SquadInfoPage.") + kSquadButtons[i]) ? "v" : "-";
        return state;
    }
    // Delivers a whole friend list in one reply marked complete. Calling it with no entries
    // empties the page again, which is how a test gets back to the no-friends text.
    void Friends(std::vector<std::pair<std::u16string, bool>> entries)
    {
        FriendsResponseMessage reply;
        for (const auto& [name, online] : entries)
            reply.AddFriend(name, online);
        reply.SetListComplete(true);
        Receive(reply);
    }
    // The friend requests sent, as "action name".
    std::vector<std::string> FriendRequests() const
    {
        std::vector<std::string> out;
        // Unpacked() yields nothing for a message of another type, so other traffic in comm.sent
        // is skipped and the result keeps the order of sending.
        for (size_t i = 0; i < comm.sent.size(); ++i)
            if (auto request = comm.Unpacked<FriendsRequestMessage>(i))
                out.push_back(std::to_string(request->GetAction()) + " " + Narrow(request->GetName()));
        return out;
    }
    std::string DialogText(const std::string& dialog) const
    {
        // The cast is unchecked: the dialog passed in must have a child named Text that really is
        // a UIText.
        return Narrow(static_cast<UIText*>(Widget(dialog + ".Text"))->GetLocalText());
    }
};

// The player is character 1; rows are in slot order.
TEST_F(PlayerPanePagesTest, SquadButtonsFollowTheSquadTheSelectionAndTheVoice)
{
    // In selectRow and voiceHostSlot, -1 means that the step is skipped. The player's slot decides
    // his role: {1, 0} makes him leader, {1, 1} an ordinary member under character 2.
    const struct {
        const char* what;
        std::vector<std::pair<uint32_t, int32_t>> members; // character, slot
        int selectRow;
        int voiceHostSlot;
        bool inVoice;
        const char* state;
    } rows[] = {
        {"no squad", {}, -1, -1, false, "00000000 v-v-"},
        {"leader, nothing chosen", {{1, 0}, {2, 1}}, -1, -1, false, "00111000 v-v-"},
        {"leader, own row", {{1, 0}, {2, 1}}, 0, -1, false, "00111000 v-v-"},
        {"leader, another row", {{1, 0}, {2, 1}}, 1, -1, false, "11111000 v-v-"},
        {"member, the leader's row", {{2, 0}, {1, 1}}, 0, -1, false, "00111000 v-v-"},
        {"another member hosts", {{2, 0}, {1, 1}}, -1, 0, false, "00110010 v-v-"},
        {"the player hosts", {{2, 0}, {1, 1}}, -1, 1, false, "00110110 -vv-"},
        {"in voice", {{2, 0}, {1, 1}}, -1, 0, true, "00110001 v--v"},
    };
    for (const auto& row : rows) {
        // Without the reset, members and voice host of the preceding case would carry over, and
        // adding the same character again would not move it to its new slot.
        squads->ResetSquad();
        for (const auto& [character, slot] : row.members)
            Add(character, character == 1 ? u"Me" : u"Zed", slot);
        // The host is given by slot, not by character: in "the player hosts" slot 1 holds
        // character 1, hence "-vv-", where the stop button replaces the start button for hosting.
        if (row.voiceHostSlot >= 0) {
            ASSERT_TRUE(squads->GetSquad()->SetVoiceHost(row.voiceHostSlot));
        }
        if (row.inVoice)
            squads->FindMember(1)->SetVoiceConnected(true);
        Open("SquadTab");
        if (row.selectRow >= 0) {
            ASSERT_TRUE(ClickRow(kSquadRows, row.selectRow)) << row.what;
        }
        // Voice host and connection were set directly on the squad objects, not by a message, so
        // the buttons are recomputed by hand before they are read.
        pane->UpdateSquadButtons();
        EXPECT_EQ(SquadState(), row.state) << row.what;
        // Closes the pane so that the next case goes through opening it again with its own squad.
        hud->HidePlayerPane();
    }
}

TEST_F(PlayerPanePagesTest, APromotionActsOnTheRowChosenWhenOKIsPressed)
{
    Add(1, u"Me", 0);
    Add(2, u"Zed", 1);
    Open("SquadTab");
    // Rows are in slot order, so row 1 is Zed in slot 1.
    ASSERT_TRUE(ClickRow(kSquadRows, 1));
    ASSERT_TRUE(Click("hud.PlayerPane.SquadInfoPage.PromoteButton"));
    ASSERT_TRUE(Widget(kOKCancel)->IsVisible());
    EXPECT_EQ(DialogText(kOKCancel), "Promote Zed?");
    // Behind the dialog the squad changes and another member is chosen (by key: the dialog covers the list).
    Add(3, u"Ann", 2);
    static_cast<UIListbox*>(Widget(kSquadRows))->SetSelectedIndex(2);
    // Leaves the answer as the only thing captured, so index 0 below is the promotion request.
    comm.sent.clear();
    ASSERT_TRUE(Answer(kOKCancel + ".OK"));
    ASSERT_EQ(comm.sent.size(), 1u);
    auto request = comm.Unpacked<SquadMembershipRequestMessage>(0);
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->GetAction(), SquadManager::kRequestPromote);
    // The target is Ann (3), although the question named Zed (2): the selection is read when OK is
    // pressed, not remembered from when the dialog opened.
    EXPECT_EQ(request->GetTargetId(), 3u);
    // The answered dialog holds the pane no longer.
    EXPECT_FALSE(Widget(kOKCancel + ".OK")->HasCallback(pane));

    // A voice button disables itself at once, before anything answers.
    ASSERT_TRUE(Enabled("SquadInfoPage.VoiceHostStartButton"));
    // Hosting can start here because no member hosts yet. No reply is delivered after the click,
    // so the disabled state checked next comes from the click handler itself.
    ASSERT_TRUE(Click("hud.PlayerPane.SquadInfoPage.VoiceHostStartButton"));
    EXPECT_FALSE(Enabled("SquadInfoPage.VoiceHostStartButton"));
}

TEST_F(PlayerPanePagesTest, TheNoFriendsTextAndTheDeleteButtonFollowTheRows)
{
    Open("FriendTab");
    EXPECT_TRUE(Visible("FriendsPage.NoFriendsText"));
    EXPECT_FALSE(Enabled("FriendsPage.DeleteFriendButton"));
    EXPECT_TRUE(Enabled("FriendsPage.AddFriendButton"));
    Friends({{u"Alice", true}, {u"Bob", false}});
    EXPECT_FALSE(Visible("FriendsPage.NoFriendsText"));
    // The rows carry their list's width as a property; 460 is what the list has before anything
    // resizes it.
    EXPECT_THAT(RowTexts(kFriendRows, "Width"), ElementsAre("460", "460"));
    // Row 1 is Bob, the second entry of the reply. An offline friend can be removed like one who
    // is online.
    ASSERT_TRUE(ClickRow(kFriendRows, 1));
    EXPECT_TRUE(Enabled("FriendsPage.DeleteFriendButton"));

    // Removing asks first, with the name, and removes the row chosen at OK.
    ASSERT_TRUE(Click("hud.PlayerPane.FriendsPage.DeleteFriendButton"));
    EXPECT_EQ(DialogText(kOKCancel), "Remove Bob?");
    comm.sent.clear();
    ASSERT_TRUE(Answer(kOKCancel + ".OK"));
    // The request holds action 2 and the friend's name.
    EXPECT_THAT(FriendRequests(), ElementsAre("2 Bob"));

    // An empty complete list must also drop the selection's effect, or the delete button would
    // stay enabled with no row behind it.
    Friends({});
    EXPECT_TRUE(Visible("FriendsPage.NoFriendsText"));
    EXPECT_FALSE(Enabled("FriendsPage.DeleteFriendButton"));
}

TEST_F(PlayerPanePagesTest, TheAddFriendDialogSendsTheTextAsTyped)
{
    Open("FriendTab");
    const std::string dialog = "Dialogs.DefaultTextDialog";
    // Two rounds on the same shared dialog: the second also proves that the text typed in the
    // first is gone when the dialog opens again.
    for (const char* typed : {" bob ", ""}) {
        ASSERT_TRUE(Click("hud.PlayerPane.FriendsPage.AddFriendButton"));
        ASSERT_TRUE(Widget(dialog)->IsVisible());
        EXPECT_EQ(Narrow(static_cast<UITextbox*>(Widget(dialog + ".TextInput"))->GetLocalText()), "")
            << typed;
        ASSERT_TRUE(Type(dialog + ".TextInput", typed));
        comm.sent.clear();
        ASSERT_TRUE(Answer(dialog + ".OK"));
        // *typed tests the first character, so " bob " counts as text. Its request reads "1  bob "
        // with two blanks, one from the helper and one typed, since nothing is trimmed. Empty text
        // sends no request at all.
        EXPECT_EQ(FriendRequests(), *typed ? std::vector<std::string>{"1  bob "} : std::vector<std::string>{})
            << typed;
    }
}

TEST_F(PlayerPanePagesTest, AConfirmationHiddenByEscapeCannotActLater)
{
    Friends({{u"Alice", true}});
    Open("FriendTab");
    ASSERT_TRUE(ClickRow(kFriendRows, 0));
    ASSERT_TRUE(Click("hud.PlayerPane.FriendsPage.DeleteFriendButton"));
    ASSERT_TRUE(Widget(kOKCancel + ".OK")->HasCallback(pane));
    // Hiding without an answer must also unhook the pane from the shared OK button; otherwise the
    // next user of the dialog would trigger the removal of Alice.
    ui->HideDialog();
    EXPECT_FALSE(Widget(kOKCancel + ".OK")->HasCallback(pane));
    // Another pane's question on the same dialog is answered: nothing of the friend's removal happens.
    ASSERT_TRUE(ui->ShowDialog(2, u"other", nullptr, nullptr));
    comm.sent.clear();
    ASSERT_TRUE(Answer(kOKCancel + ".OK"));
    EXPECT_THAT(comm.sent, IsEmpty());
}

TEST_F(PlayerPanePagesTest, TheHidePairNeedsAWatchedAvatarAndStaysExclusive)
{
    auto* on = static_cast<UICheckbox*>(W("FriendsPage.HideOn"));
    auto* off = static_cast<UICheckbox*>(W("FriendsPage.HideOff"));
    // Called directly while the pane has not been opened: the box must come out unchecked rather
    // than keep a setting that applies to nobody.
    pane->OnCheckboxSet(on);
    EXPECT_FALSE(on->IsChecked());
    Open("FriendTab");
    ASSERT_TRUE(Click("hud.PlayerPane.FriendsPage.HideOn"));
    EXPECT_TRUE(on->IsChecked());
    // The checked box takes no input while its partner does, so a second click on it cannot leave
    // both boxes clear.
    EXPECT_FALSE(on->GetsInput());
    EXPECT_FALSE(off->IsChecked());
    EXPECT_TRUE(off->GetsInput());
    ASSERT_TRUE(Click("hud.PlayerPane.FriendsPage.HideOff"));
    EXPECT_TRUE(off->IsChecked());
    EXPECT_FALSE(on->IsChecked());
}

// The page packs again (a resize): each list's row template takes the list's width, and its rows say so.
TEST_F(PlayerPanePagesTest, RowsTakeTheirListsWidthWhenThePagePacks)
{
    Friends({{u"Alice", true}});
    Open("FriendTab");
    auto* list = static_cast<UIListbox*>(Widget(kFriendRows));
    list->SetWidth(300);
    // Calls the pack handler by hand, since changing the list's width alone is not what the test
    // relies on to reach the template.
    pane->OnPagePacked(pane->GetPage());
    EXPECT_EQ(list->GetRowTemplate()->GetSize().x, 300);
    // The height is 20 after packing; it is the width that comes from the list.
    EXPECT_EQ(list->GetRowTemplate()->GetSize().y, 20);
    EXPECT_THAT(RowTexts(kFriendRows, "Width"), ElementsAre("300"));
}

} // namespace
} // namespace playerpanetest
