// The 61 type names and their codes.
#include "game_objects/model/GameObjectTypes.h"

#include <unordered_map>

namespace {

// Turns type names into type codes. The table of names becomes a hash map keyed by interned name
// on the first lookup, and FindGameObjectType answers from that map. Several names can share a
// code, so a code doesn't lead back to a single name.
struct TypeNameRow {
    const char* name;
    GameObjectTypeId code;
};

// Shared codes are intended to be looked up by name only: lock_external and lock_small both give
// 33, the computer and the two batteries give 23, and generic, map and skydome give 0.
const TypeNameRow kTypeNames[] = {
    {"generic", 0},
    {"ammunition", 28},
    {"animated_barrier", 43},
    {"applicator", 13},
    {"avatar", 1},
    {"avatar_bot", 44},
    {"bank", 29},
    {"barrier", 38},
    {"boomer", 30},
    {"boomer_trigger", 31},
    {"building", 8},
    {"resource_silo", 53},
    {"capture_terminal", 15},
    {"cert_terminal", 51},
    {"door", 10},
    {"lock_external", 33},
    {"lock_small", 33},
    {"flag", 19},
    {"flightvehicle", 4},
    {"GS_genbase", 22},
    {"GS_computer1", 23},
    {"GS_batt1", 23},
    {"GS_batt2", 23},
    {"hand_grenade", 37},
    {"heavy_weapon", 25},
    {"he_mine", 34},
    {"hovervehicle", 27},
    {"implant_terminal_interface", 36},
    {"inventoryobject", 5},
    {"locker", 39},
    {"locker_container", 40},
    {"main_terminal", 35},
    {"mapobject", 7},
    {"medkit", 12},
    {"medical_terminal", 20},
    {"motion_alarm_sensor_dest", 41},
    {"nano_dispenser", 24},
    {"orbital_shuttle_pad", 42},
    {"projectile", 11},
    {"rek", 32},
    {"order_terminal", 18},
    {"shifter", 2},
    {"spawn_point", 45},
    {"spawn_player", 46},
    {"spawn_terminal", 49},
    {"respawn_tube", 9},
    {"terminal", 14},
    {"trade_container", 48},
    {"uplink_device", 54},
    {"vehicle", 3},
    {"vehicle_creation_pad", 17},
    {"vehicle_landing_pad", 52},
    {"vehicle_terminal", 16},
    {"weapon", 6},
    {"warpgate", 26},
    {"warp_zone", 50},
    {"armor", 56},
    {"game", 57},
    {"implant", 58},
    {"map", 0},
    {"skydome", 0},
};

const std::unordered_map<InternedName, GameObjectTypeId>& TypeCodes()
{
    // A local static is built once, on the first call, even when several threads arrive together;
    // later calls only return the reference.
    static const std::unordered_map<InternedName, GameObjectTypeId> codes = [] {
        std::unordered_map<InternedName, GameObjectTypeId> map;
        for (const TypeNameRow& row : kTypeNames)
            map.emplace(InternedName(row.name), row.code); // a name already present keeps its code
        return map;
    }();
    return codes;
}

} // namespace

// The code is written only on success. Since 0 is a real code, as for "map", the return value is
// what tells a found name from an unknown one.
bool FindGameObjectType(InternedName typeName, GameObjectTypeId& code)
{
    const auto found = TypeCodes().find(typeName);
    if (found == TypeCodes().end())
        return false;
    code = found->second;
    return true;
}
