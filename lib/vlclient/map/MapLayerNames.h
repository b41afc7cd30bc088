// The names of the overhead map's layers and sub-layers, by the indices their getters take, the fixed layer
// tree every continent map is built with, and the names given to respawn markers and warp-gate items.
#pragma once

#include "utils/InternedName.h"

#include <cstdint>

namespace MapLayerNames {

// The top layers of a continent map, by index.
enum Layer : int32_t {
    kBuilding = 0,
    kBuildingLink = 1,
    kBuildingText = 2,
    kCommand = 3,
    kDropPod = 4,
    kEquipment = 5,
    kHotSpot = 6,
    kRespawn = 7,
    kSquad = 8,
    kTower = 9,
    kTowerText = 10,
    kWarpgate = 11,
    kWaypoint = 12,
    kWeather = 13,
    kBattlePlan = 14,
};
constexpr int32_t kLayerCount = 15;

// Sub-layers of "top_building" and "top_tower".
enum BuildingItem : int32_t { kSoi = 0, kStructure = 1 };
constexpr int32_t kBuildingItemCount = 2;
// Sub-layers of "top_building_text" and "top_tower_text".
enum BuildingText : int32_t { kGenerator = 0, kHack = 1, kSpawn = 2, kResource = 3, kName = 4 };
constexpr int32_t kBuildingTextCount = 5;
enum CommandItem : int32_t { kFriendly = 0, kEnemy = 1 };
constexpr int32_t kCommandCount = 2;
enum EquipmentItem : int32_t {
    kBoomer = 0,
    kHeMine = 1,
    kMotionDetector = 2,
    kMotionDetectorRange = 3,
    kSpitfire = 4,
    kSpitfireRange = 5,
};
constexpr int32_t kEquipmentCount = 6;
// Sub-layers of "top_warpgate": the structures, then the selection icons of no empire, NC, TR and VS.
enum WarpgateItem : int32_t {
    kWarpgateStructure = 0,
    kSelectionNone = 1,
    kSelectionNC = 2,
    kSelectionTR = 3,
    kSelectionVS = 4,
};
constexpr int32_t kWarpgateCount = 5;

// The names, null outside the range.
InternedName Top(int32_t index);
InternedName BuildingItemName(int32_t index);
InternedName BuildingTextName(int32_t index);
InternedName CommandName(int32_t index);
InternedName EquipmentName(int32_t index);
InternedName WarpgateName(int32_t index);
// The warp-gate selection sub-layer of an empire: 0 TR, 1 NC, 2 VS, anything else the one of no empire.
int32_t WarpgateSelectionOfEmpire(int32_t empire);

// The names of respawn markers and of warp-gate selection icons.
InternedName RespawnMarker();
InternedName WarpgateMarker();

// One layer of the tree, in the order the layers are added (each on top of the ones before): whether it
// owns its items, and its sub-layers in the order they are added (each owning its items).
struct TreeEntry {
    int32_t layer;
    bool ownsItems;
    const InternedName* subLayers;
    int32_t subLayerCount;
};
// The 15 entries of a continent map's tree.
const TreeEntry* Tree();

} // namespace MapLayerNames
