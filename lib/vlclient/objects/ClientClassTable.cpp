// The client class table: avatars, inventory objects and weapons, placed objects (terminals by their kind),
// projectiles, shifters and vehicles, and the plain client object for everything else.
#include "vlclient/objects/ClientClassTable.h"

#include "game_objects/model/GameObject.h"

#include <array>
#include <utility>

namespace {

using Map = ClientDefinitionMap;

// The weapon subtypes are asked about only once the object counts as a weapon, so the predicate
// must answer yes for the general type as well as the special one. A hand grenade says yes to both
// and gets row 4, not the plain weapon's row 5.
ClientClassChoice ChooseInventoryClass(const std::function<bool(GameObjectTypeId)>& is)
{
    if (is(kGameObjectTypeWeapon)) {
        if (is(kGameObjectTypeHeavyWeapon))
            return {3, "ClientHeavyWeapon", Map::kWeapon};
        if (is(kGameObjectTypeHandGrenade))
            return {4, "ClientHandGrenade", Map::kWeapon};
        return {5, "ClientWeapon", Map::kWeapon};
    }
    if (is(kGameObjectTypeAmmunition))
        return {6, "ClientAmmunition", Map::kInventoryObject};
    return {7, "ClientInventoryObject", Map::kInventoryObject};
}

// Terminals share row 18 and the terminal map; only the class name differs. The first matching
// entry wins, so the table's order decides for an object that answers to two of these types.
ClientClassChoice ChooseTerminalClass(const std::function<bool(GameObjectTypeId)>& is)
{
    static constexpr std::array<std::pair<GameObjectTypeId, const char*>, 8> kTerminals{{
        {kGameObjectTypeCaptureTerminal, "ClientCaptureTerminal"},
        {kGameObjectTypeOrderTerminal, "ClientOrderTerminal"},
        {kGameObjectTypeVehicleTerminal, "ClientVehiclePurchaseTerminal"},
        {kGameObjectTypeMedicalTerminal, "ClientMedicalTerminal"},
        {kGameObjectTypeMainTerminal, "ClientMainTerminal"},
        {kGameObjectTypeImplantTerminalInterface, "ClientImplantTerminalInterface"},
        {kGameObjectTypeCertificationTerminal, "ClientCertificationTerminal"},
        {kGameObjectTypeSpawnTerminal, "ClientSpawnTerminal"},
    }};
    for (const auto& [type, name] : kTerminals) {
        if (is(type))
            return {18, name, Map::kTerminal};
    }
    // A terminal of none of the listed kinds still gets a class.
    return {18, "ClientTerminal", Map::kTerminal};
}

ClientClassChoice ChoosePlacedClass(const std::function<bool(GameObjectTypeId)>& is)
{
    struct Row {
        int row;
        GameObjectTypeId type;
        const char* className;
        Map map;
    };
    // These rows are tried in order, ahead of the checks below, so a type listed here wins over a
    // later one that also matches.
    static constexpr std::array<Row, 9> kBefore{{
        {8, kGameObjectTypeBuilding, "ClientBuilding", Map::kBuilding},
        {9, kGameObjectTypeDoor, "ClientDoor", Map::kDoor},
        {10, kGameObjectTypeDoorLock, "ClientDoorLock", Map::kPlacedObject},
        {11, kGameObjectTypeWarpgate, "ClientWarpgate", Map::kPlacedObject},
        {12, kGameObjectTypeWarpZone, "ClientWarpZone", Map::kPlacedObject},
        {13, kGameObjectTypeOrbitalShuttlePad, "ClientOrbitalShuttlePad", Map::kPlacedObject},
        {14, kGameObjectTypeVehicleCreationPad, "ClientVehicleCreationPad", Map::kPlacedObject},
        {15, kGameObjectTypeVehicleLandingPad, "ClientVehicleLandingPad", Map::kPlacedObject},
        {16, kGameObjectTypeAnimatedBarrier, "ClientAnimatedBarrier", Map::kPlacedObject},
    }};
    for (const Row& row : kBefore) {
        if (is(row.type))
            return {row.row, row.className, row.map};
    }
    // Two types lead to this one row, while a table row holds a single type, so the check is
    // written out.
    if (is(kGameObjectTypeSpawnPoint) || is(kGameObjectTypeSpawnPlayer))
        return {17, "ClientSpawnPoint", Map::kPlacedObject};
    if (is(kGameObjectTypeTerminal))
        return ChooseTerminalClass(is);
    if (is(kGameObjectTypeGeneratorBase))
        return {19, "ClientGeneratorBase", Map::kPlacedObject};
    if (is(kGameObjectTypeGeneratorPart))
        return {20, "ClientGeneratorSub", Map::kPlacedObject};
    if (is(kGameObjectTypeBarrier))
        return {21, "ClientBarrier", Map::kPlacedObject};
    // Reached by a map object that matched nothing more special; it has to stay last.
    return {22, "ClientMapObject", Map::kPlacedObject};
}

} // namespace

// The first match wins, so special types must be asked about before the general ones they also
// answer to: a bot that also counts as an avatar would get row 2 if the first two checks were
// swapped. Taking a predicate instead of an object lets the choice be made from type answers
// alone.
ClientClassChoice ChooseClientClass(const std::function<bool(GameObjectTypeId)>& is)
{
    if (is(kGameObjectTypeAvatarBot))
        return {1, "ClientAvatarBot", Map::kAvatar};
    if (is(kGameObjectTypeAvatar))
        return {2, "ClientAvatar", Map::kAvatar};
    if (is(kGameObjectTypeInventoryObject))
        return ChooseInventoryClass(is);
    if (is(kGameObjectTypeMapObject))
        return ChoosePlacedClass(is);
    if (is(kGameObjectTypeProjectile))
        return {23, "ClientProjectile", Map::kProjectile};
    if (is(kGameObjectTypeShifter))
        return {24, "ClientShifter", Map::kShifter};
    // Flight and hover vehicles come before the general vehicle check, which would otherwise take
    // those that also count as vehicles. Only flight vehicles use a map of their own; the other
    // two share one.
    if (is(kGameObjectTypeFlightVehicle))
        return {25, "ClientFlightVehicle", Map::kFlightVehicle};
    if (is(kGameObjectTypeHoverVehicle))
        return {26, "ClientHoverVehicle", Map::kVehicle};
    if (is(kGameObjectTypeVehicle))
        return {27, "ClientVehicle", Map::kVehicle};
    // There is no failure result: an object of no known type gets the plain class and the placed
    // objects' map.
    return {28, "ClientGameObject", Map::kPlacedObject};
}

ClientClassChoice ChooseClientClass(const GameObject& object)
{
    // The lambda holds the object by reference, which is enough because the predicate is used only
    // during this call.
    return ChooseClientClass([&object](GameObjectTypeId type) { return object.IsKindOf(type); });
}
