// The client's vehicle and building mount records, made through the object manager's record factories in
// client mode, and the client avatar and armour definitions with the holster table.
#include "game_objects/definitions/ClientArmorProperties.h"
#include "game_objects/definitions/ClientAvatarProperties.h"
#include "game_objects/definitions/ClientBuildingMountZoneProperties.h"
#include "game_objects/definitions/ClientBuildingProperties.h"
#include "game_objects/definitions/ClientCargoMountPointProperties.h"
#include "game_objects/definitions/ClientEquipmentMountPointProperties.h"
#include "game_objects/definitions/ClientEquipmentMountZoneProperties.h"
#include "game_objects/definitions/ClientMountZoneProperties.h"
#include "game_objects/definitions/ClientVehicleProperties.h"
#include "game_objects/definitions/ClientVehicleSeatProperties.h"
#include "game_objects/definitions/ClientWeaponMountPointProperties.h"

#include "support/DefinitionsFixture.h"
#include "support/NamePrinter.h"
#include "support/TestObjectManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace {

// Checks that text definitions turn into client-side records with the right field values. A test
// fills a fixture's database with keys and values, often as a parent and a child, then asks an
// object manager for the record or has the fixture load the class directly. The manager's result
// is cast down with dynamic_cast, which gives null unless the client class was really made. This
// helper interns text so that fields can be compared as names; in that comparison the empty name
// and "null" are two different values.
InternedName N(const char* text)
{
    return InternedName(text);
}

// The parent's values are applied first and the child's on top of them. A key such as
// mountpoint1_lookuplimit names a list, a record number and a field, and numbers start at 1, so
// mountpoint1 is found at index 0.
TEST(ClientMountRecords, AVehicleInClientModeFillsClientRecordsAlongItsChain)
{
    testkit::DefinitionsFixture defs;
    defs.Define("transport_base")
        .Set("type", "vehicle")
        .Set("weaponpoint1_AttachBones", "gun_a")
        .Set("mountpoint1_sound_mount", "in.wav");
    // The child spells weaponpoint1_attachbones in lower case, yet it reaches the same field as
    // the parent's weaponpoint1_AttachBones, because keys match without regard to case.
    defs.Define("transport", "transport_base")
        .Set("weaponpoint1_attachbones", "gun_b")
        .Set("mountpoint1_lookuplimit", "45")
        .Set("mountpoint1_dismountpos", "1 2")
        .Set("mountpoint1_sound_heavy_mount", "")
        .Set("mountpoint2_isdriver", "true")
        .Set("mountzone1_mountstring", "enter_door")
        .SetWords("cargomountpoint1_physicsbodycookies", {"crate", "\"left door\""})
        .Set("equipmentmountzone1_effect", "glow")
        .Set("equipmentmountpoint1_mustattach", "true");
    testkit::TestObjectManager manager(defs.Database(), true);
    auto* vehicle = dynamic_cast<ClientVehicleProperties*>(manager.GetVehicleProperties(N("transport")));
    ASSERT_NE(vehicle, nullptr);

    // The vehicle keeps ownership of its records; the raw pointers taken here are valid as long as
    // it is. at() throws for a record that was not made, so the test fails instead of reading past
    // the end.
    auto* seat = dynamic_cast<ClientVehicleSeatProperties*>(vehicle->seats.at(0).get());
    ASSERT_NE(seat, nullptr);
    // Angles are stored with 16384 units to the full circle, so 45 degrees becomes 45 * 16384 /
    // 360 = 2048. The look-down limit is set by neither definition and shows its default, 4096,
    // which is 90 degrees.
    EXPECT_EQ(seat->lookuplimit, 2048);
    EXPECT_EQ(seat->lookdownlimit, 4096);
    EXPECT_EQ(seat->dismountpos.x, 0.0f); // two numbers are no position
    EXPECT_EQ(seat->GetMountSound(false), N("in.wav"));
    EXPECT_EQ(seat->GetMountSound(true), N("in.wav"));   // an empty heavy-armour sound falls back
    EXPECT_EQ(seat->GetDismountSound(true), NullName()); // "null" is a name, not an empty one

    auto* driver = dynamic_cast<ClientVehicleSeatProperties*>(vehicle->seats.at(1).get());
    ASSERT_NE(driver, nullptr);
    EXPECT_TRUE(driver->isdriver); // the server-side record takes what the client one does not know
    EXPECT_EQ(driver->GetMountSound(true), NullName());

    auto* point = dynamic_cast<ClientWeaponMountPointProperties*>(vehicle->weapon_mount_points.at(0).get());
    ASSERT_NE(point, nullptr);
    // A list key adds to the inherited list instead of replacing it, so both bones are there, the
    // parent's first.
    EXPECT_EQ(point->AttachBones, (std::vector<InternedName>{N("gun_a"), N("gun_b")}));
    EXPECT_TRUE(point->limitmouseinput);

    auto* zone = dynamic_cast<ClientMountZoneProperties*>(vehicle->mount_zones.at(0).get());
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(zone->mountstring, N("enter_door"));
    EXPECT_EQ(zone->effect_na, NullName());

    auto* cargo = dynamic_cast<ClientCargoMountPointProperties*>(vehicle->cargo_mount_points.at(0).get());
    ASSERT_NE(cargo, nullptr);
    // A quoted run of words stays one entry and loses its quotes, so two entries come out and not
    // three.
    EXPECT_EQ(cargo->physicsbodycookies, (std::vector<std::string>{"crate", "left door"}));
    // No key sets this angle. The default is 10 degrees in angle units: 10 * 16384 / 360 = 455.1,
    // held without the fraction.
    EXPECT_EQ(cargo->endangle, 455);

    auto* equipmentZone =
        dynamic_cast<ClientEquipmentMountZoneProperties*>(vehicle->equipment_mount_zones.at(0).get());
    ASSERT_NE(equipmentZone, nullptr);
    EXPECT_EQ(equipmentZone->effect, N("glow"));
    EXPECT_EQ(equipmentZone->zorientation, 0);
    auto* equipmentPoint =
        dynamic_cast<ClientEquipmentMountPointProperties*>(vehicle->equipment_mount_points.at(0).get());
    ASSERT_NE(equipmentPoint, nullptr);
    EXPECT_TRUE(equipmentPoint->mustattach);
    // An unset bone is the empty name here, while effect_na of the mount zone above defaults to
    // "null". Code that tests for a missing name has to use the right one for the field.
    EXPECT_EQ(equipmentPoint->attachbone, N(""));
}

// The zone's own fields and the list inherited from the parent have to end up in one record,
// whatever the case of the keys.
TEST(ClientMountRecords, ABuildingZoneKeepsItsClientKeysAndPassesTheRest)
{
    testkit::DefinitionsFixture defs;
    defs.Define("gate_base").Set("type", "building").Set("mountzone1_acceptedBuildings", "tower_a");
    defs.Define("gate", "gate_base")
        .Set("mountzone1_ACCEPTEDBUILDINGS", "'tower b' tower_c")
        .Set("mountzone1_zorient", "90")
        .Set("mountzone1_effect", "beam");
    testkit::TestObjectManager manager(defs.Database(), true);
    auto* building = dynamic_cast<ClientBuildingProperties*>(manager.GetBuildingProperties(N("gate")));
    ASSERT_NE(building, nullptr);
    auto* zone = dynamic_cast<ClientBuildingMountZoneProperties*>(building->mount_zones.at(0).get());
    ASSERT_NE(zone, nullptr);
    // Compared without case: interned names keep the spelling the process met first ("Tower_A" of another
    // test, it may be).
    std::vector<std::string> accepted = zone->acceptedBuildings;
    // Only the local copy is lowered. The lambda takes unsigned char because std::tolower is
    // undefined for a negative char value.
    for (std::string& name : accepted)
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return std::tolower(c); });
    // Single quotes group words as well, so 'tower b' is one entry, and it follows the parent's
    // tower_a.
    EXPECT_EQ(accepted, (std::vector<std::string>{"tower_a", "tower b", "tower_c"}));
    EXPECT_EQ(zone->zorient, 4096);
    EXPECT_EQ(zone->effect, N("beam"));
    EXPECT_EQ(zone->mountstring, N(""));
}

// The parent sets nothing but its type and so shows the defaults; the child then overrides two of
// them.
TEST(ClientAvatarProperties, ViewHeightsTurningAndPhysicsModels)
{
    testkit::DefinitionsFixture defs;
    defs.Define("soldier").Set("type", "avatar");
    defs.Define("trooper", "soldier").Set("physics", "trooper_body").Set("turn_rate", "90");
    const auto soldier = defs.Load<ClientAvatarProperties>("soldier");
    ASSERT_NE(soldier, nullptr);
    EXPECT_EQ(soldier->physics, N("player"));
    EXPECT_EQ(soldier->destroyedphysics, N("deadplayer"));
    EXPECT_EQ(soldier->stand_view_height, 1.55f);
    EXPECT_EQ(soldier->crouch_view_height, 1.1f);
    EXPECT_EQ(soldier->anchored_view_height, 1.4f);
    // The default is already in the stored unit and is not converted. Text is: the child's "90" is
    // read as degrees and becomes 4096 below.
    EXPECT_EQ(soldier->turn_rate, 120);
    EXPECT_EQ(soldier->fixed_values[6], 0.58f);
    const auto trooper = defs.Load<ClientAvatarProperties>("trooper");
    EXPECT_EQ(trooper->physics, N("trooper_body"));
    EXPECT_EQ(trooper->turn_rate, 4096);
}

TEST(ClientArmorProperties, TheHolsterTableAndEffectsAlongTheChain)
{
    testkit::DefinitionsFixture defs;
    defs.Define("armor_base").Set("armortype", "med_armor").Set("armor_effects", "shine");
    defs.Define("trmed", "armor_base")
        .Set("armor_effects", "glow")
        .Set("sound_activate", "on.wav")
        .Set("max_integrity", "100");
    testkit::TestObjectManager manager(defs.Database(), true);
    auto* armor = dynamic_cast<ClientArmorProperties*>(manager.GetArmorProperties(N("trmed")));
    ASSERT_NE(armor, nullptr);
    // Effects gather along the chain like the other lists, so the child's glow joins shine and
    // does not replace it.
    EXPECT_EQ(armor->armor_effects, (std::vector<InternedName>{N("shine"), N("glow")}));
    // The key gives just a file name; 0.8 and 50 are filled in as the record's other two values.
    EXPECT_EQ(armor->sound_activate, SoundRecord("on.wav", 0.8f, 50.0f));
    EXPECT_EQ(armor->max_integrity, 100.0f);
    EXPECT_EQ(armor->armor_type, ArmorProperties::kTypeMedium);
    EXPECT_EQ(armor->meshsequence, NullName());

    // Rows and columns are both indexes from 0. A pair without a holster, or with a negative row,
    // answers "null" and -1 for both numbers. "none" at 4, 4 is a different answer: it comes with
    // real numbers.
    const struct {
        int32_t row;
        int32_t column;
        const char* bone;
        int32_t a;
        int32_t b;
    } entries[] = {
        {0, 0, "hp_hip_right", 212, 213},
        {1, 4, "hp_hip_left", 214, 215},
        {2, 2, "hp_shoulder_right", 248, 249},
        {3, 1, "hp_shoulder_left", 178, 179},
        {4, 4, "none", 259, 257},
        {5, 5, "null", -1, -1},
        {0, 1, "null", -1, -1},
        {6, 0, "null", -1, -1},
        {-1, 2, "null", -1, -1},
    };
    // The pair is streamed into the message because a failure inside the loop would otherwise not
    // tell which entry it was.
    for (const auto& e : entries) {
        EXPECT_EQ(armor->GetHolsterBone(e.row, e.column), N(e.bone)) << e.row << "," << e.column;
        EXPECT_EQ(armor->GetHolsterNumberA(e.row, e.column), e.a) << e.row << "," << e.column;
        EXPECT_EQ(armor->GetHolsterNumberB(e.row, e.column), e.b) << e.row << "," << e.column;
    }
}

} // namespace
