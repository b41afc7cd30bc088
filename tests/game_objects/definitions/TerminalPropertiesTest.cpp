// The terminal definition: catalogue entries numbered by arrival, the words of an offer, building resource
// maxima, and keys that are parsed and also kept raw.
#include "game_objects/definitions/TerminalProperties.h"

#include "support/DefinitionsFixture.h"
#include "support/NamePrinter.h"

#include <gtest/gtest.h>

namespace {

// Checks terminal definitions as the fixture loads them from resources. Each forsale key adds an
// order entry whose item comes from the key and whose conditions come from the words of the value.
// IsForSale and the entry list then read those entries, while the resource maxima and plain
// keywords fill separate members. Terminals also keep the raw text of the keys they parse, and the
// tests read it back through GetValue.
InternedName N(const char* text)
{
    return InternedName(text);
}

// The key with 7 is set first and becomes entry 0, the key with 2 becomes entry 1. The digits are
// neither positions nor a sort order, so code must not use them as indexes into the entries.
TEST(TerminalProperties, OffersAreNumberedByArrivalNotByTheirDigits)
{
    testkit::DefinitionsFixture defs;
    defs.Define("terminal").Set("forsale7_medkit").Set("forsale2_bank").Set("forsale").Set("forsale3x");
    const auto terminal = defs.Load<TerminalProperties>("terminal");
    ASSERT_NE(terminal, nullptr);
    ASSERT_EQ(terminal->GetOrderEntryCount(), 4);
    const auto& entries = terminal->GetOrderEntries();
    // Must hold before the entries are indexed below.
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0]->item, N("medkit"));
    EXPECT_EQ(entries[1]->item, N("bank"));
    // A key that ends after its digits, or one character after them, keeps the defaults.
    EXPECT_EQ(entries[2]->item, N("null"));
    EXPECT_EQ(entries[3]->item, N("null"));
    EXPECT_TRUE(terminal->IsForSale(N("bank")));
    // The item was stored as "medkit"; names match without regard to case.
    EXPECT_TRUE(terminal->IsForSale(N("MEDKIT")));
    EXPECT_FALSE(terminal->IsForSale(N("rocklet")));
}

// Words are recognised by prefix in any case and in any order, and words that match nothing are
// ignored. Each entry starts from its own defaults, so a condition set by one offer must not
// appear in the next.
TEST(TerminalProperties, TheWordsOfAnOfferSetItsConditions)
{
    testkit::DefinitionsFixture defs;
    defs.Define("terminal")
        .Set("forsale1_lightning", "ordertype_vehicle empire_TR no_AMS")
        .Set("forsale2_agile", "ORDERTYPE_armor armorID_3 tech_plant_only empire_xx")
        .Set("forsale3_punisher", "empire_nc stray words")
        .Set("forsale4_lasher", "EMPIRE_Vs");
    const auto terminal = defs.Load<TerminalProperties>("terminal");
    ASSERT_NE(terminal, nullptr);
    const auto& entries = terminal->GetOrderEntries();
    ASSERT_EQ(entries.size(), 4u);

    const OrderEntry& lightning = *entries[0];
    EXPECT_EQ(lightning.item, N("lightning"));
    EXPECT_EQ(lightning.order_type, N("vehicle"));
    // The three empires map to tr 0, nc 1 and vs 2, and -1 stands for no empire set.
    EXPECT_EQ(lightning.empire, 0);
    // Offers allow an AMS unless no_AMS is given; the agile entry below shows the default.
    EXPECT_FALSE(lightning.ams_allowed);
    EXPECT_FALSE(lightning.needs_tech_plant);
    EXPECT_EQ(lightning.armor_id, -1);
    EXPECT_EQ(lightning.further_number, 9999);
    EXPECT_EQ(lightning.further_name, N("null"));

    const OrderEntry& agile = *entries[1];
    EXPECT_EQ(agile.order_type, N("armor"));
    EXPECT_EQ(agile.armor_id, 3);
    EXPECT_TRUE(agile.needs_tech_plant);
    EXPECT_TRUE(agile.ams_allowed);
    // empire_xx names no known empire, so the entry keeps -1 rather than failing to load.
    EXPECT_EQ(agile.empire, -1);

    EXPECT_EQ(entries[2]->empire, 1);
    EXPECT_EQ(entries[2]->order_type, N("null"));
    EXPECT_EQ(entries[3]->empire, 2);
}

// Types 1 to 5 select the five keys in the order they are set here, so 3 gives the cryo facility's
// 300. Types outside that range, such as 0, 6 and -1, give 0 instead of a default maximum.
TEST(TerminalProperties, MaximumResourceLevelsByBuildingType)
{
    testkit::DefinitionsFixture defs;
    defs.Define("silo")
        .Set("amp_station_max_resource_level", "100")
        .Set("comm_station_max_resource_level", "200")
        .Set("cryo_facility_max_resource_level", "300")
        .Set("tech_plant_max_resource_level", "400")
        .Set("dropship_center_max_resource_level", "500");
    const auto silo = defs.Load<TerminalProperties>("silo");
    ASSERT_NE(silo, nullptr);
    const float expected[] = {0, 100, 200, 300, 400, 500, 0};
    for (int type = 0; type <= 6; ++type)
        EXPECT_EQ(silo->GetMaxResourceLevel(type), expected[type]) << type;
    EXPECT_EQ(silo->GetMaxResourceLevel(-1), 0.0f);
}

TEST(TerminalProperties, KeysAreParsedAndAlsoKeptRaw)
{
    testkit::DefinitionsFixture defs;
    defs.Define("silo")
        .Set("refuel_interval", "500")
        .Set("advanced_medical_terminal", "true")
        .Set("forsale1_medkit", "ordertype_equipment");
    const auto silo = defs.Load<TerminalProperties>("silo");
    ASSERT_NE(silo, nullptr);
    EXPECT_EQ(silo->refuel_interval, 500);
    EXPECT_TRUE(silo->advanced_medical_terminal);
    // This key is not set above, so 10 is the member's default.
    EXPECT_EQ(silo->silo_refuel_increment, 10.0f);
    InternedName raw;
    ASSERT_TRUE(silo->GetValue(N("refuel_interval"), raw));
    EXPECT_EQ(raw, N("500"));
    // The raw value of an offer is its condition text, stored under the full key, digits and item
    // included.
    ASSERT_TRUE(silo->GetValue(N("forsale1_medkit"), raw));
    EXPECT_EQ(raw, N("ordertype_equipment"));
}

TEST(TerminalProperties, ADefinitionWithoutOffersSellsNothing)
{
    testkit::DefinitionsFixture defs;
    defs.Define("terminal").Set("refuel_interval", "500");
    const auto terminal = defs.Load<TerminalProperties>("terminal");
    ASSERT_NE(terminal, nullptr);
    EXPECT_EQ(terminal->GetOrderEntryCount(), 0);
    // "null" is the item name of an entry whose key carries none, so with no entries it must not
    // match.
    EXPECT_FALSE(terminal->IsForSale(N("null")));
    EXPECT_FALSE(terminal->IsForSale(N("medkit")));
    // 1000 is the maximum for a building type whose key was not set.
    EXPECT_EQ(terminal->GetMaxResourceLevel(3), 1000.0f);
}

} // namespace
