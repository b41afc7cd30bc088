// The outfit pane on the shipped HUD: the create and invite dialogs with keystroke undo, kick and leave
// routing with their confirmations, the promote dialog's rank list, the header and the column sort.
#include "OutfitPaneFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace outfittest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The promote dialog's rows run from rank 7 (row 0) down to rank 0 (row 7).
int RankRow(int rank)
{
    // Rank 7 gives row 0, rank 4 row 3 and rank 0 row 7. The promote test turns the row into a
    // click height with row * 20 + 10, so rank 4 is clicked at 70, the middle of its row.
    return 7 - rank;
}

// The pane is driven without OpenPane, so the player has joined no outfit here. The dialog is
// opened by a direct call, and the rest goes through real clicks and keystrokes.
TEST_F(OutfitPaneTest, TheCreateDialogUndoesKeystrokesOutsideTheRuleAndSendsTheNormalisedName)
{
    outfitPane->OpenCreateDialog();
    const std::string input = std::string(kTextDialog) + ".TextInput";
    const std::string ok = std::string(kTextDialog) + ".OK";
    ASSERT_TRUE(Widget(kTextDialog)->IsVisible());
    EXPECT_FALSE(Enabled(ok));
    struct Step {
        const char* typed;
        const char* shown;
        bool okEnabled;
    };
    // The steps build on each other, so their order matters. "~" is taken back at once, the third
    // letter enables OK, and the second space in a row is undone, leaving "abc ". OK stays enabled
    // on that trailing space.
    const Step steps[] = {{"ab", "ab", false}, {"~", "ab", false},  {"c", "abc", true},
                          {" ", "abc ", true}, {" ", "abc ", true}, {"d", "abc d", true}};
    // TypeCharacters names no target, so the box has to be clicked before the keystrokes can reach
    // it.
    ASSERT_TRUE(Click(input));
    for (const Step& step : steps) {
        testkit::TypeCharacters(step.typed);
        EXPECT_EQ(BoxText(input), step.shown) << step.typed;
        EXPECT_EQ(Enabled(ok), step.okEnabled) << step.typed;
    }
    // The box now ends in a space, but the request below carries "abc d": the name is normalised
    // when it is sent, not only while it is typed.
    testkit::TypeCharacters(" ");
    ASSERT_TRUE(Answer(ok));
    EXPECT_THAT(Requests(), ElementsAre("140 1 0 0 |abc d from 1"));
    EXPECT_FALSE(Widget(kTextDialog)->IsVisible());
    // The text dialog is shared with the invite question. A callback left on its OK button would
    // let this pane react to a later use of the dialog.
    EXPECT_FALSE(Widget(ok)->HasCallback(outfitPane));

    // Opened again, the text starts empty.
    outfitPane->OpenCreateDialog();
    EXPECT_EQ(BoxText(input), "");
}

TEST_F(OutfitPaneTest, TheInviteDialogKeepsLettersAndDigitsAndSendsOnlyAValidName)
{
    OpenPane();
    const std::string input = std::string(kTextDialog) + ".TextInput";
    const std::string ok = std::string(kTextDialog) + ".OK";
    ASSERT_TRUE(Click("hud.OutfitPane.InviteButton"));
    ASSERT_TRUE(Widget(kTextDialog)->IsVisible());
    // Four keystrokes leave two letters, because the space and the dot are undone. Unlike in the
    // create dialog, a single space between letters is refused too, and two letters are too few
    // for OK.
    ASSERT_TRUE(Type(input, "a b."));
    EXPECT_EQ(BoxText(input), "ab");
    EXPECT_FALSE(Enabled(ok));
    // OK pressed on a name too short sends nothing, and the dialog lets the pane go.
    outfitPane->OnButtonPressed(Widget(ok));
    // The handler was called directly because OK is disabled at this point. It therefore has to
    // check the name itself and not rely on the button's state.
    EXPECT_THAT(comm.sent, IsEmpty());
    EXPECT_FALSE(Widget(ok)->HasCallback(outfitPane));
    // The direct call bypassed Answer, which would otherwise hide the dialog, so it is hidden by
    // hand before the next invitation opens it.
    ui->HideDialog();

    ASSERT_TRUE(Click("hud.OutfitPane.InviteButton"));
    ASSERT_TRUE(Type(input, "abc"));
    EXPECT_TRUE(Enabled(ok));
    ASSERT_TRUE(Answer(ok));
    // The invited name stands before the bar, while the create request carries the outfit's name
    // after it.
    EXPECT_THAT(Requests(), ElementsAre("140 2 0 0 abc| from 1"));
}

TEST_F(OutfitPaneTest, KickCancelsAnInvitationAsksAboutOthersAndOffersOneselfTheLeave)
{
    OpenPane();
    Member(3, u"Newbie", 0, 0, 0, false, 1);
    // Requests() is compared as a whole list, so whatever was sent before the click must be
    // dropped first.
    comm.sent.clear();

    ASSERT_TRUE(SelectMember(3));
    ASSERT_TRUE(Click("hud.OutfitPane.KickButton"));
    // An invitation is withdrawn without a question, and by a different request (5) than the one
    // that removes a member (6).
    EXPECT_FALSE(Widget(kOKCancel)->IsVisible());
    EXPECT_THAT(Requests(), ElementsAre("140 5 3 0 | from 1"));
    comm.sent.clear();

    ASSERT_TRUE(SelectMember(2));
    ASSERT_TRUE(Click("hud.OutfitPane.KickButton"));
    ASSERT_TRUE(Widget(kOKCancel)->IsVisible());
    EXPECT_EQ(DialogText(kOKCancel), "kick Ann?");
    // Nothing may be sent while the question is open; the kick request goes out only after OK.
    EXPECT_THAT(comm.sent, IsEmpty());
    ASSERT_TRUE(Answer(std::string(kOKCancel) + ".OK"));
    EXPECT_THAT(Requests(), ElementsAre("140 6 2 0 | from 1"));
    comm.sent.clear();

    // Oneself: the leave question, whose OK leaves.
    ASSERT_TRUE(SelectMember(1));
    // The player is the leader here, and CanKickMember refuses a leader who targets himself. The
    // method is called directly so that the test does not depend on the kick button being enabled.
    outfitPane->KickSelected();
    ASSERT_TRUE(Widget(kOKCancel)->IsVisible());
    EXPECT_EQ(DialogText(kOKCancel), "Leave your outfit?");
    ASSERT_TRUE(Answer(std::string(kOKCancel) + ".OK"));
    // Leaving is the same request as a kick, with the player's own id 1 where Ann's 2 stood.
    EXPECT_THAT(Requests(), ElementsAre("140 6 1 0 | from 1"));
}

TEST_F(OutfitPaneTest, TheLeaveButtonAsksAndACancelledQuestionSendsNothing)
{
    // Rank 3 instead of the default 7, because CanLeaveOutfit refuses the leader.
    OpenPane(3);
    ASSERT_TRUE(Click("hud.OutfitPane.LeaveButton"));
    ASSERT_TRUE(Answer(std::string(kOKCancel) + ".Cancel"));
    EXPECT_THAT(comm.sent, IsEmpty());
    // Another pane's question on the same dialog: the outfit pane hears nothing of it.
    ASSERT_TRUE(ui->ShowDialog(2, u"other", nullptr, nullptr));
    // Had the cancelled question left the pane's callback on OK, this press would send the leave
    // request and the check below would fail.
    ASSERT_TRUE(Answer(std::string(kOKCancel) + ".OK"));
    EXPECT_THAT(comm.sent, IsEmpty());
    ASSERT_TRUE(Click("hud.OutfitPane.LeaveButton"));
    ASSERT_TRUE(Answer(std::string(kOKCancel) + ".OK"));
    EXPECT_THAT(Requests(), ElementsAre("140 6 1 0 | from 1"));
}

TEST_F(OutfitPaneTest, PromotingAsksOnlyForTheLeaderRankAndADisabledRowJumpsBack)
{
    OpenPane();
    const std::string titles = "Dialogs.OutfitPromote.TitleListbox";
    const std::string ok = "Dialogs.OutfitPromote.OkButton";
    ASSERT_TRUE(SelectMember(2));
    // The text already names Ann before the dialog is opened: it is set by the selection in the
    // member list, not by the promote button.
    EXPECT_EQ(Narrow(static_cast<UIText*>(Widget("Dialogs.OutfitPromote.PromoteText"))->GetLocalText()),
              "rank for Ann");
    ASSERT_TRUE(Click("hud.OutfitPane.PromoteButton"));
    ASSERT_TRUE(Widget("Dialogs.OutfitPromote")->IsVisible());

    // Rank 4 is given at once.
    ASSERT_TRUE(ClickAt(titles, 30, RankRow(4) * 20 + 10));
    EXPECT_TRUE(Enabled(ok));
    ASSERT_TRUE(Click(ok));
    EXPECT_FALSE(Widget("Dialogs.OutfitPromote")->IsVisible());
    // The request carries the target's id 2 and then the new rank 4.
    EXPECT_THAT(Requests(), ElementsAre("140 7 2 4 | from 1"));
    comm.sent.clear();

    // Ann's own rank may not be given: the selection goes back to rank 4.
    auto* list = static_cast<UIListbox*>(Widget(titles));
    ASSERT_TRUE(Click("hud.OutfitPane.PromoteButton"));
    ASSERT_TRUE(ClickAt(titles, 30, RankRow(3) * 20 + 10));
    // The choice of rank 4 outlives the closing and reopening of the dialog, so the refused click
    // on row 4 (rank 3) falls back to row 3, and OK has a valid rank to send.
    EXPECT_EQ(list->GetSelectedIndex(), RankRow(4));
    EXPECT_TRUE(Enabled(ok));

    // The leader's rank asks first.
    ASSERT_TRUE(ClickAt(titles, 30, RankRow(7) * 20 + 10));
    ASSERT_TRUE(Click(ok));
    ASSERT_TRUE(Widget(kOKCancel)->IsVisible());
    EXPECT_EQ(DialogText(kOKCancel), "make Ann Leader?");
    EXPECT_THAT(comm.sent, IsEmpty());
    ASSERT_TRUE(Answer(std::string(kOKCancel) + ".OK"));
    EXPECT_THAT(Requests(), ElementsAre("140 7 2 7 | from 1"));
}

TEST_F(OutfitPaneTest, ButtonsAndThePromoteTextFollowTheSelectedMember)
{
    // Rank 4 is a mixed case: it may kick Ann with rank 3 and may invite, but it lacks the
    // leader's rights, so both enabled and disabled buttons are compared.
    OpenPane(4);
    // Each button is compared with the manager's own answer, so this checks the wiring and not the
    // rank rules. The fixed kick button checks below make sure that the answer really changes with
    // the selection.
    const auto expectButtons = [this](const OutfitMember* member) {
        EXPECT_EQ(Enabled("hud.OutfitPane.KickButton"), outfits->CanKick(member));
        EXPECT_EQ(Enabled("hud.OutfitPane.PromoteButton"), outfits->CanPromote(member));
        EXPECT_EQ(Enabled("hud.OutfitPane.InviteButton"), outfits->CanInvite());
        EXPECT_EQ(Enabled("hud.OutfitPane.LeaveButton"), outfits->CanLeave());
        EXPECT_EQ(Enabled("hud.OutfitPane.DecalButton"), outfits->CanSetDecal());
        EXPECT_EQ(Enabled("hud.OutfitPane.TitleButton"), outfits->CanEditTitles());
        EXPECT_EQ(Enabled("hud.OutfitPane.MessageButton"), outfits->CanEditMessage());
    };
    ASSERT_TRUE(SelectMember(2));
    expectButtons(outfits->GetOutfit()->FindMember(2));
    EXPECT_TRUE(Enabled("hud.OutfitPane.KickButton"));
    // Index -1 clears the selection, after which the kick and promote rules are asked about a null
    // member.
    static_cast<UIListbox*>(Widget(kMembers))->SetSelectedIndex(-1);
    expectButtons(nullptr);
    EXPECT_FALSE(Enabled("hud.OutfitPane.KickButton"));
    EXPECT_EQ(Narrow(static_cast<UIText*>(Widget("Dialogs.OutfitPromote.PromoteText"))->GetLocalText()), "");
    // Without a selected member the promote dialog does not open.
    outfitPane->OnButtonPressed(Widget("hud.OutfitPane.PromoteButton"));
    EXPECT_FALSE(Widget("Dialogs.OutfitPromote")->IsVisible());
}

TEST_F(OutfitPaneTest, TheHeaderShowsTheOutfitAndClearsWithIt)
{
    OpenPane();
    EXPECT_EQ(Shown("OutfitPane.OutfitName"), "Red Dawn");
    EXPECT_EQ(Shown("OutfitPane.OutfitPoints"), "points 2500");
    EXPECT_EQ(Shown("OutfitPane.MessageOfTheDay"), "Hold the line");
    EXPECT_FALSE(Shown("OutfitPane.FormationDate").empty());
    // The outfit still exists at this point, so the empty texts must come from the call itself.
    outfitPane->ClearHeader();
    for (const char* text : {"OutfitName", "OutfitPoints", "FormationDate", "MessageOfTheDay"})
        EXPECT_EQ(Shown(std::string("OutfitPane.") + text), "") << text;
}

TEST_F(OutfitPaneTest, HeadingsSortTheMembersAndFlipOnTheSameColumn)
{
    OpenPane();
    // Each expected text is the sort property, order and kind as Sorted() joins them. A new column
    // starts with its own order, Points with 2 and the others with 1, and a second press on the
    // same column swaps 1 and 2.
    const std::vector<std::pair<const char*, const char*>> presses = {
        {"PointsHeading", "Points 2 1"},     {"PointsHeading", "Points 1 1"},
        {"PointsHeading", "Points 2 1"},     {"NameHeading", "Internationalize 1 0"},
        {"TitleHeading", "TitleID 1 1"},     {"LastOnHeading", "LastOnValue 1 1"},
        {"LastOnHeading", "LastOnValue 2 1"}};
    for (const auto& [heading, sorted] : presses) {
        ASSERT_TRUE(Click(std::string("hud.OutfitPane.") + heading));
        EXPECT_EQ(Sorted(kMembers), sorted) << heading;
    }
    EXPECT_EQ(Column(OutfitManager::kMemberListPath, "Internationalize"),
              (std::vector<std::string>{"Me", "Ann"}));
}

TEST_F(OutfitPaneTest, TheListPaneSortsItsListingAndCloses)
{
    const std::string listing = "hud.OutfitListPane.OutfitListListbox";
    // The list pane needs no outfit, so OpenPane is not called.
    hud->ShowOutfitListPane();
    ASSERT_TRUE(hud->IsOutfitListPaneVisible());
    const std::vector<std::pair<const char*, const char*>> presses = {
        {"MemberHeading", "MemberCount 2 1"},  {"MemberHeading", "MemberCount 1 1"},
        {"NameHeading", "OutfitName 1 0"},     {"NameHeading", "OutfitName 2 0"},
        {"LeaderHeading", "OutfitLeader 1 0"}, {"PointHeading", "Points 2 1"}};
    for (const auto& [heading, sorted] : presses) {
        ASSERT_TRUE(Click(std::string("hud.OutfitListPane.") + heading));
        EXPECT_EQ(Sorted(listing), sorted) << heading;
    }
    ASSERT_TRUE(Click("hud.OutfitListPane.CloseButton"));
    EXPECT_FALSE(hud->IsOutfitListPaneVisible());

    // A page without the list box: the headings sort nothing and close nothing.
    UIPage* page = listPane->GetPage();
    ASSERT_NE(page, nullptr);
    // The pointer is taken before the renaming, since the old path no longer finds the box
    // afterwards.
    UIWidget* listbox = Widget(listing);
    // The pane is detached before the box is renamed, so that Attach has to look for the list box
    // again and does not find it.
    listPane->Detach();
    listbox->SetName("NotTheListing");
    ASSERT_TRUE(listPane->Attach(page));
    hud->ShowOutfitListPane();
    for (const char* heading : {"NameHeading", "MemberHeading", "PointHeading"}) {
        ASSERT_TRUE(Click(std::string("hud.OutfitListPane.") + heading));
        // "Points 2 1" is what the last press left before the pane was detached. A heading still
        // wired to the box would change it; PointHeading, for one, would flip the order to 1.
        EXPECT_EQ(Sorted("hud.OutfitListPane.NotTheListing"), "Points 2 1") << heading;
    }
    EXPECT_TRUE(hud->IsOutfitListPaneVisible());
}

TEST_F(OutfitPaneTest, TheOutfitListButtonOpensTheListAndCloseHidesThePane)
{
    OpenPane();
    ASSERT_TRUE(Click("hud.OutfitPane.OutfitListButton"));
    EXPECT_TRUE(hud->IsOutfitListPaneVisible());
    // Shown again so that the close button starts from a visible pane, whatever opening the list
    // did to it.
    outfitPane->SetVisible(true);
    ASSERT_TRUE(Click("hud.OutfitPane.CloseButton"));
    EXPECT_FALSE(hud->IsOutfitPaneVisible());
}

} // namespace
} // namespace outfittest
