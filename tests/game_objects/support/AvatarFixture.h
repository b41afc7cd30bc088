// The base of the avatar tests: the object model's classes plus avatar classes, armours for three empires
// and implant definitions, over a manager that can be rebuilt after the game properties change; the
// progression tables and the certification catalogue start from their built-in values.
#pragma once

#include "game_objects/definitions/CertificationCatalog.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/AvatarProgressionTables.h"
#include "support/ObjectModelFixture.h"

#include <memory>
#include <string>
#include <vector>

namespace testkit {

class AvatarTestBase : public ObjectModelTest {
protected:
    AvatarTestBase()
    {
        definitions.Define("avatar").Set("type", "avatar");
        definitions.Define("trmdef")
            .Set("type", "avatar")
            .Set("xp_search_interval", "500")
            .Set("xp_search_range", "20");
        definitions.Define("trmlite")
            .Set("armortype", "lite_armor")
            .Set("max_integrity", "80")
            .Set("inventory_x_dim", "9")
            .Set("inventory_y_dim", "6")
            .Set("movement_acceleration", "30")
            .Set("radar_stealth_level", "3");
        definitions.Define("trhev_antipersonnel").Set("armortype", "heavy").Set("weaponloadoutid", "1");
        definitions.Define("vshev_antiaircraft").Set("armortype", "heavy").Set("weaponloadoutid", "3");
        definitions.Define("ncfsi").Set("armortype", "standard_issue_armor");
        definitions.Define("trmsth").Set("armortype", "stealth_armor");
        // Surge may be used in heavy armour but not in a vehicle; personal shield anywhere.
        definitions.Define("surge").Set("heavy_armor_OK", "true").Set("vehicle_OK", "false");
        definitions.Define("personal_shield");
        definitions.Define("buggy").Set("type", "vehicle");
        // Objects that carry experience events: near only, at any distance, on use only, and an untyped one.
        definitions.Define("beacon")
            .Set("type", "inventoryobject")
            .Set("xp_active", "true")
            .Set("xp_event", "saw_beacon")
            .Set("xp_distance", "5");
        definitions.Define("far_beacon")
            .Set("type", "inventoryobject")
            .Set("xp_active", "true")
            .Set("xp_event", "saw_far_beacon")
            .Set("xp_distance", "0");
        definitions.Define("use_beacon")
            .Set("type", "inventoryobject")
            .Set("xp_active", "true")
            .Set("xp_activate_on_use", "true")
            .Set("xp_event", "used_beacon");
        definitions.Define("generic_beacon")
            .Set("type", "generic")
            .Set("xp_active", "true")
            .Set("xp_event", "saw_generic");
        RebuildManager();
    }
    ~AvatarTestBase() override
    {
        manager.reset();
        ResetProgressionTables();
        ResetCertificationCatalog();
    }

    // A new manager over the definitions as they are now, with fresh progression tables.
    void RebuildManager()
    {
        manager.reset();
        ResetProgressionTables();
        ResetCertificationCatalog();
        manager = std::make_unique<TestObjectManager>(definitions.Database());
        manager->listener = &listener;
    }
    // A new avatar of the class at the guid, the journal cleared.
    Avatar* MakeAvatar(const char* className = "avatar", uint16_t guid = 20)
    {
        GameObject* object = manager->Create(className, guid);
        journal.Clear();
        return object != nullptr && object->IsKindOf(kGameObjectTypeAvatar) ? static_cast<Avatar*>(object)
                                                                            : nullptr;
    }
    void AdvanceSeconds(int64_t seconds) { AdvanceMilliseconds(seconds * 1000); }
    // The journal's lines without the listener's prefix.
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        for (const std::string& line : journal.Lines())
            lines.push_back(line.substr(2));
        return lines;
    }
};

} // namespace testkit
