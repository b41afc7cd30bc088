// The client's definition records by class: seventeen maps, each record made and loaded from the class's
// definition resource on first use and shared by every object of the class. The records outlive a reset of
// the world; the store owns them.
#pragma once

#include "game_objects/definitions/AmmunitionProperties.h"
#include "game_objects/definitions/ApplicatorProperties.h"
#include "game_objects/definitions/ClientArmorProperties.h"
#include "game_objects/definitions/ClientAvatarProperties.h"
#include "game_objects/definitions/ClientBuildingProperties.h"
#include "game_objects/definitions/ClientCreatureProperties.h"
#include "game_objects/definitions/ClientDoorProperties.h"
#include "game_objects/definitions/ClientFlightVehicleProperties.h"
#include "game_objects/definitions/ClientGameObjectProperties.h"
#include "game_objects/definitions/ClientInventoryObjectProperties.h"
#include "game_objects/definitions/ClientProjectileProperties.h"
#include "game_objects/definitions/ClientTerminalProperties.h"
#include "game_objects/definitions/ClientVehicleProperties.h"
#include "game_objects/definitions/ClientWeaponProperties.h"
#include "game_objects/definitions/GameProperties.h"
#include "game_objects/definitions/ImplantProperties.h"
#include "game_objects/definitions/SpawnTubeProperties.h"
#include "utils/InternedName.h"
#include "vlclient/objects/ClientClassTable.h"

#include <map>
#include <memory>

class GameObjectManager;
class ObjectProperties;
class Resource;
class ResourceDatabase;

class ClientDefinitionStore {
public:
    // Records of one kind by class name.
    template <class T> using Map = std::map<InternedName, std::unique_ptr<T>>;

    // The manager that the game-object records name as their owner and whose class codes they carry.
    explicit ClientDefinitionStore(GameObjectManager* owner) : m_owner(owner) {}

    // The object-definition set that classes are looked up in, and the application's global
    // "game_objects" set that a class asking for "resource" is taken from (null: there is none).
    void SetDatabases(ResourceDatabase* definitions, ResourceDatabase* global)
    {
        m_definitions = definitions;
        m_global = global;
    }

    // The class's resource in the definition set; when it or one of its ancestors has the property
    // "resource", the resource of the same name in the global set instead. Null when there is none.
    Resource* FindDefinitionResource(InternedName className) const;

    // The record of the map for the class, made and loaded on first use, parent resources first; null when
    // the class has no resource. A new game-object record first gets its identity (owner, name, destroyed
    // name and class code) unless loadOnly is set.
    ObjectProperties* Get(ClientDefinitionMap map, InternedName className, bool loadOnly = false);
    // The same as the client record that client objects are made with; null for the maps of records that
    // are no client object's (game properties, ammunition, applicators, armour, respawn tubes, implants).
    ClientGameObjectProperties* GetClientRecord(ClientDefinitionMap map, InternedName className);

    GameProperties* GetGameProperties(InternedName name) { return Get(m_gameProperties, name, true); }
    ClientGameObjectProperties* GetPlacedObject(InternedName name) { return Get(m_placedObjects, name); }
    ClientCreatureProperties* GetShifter(InternedName name) { return Get(m_shifters, name); }
    AmmunitionProperties* GetAmmunition(InternedName name) { return Get(m_ammunition, name); }
    ApplicatorProperties* GetApplicator(InternedName name) { return Get(m_applicators, name); }
    ClientAvatarProperties* GetAvatar(InternedName name) { return Get(m_avatars, name); }
    ClientVehicleProperties* GetVehicle(InternedName name) { return Get(m_vehicles, name); }
    ClientFlightVehicleProperties* GetFlightVehicle(InternedName name) { return Get(m_flightVehicles, name); }
    ClientInventoryObjectProperties* GetInventoryObject(InternedName name)
    {
        return Get(m_inventoryObjects, name);
    }
    ClientWeaponProperties* GetWeapon(InternedName name) { return Get(m_weapons, name); }
    ClientBuildingProperties* GetBuilding(InternedName name) { return Get(m_buildings, name); }
    ClientDoorProperties* GetDoor(InternedName name) { return Get(m_doors, name); }
    ClientProjectileProperties* GetProjectile(InternedName name) { return Get(m_projectiles, name); }
    ClientArmorProperties* GetArmor(InternedName name) { return Get(m_armor, name, true); }
    SpawnTubeProperties* GetRespawnTube(InternedName name) { return Get(m_respawnTubes, name); }
    ClientTerminalProperties* GetTerminal(InternedName name) { return Get(m_terminals, name); }
    ImplantProperties* GetImplant(InternedName name) { return Get(m_implants, name, true); }

    // Deletes every record of every map.
    void Clear();
    // Records held, over all maps.
    size_t Count() const;

private:
    template <class T> T* Get(Map<T>& map, InternedName className, bool loadOnly = false);

    GameObjectManager* m_owner;
    ResourceDatabase* m_definitions = nullptr;
    ResourceDatabase* m_global = nullptr;

    Map<GameProperties> m_gameProperties;
    Map<ClientGameObjectProperties> m_placedObjects;
    Map<ClientCreatureProperties> m_shifters;
    Map<AmmunitionProperties> m_ammunition;
    Map<ApplicatorProperties> m_applicators;
    Map<ClientAvatarProperties> m_avatars;
    Map<ClientVehicleProperties> m_vehicles;
    Map<ClientFlightVehicleProperties> m_flightVehicles;
    Map<ClientInventoryObjectProperties> m_inventoryObjects;
    Map<ClientWeaponProperties> m_weapons;
    Map<ClientBuildingProperties> m_buildings;
    Map<ClientDoorProperties> m_doors;
    Map<ClientProjectileProperties> m_projectiles;
    Map<ClientArmorProperties> m_armor;
    Map<SpawnTubeProperties> m_respawnTubes;
    Map<ClientTerminalProperties> m_terminals;
    Map<ImplantProperties> m_implants;
};
