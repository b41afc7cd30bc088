// The object manager's building definition lookup and its plain factories of mount records and of the
// runtime seats, points and zones made from them.
#include "game_objects/definitions/BuildingMountZoneProperties.h"
#include "game_objects/definitions/CargoMountPointProperties.h"
#include "game_objects/definitions/CargoMountZoneProperties.h"
#include "game_objects/definitions/EquipmentMountPointProperties.h"
#include "game_objects/definitions/EquipmentMountZoneProperties.h"
#include "game_objects/definitions/MountZoneProperties.h"
#include "game_objects/definitions/VehicleSeatProperties.h"
#include "game_objects/definitions/WeaponMountPointProperties.h"
#include "game_objects/model/BuildingMountZone.h"
#include "game_objects/model/CargoMountPoint.h"
#include "game_objects/model/CargoMountZone.h"
#include "game_objects/model/EquipmentMountPoint.h"
#include "game_objects/model/EquipmentMountZone.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/VehicleMountZone.h"
#include "game_objects/model/VehicleSeat.h"
#include "game_objects/model/WeaponMountPoint.h"

#include <new>

namespace {

// A runtime place of the record; null without a record or memory.
template <class Place, class Record> Place* MakePlace(Record* record)
{
    // The null test comes first, so no constructor run from here is given a null record. The
    // nothrow form turns a failed allocation into null instead of std::bad_alloc, while an
    // exception thrown by the constructor itself would still reach the caller. A null result does
    // not tell a missing record from missing memory.
    return record != nullptr ? new (std::nothrow) Place(record) : nullptr;
}

} // namespace

BuildingProperties* GameObjectManager::GetBuildingProperties(InternedName)
{
    return nullptr;
}

// No parentheses follow the type in the new expression, so the fields start with what the record's
// own constructor or member initialisers give them, and nothing is filled in here. Null means that
// the allocation failed, so the result has to be checked before it is written to. This function
// stores the pointer nowhere and leaves it to the caller; the other record factories below work
// the same way.
WeaponMountPointProperties* GameObjectManager::CreateWeaponMountPointProperties()
{
    return new (std::nothrow) WeaponMountPointProperties;
}

VehicleSeatProperties* GameObjectManager::CreateVehicleSeatProperties()
{
    return new (std::nothrow) VehicleSeatProperties;
}

MountZoneProperties* GameObjectManager::CreateMountZoneProperties()
{
    return new (std::nothrow) MountZoneProperties;
}

CargoMountPointProperties* GameObjectManager::CreateCargoMountPointProperties()
{
    return new (std::nothrow) CargoMountPointProperties;
}

CargoMountZoneProperties* GameObjectManager::CreateCargoMountZoneProperties()
{
    return new (std::nothrow) CargoMountZoneProperties;
}

EquipmentMountPointProperties* GameObjectManager::CreateEquipmentMountPointProperties()
{
    return new (std::nothrow) EquipmentMountPointProperties;
}

EquipmentMountZoneProperties* GameObjectManager::CreateEquipmentMountZoneProperties()
{
    return new (std::nothrow) EquipmentMountZoneProperties;
}

BuildingMountZoneProperties* GameObjectManager::CreateBuildingMountZoneProperties()
{
    return new (std::nothrow) BuildingMountZoneProperties;
}

// Only the runtime type is spelled out, and the record type is deduced from the argument, so the
// compiler checks that a VehicleSeat can be built from this record. Nothing here remembers earlier
// calls: passing the same record twice makes two seats.
VehicleSeat* GameObjectManager::CreateVehicleSeat(VehicleSeatProperties* record)
{
    return MakePlace<VehicleSeat>(record);
}

WeaponMountPoint* GameObjectManager::CreateWeaponMountPoint(WeaponMountPointProperties* record)
{
    return MakePlace<WeaponMountPoint>(record);
}

// The runtime type is fixed by this function and not by the record's dynamic type: a record of a
// class derived from MountZoneProperties would also give a VehicleMountZone here.
VehicleMountZone* GameObjectManager::CreateMountZone(MountZoneProperties* record)
{
    return MakePlace<VehicleMountZone>(record);
}

CargoMountPoint* GameObjectManager::CreateCargoMountPoint(CargoMountPointProperties* record)
{
    return MakePlace<CargoMountPoint>(record);
}

CargoMountZone* GameObjectManager::CreateCargoMountZone(CargoMountZoneProperties* record)
{
    return MakePlace<CargoMountZone>(record);
}

EquipmentMountPoint* GameObjectManager::CreateEquipmentMountPoint(EquipmentMountPointProperties* record)
{
    return MakePlace<EquipmentMountPoint>(record);
}

EquipmentMountZone* GameObjectManager::CreateEquipmentMountZone(EquipmentMountZoneProperties* record)
{
    return MakePlace<EquipmentMountZone>(record);
}

BuildingMountZone* GameObjectManager::CreateBuildingMountZone(BuildingMountZoneProperties* record)
{
    return MakePlace<BuildingMountZone>(record);
}
