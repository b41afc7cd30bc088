// The overhead map's layer names, interned once, and its layer tree.
#include "vlclient/map/MapLayerNames.h"

namespace MapLayerNames {
namespace {

// Member order matters here: the added lists copy names from the arrays above them, and the tree
// points into those arrays. Members are initialised in declaration order, so moving a list above
// its source would read names not yet constructed. The tree's pointers lead into this same object,
// so a copy would still point at the arrays of the original.
struct Names {
    // The position in each name array is the value of the matching enum in the header, for example
    // top[kRespawn] = top[7] = "top_respawn". A new name needs its enum value and the count
    // changed with it.
    InternedName top[kLayerCount] = {
        InternedName("top_building"), InternedName("top_building_link"), InternedName("top_building_text"),
        InternedName("top_command"),  InternedName("top_droppod"),       InternedName("top_equipment"),
        InternedName("top_hotspot"),  InternedName("top_respawn"),       InternedName("top_squad"),
        InternedName("top_tower"),    InternedName("top_tower_text"),    InternedName("top_warpgate"),
        InternedName("top_waypoint"), InternedName("top_weather"),       InternedName("top_battleplan"),
    };
    InternedName buildingItems[kBuildingItemCount] = {InternedName("building_soi"),
                                                      InternedName("building_structure")};
    InternedName buildingTexts[kBuildingTextCount] = {
        InternedName("building_generator"), InternedName("building_hack"), InternedName("building_spawn"),
        InternedName("building_resource"), InternedName("building_name")};
    InternedName command[kCommandCount] = {InternedName("command_friendly"), InternedName("command_enemy")};
    InternedName equipment[kEquipmentCount] = {
        InternedName("equipment_boomer"),          InternedName("equipment_hemine"),
        InternedName("equipment_motion_detector"), InternedName("equipment_motion_detector_range"),
        InternedName("equipment_spitfire"),        InternedName("equipment_spitfire_range")};
    // NC stands before TR here, while the empire numbers have TR first, so an empire number must
    // go through WarpgateSelectionOfEmpire before it is used as an index.
    InternedName warpgate[kWarpgateCount] = {
        InternedName("warpgate_structure"), InternedName("warpgate_selection"),
        InternedName("warpgate_selection_nc"), InternedName("warpgate_selection_tr"),
        InternedName("warpgate_selection_vs")};
    InternedName respawnMarker{"RespawnOverlayObject"};
    InternedName warpgateMarker{"WarpgateOverlayObject"};

    // The sub-layers in the order the tree adds them.
    InternedName equipmentAdded[kEquipmentCount] = {equipment[kMotionDetectorRange],
                                                    equipment[kSpitfireRange],
                                                    equipment[kMotionDetector],
                                                    equipment[kSpitfire],
                                                    equipment[kBoomer],
                                                    equipment[kHeMine]};
    // Only the order of adding is reversed; CommandName still takes the enum's indices.
    InternedName commandAdded[kCommandCount] = {command[kEnemy], command[kFriendly]};

    // The order here is the stacking order and differs from the enum, so an entry must be found by
    // its layer field and not by position. Buildings and towers share one list of sub-layers, and
    // so do their texts. The battle plan, waypoint and squad layers do not own their items, so
    // whoever creates those must also manage their lifetime.
    TreeEntry tree[kLayerCount] = {
        {kBuildingLink, true, nullptr, 0},
        {kWarpgate, true, warpgate, kWarpgateCount},
        {kBuilding, true, buildingItems, kBuildingItemCount},
        {kTower, true, buildingItems, kBuildingItemCount},
        {kEquipment, true, equipmentAdded, kEquipmentCount},
        {kCommand, true, commandAdded, kCommandCount},
        {kHotSpot, true, nullptr, 0},
        {kBattlePlan, false, nullptr, 0},
        {kWaypoint, false, nullptr, 0},
        {kDropPod, true, nullptr, 0},
        {kRespawn, true, nullptr, 0},
        {kBuildingText, true, buildingTexts, kBuildingTextCount},
        {kTowerText, true, buildingTexts, kBuildingTextCount},
        {kSquad, false, nullptr, 0},
        {kWeather, true, nullptr, 0},
    };
};

// Built on the first call and kept until the program ends, so the table pointers handed out stay
// valid and callers need no set-up step.
const Names& Get()
{
    static const Names names;
    return names;
}

// Turns a bad index into an empty name instead of a read past the table: with a count of 15, both
// -1 and 15 give InternedName().
InternedName Pick(const InternedName* table, int32_t count, int32_t index)
{
    return index >= 0 && index < count ? table[index] : InternedName();
}

} // namespace

InternedName Top(int32_t index)
{
    return Pick(Get().top, kLayerCount, index);
}

InternedName BuildingItemName(int32_t index)
{
    return Pick(Get().buildingItems, kBuildingItemCount, index);
}

InternedName BuildingTextName(int32_t index)
{
    return Pick(Get().buildingTexts, kBuildingTextCount, index);
}

InternedName CommandName(int32_t index)
{
    return Pick(Get().command, kCommandCount, index);
}

InternedName EquipmentName(int32_t index)
{
    return Pick(Get().equipment, kEquipmentCount, index);
}

InternedName WarpgateName(int32_t index)
{
    return Pick(Get().warpgate, kWarpgateCount, index);
}

// The result is an index for WarpgateName: empire 0 gives 3, "warpgate_selection_tr", and empire 1
// gives 2, "warpgate_selection_nc".
int32_t WarpgateSelectionOfEmpire(int32_t empire)
{
    switch (empire) {
    case 0:
        return kSelectionTR;
    case 1:
        return kSelectionNC;
    case 2:
        return kSelectionVS;
    default:
        return kSelectionNone;
    }
}

InternedName RespawnMarker()
{
    return Get().respawnMarker;
}

InternedName WarpgateMarker()
{
    return Get().warpgateMarker;
}

// Points at the first of kLayerCount entries in the shared table, which callers only read.
const TreeEntry* Tree()
{
    return Get().tree;
}

} // namespace MapLayerNames
