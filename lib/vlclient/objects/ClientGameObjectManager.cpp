// The client object manager's life and frame: initialization and reset with its world links, the creation of
// client objects around new generic objects, their removal and deletion, sphere packs and the range and cone
// queries over them, and client-only objects for offline training.
#include "vlclient/objects/ClientGameObjectManager.h"

#include "game_engine/spatial/ScopedPerformanceTimer.h"
#include "game_engine/spatial/SpherePackContext.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/Proximity.h"
#include "physics/Physics.h"
#include "utils/LogSink.h"
#include "utils/ResourceDatabase.h"
#include "utils/Timer.h"
#include "vlclient/objects/ClientAmmunition.h"
#include "vlclient/objects/ClientAvatar.h"
#include "vlclient/objects/ClientAvatarBot.h"
#include "vlclient/objects/ClientClassTable.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/objects/ClientHandGrenade.h"
#include "vlclient/objects/ClientHeavyWeapon.h"
#include "vlclient/objects/ClientInventoryObject.h"
#include "vlclient/objects/ClientObjectEngine.h"
#include "vlclient/objects/ClientObjectHost.h"
#include "vlclient/objects/ClientProjectile.h"
#include "vlclient/scripting/ClientObjectCommands.h"
#include "vlclient/vehicles/ClientAnimatedBarrier.h"
#include "vlclient/vehicles/ClientBarrier.h"
#include "vlclient/vehicles/ClientBuilding.h"
#include "vlclient/vehicles/ClientCaptureTerminal.h"
#include "vlclient/vehicles/ClientCertificationTerminal.h"
#include "vlclient/vehicles/ClientDoor.h"
#include "vlclient/vehicles/ClientDoorLock.h"
#include "vlclient/vehicles/ClientFlightVehicle.h"
#include "vlclient/vehicles/ClientGeneratorBase.h"
#include "vlclient/vehicles/ClientGeneratorSub.h"
#include "vlclient/vehicles/ClientHoverVehicle.h"
#include "vlclient/vehicles/ClientImplantTerminalInterface.h"
#include "vlclient/vehicles/ClientMainTerminal.h"
#include "vlclient/vehicles/ClientMapObject.h"
#include "vlclient/vehicles/ClientMedicalTerminal.h"
#include "vlclient/vehicles/ClientOrbitalShuttlePad.h"
#include "vlclient/vehicles/ClientOrderTerminal.h"
#include "vlclient/vehicles/ClientShifter.h"
#include "vlclient/vehicles/ClientSpawnPoint.h"
#include "vlclient/vehicles/ClientSpawnTerminal.h"
#include "vlclient/vehicles/ClientTerminal.h"
#include "vlclient/vehicles/ClientVehicle.h"
#include "vlclient/vehicles/ClientVehicleCreationPad.h"
#include "vlclient/vehicles/ClientVehicleLandingPad.h"
#include "vlclient/vehicles/ClientVehiclePurchaseTerminal.h"
#include "vlclient/vehicles/ClientWarpZone.h"
#include "vlclient/vehicles/ClientWarpgate.h"
#include "vlengine/MapQuery.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// Engine debug flag: the offline proximity helper runs.
constexpr uint32_t kDebugOfflineProximity = 0x2000000;
// Profiling counters of the frame: the objects' pending events, then the update set.
constexpr int kCounterPendingEvents = PT_GAME_OBJECT;
constexpr int kCounterUpdateSet = PT_CLOCK_PROCESS;
// An avatar's sphere pack: a collision cylinder of this radius, its centre this high, and this radius.
constexpr float kAvatarCylinderRadius = 0.4f;
constexpr float kAvatarCentreHeight = 0.9f;
constexpr float kAvatarRadius = 0.9f;
constexpr float kRadiansPerDegree = 0.017452778f;
// Float rounding of the forward axis: an object this close to the cone's edge still counts as inside.
constexpr float kConeTolerance = 1.0e-5f;
// There are 2607.5945 angle units to a radian, so a quarter turn is about 4096 units and a full
// turn about 16384.
constexpr double kRadiansPerAngleUnit = 1.0 / 2607.5945;

ClientObjectEngine& Engine()
{
    return ClientObjectHost::Get().GetEngine();
}

// The unit vector the angles look along (yaw about z, pitch positive downwards).
Vector3d ForwardAxis(const EulerAngles16& angles)
{
    // With yaw 4096 and pitch 0 the result is about (0, 1, 0); with pitch 4096 it is about (0, 0,
    // -1), whatever the yaw.
    const double yaw = angles.z * kRadiansPerAngleUnit;
    const double pitch = angles.y * kRadiansPerAngleUnit;
    return {static_cast<float>(std::cos(yaw) * std::cos(pitch)),
            static_cast<float>(std::sin(yaw) * std::cos(pitch)), static_cast<float>(-std::sin(pitch))};
}

// The angle in radians between the axis (a unit vector) and the direction; 0 for a zero direction.
float AngleFromAxis(const Vector3d& axis, const Vector3d& direction)
{
    // The cross product's length is |direction| times the sine and the dot product is |direction|
    // times the cosine, so the length cancels in atan2 and the direction needn't be normalized.
    // For axis (1, 0, 0) and direction (0, 2, 0) they are 2 and 0, which gives a right angle. The
    // result lies between 0 and pi.
    const Vector3d cross{axis.y * direction.z - axis.z * direction.y,
                         axis.z * direction.x - axis.x * direction.z,
                         axis.x * direction.y - axis.y * direction.x};
    const float along = axis.x * direction.x + axis.y * direction.y + axis.z * direction.z;
    return std::atan2(cross.Length(), along);
}

// The maker of a placed object's client class, whose record is of the class's own map (Record).
template <class T, class Record = ClientGameObjectProperties>
ClientGameObject* MakePlaced(GameObject* generic, ClientGameObjectProperties* record)
{
    // The cast isn't checked at run time, so Record must be the type held by the map that
    // ChooseClientClass names for this class. A failed allocation gives null, which
    // CreateGameObject handles by abandoning the creation.
    return new (std::nothrow) T(generic, static_cast<Record*>(record));
}

} // namespace

ClientGameObjectManager::ClientGameObjectManager()
{
    // The keys must match the class names that ChooseClientClass returns. A name without a maker
    // doesn't fail: MakeClientObject builds a plain ClientGameObject for it.
    SetClientClassMaker("ClientAvatarBot", ClientAvatarBot::Make);
    SetClientClassMaker("ClientAvatar", ClientAvatar::Make);
    // Weapons and carried items.
    SetClientClassMaker("ClientHeavyWeapon", ClientHeavyWeapon::Make);
    SetClientClassMaker("ClientHandGrenade", ClientHandGrenade::Make);
    SetClientClassMaker("ClientWeapon", ClientWeapon::Make);
    SetClientClassMaker("ClientAmmunition", ClientAmmunition::Make);
    SetClientClassMaker("ClientInventoryObject", ClientInventoryObject::Make);
    // Placed objects. Doors and buildings take the records of their own maps.
    SetClientClassMaker("ClientMapObject", MakePlaced<ClientMapObject>);
    SetClientClassMaker("ClientDoor", MakePlaced<ClientDoor, ClientDoorProperties>);
    SetClientClassMaker("ClientDoorLock", MakePlaced<ClientDoorLock>);
    SetClientClassMaker("ClientBarrier", MakePlaced<ClientBarrier>);
    SetClientClassMaker("ClientAnimatedBarrier", MakePlaced<ClientAnimatedBarrier>);
    SetClientClassMaker("ClientWarpgate", MakePlaced<ClientWarpgate>);
    SetClientClassMaker("ClientWarpZone", MakePlaced<ClientWarpZone>);
    SetClientClassMaker("ClientBuilding", MakePlaced<ClientBuilding, ClientBuildingProperties>);
    // Pads, spawn points and generators.
    SetClientClassMaker("ClientVehicleCreationPad", MakePlaced<ClientVehicleCreationPad>);
    SetClientClassMaker("ClientVehicleLandingPad", MakePlaced<ClientVehicleLandingPad>);
    SetClientClassMaker("ClientSpawnPoint", MakePlaced<ClientSpawnPoint>);
    SetClientClassMaker("ClientGeneratorBase", MakePlaced<ClientGeneratorBase>);
    SetClientClassMaker("ClientGeneratorSub", MakePlaced<ClientGeneratorSub>);
    SetClientClassMaker("ClientOrbitalShuttlePad", MakePlaced<ClientOrbitalShuttlePad>);
    // Terminals.
    SetClientClassMaker("ClientTerminal", ClientTerminal::Make);
    SetClientClassMaker("ClientCaptureTerminal", ClientCaptureTerminal::Make);
    SetClientClassMaker("ClientOrderTerminal", ClientOrderTerminal::Make);
    SetClientClassMaker("ClientVehiclePurchaseTerminal", ClientVehiclePurchaseTerminal::Make);
    SetClientClassMaker("ClientMedicalTerminal", ClientMedicalTerminal::Make);
    SetClientClassMaker("ClientMainTerminal", ClientMainTerminal::Make);
    SetClientClassMaker("ClientImplantTerminalInterface", ClientImplantTerminalInterface::Make);
    SetClientClassMaker("ClientCertificationTerminal", ClientCertificationTerminal::Make);
    SetClientClassMaker("ClientSpawnTerminal", ClientSpawnTerminal::Make);
    // Vehicles.
    SetClientClassMaker("ClientVehicle", ClientVehicle::Make);
    SetClientClassMaker("ClientFlightVehicle", ClientFlightVehicle::Make);
    SetClientClassMaker("ClientHoverVehicle", ClientHoverVehicle::Make);
    // Projectiles.
    SetClientClassMaker("ClientProjectile", ClientProjectile::Make);
    // Creatures, with the records of the creature map.
    SetClientClassMaker("ClientShifter", MakePlaced<ClientShifter, ClientCreatureProperties>);
}

ClientGameObjectManager::~ClientGameObjectManager()
{
    // The client objects made here go with their generic objects while this manager is whole; a manager
    // whose client objects are made by others leaves them to their makers.
    if (!m_ownClients.empty())
        GameObjectManager::Reset();
    // Comes after the objects are gone, because their sphere packs are released through the
    // factory that this call gives back.
    DestroyAll();
    m_updateSet.Clear();
}

bool ClientGameObjectManager::Initialize()
{
    // A failure in either step undoes whatever has been set up, so the caller gets no half-built
    // manager.
    if (!GameObjectManager::Initialize() || !SetUpWorldLinks()) {
        DestroyAll();
        return false;
    }
    if (m_objectCommands == nullptr)
        m_objectCommands = std::make_unique<ClientObjectCommands>(*this);
    // Databases handed over earlier through SetDefinitionSets are kept; the defaults are used only
    // when nobody has supplied any.
    if (!m_definitionSetsGiven)
        SetDefinitionSets(mDefinitions, DefinitionDatabase());
    m_updateSet.Clear();
    return true;
}

bool ClientGameObjectManager::SetUpWorldLinks()
{
    // May be called repeatedly: an existing factory is kept, while the offline helper is made or
    // dropped to suit the debug flag and the connection at the time of the call. Only a missing
    // factory makes it fail.
    ClientObjectEngine& engine = Engine();
    if (m_spherePackFactory == nullptr)
        m_spherePackFactory = engine.CreateSpherePackFactory();
    if (m_spherePackFactory == nullptr)
        return false;
    // The factory is the world's dynamic objects: the map query hands it to the engine's collision world.
    MapQuery::Instance().SetDynamicObjectsTree(m_spherePackFactory);
    const bool offlineHelper =
        (engine.GetDebugFlags() & kDebugOfflineProximity) != 0 && !ClientObjectHost::Get().IsConnected();
    if (offlineHelper) {
        if (m_offlineProximity == nullptr)
            m_offlineProximity = std::make_unique<ProximityManager>();
    } else {
        m_offlineProximity.reset();
    }
    return true;
}

void ClientGameObjectManager::ReleaseWorldLinks()
{
    m_offlineProximity.reset();
    if (m_spherePackFactory == nullptr)
        return;
    // The map query is cleared only if it still points at this factory, so a tree set by someone
    // else survives. It has to happen before the release, or the query would hold a dead handle.
    if (MapQuery::Instance().dynamicObjectsTree == m_spherePackFactory)
        MapQuery::Instance().SetDynamicObjectsTree(nullptr);
    Engine().ReleaseSpherePackFactory(m_spherePackFactory);
    m_spherePackFactory = nullptr;
}

void ClientGameObjectManager::Reset()
{
    // The objects go first, while the factory that their sphere packs belong to still exists. Only
    // then are the links released and made afresh for the next world.
    GameObjectManager::Reset();
    m_visibleList.Release();
    ReleaseWorldLinks();
    SetUpWorldLinks();
    m_updateSet.Clear();
}

void ClientGameObjectManager::DestroyAll()
{
    m_objectCommands.reset();
    ReleaseWorldLinks();
    m_definitions.Clear();
}

void ClientGameObjectManager::SetDefinitionSets(ResourceDatabase* definitions, ResourceDatabase* global)
{
    // The base manager's database is filled in only if it has none, whereas m_definitions takes
    // both arguments each time.
    if (definitions != nullptr && mDefinitions == nullptr)
        mDefinitions = definitions;
    // Tells Initialize not to replace these sets with the defaults, even if a null was passed.
    m_definitionSetsGiven = true;
    m_definitions.SetDatabases(definitions, global);
}

void ClientGameObjectManager::SetClientClassMaker(const std::string& clientClass, ClientObjectMaker maker)
{
    // A null maker removes the entry, and the class then falls back to a plain ClientGameObject.
    if (maker != nullptr)
        m_makers[clientClass] = maker;
    else
        m_makers.erase(clientClass);
}

ClientGameObject* ClientGameObjectManager::MakeClientObject(const char* clientClass, GameObject* generic,
                                                            ClientGameObjectProperties* record)
{
    const auto maker = m_makers.find(clientClass);
    // The maker's result is returned unchanged, including null; the plain class isn't tried as a
    // substitute when a registered maker fails.
    if (maker != m_makers.end())
        return maker->second(generic, record);
    return new (std::nothrow) ClientGameObject(generic, record);
}

GameObject* ClientGameObjectManager::CreateGameObject(InternedName className, uint16_t guid,
                                                      uintptr_t context)
{
    // The base makes the generic object, then the client object is built around it in stages. A
    // stage that fails goes through AbandonCreation, so the caller gets either a complete pair or
    // null with both halves disposed of.
    GameObject* generic = GameObjectManager::CreateGameObject(className, guid, context);
    if (generic == nullptr)
        return nullptr;
    const ClientClassChoice choice = ChooseClientClass(*generic);
    ClientGameObjectProperties* record = m_definitions.GetClientRecord(choice.map, className);
    // No client object exists yet at this point, hence the null second argument.
    if (record == nullptr)
        return AbandonCreation(generic, nullptr);
    ClientGameObject* client = MakeClientObject(choice.className, generic, record);
    if (client == nullptr)
        return AbandonCreation(generic, nullptr);
    // Membership in this set marks the object as this manager's to delete; ReleaseClientObject
    // ignores any client object that isn't in it.
    m_ownClients.insert(client);
    // A placed object's creation context is the engine mesh state the map loader made it with; the client
    // object's initialisation already finds it (doors, barriers and buildings drive its meshes and glows).
    if (generic->mCreationTag != 0)
        client->SetEngineMeshState(reinterpret_cast<EngineHandle*>(generic->mCreationTag));
    if (m_definitions.FindDefinitionResource(className) == nullptr)
        return AbandonCreation(generic, client);
    // The listener is set before Initialize, but mClientObject only once the sphere pack is in
    // place. Until then ClientsUnder can't find this client through its generic object, so
    // AbandonCreation has to withdraw it directly.
    generic->mClientListener = client;
    if (!client->Initialize())
        return AbandonCreation(generic, client);

    LogWrite(LOG_DEBUG, "ClientGameObjectManager", "CreateGameObject",
             "Created game object of type '%s' (guid = %d), client object at address %p, generic object at "
             "address %p",
             className.Text(), guid, static_cast<void*>(client), static_cast<void*>(generic));
    // Initialize may leave the object flagged as deleted; such an object gets no sphere pack, and
    // its lack of one isn't a failure. Objects whose record doesn't ask for a pack pass here too.
    if ((generic->mFlags & GameObject::kFlagDeleted) == 0 && !RegisterSpherePack(*client))
        return AbandonCreation(generic, client);
    // From here on the pair is linked, and PostCreate, the default children and the network
    // behavior can reach the client object through the generic one.
    generic->mClientObject = client;
    client->PostCreate();
    generic->CreateDefaultChildren();
    client->SwitchToNetworkBehavior();
    // An object that neither wants updates nor has physics stays out of the update set, so it is
    // given one update of zero length here.
    if (client->WantsUpdate() || client->HasPhysics())
        RegisterUpdate(*client);
    else
        client->Update(0.0f);
    return generic;
}

// Accepts a null client for failures before one was made. It returns null in every case so that
// the creation code can return its result directly.
GameObject* ClientGameObjectManager::AbandonCreation(GameObject* generic, ClientGameObject* client)
{
    if (client != nullptr) {
        // The listener must be unhooked before the delete, since destroying the generic object
        // afterwards could otherwise reach a dead client object.
        if (generic->mClientListener == client)
            generic->mClientListener = nullptr;
        Withdraw(*client);
        m_ownClients.erase(client);
        delete client;
    }
    DestroyGameObject(generic, true);
    return nullptr;
}

void ClientGameObjectManager::Withdraw(ClientGameObject& object)
{
    ReleaseSpherePack(object);
    RemoveFromVisibleList(object);
    // kFlagInUpdateSet mirrors membership in m_updateSet, so the set and the flag are always
    // changed together.
    if ((object.GetClientFlags() & ClientGameObject::kFlagInUpdateSet) != 0) {
        m_updateSet.Remove(&object);
        object.SetClientFlags(ClientGameObject::kFlagInUpdateSet, false);
    }
}

// Walks the tree with an explicit stack instead of recursion. The object itself is included, and a
// node without a client object is skipped while its children are still visited.
std::vector<ClientGameObject*> ClientGameObjectManager::ClientsUnder(GameObject& object, bool withChildren)
{
    std::vector<ClientGameObject*> clients;
    std::vector<GameObject*> pending{&object};
    while (!pending.empty()) {
        GameObject* next = pending.back();
        pending.pop_back();
        if (next->mClientObject != nullptr)
            clients.push_back(next->mClientObject);
        if (!withChildren)
            continue;
        for (GameObject* child : next->mChildren) {
            if (child != nullptr)
                pending.push_back(child);
        }
    }
    return clients;
}

void ClientGameObjectManager::DestroyGameObject(GameObject* object, bool recursive)
{
    // The deleted flag makes a second call for the same object harmless, as the engine side was
    // already cleared the first time.
    if (object == nullptr || (object->mFlags & GameObject::kFlagDeleted) != 0)
        return;
    // Every client object that goes leaves the engine now: a sphere pack left behind would hand queries a
    // client object that is about to be deleted, and refuse the guid to the next object made with it.
    for (ClientGameObject* client : ClientsUnder(*object, recursive)) {
        ReleaseSpherePack(*client);
        RemoveFromVisibleList(*client);
    }
    GameObjectManager::DestroyGameObject(object, recursive);
}

void ClientGameObjectManager::RemoveObject(GameObject* object, bool withChildren)
{
    if (object == nullptr || (object->mFlags & GameObject::kFlagDeleted) != 0)
        return;
    // Collected before the destruction, which may alter the tree. The client pointers are used
    // again after DestroyGameObject, so the client objects must outlive that call.
    const std::vector<ClientGameObject*> leaving = ClientsUnder(*object, withChildren);
    DestroyGameObject(object, withChildren);
    for (ClientGameObject* client : leaving) {
        // Unlike DestroyGameObject alone, this also stops the updates at once, so the objects get
        // no further turn in the update set.
        m_updateSet.Remove(client);
        client->SetClientFlags(ClientGameObject::kFlagInUpdateSet, false);
    }
}

void ClientGameObjectManager::ReleaseClientObject(ClientGameObject* clientObject)
{
    // Erasing doubles as the ownership test: a client object made elsewhere, or one already
    // released, isn't in the set and is left alone.
    if (clientObject == nullptr || m_ownClients.erase(clientObject) == 0)
        return;
    if (GameObject* generic = clientObject->GetGameObject()) {
        // Each link is cleared only if it still points at this object, so a replacement that was
        // hooked up in the meantime keeps its place.
        if (generic->mClientObject == clientObject)
            generic->mClientObject = nullptr;
        if (generic->mClientListener == clientObject)
            generic->mClientListener = nullptr;
    }
    ReleaseSpherePack(*clientObject);
    // Off the visible list without an event to the generic object, which is being deleted; a waiting object
    // takes the node.
    if (ClientGameObject* next = m_visibleList.Remove(*clientObject)) {
        if (GameObject* generic = next->GetGameObject())
            generic->SetClientActive(true);
    }
    // Must precede the delete, or the next UpdateAll would run on a freed object.
    if ((clientObject->GetClientFlags() & ClientGameObject::kFlagInUpdateSet) != 0) {
        m_updateSet.Remove(clientObject);
        clientObject->SetClientFlags(ClientGameObject::kFlagInUpdateSet, false);
    }
    delete clientObject;
}

void ClientGameObjectManager::Update(float seconds)
{
    // Sphere packs are brought up to date first, then changed definitions are passed on, then
    // pending events run, and the update set comes last. The later steps therefore work with this
    // frame's definitions.
    Engine().UpdateSpherePacks(seconds);
    // A definition typed again at the console reaches every object that read it.
    if (mDefinitions != nullptr && mDefinitions->TakeContentsChanged())
        NotifyDefinitionsChanged();
    if (m_definitionsChanged) {
        // Cleared before the refresh, so that a change reported while objects are refreshing is
        // kept for the next frame.
        m_definitionsChanged = false;
        GetObjectsByGuid().ForEach([](GameObject* object) {
            if (object->mClientObject != nullptr)
                object->mClientObject->Refresh();
        });
        // The objects in the local list are walked separately from those found by guid; both
        // groups need the refresh.
        for (GameObject* object : GetLocalObjects()) {
            if (object->mClientObject != nullptr)
                object->mClientObject->Refresh();
        }
    }
    {
        // The inner block ends this timer before the next one starts, which keeps the two counters
        // from overlapping.
        ScopedPerformanceTimer counter(kCounterPendingEvents);
        GameObjectManager::Update();
    }
    ScopedPerformanceTimer counter(kCounterUpdateSet);
    m_updateSet.UpdateAll(*Timer::Instance());
}

// Works only in offline training without a connection, where no server hands out guids. It returns
// null otherwise, and also when the local guids have run out or the creation fails.
GameObject* ClientGameObjectManager::CreateLocalGameObject(InternedName className, const Vector3d& position,
                                                           const EulerAngles16& angles)
{
    ClientObjectHost& host = ClientObjectHost::Get();
    if (host.IsConnected() || !host.IsOfflineTraining())
        return nullptr;
    // Takes the lowest free guid from 1 up: with 1 and 2 in use the new object gets 3. The counter
    // is wider than a guid so that stepping past the last local one can't wrap round to 0.
    uint32_t guid = 1;
    while (guid <= kMaxLocalGuid && GetObject(static_cast<uint16_t>(guid)) != nullptr)
        ++guid;
    if (guid > kMaxLocalGuid)
        return nullptr;
    return Place(CreateGameObject(className, static_cast<uint16_t>(guid), 0), position, angles);
}

GameObject* ClientGameObjectManager::CreateClientOnlyObject(InternedName className, const Vector3d& position,
                                                            const EulerAngles16& angles)
{
    // Guid 0 is passed for an object that has no network identity. No connection check is made
    // here, unlike in CreateLocalGameObject.
    return Place(CreateGameObject(className, 0, 0), position, angles);
}

GameObject* ClientGameObjectManager::Place(GameObject* object, const Vector3d& position,
                                           const EulerAngles16& angles)
{
    // Lets callers pass the result of a creation straight in; a failed one comes back as null.
    if (object == nullptr)
        return nullptr;
    object->SetOrientation(angles);
    if (ClientGameObject* client = object->mClientObject) {
        // The physics body holds a position of its own, so it is moved as well; otherwise it would
        // disagree with the object's.
        if (Physics* physics = client->GetPhysics())
            physics->SetPosition(position);
    }
    object->SetPosition(position);
    object->SetStateReceived(true);
    return object;
}

// True means that nothing is missing: the pack was made, already exists or isn't wanted. False
// means that a wanted pack couldn't be made, which makes CreateGameObject abandon the object.
bool ClientGameObjectManager::RegisterSpherePack(ClientGameObject& object)
{
    ClientGameObjectProperties* record = object.GetProperties();
    const bool wantsOne =
        record != nullptr && record->HasClientFlag(ClientGameObjectProperties::kClientFlagGetsSpherePack);
    if (!wantsOne || object.GetSpherePack() != nullptr)
        return true;
    GameObject* generic = object.GetGameObject();
    if (generic == nullptr || m_spherePackFactory == nullptr)
        return false;
    ClientObjectEngine& engine = Engine();
    // The client object's address goes in as the pack's user data, and FindObjectsInRange casts it
    // back. The pack must therefore be released before the object is deleted.
    EngineHandle* spherePack =
        engine.CreateSpherePack(m_spherePackFactory, generic->mPosition, generic->GetRadius(), &object,
                                generic->GetGuid(), generic->GetClassName());
    if (spherePack == nullptr)
        return false;
    // Avatars get fixed dimensions that replace the generic radius used at creation. The two
    // cylinder calls are overloads: the vector sets the centre and the float sets the radius.
    if (generic->IsKindOf(kGameObjectTypeAvatar)) {
        engine.SetSpherePackCollisionCylinder(spherePack, Vector3d{0.0f, 0.0f, kAvatarCentreHeight});
        engine.SetSpherePackCollisionCylinder(spherePack, kAvatarCylinderRadius);
        engine.SetSpherePackRadius(spherePack, kAvatarRadius);
    }
    object.SetSpherePack(spherePack);
    return true;
}

void ClientGameObjectManager::ReleaseSpherePack(ClientGameObject& object)
{
    EngineHandle* spherePack = object.GetSpherePack();
    if (spherePack == nullptr)
        return;
    // The object lets go of the handle before the engine releases it, so a repeated call finds
    // null and returns without releasing it twice.
    object.SetSpherePack(nullptr);
    Engine().ReleaseSpherePack(m_spherePackFactory, spherePack);
}

void ClientGameObjectManager::OnChildAttached(ClientGameObject& child)
{
    // Unless it is marked to keep its pack, an attached child leaves both range queries and the
    // visible list. OnChildDetached registers the pack again.
    if (child.KeepsSpherePackInParent())
        return;
    ReleaseSpherePack(child);
    RemoveFromVisibleList(child);
}

bool ClientGameObjectManager::OnChildDetached(ClientGameObject& child)
{
    GameObject* generic = child.GetGameObject();
    // A child that is being deleted needs no pack, so this counts as success.
    if (generic == nullptr || (generic->mFlags & GameObject::kFlagDeleted) != 0)
        return true;
    return RegisterSpherePack(child);
}

// Appends to the caller's list without clearing it, and leaves it untouched when the query has no
// results.
void ClientGameObjectManager::FindObjectsInRange(const Vector3d& position, float radius, uint32_t typeMask,
                                                 std::vector<ClientGameObject*>& objects)
{
    int32_t count = 0;
    const SpherePackContext* results = Engine().QuerySpherePacks(position, radius, typeMask, count, 0);
    if (results == nullptr)
        return;
    // A negative count is treated as 0, and a count above kMaxQueryResults is cut to that limit,
    // so the loop doesn't read past it.
    const size_t taken = std::min(static_cast<size_t>(std::max(count, 0)), kMaxQueryResults);
    for (size_t i = 0; i < taken; ++i) {
        if (results[i].userData != nullptr)
            objects.push_back(static_cast<ClientGameObject*>(results[i].userData));
    }
}

void ClientGameObjectManager::FindObjectsInCone(const Vector3d& position, const EulerAngles16& angles,
                                                float halfAngleDegrees, float radius,
                                                std::vector<ClientGameObject*>& objects, uint32_t typeMask)
{
    // Remembers where the new results begin, so that entries the caller already had aren't tested
    // against the cone.
    const size_t first = objects.size();
    FindObjectsInRange(position, radius, typeMask, objects);
    const Vector3d axis = ForwardAxis(angles);
    // The angle is measured from the axis to the edge, so 30 degrees becomes about 0.524 radians
    // and describes a cone 60 degrees wide.
    const float halfAngle = halfAngleDegrees * kRadiansPerDegree;
    // Tests the centre of the object's sphere and not its extent: a large object that reaches into
    // the cone with its centre outside is dropped. An object centred exactly on the position has
    // angle 0 and stays, provided that the half angle isn't negative.
    const auto outside = [&](ClientGameObject* object) {
        GameObject* generic = object->GetGameObject();
        if (generic == nullptr || generic->IsDestroyed())
            return true;
        const Vector3d centre = generic->GetSphereCenter();
        const Vector3d direction{centre.x - position.x, centre.y - position.y, centre.z - position.z};
        return AngleFromAxis(axis, direction) > halfAngle + kConeTolerance;
    };
    // remove_if keeps the remaining results in the order in which the query gave them.
    objects.erase(
        std::remove_if(objects.begin() + static_cast<std::ptrdiff_t>(first), objects.end(), outside),
        objects.end());
}

void ClientGameObjectManager::RegisterUpdate(ClientGameObject& object)
{
    // The flag makes repeated registration harmless, so an object is never added twice by way of
    // this method.
    if ((object.GetClientFlags() & ClientGameObject::kFlagInUpdateSet) != 0)
        return;
    m_updateSet.Add(&object);
    object.SetClientFlags(ClientGameObject::kFlagInUpdateSet, true);
}

void ClientGameObjectManager::UnregisterUpdate(ClientGameObject& object)
{
    // The object stays in the set for as long as it still wants updates, so its own state has to
    // change before this call. Withdraw removes it without asking.
    if ((object.GetClientFlags() & ClientGameObject::kFlagInUpdateSet) == 0 || object.WantsUpdate())
        return;
    m_updateSet.Remove(&object);
    object.SetClientFlags(ClientGameObject::kFlagInUpdateSet, false);
}
