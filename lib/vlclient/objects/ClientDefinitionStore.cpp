// Finding a class's definition resource, with the redirect to the global set, and making, naming and loading
// a record the first time its class is asked for.
#include "vlclient/objects/ClientDefinitionStore.h"

#include "game_objects/definitions/LoadObjectProperties.h"
#include "game_objects/model/GameObjectManager.h"
#include "utils/Resource.h"
#include "utils/ResourceDatabase.h"

#include <type_traits>

// Finds, makes and keeps the definition records. The header's typed getters and the Get keyed by
// ClientDefinitionMap both end in the private template Get, which searches one map and on a miss
// takes the resource from FindDefinitionResource, loads a new record and stores it. SetDatabases
// must have supplied the definition set first, since without it a class not yet loaded gives null.
// Records are handed out as raw pointers that stay good until Clear, because the maps own them. A
// failed lookup stores nothing and is tried again at the next request.
Resource* ClientDefinitionStore::FindDefinitionResource(InternedName className) const
{
    // The global set is reached only through a class found in the definition set, so without
    // definitions even a class that exists globally gives null.
    if (m_definitions == nullptr)
        return nullptr;
    Resource* resource = m_definitions->Find(className);
    if (resource == nullptr)
        return nullptr;
    // The property counts on the resource or any of its ancestors.
    static const InternedName kRedirect("resource");
    // A redirected class never falls back to its own resource: with no global set, or no entry of
    // that name there, the result is null. The global resource is returned as it is, without a
    // second test for the property, so redirects do not chain.
    if (resource->HasProperty(kRedirect))
        return m_global != nullptr ? m_global->Find(className) : nullptr;
    return resource;
}

// The loadOnly argument matters only on the call that makes the record. If a class is first asked
// for with loadOnly set, a later call without it gets the same record, still without identity.
template <class T> T* ClientDefinitionStore::Get(Map<T>& map, InternedName className, bool loadOnly)
{
    auto found = map.find(className);
    if (found != map.end())
        return found->second.get();
    Resource* resource = FindDefinitionResource(className);
    // Leaving before the map is touched keeps null entries out, so a record found in a map is a
    // loaded one, and a class missing now can still be found after SetDatabases supplies another
    // set.
    if (resource == nullptr)
        return nullptr;
    auto record = std::make_unique<T>();
    // Decided at compile time, because only records derived from GameObjectProperties have an
    // identity to set. For the other kinds loadOnly makes no difference.
    if constexpr (std::is_base_of_v<GameObjectProperties, T>) {
        if (!loadOnly) {
            // A store made without an owner still works: the record then carries a null owner and
            // class code -1.
            int32_t code = m_owner != nullptr ? m_owner->GetClassCode(className) : -1;
            static_cast<GameObjectProperties&>(*record).SetIdentity(m_owner, className, code);
        }
    }
    // The record enters the map only after loading, so an exception thrown here destroys it and
    // leaves the map unchanged.
    LoadObjectProperties(*record, *resource);
    // The pointer is taken before the move, which leaves record empty. It stays valid as the map
    // grows, since the map holds the unique_ptr and the record itself does not move.
    T* result = record.get();
    map.emplace(className, std::move(record));
    return result;
}

// The typed getters of the header are inline: every record kind is instantiated here for them.
template GameProperties* ClientDefinitionStore::Get(Map<GameProperties>&, InternedName, bool);
// A new record type needs its own line in this list. Other source files see only the template's
// declaration, so a typed getter for a type not instantiated here can fail to link.
template ClientGameObjectProperties* ClientDefinitionStore::Get(Map<ClientGameObjectProperties>&,
                                                                InternedName, bool);
template ClientCreatureProperties* ClientDefinitionStore::Get(Map<ClientCreatureProperties>&, InternedName,
                                                              bool);
template AmmunitionProperties* ClientDefinitionStore::Get(Map<AmmunitionProperties>&, InternedName, bool);
template ApplicatorProperties* ClientDefinitionStore::Get(Map<ApplicatorProperties>&, InternedName, bool);
template ClientAvatarProperties* ClientDefinitionStore::Get(Map<ClientAvatarProperties>&, InternedName, bool);
template ClientVehicleProperties* ClientDefinitionStore::Get(Map<ClientVehicleProperties>&, InternedName,
                                                             bool);
template ClientFlightVehicleProperties* ClientDefinitionStore::Get(Map<ClientFlightVehicleProperties>&,
                                                                   InternedName, bool);
template ClientInventoryObjectProperties* ClientDefinitionStore::Get(Map<ClientInventoryObjectProperties>&,
                                                                     InternedName, bool);
template ClientWeaponProperties* ClientDefinitionStore::Get(Map<ClientWeaponProperties>&, InternedName, bool);
template ClientBuildingProperties* ClientDefinitionStore::Get(Map<ClientBuildingProperties>&, InternedName,
                                                              bool);
template ClientDoorProperties* ClientDefinitionStore::Get(Map<ClientDoorProperties>&, InternedName, bool);
template ClientProjectileProperties* ClientDefinitionStore::Get(Map<ClientProjectileProperties>&,
                                                                InternedName, bool);
template ClientArmorProperties* ClientDefinitionStore::Get(Map<ClientArmorProperties>&, InternedName, bool);
template SpawnTubeProperties* ClientDefinitionStore::Get(Map<SpawnTubeProperties>&, InternedName, bool);
template ClientTerminalProperties* ClientDefinitionStore::Get(Map<ClientTerminalProperties>&, InternedName,
                                                              bool);
template ImplantProperties* ClientDefinitionStore::Get(Map<ImplantProperties>&, InternedName, bool);

// Picks the map at run time for callers that hold a ClientDefinitionMap value. The typed pointers
// convert to ObjectProperties, so each record type must derive from it.
ObjectProperties* ClientDefinitionStore::Get(ClientDefinitionMap map, InternedName className, bool loadOnly)
{
    switch (map) {
    case ClientDefinitionMap::kGameProperties:
        // Here and for armour and implants the caller's loadOnly is overridden with true, as in
        // the typed getters, so both ways of asking make the same record.
        return Get(m_gameProperties, className, true);
    case ClientDefinitionMap::kPlacedObject:
        return Get(m_placedObjects, className, loadOnly);
    case ClientDefinitionMap::kShifter:
        return Get(m_shifters, className, loadOnly);
    case ClientDefinitionMap::kAmmunition:
        return Get(m_ammunition, className, loadOnly);
    case ClientDefinitionMap::kApplicator:
        return Get(m_applicators, className, loadOnly);
    case ClientDefinitionMap::kAvatar:
        return Get(m_avatars, className, loadOnly);
    case ClientDefinitionMap::kVehicle:
        return Get(m_vehicles, className, loadOnly);
    case ClientDefinitionMap::kFlightVehicle:
        return Get(m_flightVehicles, className, loadOnly);
    case ClientDefinitionMap::kInventoryObject:
        return Get(m_inventoryObjects, className, loadOnly);
    case ClientDefinitionMap::kWeapon:
        return Get(m_weapons, className, loadOnly);
    case ClientDefinitionMap::kBuilding:
        return Get(m_buildings, className, loadOnly);
    case ClientDefinitionMap::kDoor:
        return Get(m_doors, className, loadOnly);
    case ClientDefinitionMap::kProjectile:
        return Get(m_projectiles, className, loadOnly);
    case ClientDefinitionMap::kArmor:
        return Get(m_armor, className, true);
    case ClientDefinitionMap::kRespawnTube:
        return Get(m_respawnTubes, className, loadOnly);
    case ClientDefinitionMap::kTerminal:
        return Get(m_terminals, className, loadOnly);
    case ClientDefinitionMap::kImplant:
        return Get(m_implants, className, true);
    }
    // Reached only by a value outside the enumeration. The switch has no default, which lets a
    // compiler warn when a new map lacks a case.
    return nullptr;
}

// Goes through the typed getters because they keep the concrete type, which converts to the client
// record without a cast; the general Get returns only the common base.
ClientGameObjectProperties* ClientDefinitionStore::GetClientRecord(ClientDefinitionMap map,
                                                                   InternedName className)
{
    switch (map) {
    case ClientDefinitionMap::kPlacedObject:
        return GetPlacedObject(className);
    case ClientDefinitionMap::kShifter:
        return GetShifter(className);
    case ClientDefinitionMap::kAvatar:
        return GetAvatar(className);
    case ClientDefinitionMap::kVehicle:
        return GetVehicle(className);
    case ClientDefinitionMap::kFlightVehicle:
        return GetFlightVehicle(className);
    case ClientDefinitionMap::kInventoryObject:
        return GetInventoryObject(className);
    case ClientDefinitionMap::kWeapon:
        return GetWeapon(className);
    case ClientDefinitionMap::kBuilding:
        return GetBuilding(className);
    case ClientDefinitionMap::kDoor:
        return GetDoor(className);
    case ClientDefinitionMap::kProjectile:
        return GetProjectile(className);
    case ClientDefinitionMap::kTerminal:
        return GetTerminal(className);
    default:
        // Nothing is looked up or loaded for these kinds. A null result can therefore mean an
        // unsuitable map as well as a class without a resource.
        return nullptr;
    }
}

// Pointers handed out earlier dangle after this, including the record that a client object keeps
// from its construction, so nothing may use them any more. The databases stay set, and the next
// request loads a fresh record.
void ClientDefinitionStore::Clear()
{
    m_gameProperties.clear();
    m_placedObjects.clear();
    m_shifters.clear();
    m_ammunition.clear();
    m_applicators.clear();
    m_avatars.clear();
    m_vehicles.clear();
    m_flightVehicles.clear();
    m_inventoryObjects.clear();
    m_weapons.clear();
    m_buildings.clear();
    m_doors.clear();
    m_projectiles.clear();
    m_armor.clear();
    m_respawnTubes.clear();
    m_terminals.clear();
    m_implants.clear();
}

// A class name asked for through two maps has two separate records and counts twice.
size_t ClientDefinitionStore::Count() const
{
    return m_gameProperties.size() + m_placedObjects.size() + m_shifters.size() + m_ammunition.size() +
           m_applicators.size() + m_avatars.size() + m_vehicles.size() + m_flightVehicles.size() +
           m_inventoryObjects.size() + m_weapons.size() + m_buildings.size() + m_doors.size() +
           m_projectiles.size() + m_armor.size() + m_respawnTubes.size() + m_terminals.size() +
           m_implants.size();
}
