// The flight vehicle as a carrier: the vehicle being loaded or unloaded, the cargo bays' doors and sounds,
// the carried vehicles riding in their bays, and the clean-up when one of them goes.
#include "vlclient/vehicles/ClientFlightVehicle.h"

#include "game_objects/definitions/ClientCargoMountPointProperties.h"
#include "game_objects/definitions/ClientFlightVehicleProperties.h"
#include "game_objects/model/CargoMountPoint.h"
#include "game_objects/model/CargoMountZone.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectEvent.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/GameObjectTypes.h"
#include "game_objects/model/Vehicle.h"
#include "game_objects/model/VehicleMountZone.h"
#include "game_objects/model/VehicleSeat.h"
#include "messages/ObjectStateMessages.h"
#include "physics/Physics.h"
#include "physics/PhysicsFactory.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/hud/HUDMessage.h"
#include "vlclient/objects/Behavior.h"
#include "vlclient/objects/ClientCargoMountZoneProperties.h"
#include "vlclient/objects/ClientObjectEngine.h"
#include "vlclient/objects/ClientObjectHost.h"
#include "vlclient/shell/Audio.h"
#include "vlclient/vehicles/ClientCargoBay.h"
#include "vlclient/vehicles/PlacedObjectFrame.h"

#include <cmath>
#include <string>
#include <string_view>

namespace {

constexpr int32_t kBaySoundOnce = 1;
constexpr int32_t kBaySoundPriority = 3000;
// The fixed models of a carrier taken up with a carried vehicle are of this collision kind.
constexpr int32_t kCarrierFixedModelKind = 8;

// Bay states as the server sends them.
enum BayState : uint32_t {
    // Entering this state lets go of a vehicle still held, gives it its controls back and swings
    // the door to its start angle.
    kBayEmpty = 0,
    // The client leaves this state by itself once the door stands at its end angle: to
    // kBayOpenForLoading if a vehicle is loading, otherwise to kBayOpenForUnloading if one is
    // unloading. With neither, the bay stays here with its door open.
    kBayOpening = 1,
    kBayOpenForLoading = 2,
    // PlaceCargo moves an occupant along with the carrier only while its bay is in this state.
    kBayCarrying = 3,
    // Unlike kBayCarrying, this state plays the closing sound but leaves the door value where it
    // is.
    kBayClosed = 4,
    kBayOpenForUnloading = 5,
};

// A null object gives null, so callers may pass the loading or unloading vehicle without testing
// it first.
ClientVehicle* AsClientVehicle(ClientGameObject* object)
{
    return dynamic_cast<ClientVehicle*>(object);
}

// The door value one step of p nearer the target, never past it.
float StepDoor(float door, int32_t target, int32_t p)
{
    const float goal = static_cast<float>(target);
    // The sign of p is dropped: the direction comes from where the target lies, so a negative rate
    // in a definition still moves the door toward it.
    const float step = static_cast<float>(std::abs(p));
    // A door at 85 with target 90 and step 9 would reach 94 and is set to 90 itself.
    // UpdateCargoBays relies on this exact arrival when it compares the door with the end angle by
    // ==.
    if (door < goal)
        return door + step >= goal ? goal : door + step;
    if (door > goal)
        return door - step <= goal ? goal : door - step;
    return goal;
}

// Keeps the old state beside the new one, because UpdateCargoBays recognises the first frame of a
// state by the two being different. From carrying (3) to empty (0) leaves 3 and 0, which counts as
// entering; setting 0 once more leaves 0 and 0, which does not.
void SetBayState(CargoMountPoint& point, uint32_t state)
{
    point.mPreviousState = point.mState;
    point.mState = state;
}

} // namespace

// ---- The game controller's hooks ----

void ClientFlightVehicle::AttachCargo(GameObject* vehicle)
{
    // A null vehicle is passed on as null, which ends the loading.
    SetLoadingVehicle(vehicle != nullptr ? vehicle->mClientObject : nullptr);
}

void ClientFlightVehicle::DetachCargo(GameObject* vehicle)
{
    SetUnloadingVehicle(vehicle != nullptr ? vehicle->mClientObject : nullptr);
}

void ClientFlightVehicle::ResetCargoMounts() { ReleaseAllCargo(); }

// ---- Loading and unloading ----

void ClientFlightVehicle::LetGoOfCargoVehicles()
{
    // Undoes for both held vehicles what TakeUpCargoVehicle did to them: the rotated child and the
    // two observed events. It leaves the member pointers, the collision pairs and the fixed models
    // alone, so the setters must call it before they overwrite the pointers and must then call
    // TakeUpCargoVehicle.
    for (ClientGameObject* held : {m_loadingVehicle, m_unloadingVehicle}) {
        if (held == nullptr)
            continue;
        if (ClientVehicle* vehicle = AsClientVehicle(held))
            vehicle->SetRotatedChild(nullptr);
        ObserveCargoVehicle(held, false);
    }
}

// Starts or stops watching a vehicle for both ways it can disappear. Starting and stopping must
// cover the same events, hence the one loop for both. The object is found through the vehicle, so
// stopping has to happen while the vehicle still has its game object.
void ClientFlightVehicle::ObserveCargoVehicle(ClientGameObject* vehicle, bool on)
{
    GameObject* generic = GetGameObject();
    GameObject* other = vehicle != nullptr ? vehicle->GetGameObject() : nullptr;
    GameObjectManager* manager = generic != nullptr ? generic->mManager : nullptr;
    if (manager == nullptr || other == nullptr)
        return;
    for (int32_t event : {kEventObjectDeleted, kEventObjectDestroyed}) {
        if (on)
            manager->StartObservingObject(this, other, event);
        else
            manager->StopObservingObject(this, other, event);
    }
}

// Puts the carrier into or out of the carrying state for the vehicle the setters have just stored.
// Null releases the fixed models and clears the carrying mark; a vehicle gets the carrier as its
// rotated child, is observed, and has the fixed models built around it.
void ClientFlightVehicle::TakeUpCargoVehicle(ClientGameObject* vehicle)
{
    if (vehicle == nullptr) {
        ReleaseFixedPhysics();
        SetCarryingVehicle(false);
        return;
    }
    if (ClientVehicle* ride = AsClientVehicle(vehicle))
        ride->SetRotatedChild(GetGameObject());
    ObserveCargoVehicle(vehicle, true);
    // This drops any earlier set before building a new one, so one vehicle can replace another
    // without passing through null.
    CreateFixedPhysics();
    // MoveFixedPhysicsWithCarrier does nothing until this mark is set, so the models follow the
    // carrier from here on.
    SetCarryingVehicle(true);
    // The carrier's own bay models must not hold the carrier itself.
    if (PhysicsFactory* factory = ClientObjectHost::Get().GetPhysicsFactory())
        if (Physics* physics = GetPhysics())
            factory->DisableStaticKindCollision(physics, kCarrierFixedModelKind);
}

// Makes the vehicle the one being loaded and gives up any vehicle being unloaded. Each of the two
// setters clears the other's pointer, so a carrier does not hold a loading and an unloading
// vehicle together. Null ends the loading.
void ClientFlightVehicle::SetLoadingVehicle(ClientGameObject* vehicle)
{
    // Must come before the two assignments, since it finds the former vehicles through these
    // members.
    LetGoOfCargoVehicles();
    m_unloadingVehicle = nullptr;
    m_loadingVehicle = vehicle;
    // The vehicle drives into the bay through the carrier's hull.
    Physics* physics = GetPhysics();
    Physics* other = vehicle != nullptr ? vehicle->GetPhysics() : nullptr;
    if (physics != nullptr && other != nullptr)
        physics->DisableCollisionWith(other);
    TakeUpCargoVehicle(vehicle);
}

// Makes the vehicle the one being unloaded and gives up any vehicle being loaded. The collision
// with a former vehicle is restored only when null is passed; handing over a second vehicle
// directly skips that part.
void ClientFlightVehicle::SetUnloadingVehicle(ClientGameObject* vehicle)
{
    // The vehicle that drove out collides with the carrier again; one the server moves stands at the
    // carrier's nearest mount zone.
    if (vehicle == nullptr && m_unloadingVehicle != nullptr)
        if (Physics* other = m_unloadingVehicle->GetPhysics()) {
            if (Physics* physics = GetPhysics())
                physics->EnableCollisionWith(other);
            // The search for a mount zone starts from where the former vehicle is now. A locally
            // controlled vehicle is left where its driver brought it.
            GameObject* former = m_unloadingVehicle->GetGameObject();
            Vector3d at;
            if (former != nullptr && !m_unloadingVehicle->IsLocallyControlled() &&
                NearestMountZonePoint(former->mPosition, at))
                other->WarpToPosition(at);
        }
    // The former vehicle has been dealt with above while its pointer was still there; from here on
    // the steps match those of SetLoadingVehicle.
    LetGoOfCargoVehicles();
    m_loadingVehicle = nullptr;
    m_unloadingVehicle = vehicle;
    TakeUpCargoVehicle(vehicle);
}

// Empties all bays at once and then lets go of the held vehicle. The bays close their doors in the
// following UpdateCargoBays, which sees the change of state.
void ClientFlightVehicle::ReleaseAllCargo()
{
    if (Vehicle* vehicle = GetVehicle()) {
        for (CargoMountPoint* point : vehicle->mCargoMountPoints) {
            if (point == nullptr)
                continue;
            point->mOccupant = nullptr;
            SetBayState(*point, kBayEmpty);
        }
    }
    // Unloading has to be cleared first. SetLoadingVehicle also nulls the unloading pointer, so in
    // the other order the vehicle that drove out would miss having its collision with the carrier
    // restored and being put at a mount zone.
    SetUnloadingVehicle(nullptr);
    SetLoadingVehicle(nullptr);
}

// Gives the world position of the mount zone nearest to a point. The output is written only when
// the result is true, so callers must test it before using the position.
bool ClientFlightVehicle::NearestMountZonePoint(const Vector3d& from, Vector3d& at)
{
    Vehicle* vehicle = GetVehicle();
    if (vehicle == nullptr)
        return false;
    float distance = 0.0f;
    const VehicleMountZone* zone = vehicle->FindNearestMountZone(from, false, distance);
    if (zone == nullptr || zone->GetProperties() == nullptr)
        return false;
    // The zone's location is an offset in the carrier's own frame, so it is turned with the
    // carrier before being added. For an unrotated carrier at (100, 50, 20), a location of (5, 0,
    // 1) gives (105, 50, 21).
    at = vehicle->mPosition + RotateOffset(zone->GetProperties()->location, vehicle->mOrientation);
    return true;
}

// ---- The bays each frame ----

void ClientFlightVehicle::UpdateCargo(float seconds)
{
    // The models are moved first, while the carrying mark still stands; the bay step after it may
    // let the vehicle go and release them.
    MoveFixedPhysicsWithCarrier();
    UpdateCargoBays(seconds);
}

// Advances each bay by one frame: it reads the state, works out the next state, the door value and
// a sound in local variables, and writes them back together after the switch. A bay without a
// client definition is passed over.
void ClientFlightVehicle::UpdateCargoBays(float seconds)
{
    Vehicle* vehicle = GetVehicle();
    if (vehicle == nullptr || m_flightDefinition == nullptr)
        return;
    for (size_t i = 0; i < vehicle->mCargoMountPoints.size(); ++i) {
        CargoMountPoint* point = vehicle->mCargoMountPoints[i];
        ClientCargoBay* bay = ClientCargoBay::Of(point);
        const ClientCargoMountPointProperties* definition = bay != nullptr ? bay->GetBayProperties() : nullptr;
        if (definition == nullptr)
            continue;
        const uint32_t state = point->mState;
        // True in the first frame after a change, which is when the one-time work of a state is
        // done: its sound and, for an empty bay, letting go of the vehicles.
        const bool entering = state != point->mPreviousState;
        uint32_t next = state;
        float door = bay->openingValue;
        const SoundRecord* sound = nullptr;
        // The door moves in whole units per frame: a rate of 90 over 0.03 seconds is 2.7 and
        // becomes a step of 3.
        const int32_t opening = static_cast<int32_t>(std::lround(static_cast<float>(definition->openrate) * seconds));
        const int32_t closing = static_cast<int32_t>(std::lround(static_cast<float>(definition->closerate) * seconds));
        bool waits = false;
        switch (state) {
        case kBayEmpty:
            if (entering) {
                sound = &m_flightDefinition->sound_cargo_bay_close;
                // A vehicle let go of has its controls back, however far its loading went.
                if (ClientVehicle* ride = AsClientVehicle(m_unloadingVehicle))
                    ride->SetControlsLimited(false);
                // The controls are freed before this call because it clears the pointer. It clears
                // the loading pointer as well, so unloading is handled first here, as in
                // ReleaseAllCargo.
                if (m_unloadingVehicle != nullptr)
                    SetUnloadingVehicle(nullptr);
                if (ClientVehicle* ride = AsClientVehicle(m_loadingVehicle))
                    ride->SetControlsLimited(false);
                if (m_loadingVehicle != nullptr)
                    SetLoadingVehicle(nullptr);
            }
            // Runs in every frame of the state, not just the first, so the door goes on closing
            // after the vehicles are gone.
            door = StepDoor(door, definition->startangle, closing);
            break;
        case kBayOpening: {
            if (entering)
                sound = &m_flightDefinition->sound_cargo_bay_open;
            door = StepDoor(door, definition->endangle, opening);
            // An exact comparison is enough because StepDoor returns the target itself on arrival.
            const bool open = door == static_cast<float>(definition->endangle);
            if (ClientVehicle* loading = AsClientVehicle(m_loadingVehicle)) {
                // The driver's controls stay limited until the bay is open for loading and the
                // vehicle is found to have a driver.
                loading->SetControlsLimited(true);
                if (open)
                    next = kBayOpenForLoading;
            } else if (ClientVehicle* unloading = AsClientVehicle(m_unloadingVehicle)) {
                if (open) {
                    // A vehicle on its way out gets its controls and its passage through the hull
                    // in the same frame as the state changes, so it can drive off at once.
                    next = kBayOpenForUnloading;
                    unloading->SetControlsLimited(false);
                    LetThroughHull(unloading);
                }
            }
            break;
        }
        case kBayOpenForLoading:
            if (ClientVehicle* loading = AsClientVehicle(m_loadingVehicle)) {
                Vehicle* ride = loading->GetVehicle();
                // With nobody in the driver's seat the break leaves the switch with nothing
                // changed, and the same test is made again next frame.
                if (ride == nullptr || ride->GetDriver() == nullptr) {
                    waits = true;
                    break;
                }
                // This branch does not advance the state: it repeats each frame until the state is
                // changed elsewhere, as OnCargoLoaded does when it sets kBayCarrying.
                loading->SetControlsLimited(false);
                LetThroughHull(loading);
                if (Physics* physics = GetPhysics())
                    physics->SetInterpenetrating(false);
            }
            break;
        case kBayCarrying:
            if (entering)
                sound = &m_flightDefinition->sound_cargo_bay_close;
            door = StepDoor(door, definition->startangle, closing);
            break;
        case kBayClosed:
            if (entering)
                sound = &m_flightDefinition->sound_cargo_bay_close;
            break;
        case kBayOpenForUnloading:
            if (ClientVehicle* unloading = AsClientVehicle(m_unloadingVehicle)) {
                Vehicle* ride = unloading->GetVehicle();
                // The same wait for a driver as in loading; until there is one, the passage
                // through the hull is not renewed here.
                if (ride == nullptr || ride->GetDriver() == nullptr) {
                    waits = true;
                    break;
                }
                LetThroughHull(unloading);
            }
            break;
        // A state word without a case keeps its value and its door; the previous state catches up
        // with it below.
        default:
            break;
        }
        // A bay waiting for a driver keeps its state word and its door as they are.
        if (waits)
            continue;
        // The state read at the top becomes the previous one, so a step made here from 1 to 2
        // leaves 1 and 2 and counts as entering in the next frame. Code in the switch must set
        // next rather than the bay's state, because the line below overwrites the state.
        point->mPreviousState = state;
        point->mState = next;
        bay->openingValue = door;
        if (sound != nullptr)
            PlayAtDoorBone(*definition, *sound);
    }
}

// Switches off collision between the carrier and this vehicle. SetUnloadingVehicle(nullptr)
// switches it on again for a vehicle that was unloading.
void ClientFlightVehicle::LetThroughHull(ClientVehicle* vehicle)
{
    Physics* physics = GetPhysics();
    Physics* other = vehicle != nullptr ? vehicle->GetPhysics() : nullptr;
    if (physics != nullptr && other != nullptr)
        physics->DisableCollisionWith(other);
}

void ClientFlightVehicle::PlayAtDoorBone(const ClientCargoMountPointProperties& bay, const SoundRecord& sound)
{
    ClientObjectHost& host = ClientObjectHost::Get();
    Audio* audio = host.GetAudio();
    GameObject* generic = GetGameObject();
    if (audio == nullptr || generic == nullptr || host.IsSoundDisabled() || !HasSoundName(sound.name))
        return;
    // The carrier's position is the fallback; the sound moves to the door only if the mesh has the
    // bone and its position can be read.
    Vector3d at = generic->mPosition;
    if (EngineHandle* mesh = GetMainMesh()) {
        ClientObjectEngine& engine = host.GetEngine();
        const int32_t bone = engine.GetBoneIndex(mesh, bay.rotatebone);
        Vector3d bonePosition;
        if (bone > 0 && engine.GetBonePos(mesh, bone, bonePosition))
            at = bonePosition;
    }
    audio->Play3D(sound.name, kBaySoundOnce, AudioVector{at.x, at.y, at.z}, sound.range, sound.volume,
                  kBaySoundPriority);
}

// Shows the door values that UpdateCargoBays has worked out by turning each bay's bone. It changes
// no bay state, so a door is drawn where the last bay step left it.
void ClientFlightVehicle::UpdateCargoDoorBones()
{
    Vehicle* vehicle = GetVehicle();
    EngineHandle* mesh = GetMainMesh();
    if (vehicle == nullptr || mesh == nullptr)
        return;
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    for (CargoMountPoint* point : vehicle->mCargoMountPoints) {
        ClientCargoBay* bay = ClientCargoBay::Of(point);
        const ClientCargoMountPointProperties* definition = bay != nullptr ? bay->GetBayProperties() : nullptr;
        if (definition == nullptr)
            continue;
        const int32_t bone = engine.GetBoneIndex(mesh, definition->rotatebone);
        if (bone > 0)
            engine.SetRot(mesh, bone, EngineAngles{0, 0, static_cast<int32_t>(std::lround(bay->openingValue))});
    }
}

// Carries the occupants along while the carrier flies, by writing their position and orientation
// from the carrier's. In other flight states nothing is placed here, and neither is a vehicle
// whose bay is not in the carrying state.
void ClientFlightVehicle::PlaceCargo()
{
    Vehicle* vehicle = GetVehicle();
    if (vehicle == nullptr || !CanFly() || !IsFlyingState(GetCurrentFlightState()))
        return;
    for (CargoMountPoint* point : vehicle->mCargoMountPoints) {
        if (point == nullptr || point->mState != kBayCarrying || point->mOccupant == nullptr ||
            point->GetProperties() == nullptr)
            continue;
        GameObject* cargo = point->mOccupant;
        // The stop point is an offset in the carrier's frame and turns with it, so the cargo keeps
        // its place in the bay when the carrier banks.
        cargo->SetPosition(vehicle->mPosition + RotateOffset(point->GetProperties()->stoppointoffset,
                                                                vehicle->mOrientation));
        cargo->SetOrientation(vehicle->mOrientation);
    }
}

// ---- The fixed models of a carrier with a vehicle aboard ----

void ClientFlightVehicle::CreateFixedPhysics()
{
    // Without this, taking up a second vehicle would leave the first set of models in place beside
    // the new one.
    ReleaseFixedPhysics();
    PhysicsFactory* factory = ClientObjectHost::Get().GetPhysicsFactory();
    GameObject* generic = GetGameObject();
    const InternedName physicsName = GetPhysicsTemplateName();
    // A string_view must not be built from a null pointer, so a missing name becomes empty text.
    // Empty text and the word "null" both mean that no models are made.
    const std::string_view text = physicsName.Text() != nullptr ? physicsName.Text() : "";
    if (factory == nullptr || generic == nullptr || text.empty() || text == "null")
        return;
    // A carrier whose template is "abc" uses "abc_fixed" for its bay models;
    // MoveFixedPhysicsWithCarrier must build the same name.
    const std::string name = std::string(physicsName.Text()) + "_fixed";
    factory->CreateFixedPhysics(name.c_str(), generic->mPosition, generic->mOrientation, this, GetFixedModels());
}

void ClientFlightVehicle::MoveFixedPhysicsWithCarrier()
{
    PhysicsFactory* factory = ClientObjectHost::Get().GetPhysicsFactory();
    GameObject* generic = GetGameObject();
    if (!IsCarryingVehicle() || factory == nullptr || generic == nullptr)
        return;
    // Each model keeps its place in the bay: its primitive's offset and orientation from the template, as
    // when it was made. Placed directly at the carrier's pose, the floor, the ramp and the head wall would all
    // sit at the carrier's middle, flat.
    const std::string name = std::string(GetPhysicsTemplateName().Text()) + "_fixed";
    for (StaticModelRecord* model : GetFixedModels())
        if (model != nullptr)
            factory->MoveFixedPhysics(model, generic->mPosition, generic->mOrientation, name.c_str(), false);
}

// ---- Questions about the cargo ----

CargoMountPoint* ClientFlightVehicle::GetOccupantCargoRecord(ClientGameObject* occupant)
{
    // Only an object whose parent is this very carrier has a record here; a vehicle merely
    // standing near or driving in gives null.
    Vehicle* vehicle = GetVehicle();
    GameObject* object = occupant != nullptr ? occupant->GetGameObject() : nullptr;
    if (vehicle == nullptr || object == nullptr || object->mParent != vehicle)
        return nullptr;
    return vehicle->GetCargoMountPointOfChild(object);
}

// Appends one text per bay, such as "bay 2" for a bay named bay with number 2. The list is not
// cleared first, so earlier entries stay.
void ClientFlightVehicle::ListCargoSeats(std::vector<std::string>& seats)
{
    Vehicle* vehicle = GetVehicle();
    if (vehicle == nullptr)
        return;
    for (const CargoMountPoint* bay : vehicle->mCargoMountPoints)
        if (bay != nullptr)
            seats.push_back(std::string(bay->GetName().Text()) + " " + std::to_string(bay->GetNumber()));
}

// Slot 0 is the loading vehicle and slot 1 the unloading one; any other slot gives null, as does a
// slot with no vehicle.
PhysicsOwner* ClientFlightVehicle::GetCargoVehicle(int slot)
{
    ClientGameObject* cargo = slot == 0 ? m_loadingVehicle : slot == 1 ? m_unloadingVehicle : nullptr;
    return cargo != nullptr ? cargo->GetPhysicsOwner() : nullptr;
}

bool ClientFlightVehicle::IsBeingPushed()
{
    return ClientVehicle::IsBeingPushed() || m_loadingVehicle != nullptr || m_unloadingVehicle != nullptr;
}

// Takes a cargo only if it is a vehicle other than the carrier, the zone is one of the carrier's
// own, and the zone's definition accepts the vehicle's class.
bool ClientFlightVehicle::AcceptsCargo(const CargoMountZone& zone, const GameObject& cargo)
{
    Vehicle* vehicle = GetVehicle();
    if (vehicle == nullptr || !cargo.IsKindOf(kGameObjectTypeVehicle) || &cargo == vehicle)
        return false;
    bool ours = false;
    // Zones are compared by address, so a zone with the same definition on another carrier does
    // not count.
    for (const CargoMountZone* own : vehicle->mCargoMountZones)
        ours = ours || own == &zone;
    const auto* definition = dynamic_cast<const ClientCargoMountZoneProperties*>(zone.GetProperties());
    return ours && definition != nullptr && definition->AcceptsVehicle(cargo.GetClassName());
}

// ---- Events of the carried vehicles ----

void ClientFlightVehicle::OnCargoLoaded(GameObject* child)
{
    // The bay is found through the child, so the child must already be in its mount point when
    // this is called; otherwise nothing happens.
    Vehicle* vehicle = GetVehicle();
    GameObject* generic = GetGameObject();
    CargoMountPoint* record = vehicle != nullptr ? vehicle->GetCargoMountPointOfChild(child) : nullptr;
    if (record == nullptr)
        return;
    // The carrier controls the vehicle while it is aboard. OnCargoLeft hands control to the
    // vehicle's driver only once this controller has been cleared.
    GameObject::SetController(child, generic);
    SetBayState(*record, kBayCarrying);
    ClientObjectHost& host = ClientObjectHost::Get();
    GameObject* player = host.GetPlayerObject();
    // The message is shown only to a player who drives the carrier, and only after the carrier's
    // state has been received.
    if ((generic->mFlags & GameObject::kFlagStateReceived) != 0 && player != nullptr &&
        vehicle->GetDriver() == player)
        if (HUD* hud = host.GetHud())
            hud->ShowMessage(HUDMessage::CargoIsMounting);
}

// Puts a vehicle that leaves its bay back into the world in six steps. Their order matters: the
// position set in the first is the one sent through the state message in the second. The child may
// have no client object or driver; the steps that need one are then passed over.
void ClientFlightVehicle::OnCargoLeft(GameObject* child)
{
    Vehicle* vehicle = GetVehicle();
    if (vehicle == nullptr || child == nullptr || !child->IsKindOf(kGameObjectTypeVehicle))
        return;
    auto* ride = static_cast<Vehicle*>(child);
    ClientGameObject* client = child->mClientObject;
    // Without a record there is no bay state to judge by, and the vehicle is not moved to a mount
    // zone.
    const CargoMountPoint* record = vehicle->GetCargoMountPointOfChild(child);
    VehicleSeat* driverSeat = ride->FindSeatByName("Driver");

    // 1. A vehicle that did not drive out of an open bay stands at the carrier's nearest mount zone.
    if (record != nullptr && record->mState != kBayOpenForUnloading && record->mState != kBayOpening) {
        Vector3d at;
        if (NearestMountZonePoint(child->mPosition, at)) {
            // The physics and the game object are both placed, so that the two agree on where the
            // vehicle stands.
            if (Physics* physics = client != nullptr ? client->GetPhysics() : nullptr) {
                physics->WarpToPosition(at);
                physics->WarpToOrientation(vehicle->mOrientation);
            }
            child->SetPosition(at);
            child->SetOrientation(vehicle->mOrientation);
        }
    }
    // 2. A vehicle the server moves starts from there, at rest, in the carrier's flight state.
    if (client != nullptr && !client->IsLocallyControlled())
        if (Behavior* behaviour = client->GetBehavior()) {
            VehicleStateMessage::State state;
            state.guid = child->GetGuid();
            state.position = MessageVector{child->mPosition.x, child->mPosition.y, child->mPosition.z};
            state.orientation = MessageAngles{child->mOrientation.x, child->mOrientation.y, child->mOrientation.z};
            state.flightStatus = GetCurrentFlightState();
            VehicleStateMessage message(state);
            behaviour->ProcessStatePacket(message);
        }
    ClientObjectHost& host = ClientObjectHost::Get();
    // Null when the vehicle has no seat named "Driver" or the seat is empty; steps 3 and 4 then do
    // nothing.
    GameObject* occupant = driverSeat != nullptr ? driverSeat->mOccupant : nullptr;
    // 3. Its driver hears it is out.
    if (occupant != nullptr && occupant == host.GetPlayerObject())
        if (HUD* hud = host.GetHud())
            hud->ShowMessage(HUDMessage::CargoIsDismounted);
    // 4. Its driver controls it again.
    if (child->mController == nullptr && occupant != nullptr)
        GameObject::SetController(child, occupant);
    // 5. Let go in the air, it falls and flashes where it lands.
    if (GetCurrentFlightState() != kStateGrounded) {
        // GetCurrentFlightState is the carrier's state, so the flag is set when the carrier is off
        // the ground, whatever the vehicle's own state says.
        if (ClientVehicle* falling = AsClientVehicle(client))
            falling->SetStateFlag(kStateBailFlashPending, true);
        if (Physics* physics = client != nullptr ? client->GetPhysics() : nullptr) {
            physics->Activate();
            physics->EnableBodies();
        }
    }
    // 6. It is drawn whole again.
    if ((GetClientFlags() & kFlagHalfOpacity) != 0 && client != nullptr)
        client->SetHalfOpacity(false);
}

// Ends the loading or unloading when the held vehicle itself disappears. Objects the carrier is
// not holding are ignored.
void ClientFlightVehicle::OnCargoVehicleGone(GameObject* object)
{
    if (object == nullptr)
        return;
    // Both questions are answered before either setter runs, since each setter clears both
    // pointers.
    const bool loading = m_loadingVehicle != nullptr && m_loadingVehicle->GetGameObject() == object;
    const bool unloading = m_unloadingVehicle != nullptr && m_unloadingVehicle->GetGameObject() == object;
    if (!loading && !unloading)
        return;
    if (loading)
        SetLoadingVehicle(nullptr);
    else
        SetUnloadingVehicle(nullptr);
    // All bays go to empty; a bay that was in another state then plays its closing sound in the
    // next UpdateCargoBays and swings its door back.
    if (Vehicle* vehicle = GetVehicle())
        for (CargoMountPoint* point : vehicle->mCargoMountPoints)
            if (point != nullptr)
                SetBayState(*point, kBayEmpty);
}
