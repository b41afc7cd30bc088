// The definition records that the object model asks the client object manager for, each from its map of the
// definition store, and the client's kinds of the mount records that the definition loader fills.
#include "vlclient/objects/ClientGameObjectManager.h"

#include "game_objects/definitions/ClientBuildingMountZoneProperties.h"
#include "game_objects/definitions/ClientCargoMountPointProperties.h"
#include "game_objects/definitions/ClientEquipmentMountPointProperties.h"
#include "game_objects/definitions/ClientEquipmentMountZoneProperties.h"
#include "game_objects/definitions/ClientMountZoneProperties.h"
#include "game_objects/definitions/ClientVehicleSeatProperties.h"
#include "game_objects/definitions/ClientWeaponMountPointProperties.h"
#include "game_objects/model/ClientBuildingMountZone.h"
#include "vlclient/objects/ClientCargoMountZoneProperties.h"
#include "vlclient/objects/EffectSwitchRecord.h"
#include "vlclient/vehicles/ClientArmorRecord.h"
#include "vlclient/vehicles/ClientCargoBay.h"
#include "vlclient/vehicles/ClientEquipmentMountPoint.h"
#include "vlclient/vehicles/ClientSeatTurretRecord.h"
#include "vlclient/vehicles/ClientVehicleSeat.h"

#include <new>

// Answers the object model's requests for definition records by handing each name to the matching
// map of the shared store m_definitions, and supplies the client's subclasses wherever the model
// wants a mount record, vehicle part or zone built. The record makers run first and give out new
// records for the loader to fill; the part and zone makers later receive such records back through
// base-type pointers. The zone makers of the three vehicle lists cast those pointers down
// unchecked, so each must stay paired with its record maker. The makers allocate with nothrow new,
// so a lack of memory comes back as null.
GameProperties* ClientGameObjectManager::GetGlobalProperties(InternedName name)
{
    return m_definitions.GetGameProperties(name);
}

ArmorProperties* ClientGameObjectManager::GetArmorProperties(InternedName name)
{
    return m_definitions.GetArmor(name);
}

GameObjectProperties* ClientGameObjectManager::GetGameObjectProperties(InternedName className)
{
    return m_definitions.GetPlacedObject(className);
}

AmmunitionProperties* ClientGameObjectManager::GetAmmunitionProperties(InternedName className)
{
    return m_definitions.GetAmmunition(className);
}

ApplicatorProperties* ClientGameObjectManager::GetApplicatorProperties(InternedName className)
{
    return m_definitions.GetApplicator(className);
}

InventoryObjectProperties* ClientGameObjectManager::GetInventoryObjectProperties(InternedName className)
{
    return m_definitions.GetInventoryObject(className);
}

WeaponProperties* ClientGameObjectManager::GetWeaponProperties(InternedName className)
{
    return m_definitions.GetWeapon(className);
}

SpawnTubeProperties* ClientGameObjectManager::GetSpawnTubeProperties(InternedName className)
{
    return m_definitions.GetRespawnTube(className);
}

// Makes the same store lookup as GetProjectileDefinition, so both hand out the store's record;
// here it is seen through the object model's base type. GetWeaponProperties and
// GetVehicleProperties pair with their definition getters in the same way.
ProjectileProperties* ClientGameObjectManager::GetProjectileProperties(InternedName className)
{
    return m_definitions.GetProjectile(className);
}

ImplantProperties* ClientGameObjectManager::GetImplantProperties(InternedName name)
{
    return m_definitions.GetImplant(name);
}

AvatarProperties* ClientGameObjectManager::GetAvatarProperties(InternedName className)
{
    return m_definitions.GetAvatar(className);
}

// Creatures have no map of their own under that name: the lookup goes to the shifter map, whose
// record type converts to CreatureProperties.
CreatureProperties* ClientGameObjectManager::GetCreatureProperties(InternedName className)
{
    return m_definitions.GetShifter(className);
}

TerminalProperties* ClientGameObjectManager::GetTerminalProperties(InternedName className)
{
    return m_definitions.GetTerminal(className);
}

VehicleProperties* ClientGameObjectManager::GetVehicleProperties(InternedName className)
{
    return m_definitions.GetVehicle(className);
}

BuildingProperties* ClientGameObjectManager::GetBuildingProperties(InternedName className)
{
    return m_definitions.GetBuilding(className);
}

// Returns the client type so that client code reaches the client's own fields without casting down
// from ProjectileProperties.
ClientProjectileProperties* ClientGameObjectManager::GetProjectileDefinition(InternedName className)
{
    return m_definitions.GetProjectile(className);
}

ClientVehicleProperties* ClientGameObjectManager::GetVehicleDefinition(InternedName className)
{
    return m_definitions.GetVehicle(className);
}

ClientWeaponProperties* ClientGameObjectManager::GetWeaponDefinition(InternedName className)
{
    return m_definitions.GetWeapon(className);
}

// ---- Vehicle parts and armour records ----

VehicleSeat* ClientGameObjectManager::CreateVehicleSeat(VehicleSeatProperties* record)
{
    // The constructor accepts the base record type, so no cast is made here and the maker does not
    // depend on which record maker produced the record. The other three vehicle part makers work
    // alike.
    return new (std::nothrow) ClientVehicleSeat(record);
}

WeaponMountPoint* ClientGameObjectManager::CreateWeaponMountPoint(WeaponMountPointProperties* record)
{
    return new (std::nothrow) ClientSeatTurretRecord(record);
}

CargoMountPoint* ClientGameObjectManager::CreateCargoMountPoint(CargoMountPointProperties* record)
{
    return new (std::nothrow) ClientCargoBay(record);
}

EquipmentMountPoint* ClientGameObjectManager::CreateEquipmentMountPoint(EquipmentMountPointProperties* record)
{
    return new (std::nothrow) ClientEquipmentMountPoint(record);
}

// Unlike the property getters above, which return the store's own record, each successful call
// allocates a new wrapper. Two calls for one armour class give two wrappers around one definition,
// and each wrapper has to be deleted by its owner.
AvatarArmor* ClientGameObjectManager::GetArmorRecord(InternedName armorClass)
{
    ClientArmorProperties* definition = m_definitions.GetArmor(armorClass);
    // Null has two causes here: the store has no definition for the class, or the allocation
    // failed. Callers cannot tell them apart.
    return definition != nullptr ? new (std::nothrow) ClientArmorRecord(definition) : nullptr;
}

// ---- end of vehicle parts ----

WeaponMountPointProperties* ClientGameObjectManager::CreateWeaponMountPointProperties()
{
    return new (std::nothrow) ClientWeaponMountPointProperties;
}

VehicleSeatProperties* ClientGameObjectManager::CreateVehicleSeatProperties()
{
    return new (std::nothrow) ClientVehicleSeatProperties;
}

// CreateMountZone casts its record to exactly this type, so a change of the type made here has to
// be made there too.
MountZoneProperties* ClientGameObjectManager::CreateMountZoneProperties()
{
    return new (std::nothrow) ClientMountZoneProperties;
}

CargoMountPointProperties* ClientGameObjectManager::CreateCargoMountPointProperties()
{
    return new (std::nothrow) ClientCargoMountPointProperties;
}

EquipmentMountPointProperties* ClientGameObjectManager::CreateEquipmentMountPointProperties()
{
    return new (std::nothrow) ClientEquipmentMountPointProperties;
}

// CreateEquipmentMountZone relies on this concrete type when it casts the record down.
EquipmentMountZoneProperties* ClientGameObjectManager::CreateEquipmentMountZoneProperties()
{
    return new (std::nothrow) ClientEquipmentMountZoneProperties;
}

// The building zone's constructor takes the base type, so this record, unlike those of the three
// vehicle zone lists, is never cast down in CreateBuildingMountZone.
BuildingMountZoneProperties* ClientGameObjectManager::CreateBuildingMountZoneProperties()
{
    return new (std::nothrow) ClientBuildingMountZoneProperties;
}

// ---- Mount zones. The records of the three zone lists are always the client kinds this manager's
// record makers made.
CargoMountZoneProperties* ClientGameObjectManager::CreateCargoMountZoneProperties()
{
    return new (std::nothrow) ClientCargoMountZoneProperties;
}

VehicleMountZone* ClientGameObjectManager::CreateMountZone(MountZoneProperties* record)
{
    // Tested before the allocation, so that no zone is ever built around a missing record.
    if (record == nullptr)
        return nullptr;
    // The static_cast checks nothing at run time. It is valid only for records from
    // CreateMountZoneProperties; a plain MountZoneProperties passed here would be undefined
    // behaviour.
    return new (std::nothrow) ClientMountZone(static_cast<ClientMountZoneProperties*>(record));
}

CargoMountZone* ClientGameObjectManager::CreateCargoMountZone(CargoMountZoneProperties* record)
{
    if (record == nullptr)
        return nullptr;
    // The same unchecked cast, valid only for records that CreateCargoMountZoneProperties made.
    return new (std::nothrow) ClientCargoMountZone(static_cast<ClientCargoMountZoneProperties*>(record));
}

EquipmentMountZone* ClientGameObjectManager::CreateEquipmentMountZone(EquipmentMountZoneProperties* record)
{
    if (record == nullptr)
        return nullptr;
    // Valid only for records that CreateEquipmentMountZoneProperties made.
    return new (std::nothrow)
        ClientEquipmentMountZone(static_cast<ClientEquipmentMountZoneProperties*>(record));
}

BuildingMountZone* ClientGameObjectManager::CreateBuildingMountZone(BuildingMountZoneProperties* record)
{
    return record != nullptr ? new (std::nothrow) ClientBuildingMountZone(record) : nullptr;
}
// ---- end of mount zones
