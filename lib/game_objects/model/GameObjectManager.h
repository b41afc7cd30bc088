// The owner of every game object: the guid table and type lists, the observers and the delivery of events,
// the factory that builds objects by class name, late deletion, searches, class codes and the map object
// checksum. Abstract: the client's manager supplies the class definitions and the client objects.
#pragma once

#include "game_engine/core/EulerAngles16.h"
#include "game_engine/core/Vector3d.h"
#include "game_objects/model/GameObjectFactory.h"
#include "game_objects/model/GameObjectTypes.h"
#include "game_objects/model/ObjectGuidTable.h"
#include "game_objects/model/ObserverRegistry.h"
#include "utils/InternedName.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <vector>

class AmmunitionProperties;
class ApplicatorProperties;
class ArmorProperties;
class AvatarArmor;
class AvatarProperties;
class BuildingMountZone;
class BuildingMountZoneProperties;
class BuildingProperties;
class CargoMountPoint;
class CargoMountPointProperties;
class CargoMountZone;
class CargoMountZoneProperties;
class ClientGameObject;
class CreatureProperties;
class EquipmentMountPoint;
class EquipmentMountPointProperties;
class EquipmentMountZone;
class EquipmentMountZoneProperties;
class FacilityRegistry;
class GameObject;
class GameObjectEvent;
class GameObjectObserver;
class GameObjectProperties;
class GameProperties;
class InventoryGrid;
class ImplantProperties;
class InventoryObjectProperties;
class MountZoneProperties;
class ProjectileProperties;
class ResourceDatabase;
class SpawnTubeProperties;
class VehicleMountZone;
class VehicleSeat;
class VehicleSeatProperties;
class WeaponMountPoint;
class WeaponMountPointProperties;
class TerminalProperties;
class VehicleProperties;
class WeaponProperties;

class GameObjectManager {
public:
    // Class codes travel in 10 bits.
    static constexpr size_t kMaxClassCodes = 1024;

    // The manager made last and not yet destroyed.
    static GameObjectManager* Instance() { return sInstance; }
    // The process-wide "game_objects" database that Initialize uses; created (and owned) on first use unless
    // one was installed. Installing null forgets an installed one.
    static ResourceDatabase* DefinitionDatabase();
    static void SetDefinitionDatabase(ResourceDatabase* database);
    // The class definitions this manager reads (null before Initialize unless one was given).
    ResourceDatabase* GetDefinitionDatabase() const { return mDefinitions; }

    // Empty: no guid table, no definitions; registered as the instance.
    GameObjectManager();
    GameObjectManager(const GameObjectManager&) = delete;
    GameObjectManager& operator=(const GameObjectManager&) = delete;

    // Takes the definitions database, loads all of it, sizes the guid table and numbers the classes. True
    // when initialized (also again).
    virtual bool Initialize();
    // Deletes the objects still held, without events, and clears the instance.
    virtual ~GameObjectManager();
    // Destroys every object and deletes them all; a clean-up that stops making progress is fatal.
    virtual void Reset();
    // A new object of the class at the lowest free guid from 1 upward.
    virtual GameObject* CreateLocalGameObject(InternedName className, const Vector3d& position,
                                              const EulerAngles16& orientation) = 0;
    // Builds the object of a class by its type code, initializes it and enters it in the tables under the
    // guid (0: a local object, in no table); event 6 to the manager-wide observers. Null on failure, which
    // is logged.
    virtual GameObject* CreateGameObject(InternedName className, uint16_t guid, uintptr_t creationTag);
    // Marks the object deleted, takes it out of its parent, destroys its children when recursive (else they
    // are only taken out), and takes it out of the tables; it is deleted at the next Update.
    virtual void DestroyGameObject(GameObject* object, bool recursive);
    // The objects of every guid, in guid order, that are of the type: the nearest to the position (the
    // first of equals); the Within forms only closer than maxDistance, the OfClass forms only of the class
    // (ASCII case ignored).
    virtual GameObject* FindNearestObject(const Vector3d& position, GameObjectTypeId type);
    virtual GameObject* FindNearestObjectWithin(const Vector3d& position, GameObjectTypeId type,
                                                float maxDistance);
    virtual GameObject* FindNearestObjectOfClass(const Vector3d& position, GameObjectTypeId type,
                                                 const char* className);
    virtual GameObject* FindNearestObjectOfClassWithin(const Vector3d& position, GameObjectTypeId type,
                                                       const char* className, float maxDistance);
    virtual void OnMapLoaded();
    // Event 2 to the manager-wide observers.
    virtual void NotifyMapObjectsLoaded();
    // Once per frame: deletes the destroyed objects, retries held commands, runs requested updates.
    virtual void Update();
    // The definitions, cached by name; null when there is no such class.
    virtual GameProperties* GetGlobalProperties(InternedName name) = 0;
    // The lookups of the kinds below find none here, for a manager that has no such classes.
    virtual ArmorProperties* GetArmorProperties(InternedName name);
    virtual GameObjectProperties* GetGameObjectProperties(InternedName className) = 0;
    virtual AmmunitionProperties* GetAmmunitionProperties(InternedName className);
    virtual ApplicatorProperties* GetApplicatorProperties(InternedName className);
    virtual InventoryObjectProperties* GetInventoryObjectProperties(InternedName className);
    virtual WeaponProperties* GetWeaponProperties(InternedName className);
    virtual SpawnTubeProperties* GetSpawnTubeProperties(InternedName className);
    virtual ProjectileProperties* GetProjectileProperties(InternedName className);
    virtual ImplantProperties* GetImplantProperties(InternedName name);
    virtual AvatarProperties* GetAvatarProperties(InternedName className);
    virtual CreatureProperties* GetCreatureProperties(InternedName className);
    virtual TerminalProperties* GetTerminalProperties(InternedName className);
    virtual VehicleProperties* GetVehicleProperties(InternedName className);
    // A new armour of the class for an avatar to wear, around the armour definition of that name; null
    // without one. Its release (null is ignored); here plainly allocated.
    virtual AvatarArmor* GetArmorRecord(InternedName armorClass);
    virtual void ReleaseArmorRecord(AvatarArmor* armor);
    // A new empty grid for a container, and its release (null is ignored); here plainly allocated.
    virtual InventoryGrid* CreateInventoryGrid();
    virtual void DestroyInventoryGrid(InventoryGrid* grid);
    // The building definitions; none here, for a manager that has no buildings.
    virtual BuildingProperties* GetBuildingProperties(InternedName className);
    // New empty mount records for the definitions that number them (the caller owns each); here the plain
    // records, null when one can't be allocated. A client manager makes its own kinds.
    virtual WeaponMountPointProperties* CreateWeaponMountPointProperties();
    virtual VehicleSeatProperties* CreateVehicleSeatProperties();
    virtual MountZoneProperties* CreateMountZoneProperties();
    virtual CargoMountPointProperties* CreateCargoMountPointProperties();
    virtual CargoMountZoneProperties* CreateCargoMountZoneProperties();
    virtual EquipmentMountPointProperties* CreateEquipmentMountPointProperties();
    virtual EquipmentMountZoneProperties* CreateEquipmentMountZoneProperties();
    virtual BuildingMountZoneProperties* CreateBuildingMountZoneProperties();
    // The runtime places of a vehicle or building made from their records (the caller owns each, and runs
    // a zone's Initialize); here the plain classes, null when one can't be allocated.
    virtual VehicleSeat* CreateVehicleSeat(VehicleSeatProperties* record);
    virtual WeaponMountPoint* CreateWeaponMountPoint(WeaponMountPointProperties* record);
    virtual VehicleMountZone* CreateMountZone(MountZoneProperties* record);
    virtual CargoMountPoint* CreateCargoMountPoint(CargoMountPointProperties* record);
    virtual CargoMountZone* CreateCargoMountZone(CargoMountZoneProperties* record);
    virtual EquipmentMountPoint* CreateEquipmentMountPoint(EquipmentMountPointProperties* record);
    virtual EquipmentMountZone* CreateEquipmentMountZone(EquipmentMountZoneProperties* record);
    virtual BuildingMountZone* CreateBuildingMountZone(BuildingMountZoneProperties* record);
    // Adler-32 over the map objects in guid order; 0 without objects.
    virtual uint32_t ComputeMapObjectChecksum() const;
    // Hands the client object of an object being deleted back to its maker; the base does nothing.
    virtual void ReleaseClientObject(ClientGameObject* clientObject);

    // Observers. The Start forms count one more registration (false for a null observer or object); the
    // Stop forms one less, removing the registration at zero. Stopping on a null object does nothing.
    bool StartObservingEvent(GameObjectObserver* observer, int32_t eventId);
    void StopObservingEvent(GameObjectObserver* observer, int32_t eventId);
    bool StartObservingObject(GameObjectObserver* observer, GameObject* object, int32_t eventId);
    void StopObservingObject(GameObjectObserver* observer, GameObject* object, int32_t eventId);
    // Moves the observer's registration for each id from one object to another (either may be null).
    void MoveObjectObservation(GameObjectObserver* observer, GameObject* from, GameObject* to,
                               std::span<const int32_t> eventIds);
    // Delivers the event to the observers of its object for its id (nothing for a null object).
    void NotifyObjectObservers(const GameObjectEvent& event);
    // Delivers the event to the manager-wide observers of its id.
    void NotifyEventObservers(const GameObjectEvent& event);
    // Removes a registration whatever its count, leaving the observer's records alone (they are being
    // withdrawn); the object null for a manager-wide one.
    void WithdrawObservation(GameObjectObserver* observer, GameObject* object, int32_t eventId);
    // A registration of the list (object's, or manager-wide for null) left from the position: running
    // deliveries of that list step back over it.
    void OnRegistrationRemoved(GameObject* object, int32_t eventId, size_t position);

    // Puts the object on the pending-event list, once.
    void ScheduleEventProcessing(GameObject* object);
    // Asks for one Update call at the next manager update, once.
    void RequestUpdate(GameObject* object);

    GameObject* GetObject(uint16_t guid) const;
    GameObject* GetObjectIfKindOf(uint16_t guid, GameObjectTypeId type) const;
    // The objects made under the code, newest first; empty outside codes 0 to 54.
    const std::list<GameObject*>& GetObjectListOfType(GameObjectTypeId type) const;
    void GetObjectsOfType(GameObjectTypeId type, std::vector<GameObject*>& objects) const;
    GameObject* FindObjectByMapObjectId(int32_t id) const;
    // Every object of the type closer than the radius, in guid order, with its squared distance; the count.
    size_t FindObjectsInRange(const Vector3d& position, GameObjectTypeId type, float radius,
                              std::vector<GameObject*>& objects, std::vector<float>& distancesSquared) const;
    // The same keyed by distance, of the type (byKind) or made under the code exactly; the count inserted.
    size_t FindObjectsInRangeSorted(const Vector3d& position, GameObjectTypeId type, float radius,
                                    std::multimap<float, GameObject*>& objects, bool clearFirst,
                                    bool byKind) const;

    // Class codes: the index of a class name among all definition names in strcmp order.
    int32_t GetClassCode(InternedName className) const;
    bool GetClassNameByCode(int32_t code, InternedName& className) const;
    size_t GetClassCount() const { return mClassNames.size(); }
    // The type code that the class's "type" names; 0, with a log line, when it can't be resolved.
    GameObjectTypeId GetObjectTypeFromClassName(InternedName className) const;
    static GameObjectTypeId GetGameObjectTypeFromTypeName(InternedName typeName);
    bool HasTypeProperty(InternedName className) const;
    GameProperties* GetGameProperties();

    // Forgets the initialization after a Reset; the guid table stays sized.
    void Shutdown();

    bool IsInitialized() const { return mInitialized; }
    // The book of buildings and warpgates, made by Initialize; null before.
    FacilityRegistry* GetFacilityRegistry() const { return mFacilityRegistry.get(); }
    GameObjectFactory& GetFactory() { return mFactory; }
    const ObjectGuidTable& GetObjectsByGuid() const { return mObjectsByGuid; }
    const std::set<GameObject*>& GetLocalObjects() const { return mLocalObjects; }
    const std::vector<GameObject*>& GetDestroyedObjects() const { return mDestroyedObjects; }

    // False makes the avatar's use check refuse; the game session sets it from the zone.
    bool mPvpAllowed = true;

protected:
    // Deletes the objects destroyed since the last update: each leaves its parent and its children, raises
    // event 22, leaves its controller and releases the objects it controls.
    void CleanUpDestroyedObjects();

    // The class definitions' source; a manager that brings its own sets it before Initialize.
    ResourceDatabase* mDefinitions = nullptr;

private:
    // A running delivery: whose list (null: manager-wide), which id, and the position being called.
    struct DeliveryFrame {
        GameObject* object;
        int32_t eventId;
        size_t index;
    };

    void Deliver(const ObserverRegistry& registry, GameObject* frameObject, const GameObjectEvent& event);
    void BuildClassCodes();
    // What deletion does after the events: the client object released, the observers' records of the object
    // dropped, the log line, and the object deleted.
    void DeleteObject(GameObject* object);
    // Removes the object from the list, if it is there.
    static void RemoveFromList(std::vector<GameObject*>& list, GameObject* object);
    GameObject* FindNearest(const Vector3d& position, GameObjectTypeId type, const char* className,
                            const float* maxDistance) const;

    static GameObjectManager* sInstance;

    // Every object with a non-zero guid; walked in guid order by all searches.
    ObjectGuidTable mObjectsByGuid;
    std::set<GameObject*> mLocalObjects;
    // Per type code, newest first.
    std::array<std::list<GameObject*>, kGameObjectTypeListCount> mObjectsByType;
    bool mInitialized = false;

    ObserverRegistry mEventObservers;
    std::vector<DeliveryFrame*> mDeliveryStack;
    std::vector<GameObject*> mDestroyedObjects;
    bool mCleaningUp = false;
    std::array<std::vector<GameObject*>, 2> mPendingEventLists;
    int mCurrentPendingEventList = 0;
    std::array<std::vector<GameObject*>, 2> mUpdateRequestLists;
    int mCurrentUpdateRequestList = 0;
    std::map<InternedName, int32_t> mClassCodes;
    std::vector<InternedName> mClassNames;
    GameObjectFactory mFactory;
    std::unique_ptr<FacilityRegistry> mFacilityRegistry;
};
