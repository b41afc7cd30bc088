// The building definition: defaults, base types, child remapping along a resource chain, numbered mount
// zones and their bounds, filled as the object manager fills it.
#include "game_objects/definitions/BuildingProperties.h"

#include "support/DefinitionsFixture.h"
#include "support/NamePrinter.h"
#include "support/TestObjectManager.h"

#include <gtest/gtest.h>

#include <string>

namespace {

InternedName N(const char* text)
{
    return InternedName(text);
}

TEST(BuildingProperties, AFreshDefinitionHasItsDefaults)
{
    // Built directly, without a resource or a manager, so the values seen here come from
    // construction alone.
    const BuildingProperties building;
#define CHECK_DEFAULT(member, type, def, parser) EXPECT_EQ(building.member, type{def}) << #member;
    BUILDING_PROPERTIES_KEYWORDS(CHECK_DEFAULT)
#undef CHECK_DEFAULT
    EXPECT_EQ(building.basetype, 0);
    EXPECT_EQ(building.num_respawn_points, 4);
    EXPECT_EQ(building.reduced_resource_consumption_multiplier, 0.666f);
    EXPECT_TRUE(building.mount_zones.empty());
    // A name without a remapping comes back unchanged, so callers can pass every child name
    // through without asking first whether an entry exists.
    EXPECT_EQ(building.RemapChildName(N("gen_1")), N("gen_1"));
}

TEST(BuildingProperties, BaseTypesAreNamedInAnyCase)
{
    const struct {
        const char* text;
        int32_t code;
    } cases[] = {
        {"VT_BUILDING", 17},     {"virtual_training", 17}, {"vr_training", 16}, {"amp_station", 1},
        {"comm_station_dsp", 5}, {"vt_vehicle", 23},       {"outpost", 4},      {"tech_plant ", 4},
    };
    for (const auto& c : cases) {
        BuildingProperties building;
        // A valid word goes in first so that a row whose text is not recognised shows the earlier
        // code being kept, which could not be told from a reset if the definition still held its
        // default 0.
        building.SetProperty(N("basetype"), "tech_plant");
        building.SetProperty(N("BaseType"), c.text);
        EXPECT_EQ(building.basetype, c.code) << c.text;
        // Both spellings of the key belong to basetype, so nothing is kept raw, whatever the word
        // was.
        EXPECT_TRUE(building.RawValues().empty()) << c.text;
    }
}

TEST(BuildingProperties, ChildRemappingAndMountZonesFillAlongTheResourceChain)
{
    testkit::DefinitionsFixture defs;
    // The parent's keys are applied before those of tech_plant_1, so where both set the same thing
    // the child's value is the one that stays.
    defs.Define("base_building")
        .Set("type", "building")
        .Set("child_remap", "gen_a gen_b")
        .Set("child_remap", "door_x")
        .Set("mountzone2_zorient", "90");
    defs.Define("tech_plant_1", "base_building")
        .Set("child_remap", "gen_a gen_c extra")
        .Set("mountzone1_location", "1 2 3")
        .Set("soi_radius", "400")
        .Set("points", "1 2")
        .Set("maxhealth", "5000");
    const auto building = defs.Load<BuildingProperties>("tech_plant_1");
    ASSERT_NE(building, nullptr);

    // The parent maps gen_a to gen_b, then the child maps gen_a to gen_c and replaces that entry.
    // The third word, extra, has no effect.
    EXPECT_EQ(building->RemapChildName(N("gen_a")), N("gen_c"));
    EXPECT_EQ(building->RemapChildName(N("door_x")), N("door_x"));
    // One entry, not two: the second gen_a pair overwrote the first, and door_x alone names no
    // target and so adds nothing.
    EXPECT_EQ(building->child_remap.size(), 1u);
    // A zone sits at its number minus one. The parent's key for zone 2 already makes the list two
    // long, and the child's key for zone 1 then fills the gap at index 0.
    ASSERT_EQ(building->mount_zones.size(), 2u);
    ASSERT_NE(building->mount_zones[0], nullptr);
    ASSERT_NE(building->mount_zones[1], nullptr);
    EXPECT_EQ(building->mount_zones[0]->number, 1);
    EXPECT_EQ(building->mount_zones[0]->location.z, 3.0f);
    EXPECT_EQ(building->mount_zones[1]->number, 2);
    EXPECT_EQ(building->mount_zones[1]->zorient, 4096);
    EXPECT_EQ(building->soi_radius, 400.0f);
    EXPECT_EQ(building->maxhealth, 5000.0f);
    std::string raw;
    // No member takes points, so its text can be read only from the raw values.
    EXPECT_TRUE(building->GetValueString(N("points"), raw));
}

TEST(BuildingProperties, MountZoneKeysNeedANumberFrom1To256AndASubKey)
{
    BuildingProperties building;
    building.SetProperty(N("mountzone2_zorient"), "90");
    ASSERT_EQ(building.mount_zones.size(), 2u);
    EXPECT_EQ(building.mount_zones[0], nullptr); // the list holds a null entry before zone 2
    EXPECT_EQ(building.mount_zones[1]->zorient, 4096);

    // The first four keys have a number out of range, negative or absent; the last two have a
    // valid number but no sub-key. The size check matters most for those two: zone 3 must not be
    // added before a sub-key has been found.
    const char* const dropped[] = {"mountzone0_location",  "mountzone257_location",
                                   "mountzone-1_location", "mountzone_location",
                                   "mountzone3",           "mountzone3_"};
    for (const char* key : dropped) {
        building.SetProperty(N(key), "1 1 1");
        EXPECT_EQ(building.mount_zones.size(), 2u) << key;
    }
    EXPECT_TRUE(building.RawValues().empty());

    // 256 is the highest number accepted and lands at index 255. The x shows that the character
    // between number and sub-key need not be an underscore, and the capitals that the prefix
    // matches in any case.
    building.SetProperty(N("MOUNTZONE256xlocation"), "0 0 9");
    ASSERT_EQ(building.mount_zones.size(), 256u);
    EXPECT_EQ(building.mount_zones[255]->location.z, 9.0f);
    building.SetProperty(N("mountzone2_colour"), "red"); // unknown to the zone: kept raw in the zone
    std::string raw;
    EXPECT_TRUE(building.mount_zones[1]->GetValueString(N("colour"), raw));
    EXPECT_EQ(raw, "red");
}

// A manager that counts the zone records it hands out.
class CountingManager : public testkit::TestObjectManager {
public:
    using TestObjectManager::TestObjectManager;
    // The building asks its owner for each new zone record through this virtual call, which lets a
    // manager supply its own record class. The count goes up before the base class does the real
    // work.
    BuildingMountZoneProperties* CreateBuildingMountZoneProperties() override
    {
        ++records;
        return TestObjectManager::CreateBuildingMountZoneProperties();
    }
    int records = 0;
};

TEST(BuildingProperties, TheOwnerMakesTheZoneRecords)
{
    testkit::DefinitionsFixture defs;
    defs.Define("tower")
        .Set("type", "building")
        .Set("mountzone1_location", "0 0 1")
        .Set("mountzone1_zorient", "180");
    CountingManager manager(defs.Database());
    BuildingProperties* building = manager.GetBuildingProperties(N("tower"));
    ASSERT_NE(building, nullptr);
    // Two keys name zone 1 but only one record is made: the first key creates it and the second
    // fills the same one.
    EXPECT_EQ(manager.records, 1);
    EXPECT_EQ(building->owner, &manager);
    // 180 degrees is half a turn, 8192.
    EXPECT_EQ(building->mount_zones.at(0)->zorient, 8192);
}

} // namespace
