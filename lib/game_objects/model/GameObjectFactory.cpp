// The factory table and the classes of the object model.
#include "game_objects/model/GameObjectFactory.h"

#include "game_objects/definitions/AmmunitionProperties.h"
#include "game_objects/definitions/ApplicatorProperties.h"
#include "game_objects/definitions/AvatarProperties.h"
#include "game_objects/definitions/CreatureProperties.h"
#include "game_objects/definitions/GameObjectProperties.h"
#include "game_objects/definitions/InventoryObjectProperties.h"
#include "game_objects/definitions/ProjectileProperties.h"
#include "game_objects/definitions/SpawnTubeProperties.h"
#include "game_objects/definitions/TerminalProperties.h"
#include "game_objects/definitions/WeaponProperties.h"
#include "game_objects/model/Ammunition.h"
#include "game_objects/model/AnimatedBarrier.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/AvatarBot.h"
#include "game_objects/model/Barrier.h"
#include "game_objects/model/Building.h"
#include "game_objects/model/BuildingResourceSilo.h"
#include "game_objects/model/CaptureTerminal.h"
#include "game_objects/model/CarriedItems.h"
#include "game_objects/model/Door.h"
#include "game_objects/model/DoorLock.h"
#include "game_objects/model/FlightVehicle.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/GeneratorBase.h"
#include "game_objects/model/InventoryObject.h"
#include "game_objects/model/LockerContainer.h"
#include "game_objects/model/OrbitalShuttlePad.h"
#include "game_objects/model/Projectile.h"
#include "game_objects/model/Shifter.h"
#include "game_objects/model/SpawnPoint.h"
#include "game_objects/model/SpawnTube.h"
#include "game_objects/model/Terminal.h"
#include "game_objects/model/Tools.h"
#include "game_objects/model/TradeContainer.h"
#include "game_objects/model/Vehicle.h"
#include "game_objects/model/VehicleCreationPad.h"
#include "game_objects/model/VehicleLandingPad.h"
#include "game_objects/model/WarpZone.h"
#include "game_objects/model/Warpgate.h"
#include "game_objects/model/Weapon.h"
#include "utils/LogSink.h"

// Binds type codes to creators and builds objects through that table. Standard fills a fresh
// table: most entries go through RegisterPlain, which wraps a definition lookup and a constructor
// call in a creator, while the others bind a class's own Create function. Create later picks the
// creator by code and hands it the manager, the class name and the guid; a plain creator then asks
// the manager for the definition and allocates the object. The result may be null, so callers have
// to test it. The table keeps no record of the objects it builds.
GameObjectFactory GameObjectFactory::Standard()
{
    GameObjectFactory factory;
    // The template arguments pair the class with its definition type. The lookup must return a
    // pointer to exactly that definition type, because member function pointers don't convert
    // between return types. The string only labels log lines and has no part in choosing what is
    // built.
    factory.RegisterPlain<GameObject, GameObjectProperties>(kGameObjectTypeGeneric, "CreateGameObject",
                                                            &GameObjectManager::GetGameObjectProperties);
    factory.RegisterPlain<Avatar, AvatarProperties>(kGameObjectTypeAvatar, "CreateAvatar",
                                                    &GameObjectManager::GetAvatarProperties);
    // Uses the same definition type and lookup as Avatar, so the type code alone decides which of
    // the two classes is built.
    factory.RegisterPlain<AvatarBot, AvatarProperties>(kGameObjectTypeAvatarBot, "CreateAvatarBot",
                                                       &GameObjectManager::GetAvatarProperties);
    // Bound directly, without the lookup, allocation and logging that RegisterPlain wraps around a
    // constructor; Vehicle::Create receives the manager, class name and guid itself.
    factory.Register(kGameObjectTypeVehicle, &Vehicle::Create);
    factory.RegisterPlain<InventoryObject, InventoryObjectProperties>(
        kGameObjectTypeInventoryObject, "CreateInventoryObject",
        &GameObjectManager::GetInventoryObjectProperties);
    factory.RegisterPlain<LockerContainer, InventoryObjectProperties>(
        kGameObjectTypeLockerContainer, "CreateLockerContainer",
        &GameObjectManager::GetInventoryObjectProperties);
    factory.RegisterPlain<TradeContainer, GameObjectProperties>(
        kGameObjectTypeTradeContainer, "CreateTradeContainer", &GameObjectManager::GetGameObjectProperties);
    factory.RegisterPlain<Ammunition, AmmunitionProperties>(kGameObjectTypeAmmunition, "CreateAmmunition",
                                                            &GameObjectManager::GetAmmunitionProperties);
    // Example: Create with this code and guid 75 calls GetWeaponProperties for the class name.
    // With a definition it returns a new Weapon built from that definition and 75; without one it
    // logs under "CreateWeapon" and returns null.
    factory.RegisterPlain<Weapon, WeaponProperties>(kGameObjectTypeWeapon, "CreateWeapon",
                                                    &GameObjectManager::GetWeaponProperties);
    factory.RegisterPlain<Projectile, ProjectileProperties>(kGameObjectTypeProjectile, "CreateProjectile",
                                                            &GameObjectManager::GetProjectileProperties);
    factory.RegisterPlain<SpawnTube, SpawnTubeProperties>(kGameObjectTypeSpawnTube, "CreateSpawnTube",
                                                          &GameObjectManager::GetSpawnTubeProperties);
    // The placed objects whose class definition is the plain game object definition.
    const auto placed = [&factory]<class T>(GameObjectTypeId code, const char* source) {
        // The creator stored here captures the source pointer and the lookup, not this lambda or
        // the local factory, so it stays valid after Standard returns. The text itself isn't
        // copied: pass a string literal or something else that outlives the table.
        factory.RegisterPlain<T, GameObjectProperties>(code, source,
                                                       &GameObjectManager::GetGameObjectProperties);
    };
    // T appears in no parameter and so can't be deduced, which is why these calls spell out
    // operator() with the class.
    placed.operator()<Warpgate>(kGameObjectTypeWarpgate, "CreateWarpgate");
    placed.operator()<WarpZone>(kGameObjectTypeWarpZone, "CreateWarpZone");
    placed.operator()<Door>(kGameObjectTypeDoor, "CreateDoor");
    placed.operator()<DoorLock>(kGameObjectTypeDoorLock, "CreateDoorLock");
    placed.operator()<Barrier>(kGameObjectTypeBarrier, "CreateBarrier");
    placed.operator()<AnimatedBarrier>(kGameObjectTypeAnimatedBarrier, "CreateAnimatedBarrier");
    placed.operator()<SpawnPoint>(kGameObjectTypeSpawnPoint, "CreateSpawnPoint");
    // A second code for the same class. Both entries log under the same source, so a log line
    // doesn't tell which of the two codes was asked for.
    placed.operator()<SpawnPoint>(kGameObjectTypeSpawnPlayer, "CreateSpawnPoint");
    placed.operator()<GeneratorBase>(kGameObjectTypeGeneratorBase, "CreateGeneratorBase");
    placed.operator()<GeneratorPart>(kGameObjectTypeGeneratorPart, "CreateGeneratorSub");
    placed.operator()<OrbitalShuttlePad>(kGameObjectTypeOrbitalShuttlePad, "CreateOrbitalShuttlePad");
    placed.operator()<VehicleLandingPad>(kGameObjectTypeVehicleLandingPad, "CreateVehicleLandingPad");
    placed.operator()<VehicleCreationPad>(kGameObjectTypeVehicleCreationPad, "CreateVehicleCreationPad");
    factory.Register(kGameObjectTypeFlightVehicle, &FlightVehicle::Create);
    factory.Register(kGameObjectTypeHoverVehicle, &HoverVehicle::Create);
    // Needs its own line because the placed helper is fixed to GameObjectProperties, while Shifter
    // is built from a CreatureProperties definition.
    factory.RegisterPlain<Shifter, CreatureProperties>(kGameObjectTypeShifter, "CreateShifter",
                                                       &GameObjectManager::GetCreatureProperties);
    // For classes whose constructor accepts an InventoryObjectProperties pointer and a guid; a
    // class that needs a more specific definition can't go through this helper.
    const auto item = [&factory]<class T>(GameObjectTypeId code, const char* source) {
        factory.RegisterPlain<T, InventoryObjectProperties>(code, source,
                                                            &GameObjectManager::GetInventoryObjectProperties);
    };
    item.operator()<Medkit>(kGameObjectTypeMedkit, "CreateMedkit");
    item.operator()<Boomer>(kGameObjectTypeBoomer, "CreateBoomer");
    item.operator()<HeMine>(kGameObjectTypeHeMine, "CreateHEMine");
    item.operator()<MotionAlarmSensor>(kGameObjectTypeMotionAlarmSensor, "CreateMotionSensor");
    // Same pattern with the weapon lookup: a class name without a weapon definition yields null
    // here, even if another kind of definition exists under that name.
    const auto tool = [&factory]<class T>(GameObjectTypeId code, const char* source) {
        factory.RegisterPlain<T, WeaponProperties>(code, source, &GameObjectManager::GetWeaponProperties);
    };
    tool.operator()<BoomerTrigger>(kGameObjectTypeBoomerTrigger, "CreateBoomerTrigger");
    tool.operator()<HeavyWeapon>(kGameObjectTypeHeavyWeapon, "CreateHeavyWeapon");
    tool.operator()<HandGrenade>(kGameObjectTypeHandGrenade, "CreateHandGrenade");
    tool.operator()<Bank>(kGameObjectTypeBank, "CreateBank");
    tool.operator()<NanoDispenser>(kGameObjectTypeNanoDispenser, "CreateNanoDispenser");
    tool.operator()<Rek>(kGameObjectTypeRek, "CreateRemoteElectronicsKit");
    tool.operator()<UplinkDevice>(kGameObjectTypeUplinkDevice, "CreateUplinkDevice");
    // Kept out of the tool group because its constructor is given ApplicatorProperties, found by a
    // different lookup.
    factory.RegisterPlain<Applicator, ApplicatorProperties>(kGameObjectTypeApplicator, "CreateApplicator",
                                                            &GameObjectManager::GetApplicatorProperties);
    factory.Register(kGameObjectTypeBuilding, &Building::Create);
    const auto terminal = [&factory]<class T>(GameObjectTypeId code, const char* source) {
        factory.RegisterPlain<T, TerminalProperties>(code, source, &GameObjectManager::GetTerminalProperties);
    };
    terminal.operator()<CaptureTerminal>(kGameObjectTypeCaptureTerminal, "CreateCaptureTerminal");
    terminal.operator()<VehiclePurchaseTerminal>(kGameObjectTypeVehicleTerminal,
                                                 "CreateVehiclePurchaseTerminal");
    terminal.operator()<OrderTerminal>(kGameObjectTypeOrderTerminal, "CreateOrderTerminal");
    terminal.operator()<MedicalTerminal>(kGameObjectTypeMedicalTerminal, "CreateMedicalTerminal");
    terminal.operator()<MainTerminal>(kGameObjectTypeMainTerminal, "CreateMainTerminal");
    terminal.operator()<ImplantTerminalInterface>(kGameObjectTypeImplantTerminalInterface,
                                                  "CreateImplantTerminalInterface");
    terminal.operator()<Locker>(kGameObjectTypeLocker, "CreateLocker");
    terminal.operator()<SpawnTerminal>(kGameObjectTypeSpawnTerminal, "CreateSpawnTerminal");
    terminal.operator()<CertificationTerminal>(kGameObjectTypeCertificationTerminal,
                                               "CreateCertificationTerminal");
    // Registered as a terminal, so the silo's class name has to resolve through
    // GetTerminalProperties, unlike Building above, which brings its own Create.
    terminal.operator()<BuildingResourceSilo>(kGameObjectTypeResourceSilo, "CreateBuildingResourceSilo");
    // The results of the registrations aren't checked: a code that IsCreatableType refuses would
    // simply have no entry, and Create would return null for it. When adding a class, make sure
    // its code passes that test.
    return factory;
}

bool GameObjectFactory::Register(GameObjectTypeId code, Creator creator)
{
    // Must come before the indexing below, since the array has no bounds check of its own. Has
    // applies the same test, so both agree on which codes may reach the array.
    if (!IsCreatableType(code))
        return false;
    // An empty creator is accepted too and in effect unbinds the code, because Has then reports
    // false.
    m_creators[code] = std::move(creator);
    return true;
}

GameObject* GameObjectFactory::Create(GameObjectTypeId code, GameObjectManager& manager,
                                      InternedName className, uint16_t guid) const
{
    // Covers a code outside the creatable range and a creatable one with no creator. Without it
    // the call below could index past the array, or invoke an empty std::function, which throws.
    // This path returns null without logging.
    if (!Has(code))
        return nullptr;
    return m_creators[code](manager, className, guid);
}

// Called by the creators that RegisterPlain makes. Living here rather than in the template keeps
// the log header out of the factory's header.
void GameObjectFactory::LogMissingDefinition(const char* source, InternedName className)
{
    LogWrite(LOG_ERROR, "GameObjectManager", source, "Could not locate properties for class '%s'",
             className.Text());
}

// Reached when the nothrow new in RegisterPlain returns null; the creator then passes that null on
// to the caller of Create.
void GameObjectFactory::LogAllocationFailure(const char* source, InternedName className)
{
    LogWrite(LOG_ERROR, "GameObjectManager", source, "Memory allocation failed for class '%s'",
             className.Text());
}
