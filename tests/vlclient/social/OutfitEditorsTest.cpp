// The outfit pane's editors on the shipped dialogs: the logo grid from "oi_decal" materials by empire, the
// rank titles with their defaults, and the message of the day; and the creation pane's countdown.
#include "OutfitPaneFixture.h"

#include "utils/Timer.h"
#include "vlclient/social/OutfitDecalName.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace outfittest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Checks the parser on its own, before the logo grid below relies on it. A name is the prefix in
// any case, a decimal number and, optionally, an underscore with the empire's letters.
TEST(OutfitDecalNameTest, ReadsTheNumberAndTheEmpireSuffix)
{
    struct Case {
        const char* name;
        bool parses;
        uint32_t decal;
        bool hasSuffix;
        int32_t empire;
    };
    // The first two letters after the underscore decide the empire: tr is 0, nc 1, vs 2, so "_trx"
    // still gives 0. Unknown letters, or just one, count as a suffix with empire -1, while nothing
    // or a blank after the underscore counts as no suffix. The number must fit 32 bits: 4294967295
    // parses and 4294967296 does not.
    const Case cases[] = {
        {"oi_decal3", true, 3, false, -1},           {"OI_Decal12_TR", true, 12, true, 0},
        {"oi_decal4_nc", true, 4, true, 1},          {"oi_decal4_vS", true, 4, true, 2},
        {"oi_decal4_xx", true, 4, true, -1},         {"oi_decal4_trx", true, 4, true, 0},
        {"oi_decal4_", true, 4, false, -1},          {"oi_decal4_ tr", true, 4, false, -1},
        {"oi_decal4_t", true, 4, true, -1},          {"oi_decal", false, 0, false, -1},
        {"oi_decalx1", false, 0, false, -1},         {"oi_decal4294967295", true, 4294967295u, false, -1},
        {"oi_decal4294967296", false, 0, false, -1}, {"xi_decal1", false, 0, false, -1},
    };
    for (const Case& c : cases) {
        OutfitDecalName parsed;
        ASSERT_EQ(ParseOutfitDecalName(c.name, parsed), c.parses) << c.name;
        // The remaining fields are checked just for names that parse; after a failure the test
        // expects nothing of them.
        if (!c.parses)
            continue;
        EXPECT_EQ(parsed.decal, c.decal) << c.name;
        EXPECT_EQ(parsed.hasSuffix, c.hasSuffix) << c.name;
        EXPECT_EQ(parsed.empire, c.empire) << c.name;
    }
}

class OutfitEditorsTest : public OutfitPaneTest {
protected:
    static constexpr const char* kGrid = "Dialogs.OutfitLogoSelection.LogoGrid";
    static constexpr const char* kTitles = "Dialogs.OutfitTitleEditor";

    // The leader's outfit with points enough for a logo.
    void OpenRichPane()
    {
        OpenPane();
        State(OutfitEventMessage::kState, 77, true, 200000000);
        // Drops whatever opening the pane has sent, so that later checks see the editor's own
        // requests.
        comm.sent.clear();
    }
    // The cast is unchecked: it relies on the shipped markup having a grid at this path.
    UIGrid* Grid() const { return static_cast<UIGrid*>(Widget(kGrid)); }
    // Each cell as "id L artwork".
    std::vector<std::string> Cells() const
    {
        std::vector<std::string> cells;
        for (UIData* cell : Grid()->GetDataSource()->GetItems()) {
            UIString location;
            UIString artwork;
            cell->GetProperty("L", location);
            // A cell without artwork is written as "-", which is how the blank cell with id 0
            // appears in the expected lists.
            if (!cell->GetProperty("artwork", artwork))
                artwork = u"-";
            cells.push_back(std::to_string(cell->id) + " " + Narrow(location) + " " + Narrow(artwork));
        }
        return cells;
    }
    // Boxes are numbered from 1 and ranks from 0, so TitleInput6 edits rank 5.
    std::string Input(int n) const
    {
        return BoxText(std::string(kTitles) + ".TitleInput" + std::to_string(n));
    }
    // The rank titles of the last request 142 kind 1.
    std::vector<std::string> SentTitles() const
    {
        auto message = comm.Last<OutfitRequestMessage>();
        std::vector<std::string> titles;
        // A missing message or one with another action gives an empty list, which then fails a
        // comparison with eight titles.
        if (message == nullptr || message->GetAction() != OutfitRequestMessage::kSetRankTitles)
            return titles;
        for (const auto& title : message->GetRankTitles())
            titles.push_back(Narrow(title));
        return titles;
    }
};

TEST_F(OutfitEditorsTest, TheLogoGridHoldsTheEmpiresLogosOnceAndSelectsTheHeldDecal)
{
    OpenRichPane();
    // For empire 0 the names without a suffix and those ending in tr remain. The vs and NC logos
    // belong to others, "oi_decalx" has no number and 99999999999 does not fit 32 bits. With the
    // blank cell in front, that leaves six cells.
    outfitPane->materials = {"oi_decal3", "oi_decal4_tr",  "oi_decal4_vs",
                             "OI_DECAL7", "oi_decal8_NC",  "oi_decal9",
                             "oi_decalx", "oi_decal10_Tr", "oi_decal99999999999"};
    outfitPane->empire = 0;
    // Four columns place cell i at i % 4, i / 4, so "oi_decal9" as cell 4 lands at 0,1. One row is
    // too few for six cells, and the grid grows to two.
    Grid()->SetCellCount(UIPoint{4, 1});
    outfits->GetOutfit()->SetDecal(4);
    ASSERT_TRUE(Click("hud.OutfitPane.DecalButton"));
    ASSERT_TRUE(Widget("Dialogs.OutfitLogoSelection")->IsVisible());
    EXPECT_THAT(Cells(), ElementsAre("0 0,0 -", "3 1,0 oi_decal3", "4 2,0 oi_decal4_tr", "7 3,0 OI_DECAL7",
                                     "9 0,1 oi_decal9", "10 1,1 oi_decal10_Tr"));
    EXPECT_EQ(Grid()->GetCellCount().x, 4);
    EXPECT_EQ(Grid()->GetCellCount().y, 2);
    ASSERT_NE(Grid()->GetSelectedItem(), nullptr);
    EXPECT_EQ(Grid()->GetSelectedItem()->id, 4);
    ASSERT_TRUE(Answer("Dialogs.OutfitLogoSelection.Yes"));
    EXPECT_EQ(comm.Last<OutfitRequestMessage>()->GetDecal(), 4);
    comm.sent.clear();

    // Filled once: later openings only move the selection; "Yes" without one sends nothing.
    outfitPane->materials = {"oi_decal5"};
    outfits->GetOutfit()->SetDecal(0);
    ASSERT_TRUE(Click("hud.OutfitPane.DecalButton"));
    EXPECT_EQ(Cells().size(), 6u);
    // An outfit with decal 0 selects the blank cell, so having no logo is also a valid selection.
    EXPECT_EQ(Grid()->GetSelectedItem()->id, 0);
    Grid()->ClearSelection();
    ASSERT_TRUE(Answer("Dialogs.OutfitLogoSelection.Yes"));
    EXPECT_THAT(comm.sent, IsEmpty());
}

TEST_F(OutfitEditorsTest, AnotherEmpireGetsItsOwnArtworkAndAGridWithoutColumnsNoCells)
{
    OpenRichPane();
    outfitPane->materials = {"oi_decal3", "oi_decal4_tr", "oi_decal4_vs"};
    // Decal 4 exists for two empires under the same id. Empire 2 gets the vs artwork, and the tr
    // one is passed over.
    outfitPane->empire = 2;
    ASSERT_TRUE(Click("hud.OutfitPane.DecalButton"));
    EXPECT_THAT(Cells(), ElementsAre("0 0,0 -", "3 1,0 oi_decal3", "4 2,0 oi_decal4_vs"));

    // A logo cell needs columns to be placed.
    EXPECT_FALSE(outfitPane->AddLogoItem(0, 0, 1, "oi_decal1", Grid()->GetDataSource()));
    EXPECT_TRUE(outfitPane->AddLogoItem(5, 4, 1, "oi_decal1", Grid()->GetDataSource()));
    UIString location;
    Grid()->GetDataSource()->GetItems().back()->GetProperty("L", location);
    EXPECT_EQ(Narrow(location), "1,1");
}

TEST_F(OutfitEditorsTest, TitlesFallBackToTheirDefaultsAndUndoABrokenKeystroke)
{
    OpenPane();
    ASSERT_TRUE(Click("hud.OutfitPane.TitleButton"));
    ASSERT_TRUE(Widget(kTitles)->IsVisible());
    EXPECT_EQ(Input(1), "Recruit");
    EXPECT_EQ(Input(6), "Captain");
    EXPECT_EQ(Narrow(static_cast<UIText*>(Widget(std::string(kTitles) + ".Title6"))->GetLocalText()),
              "Captain");
    EXPECT_EQ(Input(8), "Leader");

    // Right after opening: a doubled blank is undone, a single one kept.
    UITextbox* captain = Box(std::string(kTitles) + ".TitleInput6");
    captain->SetFocus();
    // Typing replaces a selection, so it is removed and the caret put at the end; the characters
    // below are then added after "Captain".
    captain->ClearSelection();
    captain->MoveCaretToEnd();
    testkit::TypeCharacters(" ");
    EXPECT_EQ(Input(6), "Captain ");
    // The second blank in a row is taken back and leaves the text as it was before that key. The
    // box still accepts the X that follows.
    testkit::TypeCharacters(" ");
    EXPECT_EQ(Input(6), "Captain ");
    testkit::TypeCharacters("X");
    EXPECT_EQ(Input(6), "Captain X");

    // Rank 0 emptied: once the focus moves on it shows its default again.
    UITextbox* recruit = Box(std::string(kTitles) + ".TitleInput1");
    recruit->SetFocus();
    recruit->SetLocalText(UIString());
    // Moving the focus is what brings the default back; emptying the box alone leaves it empty for
    // the moment.
    captain->SetFocus();
    EXPECT_EQ(Input(1), "Recruit");
    // Rank 3 typed equal to its default.
    Box(std::string(kTitles) + ".TitleInput4")->SetLocalText(u"(@OutfitTitle5)");
    EXPECT_TRUE(Enabled(std::string(kTitles) + ".OkButton"));
    ASSERT_TRUE(Answer(std::string(kTitles) + ".OkButton"));
    // A title equal to its default travels as an empty string. Of the eight entries just rank 5
    // was really changed, although the boxes of ranks 0 and 3 were touched as well.
    EXPECT_THAT(SentTitles(), ElementsAre("", "", "", "", "", "Captain X", "", ""));
    // The pane takes its callback off the button when the dialog is answered, so a later press of
    // this button does not reach it.
    EXPECT_FALSE(Widget(std::string(kTitles) + ".OkButton")->HasCallback(outfitPane));
}

TEST_F(OutfitEditorsTest, TheMessageIsSentTrimmedAndCannotGrowPast256Units)
{
    OpenPane();
    const std::string input = "Dialogs.OutfitMessageEditor.TextInput";
    ASSERT_TRUE(Click("hud.OutfitPane.MessageButton"));
    ASSERT_TRUE(Widget("Dialogs.OutfitMessageEditor")->IsVisible());
    EXPECT_EQ(BoxText(input), "Hold the line");
    Box(input)->SetLocalText(UIString());
    // With the box empty and the caret at the start, all 300 characters are typed into free space,
    // and the box stops taking them at 256.
    Box(input)->MoveCaretToStart();
    testkit::TypeCharacters(std::string(300, 'm'));
    EXPECT_EQ(BoxText(input).size(), 256u);
    ASSERT_TRUE(Answer("Dialogs.OutfitMessageEditor.Cancel"));
    EXPECT_THAT(comm.sent, IsEmpty());

    ASSERT_TRUE(Click("hud.OutfitPane.MessageButton"));
    // The blanks at both ends and the tab are removed before sending; the blanks between the words
    // stay.
    Box(input)->SetLocalText(u"  Regroup at dawn \t");
    ASSERT_TRUE(Answer("Dialogs.OutfitMessageEditor.Ok"));
    EXPECT_THAT(Requests(), ElementsAre("142 0 Regroup at dawnshut"));
}

// The creation pane's status text after the frame.
class OutfitCreationPaneTest : public OutfitPaneTest {
protected:
    void SetUp() override
    {
        OutfitPaneTest::SetUp();
        hud->ShowOutfitCreationPane();
        ASSERT_TRUE(creation->IsVisible());
    }
    // Sets the clock before running the frame, because the frame computes the countdown from the
    // clock.
    void At(uint32_t now)
    {
        Timer::Instance()->SetMilliseconds(now);
        hud->UpdateFrame(0.016f);
    }
    std::string Status() const { return Shown("OutfitCreationPane.CreationStatus"); }
    UIColor StatusColour() const { return Text("OutfitCreationPane.CreationStatus")->GetTextColor(); }
};

TEST_F(OutfitCreationPaneTest, TheCountdownRoundsToTheNearestSecondAcrossTheClocksWrap)
{
    struct Case {
        uint32_t start;
        uint32_t remaining;
        uint32_t elapsed;
        const char* shown;
    };
    // Half a second is added before dividing: 299600 gives 300100 / 1000 = 300 s, and 59499 gives
    // 59 s. When more time has passed than remained, the text stays at zero. The start 0xFFFFFF00
    // lies 256 ms before the 32-bit clock wraps: 1000 ms later it reads 744, and the unsigned
    // difference is still 1000, leaving 500 ms, which rounds to 1 s.
    const Case cases[] = {{1000, 299600, 0, "5 min 00 s"},        {1000, 299600, 100, "5 min 00 s"},
                          {5000, 59499, 0, "0 min 59 s"},         {5000, 499, 0, "0 min 00 s"},
                          {5000, 1000, 4000, "0 min 00 s"},       {0xFFFFFF00u, 299600, 0, "5 min 00 s"},
                          {0xFFFFFF00u, 1500, 1000, "0 min 01 s"}};
    for (const Case& c : cases) {
        // The clock has to stand at the start time before ShowRemainingTime, since the count runs
        // from that moment.
        At(c.start);
        creation->ShowRemainingTime(c.remaining);
        At(c.start + c.elapsed);
        EXPECT_EQ(Status(), c.shown) << c.start << " " << c.remaining;
        // Red and blue both at 255 rule out the two result colours, of which green has 64 in both
        // and red has 64 in blue.
        EXPECT_EQ(StatusColour().r, 255);
        EXPECT_EQ(StatusColour().b, 255);
    }
}

TEST_F(OutfitCreationPaneTest, AResultStopsTheCountAndANewTimeRestartsIt)
{
    At(1000);
    creation->ShowRemainingTime(10000);
    // The clock has not moved; this frame is there to write the countdown into the status text.
    At(1000);
    EXPECT_EQ(Status(), "0 min 10 s");
    EXPECT_TRUE(Enabled("hud.OutfitCreationPane.CancelButton"));

    creation->ShowResult(true);
    // A second passes with a frame, and the result is still shown: a running count would have
    // overwritten it.
    At(2000);
    EXPECT_EQ(Status(), "founded");
    EXPECT_EQ(StatusColour().r, 64);
    EXPECT_EQ(StatusColour().g, 255);
    EXPECT_FALSE(Enabled("hud.OutfitCreationPane.CancelButton"));
    creation->ShowResult(false);
    // No frame runs between the call and this check, so ShowResult sets the text itself.
    EXPECT_EQ(Status(), "failed");
    EXPECT_EQ(StatusColour().r, 255);
    EXPECT_EQ(StatusColour().g, 64);

    creation->ShowRemainingTime(5000);
    At(2000);
    EXPECT_EQ(Status(), "0 min 05 s");

    // Hidden, the text stands still.
    creation->SetVisible(false);
    // Two seconds have passed, and a count still being drawn would show 3 s.
    At(4000);
    EXPECT_EQ(Status(), "0 min 05 s");
}

TEST_F(OutfitCreationPaneTest, OkAndCloseOnlyHideWhileCancelWithdraws)
{
    for (const char* button : {"OkButton", "CloseButton"}) {
        // Both buttons hide the pane, so it is shown again for each round.
        hud->ShowOutfitCreationPane();
        ASSERT_TRUE(Click(std::string("hud.OutfitCreationPane.") + button));
        EXPECT_FALSE(creation->IsVisible()) << button;
        EXPECT_THAT(comm.sent, IsEmpty()) << button;
    }
    // A founding member still in creation leaves.
    State(OutfitEventMessage::kBeginBatch, 77, false, 0, 200000);
    Member(1, u"Me", 0);
    Standing(1, 0, true);
    State(OutfitEventMessage::kEndBatch, 77, false, 0, 200000);
    hud->ShowOutfitCreationPane();
    EXPECT_EQ(Shown("OutfitCreationPane.SquadName"), "Red Dawn");
    // Clears the record so that the request compared below is the one Cancel sends.
    comm.sent.clear();
    ASSERT_TRUE(Click("hud.OutfitCreationPane.CancelButton"));
    EXPECT_FALSE(creation->IsVisible());
    EXPECT_THAT(Requests(), ElementsAre("140 6 1 0 | from 1"));
}

} // namespace
} // namespace outfittest
