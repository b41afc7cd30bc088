// Fuzzes the filling of building definitions and of the seven vehicle mount records: each input line is a
// key and its value text, handed to each as a filler hands them; then the numbered zones, the seat-number
// lists and the armour bits are checked against their bounds.
#include "game_objects/definitions/BuildingProperties.h"
#include "game_objects/definitions/CargoMountPointProperties.h"
#include "game_objects/definitions/CargoMountZoneProperties.h"
#include "game_objects/definitions/EquipmentMountPointProperties.h"
#include "game_objects/definitions/EquipmentMountZoneProperties.h"
#include "game_objects/definitions/MountZoneProperties.h"
#include "game_objects/definitions/VehicleSeatProperties.h"
#include "game_objects/definitions/WeaponMountPointProperties.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

// Keys longer than this are cut, so that one input can't fill the name table with a huge name.
constexpr size_t kMaxKeyLength = 64;

void Require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    BuildingProperties building;
    VehicleSeatProperties seat;
    WeaponMountPointProperties weaponPoint;
    MountZoneProperties zone;
    CargoMountPointProperties cargoPoint;
    CargoMountZoneProperties cargoZone;
    EquipmentMountPointProperties equipmentPoint;
    EquipmentMountZoneProperties equipmentZone;
    size_t lines = 0;
    size_t start = 0;
    while (start < input.size()) {
        size_t end = input.find('\n', start);
        if (end == std::string_view::npos)
            end = input.size();
        const std::string_view line = input.substr(start, end - start);
        start = end + 1;
        ++lines;

        const size_t space = line.find(' ');
        std::string key(line.substr(0, space == std::string_view::npos ? line.size() : space));
        std::string text(space == std::string_view::npos ? std::string_view() : line.substr(space + 1));
        key = key.substr(0, std::min(key.find('\0'), kMaxKeyLength));
        text = text.substr(0, text.find('\0'));
        if (key.empty())
            continue;
        const InternedName interned(key.c_str());
        building.SetProperty(interned, text.c_str());
        seat.SetProperty(interned, text.c_str());
        weaponPoint.SetProperty(interned, text.c_str());
        zone.SetProperty(interned, text.c_str());
        cargoPoint.SetProperty(interned, text.c_str());
        cargoZone.SetProperty(interned, text.c_str());
        equipmentPoint.SetProperty(interned, text.c_str());
        equipmentZone.SetProperty(interned, text.c_str());
    }

    Require(building.mount_zones.size() <= static_cast<size_t>(BuildingProperties::kMaxMountZone));
    for (size_t i = 0; i < building.mount_zones.size(); ++i)
        Require(!building.mount_zones[i] || building.mount_zones[i]->number == static_cast<int32_t>(i) + 1);
    Require(building.basetype >= 0 && building.basetype <= BuildingProperties::kBaseTypeVtVehicle);
    for (const auto& [from, to] : building.child_remap)
        Require(building.RemapChildName(from) == to);
    // A range appends at most 256 numbers a line; listed numbers take at least two characters each, but for
    // the last of a line.
    Require(zone.mountpointindexes.size() <=
            lines * (static_cast<size_t>(MountZoneProperties::kMaxRangeLength) + 1) + size / 2);
    Require((seat.validarmortypes & ~0x2Fu) == 0);
    return 0;
}
