// One row of a terminal's catalogue and of the lists its pane shows: an item sold, a vehicle, a
// certification, an implant, a heading or a sub-row; and the order terminal's armour-name match.
#pragma once

#include "utils/InternedName.h"
#include "utils/UIString.h"

#include <cstdint>
#include <string_view>

struct CatalogueItem {
    // The object class sold (or the certification, implant or heading name).
    InternedName className{"null"};
    // "weapon", "armor", "equipment", "vehicle_ammo" or another word; "null" without one.
    InternedName orderType{"null"};
    // The armour id of the sales entry; for certification rows the category (0 weapons, 1 armour,
    // 2 vehicles, 3 equipment).
    int32_t armorOrCategory = -1;
    bool needsTechPlant = false;
    bool allowedInVehicle = true;
    // -1 every empire, 0 TR, 1 NC, 2 VS.
    int32_t empire = -1;
    // 9999 for sales entries; a certification's cost; -1 for a certification heading.
    int32_t sortValue = 9999;
    // "null" until the class's definition names one.
    InternedName requiredCertification{"null"};
    UIString displayText;
    // The player may choose it; it is shown greyed out.
    bool available = false;
    bool disabled = false;
    bool heading = false;
    bool subItem = false;
};

// Whether a catalogue class name and an armour name (a model name such as "trmlite" or "vshev_antiaircraft")
// name the same armour: by the armour words "si"/"standard_issue", "lite", "med", "sth"/"stealth", and for
// "hev" the two names equal (ASCII case ignored) from their seventh character on, a shorter name having an
// empty tail.
bool ArmorNamesMatch(std::string_view className, std::string_view armorName);
