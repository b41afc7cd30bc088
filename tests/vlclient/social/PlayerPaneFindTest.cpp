// The player pane's find page, clicked as a player: the criteria dialog, the search and its timer, the
// result rows, tells, the information dialog and the looking-for-squad switch.
#include "PlayerPaneFixture.h"

#include "vlclient/hud/HUDOKDialog.h"

#include <gmock/gmock.h>

namespace playerpanetest {
namespace {

using testing::ElementsAre;

// The three list boxes are given by full path because RowTexts, ClickRow and SourceOf look them up
// with Widget, while W adds "hud.PlayerPane." itself.
const std::string kCriteria = "Dialogs.AvatarSearchCriteria.CriteriaListbox";
const std::string kFind = "hud.PlayerPane.FindPage.FindListbox";
const std::string kInfo = "Dialogs.AvatarSearchPlayerInfo.InfoListbox";

// Bits of the criteria mask, tested against both what the server reads and what the pane keeps.
// Empire issue is not among the certifications SetUp adds, yet it has a row of its own and its bit
// is sent with the rest.
constexpr uint32_t kStandard = 1u << 0;
constexpr uint32_t kBuggy = 1u << 9;
constexpr uint32_t kMedical = 1u << 26;
constexpr uint32_t kEmpireIssue = 1u << 19;

// Each test opens the find page, clicks rows or buttons, then checks three places: the rows in the
// list's data source, the messages caught in comm.sent, and the state held by the pane or the
// avatar.
class PlayerPaneFindTest : public PlayerPaneTest {
protected:
    void SetUp() override
    {
        // The base creates the avatar, so it has to run before certifications can be added.
        PlayerPaneTest::SetUp();
        for (const char* name : {"standard_assault", "Medical", "buggy_assault"})
            avatar->AddCertification(InternedName(name));
    }
    // Leaves the criteria dialog open and unanswered. Open has emptied comm.sent and the journal
    // by then, so what a test finds there comes from the search button or later.
    void OpenCriteria()
    {
        Open("FindTab");
        ASSERT_TRUE(Click("hud.PlayerPane.FindPage.SearchButton"));
        ASSERT_TRUE(Widget("Dialogs.AvatarSearchCriteria")->IsVisible());
    }
    // Headings carry no IsChecked property, so RowTexts gives "-" for them and the result still
    // lines up with the row numbers.
    std::vector<std::string> Checked() { return RowTexts(kCriteria, "IsChecked"); }
    // The criteria as the server reads the last 99 sent.
    uint32_t SentCriteria()
    {
        // The test compares before it decrements, so the unsigned index runs from size - 1 down to
        // 0 and an empty list is skipped. With 99 and 101 sent, index 1 does not unpack as
        // criteria and index 0 supplies the mask.
        for (size_t i = comm.sent.size(); i-- > 0;)
            if (auto message = comm.Unpacked<AvatarSearchCriteriaMessage>(i))
                return SearchCriteriaMask(message->GetCriteria());
        // Stands for "no criteria sent"; it differs from the masks the tests expect, 0 included.
        return 0xFFFFFFFF;
    }
};

TEST_F(PlayerPaneFindTest, APlayerWhoLeadsNoSquadPicksAtMostOneCertification)
{
    OpenCriteria();
    // These positions are the row numbers clicked below: 0 is the any row, 1, 3, 5 and 7 are
    // headings, and 2, 4, 6 and 8 are certifications.
    EXPECT_THAT(RowTexts(kCriteria),
                ElementsAre("Any", "Weapons", "Standard assault", "Armor", "Empire issue", "Vehicles",
                            "Buggy TR", "Equipment", "Medical"));
    EXPECT_THAT(RowTexts(kCriteria, "IsHeading"),
                ElementsAre("false", "true", "false", "true", "false", "true", "false", "true", "false"));
    EXPECT_THAT(Checked(), ElementsAre("true", "-", "false", "-", "false", "-", "false", "-", "false"));

    // The clicks build on one another, so their order matters: clicking 8 clears the check that
    // clicking 2 left, and the second click on 6 undoes the first.
    const struct {
        int row;
        std::vector<std::string> checked;
    } clicks[] = {
        {2, {"false", "-", "true", "-", "false", "-", "false", "-", "false"}},
        {8, {"false", "-", "false", "-", "false", "-", "false", "-", "true"}},
        // A heading changes nothing.
        {1, {"false", "-", "false", "-", "false", "-", "false", "-", "true"}},
        {0, {"true", "-", "false", "-", "false", "-", "false", "-", "false"}},
        // The any row cannot be unchecked by itself.
        {0, {"true", "-", "false", "-", "false", "-", "false", "-", "false"}},
        {6, {"false", "-", "false", "-", "false", "-", "true", "-", "false"}},
        // Unchecking the only certification leaves nothing checked.
        {6, {"false", "-", "false", "-", "false", "-", "false", "-", "false"}},
    };
    for (const auto& click : clicks) {
        ASSERT_TRUE(ClickRow(kCriteria, click.row));
        EXPECT_EQ(Checked(), click.checked) << click.row;
        // A click toggles the row's check but leaves no row selected in the list box.
        EXPECT_EQ(static_cast<UIListbox*>(Widget(kCriteria))->GetSelectedIndex(), -1);
    }
    // Starts at 1 so that the 0 expected below must have been written by ReadCriteria. Nothing is
    // checked at this point, and that still reads successfully as 0.
    uint32_t mask = 1;
    ASSERT_TRUE(pane->ReadCriteria(mask));
    EXPECT_EQ(mask, 0u);
}

TEST_F(PlayerPaneFindTest, ASquadLeaderPicksSeveralFromTheWholeCatalogueInTheEmpiresTexts)
{
    // Position 0 makes the player the leader; the looking-for-squad test puts "Lead" there and
    // "Me" at 1 to get a plain member.
    Add(1, u"Me", 0);
    OpenCriteria();
    const std::vector<std::string> rows = RowTexts(kCriteria);
    // One any row, 31 certifications and 4 headings make 36 rows, against 9 for the solo player,
    // who is offered just the certifications held.
    ASSERT_EQ(rows.size(), 1u + 31u + 4u);
    EXPECT_EQ(rows[0], "Any (leader)");
    // For a solo player the second click would clear the first; here both checks have to stay.
    ASSERT_TRUE(ClickRow(kCriteria, 2));
    ASSERT_TRUE(ClickRow(kCriteria, 3));
    const std::vector<std::string> checked = Checked();
    EXPECT_EQ(checked[0], "false");
    EXPECT_EQ(checked[2], "true");
    EXPECT_EQ(checked[3], "true");

    // Empires 0 to 2 pick the _tr, _nc and _vs texts. Empire 3 gets the key without a suffix,
    // which kPaneTexts lacks, so the key itself shows in parentheses.
    const struct {
        int32_t empire;
        const char* text;
    } empires[] = {{0, "Buggy TR"}, {1, "Buggy NC"}, {2, "Buggy VS"}, {3, "(@Cert_buggy_assault)"}};
    for (const auto& row : empires) {
        avatar->mEmpire = row.empire;
        // The empire is set straight on the field, so the rows are rebuilt by hand to take up the
        // new texts.
        pane->BuildCriteriaRows();
        UIString text;
        // The buggy's row is found by id 9, the same number as the bit in kBuggy, so the check
        // does not depend on its place in the longer list.
        ASSERT_TRUE(SourceOf(kCriteria)->FindDataById(9)->GetProperty("Internationalize", text));
        EXPECT_EQ(Narrow(text), row.text);
    }
}

TEST_F(PlayerPaneFindTest, YesSendsTheCriteriaThenTheSearchAndSearchWaitsFifteenSeconds)
{
    OpenCriteria();
    ASSERT_TRUE(Answer("Dialogs.AvatarSearchCriteria.Yes"));
    // The any row sends every listed certification but keeps 0.
    EXPECT_THAT(comm.Types(), ElementsAre(99, 101));
    EXPECT_EQ(SentCriteria(), kStandard | kEmpireIssue | kBuggy | kMedical);
    // Index 1 is the 101, as the order of types above has established.
    EXPECT_EQ(comm.Unpacked<AvatarSearchRequestMessage>(1)->GetAvatarGuid(), avatar->GetGuid());
    EXPECT_EQ(pane->GetCriteria(), 0u);
    EXPECT_FALSE(Enabled("FindPage.SearchButton"));
    // The two times lie one millisecond either side of 15000, which pins the length of the wait.
    hud->scheduler.RunUntil(14999);
    EXPECT_FALSE(Enabled("FindPage.SearchButton"));
    hud->scheduler.RunUntil(15001);
    EXPECT_TRUE(Enabled("FindPage.SearchButton"));

    // A single certification is kept; the next rows show it checked.
    comm.sent.clear();
    ASSERT_TRUE(Click("hud.PlayerPane.FindPage.SearchButton"));
    // Row 8 is Medical; checking it takes the check off the any row, so one bit is sent.
    ASSERT_TRUE(ClickRow(kCriteria, 8));
    ASSERT_TRUE(Answer("Dialogs.AvatarSearchCriteria.Yes"));
    EXPECT_EQ(SentCriteria(), kMedical);
    EXPECT_EQ(pane->GetCriteria(), kMedical);
    pane->BuildCriteriaRows();
    EXPECT_THAT(Checked(), ElementsAre("false", "-", "false", "-", "false", "-", "false", "-", "true"));

    // Detaching cancels the pending timer.
    EXPECT_TRUE(pane->IsSearchPending());
    // The second search started a new wait and the scheduler has not run since, so a timer is
    // still pending here. It must not be left to fire on a detached pane.
    pane->Detach();
    EXPECT_FALSE(pane->IsSearchPending());
    EXPECT_TRUE(pane->GetPendingEvents().empty());
}

TEST_F(PlayerPaneFindTest, ResultsAreGroupedSortedAndSuffixedForALeader)
{
    Add(1, u"Me", 0);
    Open("FindTab");
    Results(true,
            {{u"zed", 0, {}}, {u"Bob", kMedical, {}}, {u"Lead2", 0, {u"a", u"b"}}, {u"Lead1", 0, {u"x"}}});
    // Passing false adds to the first part, so amy has to be sorted in among rows that are already
    // there.
    Results(false, {{u"amy", kStandard | kMedical, {}}});
    // A result with squad names goes under Leaders, the others under Solo. Sorting ignores case:
    // by character code "Bob" would come before "amy". Two criteria bits give the any suffix, one
    // bit gives its own name, and zed's 0 gives none.
    EXPECT_THAT(RowTexts(kFind), ElementsAre("Leaders", "Lead1", "Lead2", "Solo", "amy  (Any Certification)",
                                             "Bob  (Medical)", "zed"));
    EXPECT_THAT(RowTexts(kFind, "Width"), testing::Each("460"));

    // A heading cannot be chosen.
    ASSERT_TRUE(ClickRow(kFind, 0));
    EXPECT_EQ(static_cast<UIListbox*>(Widget(kFind))->GetSelectedIndex(), -1);
    EXPECT_FALSE(Enabled("FindPage.MessageButton"));
    EXPECT_FALSE(Enabled("FindPage.InfoButton"));

    // Tell and information take the name without its suffix.
    ASSERT_TRUE(ClickRow(kFind, 5));
    ASSERT_TRUE(Enabled("FindPage.MessageButton"));
    ASSERT_TRUE(Click("hud.PlayerPane.FindPage.MessageButton"));
    EXPECT_THAT(journal, ElementsAre("tell Bob"));
    ASSERT_TRUE(Click("hud.PlayerPane.FindPage.InfoButton"));
    EXPECT_TRUE(Widget("Dialogs.AvatarSearchPlayerInfo")->IsVisible());
    EXPECT_EQ(Narrow(static_cast<UIText*>(Widget("Dialogs.AvatarSearchPlayerInfo.Title"))->GetLocalText()),
              "Bob");
    // The details list just the headings that have a matching certification, so Medical brings
    // Equipment and nothing else.
    EXPECT_THAT(RowTexts(kInfo), ElementsAre("Equipment", "Medical"));
    EXPECT_THAT(RowTexts(kInfo, "IsHeading"), ElementsAre("true", "false"));

    // A leader looking for any certification.
    ui->HideDialog();
    // Row 2 is Lead2: the names a and b appear under Squad, and criteria 0 reads as the leader's
    // any text.
    ASSERT_TRUE(ClickRow(kFind, 2));
    ASSERT_TRUE(Click("hud.PlayerPane.FindPage.InfoButton"));
    EXPECT_THAT(RowTexts(kInfo), ElementsAre("Squad", "a", "b", "Looking for", "Any (leader)"));

    // A first part replaces the results; seen by a player who leads no squad, solo rows are bare names.
    squads->ResetSquad();
    Results(true, {{u"Bob", kMedical, {}}});
    EXPECT_THAT(RowTexts(kFind), ElementsAre("Solo", "Bob"));
}

TEST_F(PlayerPaneFindTest, OnlyASquadLeaderOrASoloPlayerCanLookForASquad)
{
    Add(2, u"Lead", 0);
    Add(1, u"Me", 1);
    Open("FindTab");
    // The counter is static and may already have counted other dialogs, so the test compares with
    // the value before the click.
    const int32_t dialogs = HUDOKDialog::ShownCount();
    ASSERT_TRUE(Click("hud.PlayerPane.FindPage.LookingOn"));
    EXPECT_EQ(avatar->mSquadSearchActive, 0);
    EXPECT_EQ(HUDOKDialog::ShownCount(), dialogs + 1);
    // The refused click must not leave its mark: the checkbox goes back to unchecked and no
    // message is sent.
    EXPECT_FALSE(static_cast<UICheckbox*>(W("FindPage.LookingOn"))->IsChecked());
    EXPECT_TRUE(comm.sent.empty());

    squads->ResetSquad();
    ASSERT_TRUE(Click("hud.PlayerPane.FindPage.LookingOn"));
    EXPECT_EQ(avatar->mSquadSearchActive, 1);
    EXPECT_TRUE(Widget("Dialogs.AvatarSearchCriteria")->IsVisible());
    // Switching on sends the criteria while the dialog is still unanswered, and without a 101 no
    // search is started.
    EXPECT_THAT(comm.Types(), ElementsAre(99));
    EXPECT_TRUE(static_cast<UICheckbox*>(W("FindPage.LookingOn"))->IsChecked());
    EXPECT_FALSE(W("FindPage.LookingOn")->GetsInput());

    // The pair follows the avatar's flag however it changes.
    avatar->SetSquadSearchActive(0);
    EXPECT_TRUE(static_cast<UICheckbox*>(W("FindPage.LookingOff"))->IsChecked());
    avatar->SetSquadSearchActive(1);
    EXPECT_TRUE(static_cast<UICheckbox*>(W("FindPage.LookingOn"))->IsChecked());
    // Turns the search off from code rather than by a click, and reports true for having done so.
    ASSERT_TRUE(pane->StopLookingForSquad(avatar));
    EXPECT_EQ(avatar->mSquadSearchActive, 0);
}

// The player's object changes while the pane is shown: the new avatar's flag is followed at once, and a
// deleted avatar is let go of.
TEST_F(PlayerPaneFindTest, ANewPlayerAvatarIsWatchedAtOnceAndADeletedOneForgotten)
{
    Open("FindTab");
    // A second avatar, with a number other than the fixture's 20, so that the two can be told
    // apart.
    auto* other = static_cast<Avatar*>(manager->Create("soldier", 21));
    ASSERT_NE(other, nullptr);
    // The fixture's pane->player still points to the old avatar, so the pane has to take the new
    // one from the event.
    manager->NotifyEventObservers(ControlledObjectChangedEvent(other, avatar));
    EXPECT_EQ(pane->GetWatchedAvatar(), other);
    other->SetSquadSearchActive(1);
    EXPECT_TRUE(static_cast<UICheckbox*>(W("FindPage.LookingOn"))->IsChecked());
    avatar->SetSquadSearchActive(0);
    EXPECT_TRUE(static_cast<UICheckbox*>(W("FindPage.LookingOn"))->IsChecked());
    // The pane holds a plain pointer to this avatar, so it has to let go when the object is
    // destroyed. The test does not touch other again either.
    manager->DestroyGameObject(other, false);
    manager->Update();
    EXPECT_EQ(pane->GetWatchedAvatar(), nullptr);
    // Without a watched avatar the pair does nothing.
    ASSERT_TRUE(Click("hud.PlayerPane.FindPage.LookingOff"));
    EXPECT_EQ(avatar->mSquadSearchActive, 0);
}

TEST_F(PlayerPaneFindTest, AtMostAHundredResultsAreKeptPerGroup)
{
    Open("FindTab");
    // Eleven parts of ten make 110 solo results, ten over the limit. The names run from PAa to PKj
    // without a repeat, so duplicates cannot account for the lower count.
    for (int part = 0; part < 11; ++part) {
        std::vector<AvatarSearchResponseMessage::Avatar> found;
        for (int i = 0; i < 10; ++i)
            found.push_back(
                {u"P" + std::u16string(1, char16_t(u'A' + part)) + std::u16string(1, char16_t(u'a' + i)),
                 0,
                 {}});
        Results(part == 0, found);
    }
    EXPECT_EQ(pane->GetSoloResults().size(), HUDPlayerPane::kMaxResultsPerGroup);
    // The extra row is the Solo heading; with no leaders found, the other group adds no heading.
    EXPECT_EQ(RowTexts(kFind).size(), 1u + HUDPlayerPane::kMaxResultsPerGroup);
}

} // namespace
} // namespace playerpanetest
