// The global game properties: defaults, keywords, the numbered-key grammar and the implant slot ranks.
#include "game_objects/definitions/GameProperties.h"

#include "support/DefinitionsFixture.h"
#include "support/NamePrinter.h"
#include "utils/AsciiCase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Covers the global settings on three levels: the keyword table expanded by macros, the keys that
// end in a number, and the reader for implant slot ranks. A numbered key writes one entry of a
// list and fills any gap before it with zeros, each list having its own limits. A number outside
// the limits is dropped silently, whereas a key that fits no pattern is kept as a raw value. The
// reader in turn gives an answer for slots the list does not reach.
InternedName N(const char* text)
{
    return InternedName(text);
}

TEST(GameProperties, AnEmptyResourceGivesTheDefaults)
{
    // The resource exists but sets nothing, so loading it has to leave each member as it was
    // constructed.
    testkit::DefinitionsFixture defs;
    defs.Define("game_properties");
    const auto properties = defs.Load<GameProperties>("game_properties");
    ASSERT_NE(properties, nullptr);
#define CHECK_DEFAULT(member, type, def, parser) EXPECT_EQ(properties->member, type{def}) << #member;
    GAME_PROPERTIES_KEYWORDS(CHECK_DEFAULT)
#undef CHECK_DEFAULT
    EXPECT_EQ(properties->lava_damage, std::vector<int32_t>{0});
    // The lists are not plain table rows, so their starting contents are written out here; the two
    // grief lists begin empty.
    EXPECT_EQ(properties->implant_slot_ranks, (std::vector<int32_t>{0, 6, 12, 18}));
    EXPECT_TRUE(properties->grief_accumulator_multipliers.empty());
    EXPECT_TRUE(properties->grief_accumulator_min_grief_points.empty());
    EXPECT_EQ(properties->grief_level_4, 2000);
    EXPECT_EQ(properties->grief_multiplier_equipment, 0.125f);
    EXPECT_EQ(properties->player_interaction_range, 1.5f);
}

TEST(GameProperties, EveryTableKeywordFillsItsMemberWhateverItsCase){
// One text serves both number types: 33.5 stays whole in a float member and is cut to 33 in an
// integer one, which the conversion type(33.5) reproduces. The second text, "none", has to leave
// that value in place.
#define CHECK_KEYWORD(member, type, def, parser)                                                             \
    {                                                                                                        \
        GameProperties properties;                                                                           \
        properties.SetProperty(InternedName(AsciiUpperCopy(#member).c_str()), "33.5");                       \
        EXPECT_EQ(properties.member, type(33.5)) << #member;                                                 \
        properties.SetProperty(InternedName(#member), "none");                                               \
        EXPECT_EQ(properties.member, type(33.5)) << #member;                                                 \
        EXPECT_TRUE(properties.RawValues().empty()) << #member;                                              \
    }
    GAME_PROPERTIES_KEYWORDS(CHECK_KEYWORD)
#undef CHECK_KEYWORD
}

TEST(GameProperties, NumberedKeysFollowTheirGrammar)
{
    struct KeyCase {
        const char* key;
        const char* text;
        std::vector<int32_t> lava;
        std::vector<int32_t> ranks;
        std::vector<float> multipliers;
        std::vector<float> minPoints;
        bool raw; // stored as a raw value
    };
    // The two lists that do not start empty, repeated in the rows where the key must leave them
    // alone.
    const std::vector<int32_t> lava{0};
    const std::vector<int32_t> ranks{0, 6, 12, 18};
    // "lava_damage2" grows {0} to {0, 0, 40}, but number 3 is already refused. A missing number
    // means entry 0 for lava and ranks. Rank 5 adds two entries, a zero at 4 and then 30.
    // Unreadable text still makes the entry: a multiplier becomes 1, a minimum 0. The number with
    // eleven digits does not fit 32 bits and is refused, not wrapped round.
    const KeyCase cases[] = {
        {"lava_damage2", "40", {0, 0, 40}, ranks, {}, {}, false},
        {"LAVA_DAMAGE1", "-5x", {0, -5}, ranks, {}, {}, false},
        {"lava_damage", "7", {7}, ranks, {}, {}, false},
        {"lava_damage0", "hot", {0}, ranks, {}, {}, false},
        {"lava_damage3", "40", lava, ranks, {}, {}, false},
        {"lava_damage-1", "40", lava, ranks, {}, {}, false},
        {"implant_slot_rank1", "8", lava, {0, 8, 12, 18}, {}, {}, false},
        {"implant_slot_rank5", "30", lava, {0, 6, 12, 18, 0, 30}, {}, {}, false},
        {"implant_slot_rank", "3", lava, {3, 6, 12, 18}, {}, {}, false},
        {"implant_slot_rank-1", "3", lava, ranks, {}, {}, false},
        {"implant_slot_rank4096", "3", lava, ranks, {}, {}, false},
        {"grief_accumulator_multiplier_2", "letters", lava, ranks, {0, 0, 1.0f}, {}, false},
        {"grief_accumulator_multiplier_1", "2.5", lava, ranks, {0, 2.5f}, {}, false},
        {"grief_accumulator_multiplier_-2", "2.5", lava, ranks, {}, {}, false},
        {"grief_accumulator_min_grief_points_2", "letters", lava, ranks, {}, {0, 0, 0}, false},
        {"grief_accumulator_min_grief_points_0", "75", lava, ranks, {}, {75}, false},
        {"grief_accumulator_min_grief_points_99999999999", "75", lava, ranks, {}, {}, false},
        {"battle_rank_05", "500", lava, ranks, {}, {}, true},
        {"grief_accumulator", "1", lava, ranks, {}, {}, true},
    };
    for (const KeyCase& c : cases) {
        // Starting afresh each time matters because these keys lengthen lists, and a longer list
        // from one row would spoil the next.
        GameProperties properties;
        properties.SetProperty(N(c.key), c.text);
        EXPECT_EQ(properties.lava_damage, c.lava) << c.key;
        EXPECT_EQ(properties.implant_slot_ranks, c.ranks) << c.key;
        EXPECT_EQ(properties.grief_accumulator_multipliers, c.multipliers) << c.key;
        EXPECT_EQ(properties.grief_accumulator_min_grief_points, c.minPoints) << c.key;
        InternedName value;
        // Refused numbers are expected to be absent here: the key was recognized and then dropped.
        // Only the last two rows, which match no numbered pattern, are found.
        EXPECT_EQ(properties.GetValue(N(c.key), value), c.raw) << c.key;
        if (c.raw) {
            EXPECT_EQ(value, N(c.text));
        }
    }
}

TEST(GameProperties, ImplantSlotRanksReachBeyondTheList)
{
    GameProperties properties;
    properties.SetProperty(N("implant_slot_rank1"), "8");
    // The ranks are now {0, 8, 12, 18}. Slots 0 to 3 read their own entry; 7 and -1 both lie
    // outside and get the last one, 18.
    const std::pair<int32_t, int32_t> slots[] = {{0, 0}, {1, 8}, {2, 12}, {3, 18}, {7, 18}, {-1, 18}};
    for (const auto& [slot, rank] : slots)
        EXPECT_EQ(properties.GetImplantSlotRank(slot), rank) << slot;

    // An emptied list has no last entry to fall back on, so the reader has to answer 0 before it
    // touches the list.
    properties.implant_slot_ranks.clear();
    EXPECT_EQ(properties.GetImplantSlotRank(0), 0);
    EXPECT_EQ(properties.GetImplantSlotRank(5), 0);
}

} // namespace
