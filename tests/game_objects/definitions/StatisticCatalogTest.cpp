// The statistic type catalogue, the names it gives the message dumps, and the counter block.
#include "game_objects/definitions/StatisticCatalog.h"
#include "game_objects/definitions/StatisticCounterTable.h"

#include "messages/CharacterStatusMessages.h"
#include "messages/StatisticNames.h"
#include "support/NamePrinter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks three things that share one numbering of statistic types, 0 to 30. The catalogue maps
// names to indexes and indexes to categories and names; building it also supplies the names that
// message dumps print. The counter table is addressed by the same index, plus a counter and an
// empire.
InternedName N(const char* text)
{
    return InternedName(text);
}

TEST(StatisticCatalog, LooksUpByIndexAndByNameInAnyCase)
{
    struct Row {
        int32_t index;
        int32_t category;
        const char* name;
    };
    // Indexes 4 and 5, and 11 and 12, stand on either side of a change of category. Index 30
    // returns to category 1, so the categories are not one rising sequence.
    const Row rows[] = {
        {0, 0, "empire_issue"},
        {4, 0, "mechanized_assault_suit"},
        {5, 1, "capture_facility"},
        {9, 2, "Manned_Turret"},
        {11, 2, "terminals"},
        {12, 3, "ams"},
        {29, 3, "ANT"},
        {30, 1, "capture_tower"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(GetStatisticIndex(N(row.name)), row.index) << row.name;
        EXPECT_EQ(GetStatisticCategory(row.index), row.category) << row.name;
        EXPECT_EQ(GetStatisticName(row.index), N(row.name)) << row.name;
    }
    // -1 and 31 lie just outside the valid range, 1000 far outside it.
    for (const int32_t index : {-1, 31, 1000}) {
        EXPECT_EQ(GetStatisticName(index), N("null")) << index;
        EXPECT_EQ(GetStatisticCategory(index), -1) << index;
    }
    EXPECT_EQ(GetStatisticIndex(N("tank")), -1);
    // "null" is the answer for a bad index, not an entry, so it must not lead back to one.
    EXPECT_EQ(GetStatisticIndex(N("null")), -1);
}

TEST(StatisticCatalog, MessageDumpsPrintTheInstalledNames)
{
    // Built before the names are fetched, so that the dumps below resolve indexes through the
    // catalogue.
    BuildStatisticCatalog();
    const StatisticNames& names = CurrentStatisticNames();
    EXPECT_EQ(names.GetName(12), GetStatisticName(12).Text());
    EXPECT_STREQ(names.GetName(31), "null");

    std::string text;
    AvatarStatisticsMessage tower(AvatarStatisticsMessage::kIncrement, 0, 30, {1, 2, 3});
    tower.Dump(text);
    EXPECT_NE(text.find("statistic: capture_tower"), std::string::npos) << text;
    text.clear();
    // 31 is one past the last type; the dump must print the fallback name.
    AvatarStatisticsMessage unknown(AvatarStatisticsMessage::kSet, 0, 31, {});
    unknown.Dump(text);
    EXPECT_NE(text.find("statistic: null"), std::string::npos) << text;
}

TEST(StatisticCounterTable, StartsAtZeroAndResets)
{
    StatisticCounterTable table;
    EXPECT_EQ(StatisticCounterTable::kCounterCount, 186);
    int counters = 0;
    for (int32_t statistic = 0; statistic < kStatisticTypeCount; ++statistic) {
        for (int32_t counter = 0; counter < 2; ++counter) {
            for (int32_t empire = 0; empire < 3; ++empire) {
                uint32_t* value = table.Counter(statistic, counter, empire);
                ASSERT_NE(value, nullptr);
                // Cells are numbered as they are visited, so if two index triples shared a cell,
                // the second visit would find a number instead of zero.
                EXPECT_EQ(*value, 0u);
                *value = static_cast<uint32_t>(++counters);
            }
        }
    }
    // 31 types times 2 counters times 3 empires makes 186; the last cell visited, (30, 1, 2),
    // therefore holds 186.
    EXPECT_EQ(counters, 186);
    EXPECT_EQ(*table.Counter(30, 1, 2), 186u);
    table.Reset();
    for (int32_t statistic = 0; statistic < kStatisticTypeCount; ++statistic)
        EXPECT_EQ(*table.Counter(statistic, 1, 2), 0u);

    // Each row has one index out of range and the other two valid, so every bound is tested by
    // itself.
    const int32_t outside[][3] = {{-1, 0, 0}, {31, 0, 0}, {0, 2, 0}, {0, -1, 0}, {0, 0, 3}, {0, 0, -1}};
    for (const auto& at : outside)
        EXPECT_EQ(table.Counter(at[0], at[1], at[2]), nullptr) << at[0] << ' ' << at[1] << ' ' << at[2];
}

} // namespace
