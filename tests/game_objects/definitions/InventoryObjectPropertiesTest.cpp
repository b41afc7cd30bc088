// The inventory object definition: its defaults, keywords and flags, holster times in whole milliseconds,
// numbered zoom levels within their bounds, and usable object types collected along a resource chain.
#include "game_objects/definitions/InventoryObjectProperties.h"

#include "support/DefinitionsFixture.h"
#include "support/NamePrinter.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Follows the carried object's own keys, the keys it hands on to the game object part, and the
// values gathered along a resource chain. A key is offered to this level first, then to the base,
// and is stored raw if neither has a member for it. Its flags live in a word apart from the base's
// flags, so the tests check that one does not disturb the other. Zoom levels grow by number within
// bounds, while usable types add up from parent to child instead of being replaced.
InternedName N(const char* text)
{
    return InternedName(text);
}

TEST(InventoryObjectProperties, AFreshDefinitionHasItsDefaults)
{
    const InventoryObjectProperties properties;
    // Bits 0x200, 0x100 and 0x08 are on at the start; the cases below change one bit at a time
    // from here.
    EXPECT_EQ(properties.inventory_flags, 0x308u);
    EXPECT_EQ(properties.holstertime, 1.0f);
    EXPECT_EQ(properties.equiptime, 1.0f);
    EXPECT_EQ(properties.icon_width, 1);
    EXPECT_EQ(properties.icon_height, 1);
    EXPECT_EQ(properties.stack_size_max, 1);
    // The list starts with one level of 1, so level 0 can be read before any key is set.
    EXPECT_EQ(properties.zoom_levels, (std::vector<float>{1.0f}));
    EXPECT_EQ(properties.deployrange, 2.0f);
    EXPECT_EQ(properties.deployable_object_name, N("null"));
    EXPECT_EQ(properties.lifespan, 5000);
    EXPECT_EQ(properties.detection_duration, 750);
    EXPECT_EQ(properties.screamer_loop, 0);
    EXPECT_EQ(properties.screamer_range, 0.0f);
    EXPECT_EQ(properties.screamer_volume, 0);
    EXPECT_EQ(properties.rek_ms_per_hp_hacking, 3.5f);
    EXPECT_EQ(properties.rek_ms_per_hp_advanced_hacking, 1.5f);
    EXPECT_TRUE(properties.useable_object_types.empty());
    EXPECT_FALSE(properties.FitsInHipHolster());
    EXPECT_EQ(properties.flags, GameObjectProperties::kDefaultFlags); // the game object part is untouched
}

TEST(InventoryObjectProperties, KeysFillTheirMembersAndTheRestGoOnToTheGameObjectPart)
{
    const struct {
        const char* key;
        const char* text;
        float holster;
        uint32_t flags;
    } cases[] = {
        {"holstertime", "250", 0.25f, 0x308},
        {"HolsterTime", "0.5", 0.0f, 0x308}, // whole milliseconds
        {"deployable", "true", 1.0f, 0x388},
        {"deployable", "on", 1.0f, 0x308},
        {"deployable_delete_after_deployed", "false", 1.0f, 0x208},
        {"fitsinhipholster", "1", 1.0f, 0x309},
        {"screamer_enemy_active", "true", 1.0f, 0x1308},
    };
    // Holster texts are milliseconds and the member seconds: 250 becomes 0.25, while "0.5" is cut
    // to 0 whole milliseconds and gives 0. For the flags, "true" adds 0x80 to 0x308 for 0x388,
    // "on" is not accepted as true, and "false" for the delete flag removes 0x100.
    for (const auto& c : cases) {
        InventoryObjectProperties properties;
        properties.SetProperty(N(c.key), c.text);
        EXPECT_EQ(properties.holstertime, c.holster) << c.key << ' ' << c.text;
        EXPECT_EQ(properties.inventory_flags, c.flags) << c.key << ' ' << c.text;
        EXPECT_TRUE(properties.RawValues().empty()) << c.key;
    }

    InventoryObjectProperties properties;
    properties.SetProperty(N("icon_width"), "3");
    properties.SetProperty(N("screamer_friendly_sound"), "beep");
    // Belongs to the game object part and has to reach it; price has a member on neither level and
    // ends up raw.
    properties.SetProperty(N("maxhealth"), "40");
    properties.SetProperty(N("price"), "12");
    EXPECT_EQ(properties.icon_width, 3);
    EXPECT_EQ(properties.screamer_friendly_sound, N("beep"));
    EXPECT_EQ(properties.maxhealth, 40.0f);
    std::string price;
    EXPECT_TRUE(properties.GetValueString(N("price"), price));
}

TEST(InventoryObjectProperties, ZoomLevelsAreNumberedFrom0To15)
{
    InventoryObjectProperties properties;
    properties.SetProperty(N("zoomlevel1"), "2");
    properties.SetProperty(N("ZoomLevel3"), "6");
    // Level 3 lengthens the list to four, and the skipped level 2 is filled with 0, not with the
    // default 1.
    EXPECT_EQ(properties.zoom_levels, (std::vector<float>{1.0f, 2.0f, 0.0f, 6.0f}));

    // Here the number is required: a bare "zoomlevel" is dropped and not read as level 0. 16 and
    // -1 lie outside the bounds, and the last key's number is too large for 32 bits.
    for (const char* key : {"zoomlevel", "zoomlevelx", "zoomlevel16", "zoomlevel-1", "zoomlevel99999999999"})
        properties.SetProperty(N(key), "8");
    properties.SetProperty(N("zoomlevel2"), "near");
    // Unreadable text for an existing level keeps its value, in this case the 0 of the gap.
    EXPECT_EQ(properties.zoom_levels, (std::vector<float>{1.0f, 2.0f, 0.0f, 6.0f}));
    EXPECT_TRUE(properties.RawValues().empty());

    properties.SetProperty(N("zoomlevel15"), "9");
    // Level 15 is the highest allowed, so the count cannot pass 15 + 1 = 16.
    EXPECT_EQ(properties.GetZoomLevelCount(), 16u);
    EXPECT_EQ(properties.GetZoomLevel(15), 9.0f);
    // Past the end the reader gives 1, not the last level's 9.
    EXPECT_EQ(properties.GetZoomLevel(16), 1.0f);
}

TEST(InventoryObjectProperties, UsableObjectTypesCollectAlongTheChain)
{
    testkit::DefinitionsFixture defs;
    // Each word becomes one entry. The child's key appends to what the parent's key stored, so the
    // parent's types come first in the result.
    defs.Define("tool_base").Set("useable_object_types", "door terminal");
    defs.Define("tool", "tool_base").Set("useable_object_types", "vehicle");

    const auto tool = defs.Load<InventoryObjectProperties>("tool");

    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->useable_object_types,
              (std::vector<InternedName>{N("door"), N("terminal"), N("vehicle")}));
    EXPECT_EQ(tool->name, N("tool"));
}

} // namespace
