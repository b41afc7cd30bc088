// An object manager over a test definitions database: definitions cached by name and filled from their
// resource chains, local objects at the lowest free guid, a client listener given to every object made, and
// the inventory grids and armours it hands out counted. In client mode it makes the client's definitions,
// mount records and building mount zones, as the client's manager does. Header-only, so that fuzz targets
// and benchmarks use it too.
#pragma once

#include "game_objects/definitions/AmmunitionProperties.h"
#include "game_objects/definitions/ApplicatorProperties.h"
#include "game_objects/definitions/ArmorProperties.h"
#include "game_objects/definitions/AvatarProperties.h"
#include "game_objects/definitions/BuildingProperties.h"
#include "game_objects/definitions/ClientArmorProperties.h"
#include "game_objects/definitions/ClientAvatarProperties.h"
#include "game_objects/definitions/ClientBuildingMountZoneProperties.h"
#include "game_objects/definitions/ClientBuildingProperties.h"
#include "game_objects/definitions/ClientCargoMountPointProperties.h"
#include "game_objects/definitions/ClientCreatureProperties.h"
#include "game_objects/definitions/ClientEquipmentMountPointProperties.h"
#include "game_objects/definitions/ClientEquipmentMountZoneProperties.h"
#include "game_objects/definitions/ClientGameObjectProperties.h"
#include "game_objects/definitions/ClientInventoryObjectProperties.h"
#include "game_objects/definitions/ClientMountZoneProperties.h"
#include "game_objects/definitions/ClientProjectileProperties.h"
#include "game_objects/definitions/ClientTerminalProperties.h"
#include "game_objects/definitions/ClientVehicleProperties.h"
#include "game_objects/definitions/ClientVehicleSeatProperties.h"
#include "game_objects/definitions/ClientWeaponMountPointProperties.h"
#include "game_objects/definitions/ClientWeaponProperties.h"
#include "game_objects/definitions/CreatureProperties.h"
#include "game_objects/definitions/GameObjectProperties.h"
#include "game_objects/definitions/GameProperties.h"
#include "game_objects/definitions/ImplantProperties.h"
#include "game_objects/definitions/InventoryObjectProperties.h"
#include "game_objects/definitions/LoadObjectProperties.h"
#include "game_objects/definitions/ProjectileProperties.h"
#include "game_objects/definitions/SpawnTubeProperties.h"
#include "game_objects/definitions/TerminalProperties.h"
#include "game_objects/definitions/VehicleProperties.h"
#include "game_objects/definitions/WeaponProperties.h"
#include "game_objects/model/AvatarArmor.h"
#include "game_objects/model/ClientBuildingMountZone.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/InventoryGrid.h"
#include "utils/Resource.h"
#include "utils/ResourceDatabase.h"

#include <map>
#include <memory>
#include <new>
#include <type_traits>

// Stands in for a real object manager in tests: it creates objects over a definitions database and
// counts the resources it hands out. The property getters share one path, Lookup, which builds a
// definition on the first request and returns the same pointer afterwards. The mode chosen at
// construction decides whether that path and the record factories make client classes or plain
// ones. Creation by text, by local position or by guid ends in the same override, which attaches
// the listener, so a test sets the listener before it creates the objects it wants to observe.
class GameObjectListener;

namespace testkit {

// The caches own the definitions. As members they are destroyed after the destructor's body, so
// the definitions are still there while Shutdown deletes the objects. Shutdown is called here and
// not left to a base destructor, because by then calls would no longer reach these overrides.
class TestObjectManager : public GameObjectManager {
public:
    // Initialized over the database, which outlives the manager; in client mode with the client's
    // definition classes and records.
    explicit TestObjectManager(ResourceDatabase& definitions, bool clientMode = false)
        : m_clientMode(clientMode)
    {
        // Set before Initialize, since Lookup reads the database through this pointer. The mode
        // and the caches are already constructed at this point, and virtual calls made from here
        // reach this class's overrides.
        mDefinitions = &definitions;
        Initialize();
    }
    // Shuts down, deleting every object.
    ~TestObjectManager() override { Shutdown(); }

    GameObject* CreateLocalGameObject(InternedName className, const Vector3d& position,
                                      const EulerAngles16& orientation) override
    {
        // Searches upwards from 1, so guid 0 is never given out: with 1 and 2 taken, the object
        // gets 3. The counter is wider than a guid, so it can reach the table size without
        // wrapping round.
        for (size_t guid = 1; guid < ObjectGuidTable::kSize; ++guid) {
            if (GetObject(static_cast<uint16_t>(guid)) != nullptr)
                continue;
            // A failed creation ends the search too: null is returned and the next free guid isn't
            // tried.
            GameObject* object = CreateGameObject(className, static_cast<uint16_t>(guid), 0);
            if (object != nullptr) {
                object->SetPosition(position);
                object->SetOrientation(orientation);
            }
            return object;
        }
        // Reached only when no guid from 1 up is free.
        return nullptr;
    }
    // The base creation; then the listener, when one is set, becomes the new object's client listener.
    GameObject* CreateGameObject(InternedName className, uint16_t guid, uintptr_t creationTag) override
    {
        // The listener is attached after the base has finished, so it isn't yet in this field
        // while the base creates the object. The field takes the listener's present value, null
        // included; a later change of listener doesn't reach objects made before it.
        GameObject* object = GameObjectManager::CreateGameObject(className, guid, creationTag);
        if (object != nullptr)
            object->mClientListener = listener;
        return object;
    }
    GameProperties* GetGlobalProperties(InternedName name) override
    {
        // No client class is named here, so both modes get a plain GameProperties.
        return Lookup(m_globalDefinitions, name);
    }
    GameObjectProperties* GetGameObjectProperties(InternedName className) override
    {
        // The template argument names the class made in client mode; the cache's element type
        // gives the one made otherwise. Callers get the base pointer either way.
        return Lookup<ClientGameObjectProperties>(m_gameObjectDefinitions, className);
    }
    ArmorProperties* GetArmorProperties(InternedName name) override
    {
        return Lookup<ClientArmorProperties>(m_armorDefinitions, name);
    }
    AmmunitionProperties* GetAmmunitionProperties(InternedName className) override
    {
        return Lookup(m_ammunitionDefinitions, className);
    }
    ApplicatorProperties* GetApplicatorProperties(InternedName className) override
    {
        return Lookup(m_applicatorDefinitions, className);
    }
    InventoryObjectProperties* GetInventoryObjectProperties(InternedName className) override
    {
        return Lookup<ClientInventoryObjectProperties>(m_inventoryDefinitions, className);
    }
    WeaponProperties* GetWeaponProperties(InternedName className) override
    {
        return Lookup<ClientWeaponProperties>(m_weaponDefinitions, className);
    }
    SpawnTubeProperties* GetSpawnTubeProperties(InternedName className) override
    {
        return Lookup(m_spawnTubeDefinitions, className);
    }
    ProjectileProperties* GetProjectileProperties(InternedName className) override
    {
        return Lookup<ClientProjectileProperties>(m_projectileDefinitions, className);
    }
    ImplantProperties* GetImplantProperties(InternedName name) override
    {
        return Lookup(m_implantDefinitions, name);
    }
    AvatarProperties* GetAvatarProperties(InternedName className) override
    {
        return Lookup<ClientAvatarProperties>(m_avatarDefinitions, className);
    }
    CreatureProperties* GetCreatureProperties(InternedName className) override
    {
        return Lookup<ClientCreatureProperties>(m_creatureDefinitions, className);
    }
    BuildingProperties* GetBuildingProperties(InternedName className) override
    {
        return Lookup<ClientBuildingProperties>(m_buildingDefinitions, className);
    }
    TerminalProperties* GetTerminalProperties(InternedName className) override
    {
        return Lookup<ClientTerminalProperties>(m_terminalDefinitions, className);
    }
    VehicleProperties* GetVehicleProperties(InternedName className) override
    {
        return Lookup<ClientVehicleProperties>(m_vehicleDefinitions, className);
    }
    // The base's armour, counted.
    AvatarArmor* GetArmorRecord(InternedName armorClass) override
    {
        // Only an armour really obtained is counted, which matches the null check on release, so a
        // balanced test ends at 0.
        AvatarArmor* armor = GameObjectManager::GetArmorRecord(armorClass);
        if (armor != nullptr)
            ++liveArmorRecords;
        return armor;
    }
    void ReleaseArmorRecord(AvatarArmor* armor) override
    {
        if (armor != nullptr)
            --liveArmorRecords;
        // Null is passed on to the base as well; only the count skips it.
        GameObjectManager::ReleaseArmorRecord(armor);
    }
    InventoryGrid* CreateInventoryGrid() override
    {
        // Counted here and uncounted in DestroyInventoryGrid. The grid comes from plain new, so it
        // has to go back through that method's delete.
        ++liveGrids;
        return new InventoryGrid;
    }
    void DestroyInventoryGrid(InventoryGrid* grid) override
    {
        // Deleting null does nothing, so only the count needs the check.
        if (grid != nullptr)
            --liveGrids;
        delete grid;
    }
    // Only counts the call. The client object isn't deleted, so whoever made it still has to free
    // it.
    void ReleaseClientObject(ClientGameObject*) override { ++releasedClientObjects; }

    // The mount records: the client's kinds in client mode.
    WeaponMountPointProperties* CreateWeaponMountPointProperties() override
    {
        // The non-throwing new gives null when memory runs out, so in client mode a caller can get
        // null instead of an exception. The factories below follow the same pattern.
        return m_clientMode ? new (std::nothrow) ClientWeaponMountPointProperties
                            : GameObjectManager::CreateWeaponMountPointProperties();
    }
    VehicleSeatProperties* CreateVehicleSeatProperties() override
    {
        return m_clientMode ? new (std::nothrow) ClientVehicleSeatProperties
                            : GameObjectManager::CreateVehicleSeatProperties();
    }
    MountZoneProperties* CreateMountZoneProperties() override
    {
        return m_clientMode ? new (std::nothrow) ClientMountZoneProperties
                            : GameObjectManager::CreateMountZoneProperties();
    }
    CargoMountPointProperties* CreateCargoMountPointProperties() override
    {
        return m_clientMode ? new (std::nothrow) ClientCargoMountPointProperties
                            : GameObjectManager::CreateCargoMountPointProperties();
    }
    EquipmentMountPointProperties* CreateEquipmentMountPointProperties() override
    {
        return m_clientMode ? new (std::nothrow) ClientEquipmentMountPointProperties
                            : GameObjectManager::CreateEquipmentMountPointProperties();
    }
    EquipmentMountZoneProperties* CreateEquipmentMountZoneProperties() override
    {
        return m_clientMode ? new (std::nothrow) ClientEquipmentMountZoneProperties
                            : GameObjectManager::CreateEquipmentMountZoneProperties();
    }
    BuildingMountZoneProperties* CreateBuildingMountZoneProperties() override
    {
        return m_clientMode ? new (std::nothrow) ClientBuildingMountZoneProperties
                            : GameObjectManager::CreateBuildingMountZoneProperties();
    }
    // The client's zone in client mode.
    BuildingMountZone* CreateBuildingMountZone(BuildingMountZoneProperties* record) override
    {
        // Outside client mode the base decides what a null record gives; in client mode the answer
        // is null and no zone is made.
        if (!m_clientMode)
            return GameObjectManager::CreateBuildingMountZone(record);
        return record != nullptr ? new (std::nothrow) ClientBuildingMountZone(record) : nullptr;
    }
    // Creation by class name text.
    GameObject* Create(const char* className, uint16_t guid, uintptr_t creationTag = 0)
    {
        // Goes through the virtual creation above, so objects made by text get the listener too.
        return CreateGameObject(InternedName(className), guid, creationTag);
    }
    // Class code by class name text.
    int32_t Code(const char* className) const { return GetClassCode(InternedName(className)); }

    // Not owned. It has to outlive the objects that were given it, or at least their last use of
    // it.
    GameObjectListener* listener = nullptr;
    // How many client objects (null ones too) deletion handed back.
    int releasedClientObjects = 0;
    // Grids handed out and not yet handed back.
    int liveGrids = 0;
    // Armours handed out and not yet handed back.
    int liveArmorRecords = 0;

private:
    // The definition of class T (in client mode: of its client class) for the name, made and filled on the
    // first request; null without a resource.
    template <class Client = void, class T>
    T* Lookup(std::map<InternedName, std::unique_ptr<T>>& cache, InternedName name)
    {
        // A cached definition is returned as it stands, so properties added to the resource after
        // the first request don't show up in it.
        const auto cached = cache.find(name);
        if (cached != cache.end())
            return cached->second.get();
        // A miss isn't cached: a name requested too early gives null, and is found by a later
        // request once its resource has been defined.
        Resource* resource = mDefinitions->Find(name);
        if (resource == nullptr)
            return nullptr;
        // Held as T even when a client class is made. The deletion then goes through T, so T needs
        // a virtual destructor wherever a client class is named.
        std::unique_ptr<T> definition;
        if constexpr (!std::is_void_v<Client>)
            definition.reset(m_clientMode ? new Client : new T);
        else
            definition = std::make_unique<T>();
        // Types outside the GameObjectProperties family skip this step at compile time. The
        // identity is set before loading, so the definition already knows its manager, name and
        // class code while its properties are read. The cast makes the call use the base's own
        // SetIdentity, whatever T declares under that name.
        if constexpr (std::is_base_of_v<GameObjectProperties, T>)
            static_cast<GameObjectProperties&>(*definition)
                .SetIdentity(this, resource->Name(), GetClassCode(resource->Name()));
        // The definition isn't in the cache yet. Loading must therefore not ask for the same name
        // from the same cache, as that would start building it again.
        LoadObjectProperties(*definition, *resource);
        // Map nodes stay in place as the map grows, so callers may keep the pointer for as long as
        // the manager lives.
        return cache.emplace(name, std::move(definition)).first->second.get();
    }
    // Must not change after construction: definitions already cached would keep the class they
    // were made with, and the two kinds would mix.
    bool m_clientMode = false;

    // One cache for each kind of definition, since one class name can be requested as several
    // kinds. "medkit" may have an entry here and another among the inventory definitions, two
    // separate objects filled from the same resource.
    std::map<InternedName, std::unique_ptr<GameObjectProperties>> m_gameObjectDefinitions;
    std::map<InternedName, std::unique_ptr<InventoryObjectProperties>> m_inventoryDefinitions;
    std::map<InternedName, std::unique_ptr<ArmorProperties>> m_armorDefinitions;
    std::map<InternedName, std::unique_ptr<AmmunitionProperties>> m_ammunitionDefinitions;
    std::map<InternedName, std::unique_ptr<ApplicatorProperties>> m_applicatorDefinitions;
    std::map<InternedName, std::unique_ptr<WeaponProperties>> m_weaponDefinitions;
    std::map<InternedName, std::unique_ptr<SpawnTubeProperties>> m_spawnTubeDefinitions;
    std::map<InternedName, std::unique_ptr<ProjectileProperties>> m_projectileDefinitions;
    std::map<InternedName, std::unique_ptr<ImplantProperties>> m_implantDefinitions;
    std::map<InternedName, std::unique_ptr<AvatarProperties>> m_avatarDefinitions;
    std::map<InternedName, std::unique_ptr<CreatureProperties>> m_creatureDefinitions;
    std::map<InternedName, std::unique_ptr<TerminalProperties>> m_terminalDefinitions;
    std::map<InternedName, std::unique_ptr<VehicleProperties>> m_vehicleDefinitions;
    std::map<InternedName, std::unique_ptr<GameProperties>> m_globalDefinitions;
    std::map<InternedName, std::unique_ptr<BuildingProperties>> m_buildingDefinitions;
};

} // namespace testkit
