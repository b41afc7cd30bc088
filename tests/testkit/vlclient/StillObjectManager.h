// A client object manager over a definition database that gives every game object it makes a client object
// of the given kind (a still one by default) and reads each class's records once: the benchmarks' stand-in
// for the program's manager, for passes that need objects in the type lists but nothing they draw or move.
#pragma once

#include "game_objects/definitions/AvatarProperties.h"
#include "game_objects/definitions/BuildingProperties.h"
#include "game_objects/definitions/GameProperties.h"
#include "game_objects/definitions/InventoryObjectProperties.h"
#include "game_objects/definitions/VehicleProperties.h"
#include "testkit/vlclient/CachedDefinition.h"
#include "testkit/vlclient/StillClientObject.h"
#include "vlclient/objects/ClientGameObjectManager.h"

#include <map>
#include <memory>
#include <vector>

namespace testkit {

template <class Client = StillClientObject> class StillObjectManager final : public ClientGameObjectManager {
public:
    explicit StillObjectManager(ResourceDatabase& definitions) { mDefinitions = &definitions; }
    void Update(float) override {}
    void RemoveObject(GameObject* object, bool recursive) override { DestroyGameObject(object, recursive); }
    GameObject* CreateLocalGameObject(InternedName, const Vector3d&, const EulerAngles16&) override
    {
        return nullptr;
    }
    GameObject* CreateGameObject(InternedName className, uint16_t guid, uintptr_t tag) override
    {
        GameObject* object = GameObjectManager::CreateGameObject(className, guid, tag);
        if (object != nullptr) {
            m_clients.push_back(std::make_unique<Client>(object));
            object->mClientObject = m_clients.back().get();
        }
        return object;
    }
    GameProperties* GetGlobalProperties(InternedName name) override { return Lookup(m_global, name); }
    GameObjectProperties* GetGameObjectProperties(InternedName name) override
    {
        return Lookup(m_generic, name);
    }
    AvatarProperties* GetAvatarProperties(InternedName name) override { return Lookup(m_avatars, name); }
    VehicleProperties* GetVehicleProperties(InternedName name) override { return Lookup(m_vehicles, name); }
    BuildingProperties* GetBuildingProperties(InternedName name) override
    {
        return Lookup(m_buildings, name);
    }
    InventoryObjectProperties* GetInventoryObjectProperties(InternedName name) override
    {
        return Lookup(m_inventory, name);
    }

private:
    template <class T> T* Lookup(std::map<InternedName, std::unique_ptr<T>>& cache, InternedName name)
    {
        return CachedDefinition(cache, *this, mDefinitions, name);
    }

    std::vector<std::unique_ptr<Client>> m_clients;
    std::map<InternedName, std::unique_ptr<GameProperties>> m_global;
    std::map<InternedName, std::unique_ptr<GameObjectProperties>> m_generic;
    std::map<InternedName, std::unique_ptr<AvatarProperties>> m_avatars;
    std::map<InternedName, std::unique_ptr<VehicleProperties>> m_vehicles;
    std::map<InternedName, std::unique_ptr<BuildingProperties>> m_buildings;
    std::map<InternedName, std::unique_ptr<InventoryObjectProperties>> m_inventory;
};

} // namespace testkit
