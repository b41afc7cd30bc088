// The choice of the client class for a new game object by its kind tests, and the definition map that the
// class takes its record from.
#pragma once

#include "game_objects/model/GameObjectTypes.h"

#include <functional>

class GameObject;

// The manager's definition maps, in the manager's order.
enum class ClientDefinitionMap {
    kGameProperties,
    kPlacedObject,
    kShifter,
    kAmmunition,
    kApplicator,
    kAvatar,
    kVehicle,
    kFlightVehicle,
    kInventoryObject,
    kWeapon,
    kBuilding,
    kDoor,
    kProjectile,
    kArmor,
    kRespawnTube,
    kTerminal,
    kImplant,
};

struct ClientClassChoice {
    int row;               // 1 to 28: the first test of the table that held
    const char* className; // the client class, e.g. "ClientHeavyWeapon"
    ClientDefinitionMap map;
};

// Tests in the table's order; the first that holds decides. The kind test is true for an object's own type
// code and every base's.
ClientClassChoice ChooseClientClass(const std::function<bool(GameObjectTypeId)>& isKindOf);
ClientClassChoice ChooseClientClass(const GameObject& object);
