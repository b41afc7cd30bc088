// Collecting, ordering and creating the map's objects.
#include "vlclient/game/MapObjectLoader.h"

#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectManager.h"
#include "utils/FatalError.h"
#include "utils/IdAllocator.h"
#include "utils/LogSink.h"
#include "vlengine/WorldEngine.h"

#include <algorithm>
#include <map>
#include <strings.h>
#include <utility>
#include <vector>

namespace {

// Turns the meshes of a map's quadtree into game objects in two steps that share one record list.
// CollectRecords makes records from the leaves and from the mesh states inside them, then sorts
// leaves to the front. LoadMapObjects walks that order, creates an object per record where it can,
// and remembers leaf objects by id so that later parts find their parent. The sort is therefore a
// precondition of loading. ReleaseRecords drops the records afterwards.
constexpr const char* kCategory = "MapLoader";
constexpr const char* kSource = "LoadMapObjects";

// An angle's low 14 bits in degrees.
double Degrees(int32_t angle)
{
    // The mask brings negative and oversized angles into one turn: -4096 becomes 12288, which is
    // 270 degrees.
    return double(angle & 0x3FFF) * (2.0 * 3.14159265358979323846 / 16384.0) * 57.295776;
}

} // namespace

bool MapObjectLoadOrder(const MapObjectLoadRecord& a, const MapObjectLoadRecord& b)
{
    // A nonzero id marks a leaf, so a leaf named "tower" comes before a mesh state named "door"
    // despite the alphabet.
    if ((a.id != 0) != (b.id != 0))
        return a.id != 0;
    const int names = strcasecmp(a.className.Text(), b.className.Text());
    if (names != 0)
        return names < 0;
    if (a.position.x != b.position.x)
        return a.position.x < b.position.x;
    if (a.position.y != b.position.y)
        return a.position.y < b.position.y;
    // Records equal up to here compare as equivalent, and the stable sort keeps them in the order
    // they were collected.
    return a.position.z < b.position.z;
}

MapObjectLoader::MapObjectLoader(GameObjectManager* objectManager, IdAllocator* idPool, WorldEngine* engine)
    : m_objectManager(objectManager), m_idPool(idPool), m_engine(engine)
{
}

bool MapObjectLoader::CollectRecords(EngineHandle* quadTree, MapObjectRecordList* records)
{
    if (quadTree == nullptr || records == nullptr || m_engine == nullptr)
        return true;
    records->clear();
    bool failed = false;
    m_engine->TraverseQuadTree(quadTree, [&](EngineHandle* leaf) {
        QuadTreeLeafInfo info;
        if (!m_engine->GetLeafNodeInfo(leaf, info) || info.name == InternedName("null") ||
            info.name.Text()[0] == '\0') {
            // An unreadable or unnamed leaf gets no record; the flag only reports it, and the
            // records already collected stay.
            failed = true;
            return;
        }
        auto record = std::make_unique<MapObjectLoadRecord>();
        record->className = info.name;
        record->position = info.position;
        record->scale = info.scale;
        std::copy(info.angles, info.angles + 3, record->angles);
        record->id = record->mapId = info.id;
        records->push_back(std::move(record));
    });
    // These records keep id 0, which marks them as parts, and also mapId 0 and a scale of 1. The
    // owning leaf is known by parentId alone.
    m_engine->GetMeshStates(quadTree, [&](EngineHandle* meshState) {
        EngineHandle* parent = m_engine->GetMeshStateParent(meshState);
        const InternedName name = m_engine->GetMeshStateName(meshState);
        auto record = std::make_unique<MapObjectLoadRecord>();
        QuadTreeLeafInfo parentInfo;
        // The location is written straight into the new record, which is simply dropped when a
        // later check fails.
        if (parent == nullptr || name == InternedName("null") ||
            !m_engine->GetMeshStateLocation(meshState, record->position, record->angles) ||
            !m_engine->GetLeafNodeInfo(parent, parentInfo)) {
            failed = true;
            return;
        }
        record->className = name;
        record->parentId = parentInfo.id;
        record->meshState = meshState;
        records->push_back(std::move(record));
    });
    std::stable_sort(
        records->begin(), records->end(),
        [](const std::unique_ptr<MapObjectLoadRecord>& a, const std::unique_ptr<MapObjectLoadRecord>& b) {
            return MapObjectLoadOrder(*a, *b);
        });
    // True means trouble here, the reverse of LoadMapObjects, where true is success.
    return failed;
}

bool MapObjectLoader::LoadMapObjects(MapObjectRecordList& records)
{
    if (records.empty()) {
        LogWrite(LOG_ERROR, "ZoneServer", "LoadMap", "Map contained no game objects");
        return false;
    }
    if (m_objectManager == nullptr)
        return false;
    // Holds leaf objects only, under their map ids rather than their guids.
    std::map<uint32_t, GameObject*> byId;
    // The records of each class the definitions lack, said once per class after the walk.
    std::vector<std::pair<InternedName, int>> undefined;
    for (const std::unique_ptr<MapObjectLoadRecord>& entry : records) {
        MapObjectLoadRecord& record = *entry;
        // The parent may rename its part's class. This has to come before the definition lookup,
        // which must see the final name, and it works only because the parent was created earlier
        // in the walk.
        if (record.id == 0 && record.parentId != 0) {
            const auto parent = byId.find(record.parentId);
            if (parent != byId.end() && parent->second != nullptr)
                record.className = parent->second->MapChildClassName(record.className);
        }
        // A class without a definition is no error; its record is skipped and counted. A skipped
        // leaf never enters byId, however, so a part of it that does get created ends in the fatal
        // branch below.
        if (m_objectManager->GetGameObjectProperties(record.className) == nullptr) {
            const auto known = std::find_if(undefined.begin(), undefined.end(),
                                            [&](const auto& seen) { return seen.first == record.className; });
            if (known == undefined.end())
                undefined.emplace_back(record.className, 1);
            else
                ++known->second;
            continue;
        }
        uint16_t guid = 0;
        if (m_idPool == nullptr || !m_idPool->Allocate(guid)) {
            LogWrite(LOG_ERROR, kCategory, kSource, "No id left for map object %u, type name %s", record.id,
                     record.className.Text());
            continue;
        }
        GameObject* object = m_objectManager->CreateGameObject(record.className, guid,
                                                               reinterpret_cast<uintptr_t>(record.meshState));
        if (object == nullptr) {
            LogWrite(LOG_ERROR, kCategory, kSource,
                     "Failed to create map object Guid %d, type name %s, Position: [%.2f, %.2f, %.2f] "
                     "Orientation: [%.1f, %.1f, %.1f]",
                     int(record.id), record.className.Text(), record.position.x, record.position.y,
                     record.position.z, Degrees(record.angles[0]), Degrees(record.angles[1]),
                     Degrees(record.angles[2]));
            // The guid was taken before creation, so it must go back to the pool or it would be
            // lost.
            m_idPool->Release(guid);
            continue;
        }
        object->mFlags |= GameObject::kFlagMapObject;
        // Only the low 16 bits are kept: 70000 becomes 4464. Parts get 0.
        object->mMapObjectId = int32_t(record.mapId & 0xFFFF);
        // Gives the engine's mesh state the guid of the object that now stands for it.
        if (record.meshState != nullptr && m_engine != nullptr)
            m_engine->SetMeshStateGuid(record.meshState, guid);
        record.object = object;
        LogWrite(LOG_DEBUG, kCategory, kSource,
                 "Created map object Guid %d, type name %s, Position: [%.2f, %.2f, %.2f] Orientation: [%.1f, "
                 "%.1f, %.1f], Guid Assigned: %d",
                 int(record.id), record.className.Text(), record.position.x, record.position.y,
                 record.position.z, Degrees(record.angles[0]), Degrees(record.angles[1]),
                 Degrees(record.angles[2]), int(guid));
        object->SetPosition(record.position);
        object->SetOrientation(EulerAngles16{record.angles[0], record.angles[1], record.angles[2]});
        object->SetScale(record.scale);
        // Should two leaves share an id, the later one replaces the earlier as the parent for
        // parts.
        if (record.id != 0)
            byId[record.id] = object;
        // Leaves are finished here, and so is a part that names no parent.
        if (record.id != 0 || record.parentId == 0)
            continue;

        const auto parent = byId.find(record.parentId);
        if (parent != byId.end()) {
            // The parent's child count before the call is passed as the new child's number, so the
            // list order of the parts matters.
            parent->second->AddChild(object, uint32_t(parent->second->mChildCount));
            continue;
        }
        // This search only picks the message: the parent either has a record but no object, or is
        // not in the list at all. parentId is not 0 here, so the zero mapId of other parts cannot
        // match.
        const auto listed = std::find_if(records.begin(), records.end(),
                                         [&](const auto& other) { return other->mapId == record.parentId; });
        if (listed != records.end())
            LogWrite(
                LOG_FATAL, kCategory, kSource,
                "Could not find parent object of type '%s' with Guid %d for object type name %s.\n>>>> This "
                "generally means there was no game_object.lst entry for the parent. <<<<",
                (*listed)->className.Text(), int(record.parentId), record.className.Text());
        else
            LogWrite(LOG_FATAL, kCategory, kSource,
                     "Could not find parent object of unknown type with Guid %d for object type name %s",
                     int(record.parentId), record.className.Text());
        FatalError("Could not load map", __FILE__, __LINE__);
        return false;
    }
    for (const auto& [className, count] : undefined)
        LogWrite(
            LOG_DEBUG, kCategory, kSource,
            "Did not create a game object for map object with type name %s, no entry for that name exists "
            "in game_objects.lst (%d map objects)",
            className.Text(), count);
    return true;
}

void MapObjectLoader::ReleaseRecords(MapObjectRecordList& records)
{
    // Frees the records but not the game objects, which they hold by plain pointer.
    records.clear();
}
