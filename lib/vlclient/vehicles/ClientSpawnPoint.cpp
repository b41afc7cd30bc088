// The spawn point's client object.
#include "vlclient/vehicles/ClientSpawnPoint.h"

#include "game_objects/definitions/ClientGameObjectProperties.h"
#include "game_objects/model/GameObjectManager.h"
#include "vlclient/objects/ClientGameObjectManager.h"
#include "vlclient/objects/ClientObjectHost.h"

#include <algorithm>
#include <string>

// Keeps a list of the spawned objects it watches and a count of the living. TrackSpawnedObject
// adds to both, and NotifyObjectChanged takes from both. Each object is observed for two events,
// destruction and deletion, and whichever comes first ends both observations.
ClientSpawnPoint::ClientSpawnPoint(GameObject* generic, ClientGameObjectProperties* record)
    : ClientMapObject(generic, record)
{
}

ClientSpawnPoint::~ClientSpawnPoint()
{
    GameObject* generic = GetGameObject();
    GameObjectManager* manager = generic != nullptr ? generic->mManager : nullptr;
    // This object is the observer in those observations, so both are withdrawn for each object
    // before the list goes.
    if (manager != nullptr)
        for (GameObject* object : m_tracked) {
            manager->StopObservingObject(this, object, kEventObjectDestroyed);
            manager->StopObservingObject(this, object, kEventObjectDeleted);
        }
    m_tracked.clear();
}

bool ClientSpawnPoint::Initialize()
{
    m_living = 0;
    m_timer = 0.0f;
    ReadSpawnTypes();
    return ClientMapObject::Initialize();
}

void ClientSpawnPoint::ReadSpawnTypes()
{
    // Emptied first, so that a second Initialize does not append the same types again.
    m_spawnTypes.clear();
    const ClientGameObjectProperties* record = GetProperties();
    if (record == nullptr)
        return;
    InternedName type;
    if (record->GetValue(InternedName("spawn_type"), type))
        m_spawnTypes.push_back(type);
    // A gap does not end the search: with only "spawn_type0" and "spawn_type2" defined, both are
    // taken.
    for (int32_t i = 0; i < kMaxNumberedTypes; ++i) {
        const std::string key = "spawn_type" + std::to_string(i);
        if (record->GetValue(InternedName(key.c_str()), type))
            m_spawnTypes.push_back(type);
    }
}

bool ClientSpawnPoint::TrackSpawnedObject(GameObject* object)
{
    GameObject* generic = GetGameObject();
    // A second entry for the same object would raise the count twice, while its end lowers it
    // once.
    if (object == nullptr || object == generic || generic == nullptr || generic->mManager == nullptr ||
        std::find(m_tracked.begin(), m_tracked.end(), object) != m_tracked.end())
        return false;
    // Nothing is stored before this observation succeeds, so a refusal leaves list and count as
    // they were.
    if (!generic->mManager->StartObservingObject(this, object, kEventObjectDestroyed))
        return false;
    generic->mManager->StartObservingObject(this, object, kEventObjectDeleted);
    m_tracked.push_back(object);
    ++m_living;
    return true;
}

void ClientSpawnPoint::NotifyObjectChanged(const GameObjectEvent& event)
{
    GameObject* generic = GetGameObject();
    const bool aboutTracked = (event.id == kEventObjectDestroyed || event.id == kEventObjectDeleted) &&
                              event.object != nullptr && event.object != generic;
    const auto tracked =
        aboutTracked ? std::find(m_tracked.begin(), m_tracked.end(), event.object) : m_tracked.end();
    if (tracked == m_tracked.end()) {
        ClientMapObject::NotifyObjectChanged(event);
        return;
    }
    // An object deleted without being destroyed no longer lives either; it is only forgotten.
    m_tracked.erase(tracked);
    // The object is already out of the list, so a later event about it goes to the base and cannot
    // lower the count again.
    --m_living;
    if (generic != nullptr && generic->mManager != nullptr) {
        generic->mManager->StopObservingObject(this, event.object, kEventObjectDestroyed);
        generic->mManager->StopObservingObject(this, event.object, kEventObjectDeleted);
    }
    if (event.id == kEventObjectDestroyed) {
        if (ClientGameObjectManager* manager = ClientObjectHost::Get().GetObjectManager())
            manager->RemoveObject(event.object, true);
    }
}
