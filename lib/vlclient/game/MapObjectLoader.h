// The game objects of a map's placed meshes: every leaf of the map's object quadtree (a building, a tree)
// and every mesh state inside them (a door, a terminal) becomes a record; parents are ordered before their
// parts and one game object is made per record, the parts wired to their parents.
#pragma once

#include "game_engine/core/Vector3d.h"
#include "utils/InternedName.h"

#include <cstdint>
#include <memory>
#include <vector>

struct EngineHandle;
class GameObject;
class GameObjectManager;
class IdAllocator;
class WorldEngine;

// One quadtree leaf or mesh state.
struct MapObjectLoadRecord {
    InternedName className;
    Vector3d position;
    Vector3d scale{1.0f, 1.0f, 1.0f};
    int32_t angles[3] = {0, 0, 0}; // 16384 per turn
    uint32_t id = 0;               // the leaf's id; 0 for a mesh state
    uint32_t parentId = 0;         // for a mesh state the id of the leaf that owns it
    uint32_t mapId = 0;            // copied into the created object
    EngineHandle* meshState = nullptr;
    GameObject* object = nullptr; // null until created
};

using MapObjectRecordList = std::vector<std::unique_ptr<MapObjectLoadRecord>>;

// Leaves before parts; then class names without case; then x, y and z ascending.
bool MapObjectLoadOrder(const MapObjectLoadRecord& a, const MapObjectLoadRecord& b);

// Lives for one load of the map's objects; guids come from the controller's id pool.
class MapObjectLoader {
public:
    MapObjectLoader(GameObjectManager* objectManager, IdAllocator* idPool, WorldEngine* engine);

    // Empties the list and fills it from the quadtree, stably sorted. True at once without collecting when
    // the quadtree or the list is missing; otherwise true when an entry could not be read.
    bool CollectRecords(EngineHandle* quadTree, MapObjectRecordList* records);
    // Creates the objects in list order; false only for an empty list. A part whose parent made no object
    // ends the program (the client's own data is wrong).
    bool LoadMapObjects(MapObjectRecordList& records);
    static void ReleaseRecords(MapObjectRecordList& records);

private:
    GameObjectManager* m_objectManager;
    IdAllocator* m_idPool;
    WorldEngine* m_engine;
};
