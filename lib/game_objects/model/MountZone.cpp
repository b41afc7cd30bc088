// The mount zone base and the factories' initialisation step.
#include "game_objects/model/MountZone.h"

#include "utils/LogSink.h"

// Gives zones a default Initialize that accepts them, and lets the factories settle in one call
// whether a new zone is kept. InitializeOrDiscard runs the zone's own Initialize; a zone that
// fails is logged and deleted here, so the caller still has a zone only when the answer is true.
bool MountZone::Initialize()
{
    return true;
}

MountZone::~MountZone() = default;

void MountZone::SetOwner(GameObject* owner)
{
    mOwner = owner;
}

bool MountZone::InitializeOrDiscard(MountZone* zone, Kind kind, size_t position, const char* ownerClass)
{
    if (zone == nullptr)
        return false;
    if (zone->Initialize())
        return true;
    const int number = static_cast<int>(position);
    // The %s in the log formats needs a real string, so a null class name is logged as an empty
    // one.
    const char* name = ownerClass != nullptr ? ownerClass : "";
    switch (kind) {
    case Kind::kVehicle:
        LogWrite(LOG_ERROR, "GameObjectManager", "CreateVehicle",
                 "Mount zone %d failed to initialize for vehicle of class '%s'", number, name);
        break;
    case Kind::kCargo:
        LogWrite(LOG_ERROR, "GameObjectManager", "CreateVehicle",
                 "Cargo Mount zone %d failed to initialize for vehicle of class '%s'", number, name);
        break;
    case Kind::kEquipment:
        LogWrite(LOG_ERROR, "GameObjectManager", "CreateVehicle",
                 "Equipment Mount zone %d failed to initialize for vehicle of class '%s'", number, name);
        break;
    case Kind::kBuilding:
        LogWrite(LOG_ERROR, "GameObjectManager", "CreateBuilding",
                 "Mount zone %d failed to initialize for Building of class '%s'", number, name);
        break;
    }
    // The caller's pointer dangles from here on and must not reach the owner's list.
    delete zone;
    return false;
}
