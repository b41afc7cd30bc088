// The type codes of game objects and the type names that class definitions give in their "type" property.
#pragma once

#include "utils/InternedName.h"

#include <cstdint>

using GameObjectTypeId = int32_t;

enum : GameObjectTypeId {
    kGameObjectTypeGeneric = 0,
    kGameObjectTypeAvatar = 1,
    kGameObjectTypeShifter = 2,
    kGameObjectTypeVehicle = 3,
    kGameObjectTypeFlightVehicle = 4,
    kGameObjectTypeInventoryObject = 5,
    kGameObjectTypeWeapon = 6,
    kGameObjectTypeMapObject = 7,
    kGameObjectTypeBuilding = 8,
    kGameObjectTypeSpawnTube = 9,
    kGameObjectTypeDoor = 10,
    kGameObjectTypeProjectile = 11,
    kGameObjectTypeMedkit = 12,
    kGameObjectTypeApplicator = 13,
    kGameObjectTypeTerminal = 14,
    kGameObjectTypeCaptureTerminal = 15,
    kGameObjectTypeVehicleTerminal = 16,
    kGameObjectTypeVehicleCreationPad = 17,
    kGameObjectTypeOrderTerminal = 18,
    kGameObjectTypeFlag = 19,
    kGameObjectTypeMedicalTerminal = 20,
    kGameObjectTypeGeneratorBase = 22,
    kGameObjectTypeGeneratorPart = 23,
    kGameObjectTypeNanoDispenser = 24,
    kGameObjectTypeHeavyWeapon = 25,
    kGameObjectTypeWarpgate = 26,
    kGameObjectTypeHoverVehicle = 27,
    kGameObjectTypeAmmunition = 28,
    kGameObjectTypeBank = 29,
    kGameObjectTypeBoomer = 30,
    kGameObjectTypeBoomerTrigger = 31,
    kGameObjectTypeRek = 32,
    kGameObjectTypeDoorLock = 33,
    kGameObjectTypeHeMine = 34,
    kGameObjectTypeMainTerminal = 35,
    kGameObjectTypeImplantTerminalInterface = 36,
    kGameObjectTypeHandGrenade = 37,
    kGameObjectTypeBarrier = 38,
    kGameObjectTypeLocker = 39,
    kGameObjectTypeLockerContainer = 40,
    kGameObjectTypeMotionAlarmSensor = 41,
    kGameObjectTypeOrbitalShuttlePad = 42,
    kGameObjectTypeAnimatedBarrier = 43,
    kGameObjectTypeAvatarBot = 44,
    kGameObjectTypeSpawnPoint = 45,
    kGameObjectTypeSpawnPlayer = 46,
    kGameObjectTypeTradeContainer = 48,
    kGameObjectTypeSpawnTerminal = 49,
    kGameObjectTypeWarpZone = 50,
    kGameObjectTypeCertificationTerminal = 51,
    kGameObjectTypeVehicleLandingPad = 52,
    kGameObjectTypeResourceSilo = 53,
    kGameObjectTypeUplinkDevice = 54,
    // Codes of definitions that make no object.
    kGameObjectTypeArmor = 56,
    kGameObjectTypeGame = 57,
    kGameObjectTypeImplant = 58,
};

// Codes 0 to 54 have an object list in the manager; the others never name an object.
constexpr GameObjectTypeId kGameObjectTypeListCount = 55;

constexpr bool HasObjectList(GameObjectTypeId code)
{
    return code >= 0 && code < kGameObjectTypeListCount;
}

// Codes the factory may build an object for: those with an object list, but for the abstract map object and
// terminal, the flag and the two codes without a name.
constexpr bool IsCreatableType(GameObjectTypeId code)
{
    return HasObjectList(code) && code != kGameObjectTypeMapObject && code != kGameObjectTypeTerminal &&
           code != kGameObjectTypeFlag && code != 21 && code != 47;
}

// The code of a type name (ASCII case ignored, as interned names are); false when the name is none of the
// 61 names.
bool FindGameObjectType(InternedName typeName, GameObjectTypeId& code);
