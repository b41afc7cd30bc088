// The client object of a spawn point: the kinds of object it spawns and a count of those of its objects that
// still live; a watched object that is destroyed goes from the world with its children.
#pragma once

#include "vlclient/vehicles/ClientMapObject.h"

#include <cstdint>
#include <vector>

class ClientSpawnPoint : public ClientMapObject {
public:
    // The most numbered spawn types ("spawn_type0" to "spawn_type31").
    static constexpr int32_t kMaxNumberedTypes = 32;

    ClientSpawnPoint(GameObject* generic, ClientGameObjectProperties* record);
    ~ClientSpawnPoint() override;

    // Count and timer 0, the spawn types read, then the placed object's.
    bool Initialize() override;
    // Event 13 of a watched object: it is no longer watched, goes from the world with its children and the
    // count falls; one deleted (22) is forgotten and no longer counted. Every other event: the base
    // reaction.
    void NotifyObjectChanged(const GameObjectEvent& event) override;

    // Watches an object the point spawned for its destruction, counting it; false for null, the point
    // itself or one already watched.
    bool TrackSpawnedObject(GameObject* object);

    // "spawn_type", then "spawn_type0" to "spawn_type31", each only when the definition has it.
    const std::vector<InternedName>& GetSpawnTypes() const { return m_spawnTypes; }
    int32_t GetLivingCount() const { return m_living; }
    float GetTimer() const { return m_timer; }

private:
    void ReadSpawnTypes();

    std::vector<InternedName> m_spawnTypes;
    std::vector<GameObject*> m_tracked;
    int32_t m_living = 0;
    float m_timer = 0.0f;
};
