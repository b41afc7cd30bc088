// The player statistics store and the statistics pane on the shipped markup: server updates applied to the
// two tables, the pane's empire columns, totals, row order and change-only writes, following the player's
// avatar, and the tabs.
#include "PlayerPanesHarness.h"

#include "game_objects/definitions/StatisticCatalog.h"
#include "messages/CharacterStatusMessages.h"
#include "ui/core/UIMessage.h"
#include "ui/core/UINotification.h"
#include "ui/widgets/UICheckbox.h"
#include "ui/widgets/UIImage.h"
#include "ui/widgets/UIImageStyle.h"
#include "vlclient/hud/PlayerStatistics.h"

#include <gtest/gtest.h>

namespace hudtest {
namespace {

// Paths are relative to the HUD page; the clicks further down use the same paths with "hud." in
// front.
constexpr const char* kKillList = "StatisticsPane.KillStats.KillStatsListbox";
constexpr const char* kFacilityList = "StatisticsPane.FacilityStats.FacilityStatsListbox";

// The catalogue supplies the index, so tests select a statistic by name. The expected report
// strings still spell indexes out: "1/1" there is agile_armor with kind 1.
int32_t Statistic(const char* name)
{
    return GetStatisticIndex(InternedName(name));
}

// Takes the statistic before the kind, while the message's constructor wants them the other way
// round. Both are int32_t, so a swap would compile. Action 0 sets the baseline, 1 adds to the
// current table and 2 subtracts from it; the three values belong to empires 0, 1 and 2.
AvatarStatisticsMessage Update(int32_t action, int32_t statistic, int32_t kind, std::array<int32_t, 3> values)
{
    return AvatarStatisticsMessage(action, kind, statistic, values);
}

// A statistics pane that notes what the store reports to it.
class ReportedPane final : public HUDStatisticsPane {
public:
    using HUDStatisticsPane::HUDStatisticsPane;
    // "Old" is the store's baseline table and "new" its current one. Both overrides note the call
    // and then pass it on, so the real rows are still updated.
    void SetOldCounts(int32_t statistic, int32_t kind, const PlayerStatistics::Counts& counts) override
    {
        Note("old", statistic, kind, counts);
        HUDStatisticsPane::SetOldCounts(statistic, kind, counts);
    }
    void SetNewCounts(int32_t statistic, int32_t kind, const PlayerStatistics::Counts& counts) override
    {
        Note("new", statistic, kind, counts);
        HUDStatisticsPane::SetNewCounts(statistic, kind, counts);
    }
    // Kept in order of arrival, with the counts by empire number and not in the pane's column
    // order.
    std::vector<std::string> reports;

private:
    void Note(const char* table, int32_t statistic, int32_t kind, const PlayerStatistics::Counts& counts)
    {
        // The counts are the table's values after the update, not the change: adding 5,0,2 to
        // 1,1,1 gives "new 1/1 6,1,3".
        reports.push_back(std::string(table) + " " + std::to_string(statistic) + "/" + std::to_string(kind) +
                          " " + std::to_string(counts[0]) + "," + std::to_string(counts[1]) + "," +
                          std::to_string(counts[2]));
    }
};

// Counts the property writes of one row.
class WriteCounter final : public UINotification {
public:
    // One notification counts as one write, whichever property it concerns.
    void Notify(UINotificationServer*, UIBaseObject*, int) override { ++writes; }
    int writes = 0;
};

// Updates applied to the fixture's own store reach the pane through SetOldCounts and SetNewCounts.
// When the pane refills its rows it reads the process's store instead, so a test that changes the
// empire has to apply its update again afterwards.
class HUDStatisticsPaneTest : public PlayerPanesHarness {
protected:
    // A statistic without a title here shows its key in brackets, such as
    // "(@Stat_Kill_manned_turret)"; the order test relies on having both sorts.
    HUDStatisticsPaneTest()
    {
        // Titles out of the catalogue's order, to show the sorted block follows them.
        table += "@Stat_Kill_vanguard=Armoured tank\n"
                 "@Stat_Kill_ams=Respawn truck\n"
                 "@Stat_Kill_ant=Resource hauler\n"
                 "@Stat_Kill_agile_armor=Agile\n"
                 "@Stat_Hack_door=Doors\n"
                 "@Stat_Kill_generator=Door\n";
    }
    void AddClasses(HUDClasses& classes) override
    {
        // The base registers its classes first, so that the assignment below is the one that
        // stays.
        PlayerPanesHarness::AddClasses(classes);
        classes.statisticsPane = [this](HUD& owner) {
            auto made = std::make_unique<ReportedPane>(&owner);
            // Both raw pointers refer to the one pane, whose ownership passes to the caller with
            // the returned unique_ptr.
            statistics = reported = made.get();
            return made;
        };
    }
    // A row is found by statistic and kind together, so one statistic can have a row for each
    // kind: door hacks are kind 0, kills kind 1. The result is null when the list has no such row.
    UIData* KillRow(const char* name, int32_t kind = 1) const
    {
        return Rows(kKillList)->FindDataById(HUDStatisticsPane::RowId(Statistic(name), kind));
    }
    // The table name is the column's suffix: "old" reads empire0old, empire1old, empire2old and
    // totalold. empire0 is the player's own empire, whatever its number.
    std::vector<std::string> Counts(const UIData& row, const char* table) const
    {
        std::vector<std::string> counts;
        for (const char* column : {"empire0", "empire1", "empire2", "total"})
            counts.push_back(Property(row, (std::string(column) + table).c_str()));
        return counts;
    }
    void Open() { hud->ShowStatisticsPane(); }

    PlayerStatistics store;
    ReportedPane* reported = nullptr;
};

TEST_F(HUDStatisticsPaneTest, IncrementsWrapDecrementsStopAtZeroAndSetsFillTheBaseline)
{
    const int32_t agile = Statistic("agile_armor");
    // A failed lookup would send the whole test to an out-of-range index, so it stops here.
    ASSERT_GE(agile, 0);
    AvatarStatisticsMessage start = Update(1, agile, 1, {1, 1, 1});
    store.Apply(start);
    AvatarStatisticsMessage raise = Update(1, agile, 1, {5, 0, 2});
    store.Apply(raise);
    // Applied to 6,1,3 this gives 0,0,3: 6 less 10 stops at zero, 1 less 1 is zero, and 3 is left
    // alone.
    AvatarStatisticsMessage lower = Update(2, agile, 1, {10, 1, 0});
    AvatarStatisticsMessage set = Update(0, agile, 1, {4, 5, 6});
    const auto counts = [&](PlayerStatistics::Table table) {
        return std::vector<uint32_t>{store.GetCount(table, agile, 1, 0), store.GetCount(table, agile, 1, 1),
                                     store.GetCount(table, agile, 1, 2)};
    };
    EXPECT_EQ(counts(PlayerStatistics::kCurrent), (std::vector<uint32_t>{6, 1, 3}));
    store.Apply(lower);
    EXPECT_EQ(counts(PlayerStatistics::kCurrent), (std::vector<uint32_t>{0, 0, 3}));
    // A set touches only the baseline, so the current table must still read 0,0,3 afterwards.
    store.Apply(set);
    EXPECT_EQ(counts(PlayerStatistics::kBaseline), (std::vector<uint32_t>{4, 5, 6}));
    EXPECT_EQ(counts(PlayerStatistics::kCurrent), (std::vector<uint32_t>{0, 0, 3}));

    // The values are unsigned 32-bit: an increment past the top wraps.
    AvatarStatisticsMessage top = Update(0, agile, 0, {-1, 0, 0});
    store.Apply(top);
    AvatarStatisticsMessage toTop = Update(1, agile, 0, {-1, 0, 0});
    store.Apply(toTop);
    // 4294967295 plus 2 is 1 modulo 2^32.
    AvatarStatisticsMessage past = Update(1, agile, 0, {2, 0, 0});
    store.Apply(past);
    EXPECT_EQ(store.GetCount(PlayerStatistics::kBaseline, agile, 0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(store.GetCount(PlayerStatistics::kCurrent, agile, 0, 0), 1u);

    // Each applied message makes exactly one report, in the order of the calls.
    EXPECT_EQ(reported->reports, (std::vector<std::string>{"new 1/1 1,1,1", "new 1/1 6,1,3", "new 1/1 0,0,3",
                                                           "old 1/1 4,5,6", "old 1/0 4294967295,0,0",
                                                           "new 1/0 4294967295,0,0", "new 1/0 1,0,0"}));
}

TEST_F(HUDStatisticsPaneTest, OutOfRangeIndexesStoreNothingAndReportZerosAndOtherActionsNothing)
{
    struct Case {
        int32_t action, statistic, kind;
        const char* report;
    };
    // Statistic 31, kind 2 and statistic -1 each lie just outside their range and are still
    // reported, with zeros. Actions 3 and -1 come with valid indexes, so their silence is due to
    // the action alone.
    for (const Case& c :
         {Case{1, 31, 1, "new 31/1 0,0,0"}, Case{0, 2, 2, "old 2/2 0,0,0"}, Case{2, -1, 0, "new -1/0 0,0,0"},
          Case{3, 2, 1, nullptr}, Case{-1, 2, 1, nullptr}}) {
        // Packs the case into one number for the failure text: action 1, statistic 31, kind 1
        // gives 1311.
        SCOPED_TRACE(c.action * 1000 + c.statistic * 10 + c.kind);
        // Each case is compared with the whole list, so earlier reports have to go.
        reported->reports.clear();
        AvatarStatisticsMessage message = Update(c.action, c.statistic, c.kind, {5, 6, 7});
        store.Apply(message);
        EXPECT_EQ(reported->reports,
                  c.report != nullptr ? std::vector<std::string>{c.report} : std::vector<std::string>{});
    }
    // Adding the two tables checks both at once: no case may have left its 5, 6 or 7 in a slot.
    // The assertion ends the test at the first slot that differs.
    for (int32_t statistic = 0; statistic < PlayerStatistics::kStatisticCount; ++statistic)
        for (int32_t kind = 0; kind < 2; ++kind)
            for (int32_t empire = 0; empire < 3; ++empire)
                ASSERT_EQ(store.GetCount(PlayerStatistics::kCurrent, statistic, kind, empire) +
                              store.GetCount(PlayerStatistics::kBaseline, statistic, kind, empire),
                          0u);
}

TEST_F(HUDStatisticsPaneTest, AnNCPlayerSeesHisEmpireFirstAndTotalsOverTheEnemiesOnly)
{
    Player(1);
    Open();
    ASSERT_EQ(statistics->GetEmpire(), 1);
    // The logo styles are written "Mini_Logo" in the markup: the lookup ignores case.
    auto* root = hud->GetPage()->GetRoot();
    const UIBaseObject* nc = root->GetObjectFromPath("/Icons.HUD.Mini_Logo_NC", UITypeImageStyle);
    const UIBaseObject* vs = root->GetObjectFromPath("/Icons.HUD.Mini_Logo_VS", UITypeImageStyle);
    const UIBaseObject* tr = root->GetObjectFromPath("/Icons.HUD.Mini_Logo_TR", UITypeImageStyle);
    // A style that was not found is null and would compare equal to an image without a style.
    ASSERT_NE(nc, nullptr);
    for (const char* page : {"StatisticsPane.KillStats.", "StatisticsPane.FacilityStats."}) {
        std::vector<const UIBaseObject*> shown;
        for (const char* logo : {"Empire0Logo", "Empire1Logo", "Empire2Logo"}) {
            auto* image = Find<UIImage>(std::string(page) + logo);
            ASSERT_NE(image, nullptr);
            EXPECT_TRUE(image->IsVisible());
            shown.push_back(image->GetStyle());
        }
        // Styles are compared by address. For empire 1 the columns run 1, 2, 0, which is NC, VS,
        // TR.
        EXPECT_EQ(shown, (std::vector<const UIBaseObject*>{nc, vs, tr}));
    }

    AvatarStatisticsMessage set = Update(0, Statistic("agile_armor"), 1, {5, 7, 9});
    store.Apply(set);
    AvatarStatisticsMessage raise = Update(1, Statistic("agile_armor"), 1, {1, 2, 3});
    store.Apply(raise);
    UIData* row = KillRow("agile_armor");
    ASSERT_NE(row, nullptr);
    // The set 5,7,9 is by empire number; in column order it reads 7,9,5. The total leaves out the
    // player's own 7: 9 plus 5 is 14. The current table works alike: 1,2,3 shows as 2,3,1 with 3
    // plus 1 as total.
    EXPECT_EQ(Counts(*row, "old"), (std::vector<std::string>{"7", "9", "5", "14"}));
    EXPECT_EQ(Counts(*row, "new"), (std::vector<std::string>{"2", "3", "1", "4"}));
}

TEST_F(HUDStatisticsPaneTest, AnUnchangedCounterWritesNothingAndRowlessUpdatesChangeNothing)
{
    Player(0);
    Open();
    UIData* row = KillRow("agile_armor");
    ASSERT_NE(row, nullptr);
    WriteCounter counter;
    // Attached after Open, so the writes that filled the row are not counted.
    row->Attach(&counter);
    AvatarStatisticsMessage set = Update(0, Statistic("agile_armor"), 1, {0, 3, 0});
    store.Apply(set);
    // One column and the total changed.
    EXPECT_EQ(counter.writes, 2);
    // The same values again: no column differs from what the row shows, so the count stays at 2.
    store.Apply(set);
    EXPECT_EQ(counter.writes, 2);
    // The counter is a local, so the row must let go of it before it leaves scope.
    row->Detach(&counter);

    // Drop pods have no row, and door kills neither (doors count as hacks).
    for (UIDataSource* rows : {Rows(kKillList), Rows(kFacilityList)}) {
        ASSERT_NE(rows, nullptr);
        EXPECT_EQ(rows->FindDataById(HUDStatisticsPane::RowId(Statistic("droppod"), 1)), nullptr);
        EXPECT_EQ(rows->FindDataById(HUDStatisticsPane::RowId(Statistic("door"), 1)), nullptr);
    }
    // Taken after the update to agile_armor, so the column already holds a 3; a stray 4 from
    // either update below would show as a difference.
    const std::vector<std::string> before = Column(kKillList, "empire1old");
    AvatarStatisticsMessage droppod = Update(0, Statistic("droppod"), 1, {4, 4, 4});
    store.Apply(droppod);
    AvatarStatisticsMessage doorKills = Update(0, Statistic("door"), 1, {4, 4, 4});
    store.Apply(doorKills);
    EXPECT_EQ(Column(kKillList, "empire1old"), before);
    // The door row exists for kind 0 only. An update for kind 1 must not land in it, although the
    // statistic is the same.
    EXPECT_EQ(Property(*Rows(kFacilityList)->FindDataById(HUDStatisticsPane::RowId(Statistic("door"), 0)),
                       "empire1old"),
              "0");
}

TEST_F(HUDStatisticsPaneTest, TheFixedBlocksKeepTheirOrderAndTheOthersFollowTheTitles)
{
    Player(2);
    // Turns names into row ids, as text, so that they can be compared with the ids read back from
    // the list.
    const auto names = [](const std::vector<const char*>& list, int32_t kind) {
        std::vector<std::string> ids;
        for (const char* name : list)
            ids.push_back(std::to_string(HUDStatisticsPane::RowId(Statistic(name), kind)));
        return ids;
    };
    std::vector<std::string> kill = names(
        {"infiltration_suit", "empire_issue", "agile_armor", "reinforced_armor", "mechanized_assault_suit"},
        1);
    // The separator between the fixed block and the sorted one has row id 0. With the five armours
    // before it, the first block is six rows long.
    kill.push_back("0");
    // Titled "Armoured tank", "Respawn truck" and "Resource hauler" (last, in the titles' order); the rest
    // show their keys in brackets, which sort before letters.
    for (const std::string& id :
         names({"quadassault", "quadstealth", "rirarodo", "apc", "dropship", "lightgunship", "lightning",
                "mediumtransport", "mosquito", "prowler", "threemanheavybuggy", "two_man_assault_buggy",
                "twomanheavybuggy", "twomanhoverbuggy", "vanguard", "ams", "ant"},
               1))
        kill.push_back(id);
    // The layout is: rows 0 to 5 fixed block and separator, 6 to 19 the fourteen bracketed keys,
    // 20 to 22 the three titled vehicles. Adding a vehicle or a title to the test moves these
    // bounds.
    std::vector<std::string> shown;
    for (UIData* row : Rows(kKillList)->GetItems())
        shown.push_back(std::to_string(row->id));
    // The bracketed keys sort among themselves by their text.
    std::vector<std::string> expectedBracketed(kill.begin() + 6, kill.begin() + 6 + 14);
    std::vector<std::string> shownBracketed(shown.begin() + 6, shown.begin() + 6 + 14);
    // Sorting both sides drops the order inside the bracketed block, so only its membership is
    // checked.
    std::sort(expectedBracketed.begin(), expectedBracketed.end());
    std::sort(shownBracketed.begin(), shownBracketed.end());
    EXPECT_EQ(std::vector<std::string>(shown.begin(), shown.begin() + 6),
              std::vector<std::string>(kill.begin(), kill.begin() + 6));
    EXPECT_EQ(shownBracketed, expectedBracketed);
    // "Resource hauler" comes before "Respawn truck" because they first differ at the fourth
    // letter, o before p.
    EXPECT_EQ(std::vector<std::string>(shown.begin() + 20, shown.end()),
              names({"vanguard", "ant", "ams"}, 1));
    EXPECT_EQ(Column(kKillList, "Internationalize")[20], "Armoured tank");

    // The facility list: the captures, then "Door" (a generator kill) before "Doors" (door hacks): the
    // shorter prefix first.
    const std::vector<std::string> facility = Column(kFacilityList, "Internationalize");
    // Asserted before the fixed indexes below are used, since a shorter list would make them run
    // past its end.
    ASSERT_EQ(facility.size(), 9u);
    EXPECT_EQ(facility[0], "(@Stat_Hack_capture_facility)");
    EXPECT_EQ(facility[3], "-");
    EXPECT_EQ(std::vector<std::string>(facility.begin() + 4, facility.begin() + 6),
              (std::vector<std::string>{"(@Stat_Kill_manned_turret)", "(@Stat_Kill_respawn_tube)"}));
    EXPECT_EQ(std::vector<std::string>(facility.end() - 2, facility.end()),
              (std::vector<std::string>{"Door", "Doors"}));
}

TEST_F(HUDStatisticsPaneTest, WithoutAnAvatarTheListsHideUntilThePlayerGetsOneAndChangesEmpire)
{
    Open();
    // -1 stands for no avatar. Without an own empire there is no first column, so the list and the
    // logos stay hidden.
    EXPECT_EQ(statistics->GetEmpire(), -1);
    EXPECT_FALSE(Find(kKillList)->IsVisible());
    EXPECT_FALSE(Find("StatisticsPane.KillStats.Empire0Logo")->IsVisible());

    // The player's avatar arrives while the pane is shown; then it changes empire.
    Avatar* soldier = Player(2);
    // This update is lost again when SetEmpire makes the pane refill its rows, hence the second
    // Apply below.
    AvatarStatisticsMessage set = Update(0, Statistic("agile_armor"), 1, {1, 2, 3});
    store.Apply(set);
    soldier->SetEmpire(0);
    EXPECT_EQ(statistics->GetEmpire(), 0);
    EXPECT_TRUE(Find(kKillList)->IsVisible());
    // The columns follow the new empire; the counters were read again from the process's store, which the
    // test's own store is not: only the test's later update shows.
    store.Apply(set);
    // For empire 0 the columns keep the numeric order, and the total is 2 plus 3.
    EXPECT_EQ(Counts(*KillRow("agile_armor"), "old"), (std::vector<std::string>{"1", "2", "3", "5"}));

    // Hidden, the pane no longer follows the avatar.
    hud->HideStatisticsPane();
    // Had the hidden pane still been listening, GetEmpire would now give 1.
    soldier->SetEmpire(1);
    EXPECT_EQ(statistics->GetEmpire(), 0);
}

TEST_F(HUDStatisticsPaneTest, TheTabsSwitchByClickAndTheSelectedOneCannotBeClickedOff)
{
    Player(0);
    Open();
    auto* killTab = Find<UICheckbox>("StatisticsPane.KillTab");
    auto* facilityTab = Find<UICheckbox>("StatisticsPane.FacilityTab");
    ASSERT_NE(killTab, nullptr);
    ASSERT_NE(facilityTab, nullptr);
    EXPECT_TRUE(killTab->IsChecked());
    // The selected tab takes no input, which is what keeps a click from unchecking it.
    EXPECT_FALSE(killTab->GetsInput());
    EXPECT_TRUE(Find("StatisticsPane.KillStats")->IsVisible());

    Click("hud.StatisticsPane.FacilityTab");
    EXPECT_TRUE(facilityTab->IsChecked());
    EXPECT_FALSE(killTab->IsChecked());
    // Input must come back once the tab is deselected, or the click that returns to it would do
    // nothing.
    EXPECT_TRUE(killTab->GetsInput());
    EXPECT_FALSE(Find("StatisticsPane.KillStats")->IsVisible());
    EXPECT_TRUE(Find("StatisticsPane.FacilityStats")->IsVisible());

    // A second click on the tab that is already selected must leave it checked.
    Click("hud.StatisticsPane.FacilityTab");
    EXPECT_TRUE(facilityTab->IsChecked());
    Click("hud.StatisticsPane.KillTab");
    EXPECT_TRUE(Find("StatisticsPane.KillStats")->IsVisible());

    Click("hud.StatisticsPane.CloseButton");
    EXPECT_FALSE(Find("StatisticsPane")->IsVisible());
}

} // namespace
} // namespace hudtest
