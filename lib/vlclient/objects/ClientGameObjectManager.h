// The client's object manager: the object manager of the object model that makes, for every generic object,
// the client object of its client class with its class's definition record, and keeps the client objects'
// sphere packs, update set and visible list, their removal, range and cone queries and local objects.
#pragma once

#include "game_engine/core/EulerAngles16.h"
#include "game_engine/core/Vector3d.h"
#include "game_objects/model/GameObjectManager.h"
#include "vlclient/objects/ClientDefinitionStore.h"
#include "vlclient/objects/UpdateSet.h"
#include "vlclient/objects/VisibleList.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

class ClientGameObject;
class ClientGameObjectProperties;
class ClientObjectCommands;
class ClientObjectEngine;
class ProximityManager;
class ResourceDatabase;
struct EngineHandle;
struct RenderContext;

class ClientGameObjectManager : public GameObjectManager {
public:
    using GameObjectManager::Update;

    // Makes the client object of one client class around a new generic object and its class's record.
    using ClientObjectMaker =
        std::function<ClientGameObject*(GameObject* generic, ClientGameObjectProperties* record)>;

    // The most results a range or cone query gives.
    static constexpr size_t kMaxQueryResults = 400;
    // The highest guid that a local object may take.
    static constexpr uint32_t kMaxLocalGuid = 65535;

    // Empty maps, no sphere-pack factory; Initialize makes it usable.
    ClientGameObjectManager();
    // DestroyAll; the client objects still held go first, with their generic objects.
    ~ClientGameObjectManager() override;

    // The base's initialization, the "ic_" console commands acting on this manager, and the world links (the
    // sphere-pack factory, and the offline proximity helper when the engine's debug flags ask for it
    // offline); on failure everything is released again.
    bool Initialize() override;
    // Every object goes, the visible list and update set are emptied and the world links made again; the
    // definition records stay.
    void Reset() override;
    // Releases the command handler, the offline helper, the sphere-pack factory and every definition record.
    void DestroyAll();

    // A client-only object for offline training at the first free guid from 1 upward, at the position and
    // angles, its state marked received. Null while connected, without offline training, when every guid
    // up to 65535 is taken, or when the creation fails.
    GameObject* CreateLocalGameObject(InternedName className, const Vector3d& position,
                                      const EulerAngles16& angles) override;
    // A client-only object outside the guid table (so never in the way of the server's objects, online
    // or offline), at the position and angles, its state marked received; null when the creation fails.
    virtual GameObject* CreateClientOnlyObject(InternedName className, const Vector3d& position,
                                               const EulerAngles16& angles);
    // The generic object of the class and, around it, the client object of its client class with its
    // class's record, initialized, with its sphere pack, in the update set when it wants updates (else
    // updated once). Null, with neither object left, when any step fails.
    GameObject* CreateGameObject(InternedName className, uint16_t guid, uintptr_t context) override;
    // Takes the object (and with children its children) out of the world at once: sphere packs released,
    // off the visible list and the update set; the object model deletes them later.
    virtual void RemoveObject(GameObject* object, bool withChildren);
    // Every destruction takes the client objects that go out of the engine at once (sphere packs released,
    // off the visible list), whoever destroys them: a sphere pack left behind until the late deletion would
    // stand in the way of the next object of its guid.
    void DestroyGameObject(GameObject* object, bool recursive) override;
    // The frame: the engine's sphere-pack step (queued ray results, timers), a refresh of every client
    // object after the definitions changed, the objects' pending events (profiling counter 18), then the
    // update set (counter 19).
    virtual void Update(float seconds);
    // One rendered view: the engine's visibility changes move objects on or off the visible list, then the
    // listed objects are drawn for the eye, with the viewer (the player's object, or null) and its
    // dark-light vision, and the apply-offset flag.
    virtual void RenderObjects(const Vector3d& eye, float seconds, ClientGameObject* viewer,
                               bool applyOffset);

    // The definition records the object model asks for, made and loaded on first use. Medkits take theirs
    // from the inventory-object map, creatures from the shifter map.
    GameProperties* GetGlobalProperties(InternedName name) override;
    ArmorProperties* GetArmorProperties(InternedName name) override;
    GameObjectProperties* GetGameObjectProperties(InternedName className) override;
    AmmunitionProperties* GetAmmunitionProperties(InternedName className) override;
    ApplicatorProperties* GetApplicatorProperties(InternedName className) override;
    InventoryObjectProperties* GetInventoryObjectProperties(InternedName className) override;
    WeaponProperties* GetWeaponProperties(InternedName className) override;
    SpawnTubeProperties* GetSpawnTubeProperties(InternedName className) override;
    ProjectileProperties* GetProjectileProperties(InternedName className) override;
    ImplantProperties* GetImplantProperties(InternedName name) override;
    AvatarProperties* GetAvatarProperties(InternedName className) override;
    CreatureProperties* GetCreatureProperties(InternedName className) override;
    TerminalProperties* GetTerminalProperties(InternedName className) override;
    VehicleProperties* GetVehicleProperties(InternedName className) override;
    BuildingProperties* GetBuildingProperties(InternedName className) override;
    // The client records themselves, for locally fired projectiles, vehicles and weapon code.
    ClientProjectileProperties* GetProjectileDefinition(InternedName className);
    ClientVehicleProperties* GetVehicleDefinition(InternedName className);
    ClientWeaponProperties* GetWeaponDefinition(InternedName className);
    // ---- Vehicle parts and armour records ----
    // The client's parts of a vehicle made from its definition's lists (seats, weapon mount points, cargo
    // bays, equipment mount points), and the client armour record around the armour class's client
    // definition (null without one). Each is null when it can't be allocated; the generic owner deletes it.
    VehicleSeat* CreateVehicleSeat(VehicleSeatProperties* record) override;
    WeaponMountPoint* CreateWeaponMountPoint(WeaponMountPointProperties* record) override;
    CargoMountPoint* CreateCargoMountPoint(CargoMountPointProperties* record) override;
    EquipmentMountPoint* CreateEquipmentMountPoint(EquipmentMountPointProperties* record) override;
    AvatarArmor* GetArmorRecord(InternedName armorClass) override;
    // ---- end of vehicle parts ----
    ClientDefinitionStore& GetDefinitionStore() { return m_definitions; }

    // The client's kinds of the mount records that the definition loader fills; cargo mount zones and the
    // runtime parts stay the object model's.
    WeaponMountPointProperties* CreateWeaponMountPointProperties() override;
    VehicleSeatProperties* CreateVehicleSeatProperties() override;
    MountZoneProperties* CreateMountZoneProperties() override;
    CargoMountPointProperties* CreateCargoMountPointProperties() override;
    EquipmentMountPointProperties* CreateEquipmentMountPointProperties() override;
    EquipmentMountZoneProperties* CreateEquipmentMountZoneProperties() override;
    BuildingMountZoneProperties* CreateBuildingMountZoneProperties() override;
    // ---- Mount zones: the cargo mount-zone record, and the zones of a vehicle's three lists as the
    // client kinds that switch their marker effects (ClientMountZone, ClientCargoMountZone,
    // ClientEquipmentMountZone). Null without a record.
    CargoMountZoneProperties* CreateCargoMountZoneProperties() override;
    VehicleMountZone* CreateMountZone(MountZoneProperties* record) override;
    CargoMountZone* CreateCargoMountZone(CargoMountZoneProperties* record) override;
    EquipmentMountZone* CreateEquipmentMountZone(EquipmentMountZoneProperties* record) override;
    // A building's zones are the client's kind, which ends the effect marking it with it.
    BuildingMountZone* CreateBuildingMountZone(BuildingMountZoneProperties* record) override;
    // ---- end of mount zones
    // The late deletion's hand-back: a client object this manager made leaves the engine, the visible list
    // and the update set and is deleted; any other is left to its maker.
    void ReleaseClientObject(ClientGameObject* clientObject) override;

    // The object-definition set that classes are found in and the application's global "game_objects" set
    // that a class asking for "resource" is taken from (null: none); by default the base's set and the
    // process-wide one.
    void SetDefinitionSets(ResourceDatabase* definitions, ResourceDatabase* global);
    // The maker of a client class of the class table (e.g. "ClientAvatar"); a class without one is made as
    // a plain client object with its row's record.
    void SetClientClassMaker(const std::string& clientClass, ClientObjectMaker maker);
    // Marks the definitions changed: the next frame refreshes every client object.
    void NotifyDefinitionsChanged() { m_definitionsChanged = true; }

    // The object's sphere pack at its position with its class radius (avatars: a collision cylinder and
    // radius 0.9); true at once when its record wants none or it has one; false when it can't be made.
    bool RegisterSpherePack(ClientGameObject& object);
    // Takes the sphere pack from the object and releases it; nothing without one.
    void ReleaseSpherePack(ClientGameObject& object);
    // A child put into a container loses its sphere pack and visible-list node unless it keeps them; one
    // taken out gets a sphere pack again (true at once when it is deleted).
    void OnChildAttached(ClientGameObject& child);
    bool OnChildDetached(ClientGameObject& child);
    EngineHandle* GetSpherePackFactory() const { return m_spherePackFactory; }

    // The client objects whose sphere packs of the mask's types lie within the radius, appended to the list
    // (at most 400 results). The cone form keeps only those whose sphere centre lies within the half angle
    // (degrees) of the angles' forward axis, and never a destroyed object.
    void FindObjectsInRange(const Vector3d& position, float radius, uint32_t typeMask,
                            std::vector<ClientGameObject*>& objects);
    void FindObjectsInCone(const Vector3d& position, const EulerAngles16& angles, float halfAngleDegrees,
                           float radius, std::vector<ClientGameObject*>& objects, uint32_t typeMask);

    // The per-frame update set, of client objects and other parts of the client (the HUD, terminals); a
    // removal takes effect around the walk, so an object may leave from inside its own update.
    void AddUpdatable(Updatable* object) { m_updateSet.Add(object); }
    void RemoveUpdatable(Updatable* object) { m_updateSet.Remove(object); }
    UpdateSet& GetUpdateSet() { return m_updateSet; }
    // A client object joins the update set once (client flag 0x400000), or leaves it when it no longer
    // wants updates.
    void RegisterUpdate(ClientGameObject& object);
    void UnregisterUpdate(ClientGameObject& object);

    // The objects that the engine reports visible. Joining sets the generic object's visible flag (event
    // 39); an object refused a node while all are taken gets the next one that comes free. Leaving clears
    // the visible flag and the drawn flag.
    void AddToVisibleList(ClientGameObject& object);
    void RemoveFromVisibleList(ClientGameObject& object);
    const VisibleList<ClientGameObject>& GetVisibleList() const { return m_visibleList; }
    // A visibility change that the engine reported for the object's sphere pack: state 3 (no longer seen)
    // takes it off the list unless it is always drawn; any other state puts it on.
    void ApplyVisibilityChange(ClientGameObject& object, int32_t state);
    // Draws the listed objects that are drawn, always drawn or the player's, skipping destroyed objects that
    // are hidden (generic flags 0x1 and 0x2); then, only while the engine's debug flags hold 0x8 (physics)
    // or 0x40000 (skeletons), their debug shapes. The engine's mesh lists are flushed after each pass (no
    // flush without an engine).
    void DrawVisibleObjects(const RenderContext& context, uint32_t engineDebugFlags,
                            ClientObjectEngine* engine);

    // Whether the current map allows combat; set by the map load.
    bool IsCombatAllowed() const { return m_combatAllowed; }
    void SetCombatAllowed(bool allowed) { m_combatAllowed = allowed; }
    // The offline proximity helper, or null.
    ProximityManager* GetOfflineProximity() const { return m_offlineProximity.get(); }
    // The "ic_" commands made by Initialize, or null.
    ClientObjectCommands* GetObjectCommands() const { return m_objectCommands.get(); }

private:
    // The sphere-pack factory and the offline proximity helper; false without a factory.
    bool SetUpWorldLinks();
    void ReleaseWorldLinks();
    // Fails a creation: the client object (when made) and the generic object with its children go.
    GameObject* AbandonCreation(GameObject* generic, ClientGameObject* client);
    // The client object of a class-table class, by its maker or as a plain client object.
    ClientGameObject* MakeClientObject(const char* clientClass, GameObject* generic,
                                       ClientGameObjectProperties* record);
    // Takes a client object out of the world: sphere pack, visible list, update set.
    void Withdraw(ClientGameObject& object);
    // The client objects of the object and, with children, of everything under it.
    static std::vector<ClientGameObject*> ClientsUnder(GameObject& object, bool withChildren);
    // A new local object set at the position and angles (its physics body too), its state marked received;
    // null stays null.
    GameObject* Place(GameObject* object, const Vector3d& position, const EulerAngles16& angles);

    bool m_combatAllowed = false;
    EngineHandle* m_spherePackFactory = nullptr;
    std::unique_ptr<ProximityManager> m_offlineProximity;
    std::unique_ptr<ClientObjectCommands> m_objectCommands;
    ClientDefinitionStore m_definitions{this};
    bool m_definitionSetsGiven = false;
    bool m_definitionsChanged = false;
    std::map<std::string, ClientObjectMaker> m_makers;
    // The client objects this manager made and has not yet deleted.
    std::unordered_set<ClientGameObject*> m_ownClients;
    UpdateSet m_updateSet;
    VisibleList<ClientGameObject> m_visibleList;
};
