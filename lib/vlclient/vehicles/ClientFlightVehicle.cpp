// The client flight vehicle: construction, set-up, the flight events, the per-frame update and destruction.
#include "vlclient/vehicles/ClientFlightVehicle.h"

#include "game_objects/definitions/ClientFlightVehicleProperties.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/FlightVehicle.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectEvent.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/GameObjectTypes.h"
#include "game_objects/model/VehicleKind.h"
#include "physics/Physics.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/objects/ClientObjectHost.h"
#include "vlclient/shell/Audio.h"
#include "vlclient/vehicles/ClientFlightVehicleDropPod.h"
#include "vlclient/vehicles/EffectHardpointSet.h"
#include "vlclient/vehicles/LaunchEffectSequencer.h"
#include "vlclient/vehicles/SafeDiv.h"

#include <cmath>
#include <new>
#include <string_view>

namespace {

// Connects a flight vehicle's client object to its generic counterpart, which holds the flight
// state, and to the class's flight definition, which may be null. Construction creates extra
// records by vehicle kind, and the presence of those records later selects the passenger camera.
// Events go to the base class first, then to the shuttle, then split into those of other observed
// objects and those of this vehicle. Boarding and leaving drive the player's observation, the
// hardpoint effects and the drop pod's fall. Each frame runs the base update before the shuttle,
// cargo, drop pod and water steps.
constexpr int32_t kFlightSoundOnce = 1;
constexpr int32_t kFlightSoundPriority = 1000;
constexpr float kFlightGravity = 9.81f;
// A drop pod boarded mid-air runs its mesh's animations on by this much, to their end.
constexpr float kPodAnimationsToEnd = 60.0f;

// Tests for null first, so an empty child slot can be passed straight in.
bool IsFlightChildKind(const GameObject* object, GameObjectTypeId type)
{
    return object != nullptr && object->IsKindOf(type);
}

} // namespace

ClientGameObject* ClientFlightVehicle::Make(GameObject* generic, ClientGameObjectProperties* record)
{
    return new (std::nothrow) ClientFlightVehicle(generic, record);
}

// The cast leaves the flight definition null when the class has no definition of the flight type,
// which is why later uses test it. The base must be built first, because the definition is read
// through it.
ClientFlightVehicle::ClientFlightVehicle(GameObject* generic, ClientGameObjectProperties* record)
    : ClientVehicle(generic, record),
      m_momentumHistory(kHistoryLength),
      m_flightDefinition(dynamic_cast<const ClientFlightVehicleProperties*>(GetVehicleDefinition()))
{
    const ClientFlightVehicleProperties* definition = m_flightDefinition;
    if (definition != nullptr && definition->flightcanelevate) {
        m_verticalForceHistory = std::make_unique<std::array<float, kHistoryLength>>();
        m_verticalForceHistory->fill(0.0f);
        m_verticalForceWeights = std::make_unique<std::array<float, kHistoryLength>>();
        // The weights fall linearly from index 0: with 30 entries the first is 30/30 = 1.0, the
        // sixteenth 15/30 = 0.5 and the last 1/30, about 0.033.
        for (size_t i = 0; i < kHistoryLength; ++i)
            (*m_verticalForceWeights)[i] = static_cast<float>(kHistoryLength - i) / static_cast<float>(kHistoryLength);
    }

    const int32_t kind = GetTypeIndex();
    if (kind == kVehicleKindOrbitalShuttle) {
        GameObjectManager* manager = generic != nullptr ? generic->mManager : nullptr;
        // The mark is set only when a manager was there to register with, so it tells whether the
        // shuttle really receives these events.
        if (manager != nullptr) {
            manager->StartObservingEvent(this, kEventShuttleLiftOff);
            manager->StartObservingEvent(this, kEventShuttleLanding);
            m_observingShuttleEvents = true;
        }
        m_shuttleCamera = MakeShuttleCameraRecord();
    } else if (kind == kVehicleKindDropPod) {
        m_dropPod = std::make_unique<DropPodRecord>();
        SetCeilingDamping(true);
    }

    // The capacitor starts full: a new aircraft may fire its afterburner at once.
    if (definition != nullptr) {
        // The definition gives milliseconds while the capacitor counts seconds: 5000 becomes 5.0.
        // A duration of zero fails the test below, leaving the capacitor empty and the afterburner
        // not marked ready.
        const float full = definition->flightafterburnermaxcapacitorduration * 0.001f;
        if (full > m_afterburner.capacitor) {
            m_afterburner.capacitor = full;
            SetAfterburnerReady(true);
        }
    }
}

// Defined here because the header only forward-declares the types held by the unique pointers, and
// deleting them needs the complete types. The launch effects are released before their sequencer
// is deleted.
ClientFlightVehicle::~ClientFlightVehicle()
{
    // The observations (the shuttle's manager-wide events, the player's equipment lock) end with the
    // observer itself.
    if (m_launchEffects != nullptr)
        m_launchEffects->Release();
    m_launchEffects.reset();
    StopAfterburnerLoop();
}

FlightVehicle* ClientFlightVehicle::GetFlightVehicle()
{
    // The kind test guards the static cast; a missing object or one of another kind gives null,
    // which callers must handle.
    GameObject* generic = GetGameObject();
    return generic != nullptr && generic->IsKindOf(kGameObjectTypeFlightVehicle) ? static_cast<FlightVehicle*>(generic)
                                                                                  : nullptr;
}

int32_t ClientFlightVehicle::GetTypeIndex() { return GetVehicleKind(); }

int32_t ClientFlightVehicle::GetCurrentFlightState()
{
    FlightVehicle* flight = GetFlightVehicle();
    return flight != nullptr ? flight->GetFlightState() : kStateGrounded;
}

float ClientFlightVehicle::GetVmax()
{
    // The definition's speed is in kilometres per hour: 100 gives 27.778 metres per second.
    return m_flightDefinition != nullptr ? m_flightDefinition->maxspeed * kKmhToMs : 0.0f;
}

void ClientFlightVehicle::SetFlightState(int32_t state)
{
    if (FlightVehicle* flight = GetFlightVehicle())
        flight->SetFlightState(state);
}

bool ClientFlightVehicle::Initialize()
{
    // The base result is only passed on at the end; the flight set-up below runs even when it is
    // false.
    const bool initialized = ClientVehicle::Initialize();
    const ClientFlightVehicleProperties* definition = m_flightDefinition;
    InitializeShuttle();
    if (definition != nullptr && definition->flighthasafterburners) {
        SetAfterburnerFitted(true);
        if (HasSoundName(definition->sound_afterburner_loop.name))
            SetAfterburnerHasLoop(true);
    }
    if (EffectHardpointSet* hardpoints = GetHardpoints())
        hardpoints->StartEffect(kGroupIdle, kHardpointFade);
    if (definition != nullptr) {
        // A pod's top speed is that of a free fall from its drop height, the root of 2gh: 100
        // metres gives about 44.3 metres per second, and a negative height counts as zero. Other
        // kinds add force over mass to the converted maximum speed: force 20000, mass 1000 and
        // maxspeed 100 give 20 + 27.8 = 47.8.
        if (GetTypeIndex() == kVehicleKindDropPod)
            m_topSpeed = std::sqrt(2.0f * kFlightGravity * std::max(definition->flightfreefalldropheight, 0.0f));
        else
            m_topSpeed = SafeDiv(definition->flightafterburnerforce, definition->mass, 0.0f) +
                         definition->maxspeed * kKmhToMs;
    }
    // The flight vehicle drives its engine sounds itself.
    SetStateFlag(kStateEngineSounds, false);
    return initialized;
}

void ClientFlightVehicle::NotifyObjectChanged(const GameObjectEvent& event)
{
    ClientVehicle::NotifyObjectChanged(event);
    GameObject* generic = GetGameObject();
    if (generic == nullptr || OnShuttleEvent(event))
        return;

    // Events of other objects end in this block, so the child and state cases further down apply
    // to this vehicle alone. The avatar is matched by its stored guid, with 0 meaning that none is
    // observed.
    if (event.object != generic) {
        if (event.id == kEventObjectDestroyed || event.id == kEventObjectDeleted)
            OnCargoVehicleGone(event.object);
        // The player's avatar aboard, observed for its equipment lock.
        if (event.id == kEventEquipmentLockTimeSet && event.object != nullptr && m_observedAvatarGuid != 0 &&
            event.object->GetGuid() == m_observedAvatarGuid && IsPlayerAboard())
            ShowGriefNotice(event.object);
        return;
    }

    switch (event.id) {
    case kEventChildAdded:
        OnFlightChildAdded(static_cast<const ChildEvent&>(event).slot);
        break;
    case kEventChildRemoved: {
        const auto& child = static_cast<const ChildEvent&>(event);
        OnFlightChildRemoved(child.child, child.slot);
        break;
    }
    case kEventFlightStateChanged: {
        const auto& change = static_cast<const StateTransitionEvent&>(event);
        // An event that reports the same state twice must not replay sounds or refresh the zone
        // markers.
        if (change.newState != change.oldState) {
            SetStateFlag(kStateZoneMarkersRefresh, true);
            OnFlightStateChanged(change.newState, change.oldState);
        }
        break;
    }
    default:
        break;
    }
}

void ClientFlightVehicle::OnFlightChildAdded(int32_t slot)
{
    Vehicle* vehicle = GetVehicle();
    // The child is the one in that slot now; a slot past the list holds none.
    if (vehicle == nullptr || slot < 0 || static_cast<size_t>(slot) >= vehicle->mChildren.size())
        return;
    GameObject* child = vehicle->mChildren[static_cast<size_t>(slot)];
    // A vehicle in a child slot is cargo. Only avatars go on past the next test, to the boarding
    // steps.
    if (IsFlightChildKind(child, kGameObjectTypeVehicle))
        OnCargoLoaded(child);
    if (!IsFlightChildKind(child, kGameObjectTypeAvatar))
        return;
    ClientObjectHost& host = ClientObjectHost::Get();
    // Any avatar starts the pod's fall, not just the local player's. A crashing pod keeps its
    // state.
    if (GetTypeIndex() == kVehicleKindDropPod && GetCurrentFlightState() != kStateCrashing) {
        SetFlightState(kStateDropPodFalling);
        if (EngineHandle* mesh = GetMainMesh())
            host.GetEngine().ProcessAnims(mesh, kPodAnimationsToEnd);
    }
    if (child == host.GetPlayerObject()) {
        SetPlayerAboard(true);
        if (GameObjectManager* manager = child->mManager) {
            // Boarding again with the same avatar must not register twice. For a different avatar
            // the former observation is dropped first; the former is looked up by guid, so one
            // that no longer exists is simply passed over.
            if (m_observedAvatarGuid != child->GetGuid()) {
                if (m_observedAvatarGuid != 0)
                    if (GameObject* former = manager->GetObject(m_observedAvatarGuid))
                        manager->StopObservingObject(this, former, kEventEquipmentLockTimeSet);
                manager->StartObservingObject(this, child, kEventEquipmentLockTimeSet);
                m_observedAvatarGuid = child->GetGuid();
            }
        }
        ShowGriefNotice(child);
    }
    if (vehicle->IsDriverSeatIndex(slot))
        if (EffectHardpointSet* hardpoints = GetHardpoints())
            hardpoints->StartEffect(kGroupWarmup, kHardpointFade);
}

void ClientFlightVehicle::OnFlightChildRemoved(GameObject* child, int32_t slot)
{
    Vehicle* vehicle = GetVehicle();
    if (vehicle == nullptr || child == nullptr)
        return;
    // Departing cargo must not reach the seat and player handling below.
    if (IsFlightChildKind(child, kGameObjectTypeVehicle)) {
        OnCargoLeft(child);
        return;
    }
    // An emptied driver seat would otherwise leave strafe and lift keys held with nobody to
    // release them. Linear and angular velocity are zeroed as well, so the vehicle does not carry
    // on with its last motion.
    if (vehicle->IsDriverSeatIndex(slot)) {
        SetOwnDriveFlags(kDriveFlightInputs, false);
        if (EffectHardpointSet* hardpoints = GetHardpoints())
            hardpoints->StopEffect(kGroupWarmup, kHardpointFade);
        if (Physics* physics = GetPhysics()) {
            physics->SetVelocityVector({});
            if (PhysicsPart* root = GetRootBodyIndex())
                physics->SetModelAngularVelocity(root, {});
        }
    }
    // The player's avatar leaving, from any seat, ends its observation and the notice.
    if (child->GetGuid() == m_observedAvatarGuid || child == ClientObjectHost::Get().GetPlayerObject()) {
        SetPlayerAboard(false);
        // The guid is compared before it is cleared below, and the observation is stopped only for
        // the avatar it was started on.
        if (GameObjectManager* manager = child->mManager)
            if (m_observedAvatarGuid == child->GetGuid())
                manager->StopObservingObject(this, child, kEventEquipmentLockTimeSet);
        m_observedAvatarGuid = 0;
        // Clearing the mark lets the notice appear again at the next boarding.
        SetGriefNotice(false);
    }
}

void ClientFlightVehicle::ShowGriefNotice(GameObject* avatar)
{
    // The mark works as a latch: this is called on boarding and on every lock event, yet the chat
    // line is printed once per stay.
    if (!IsFlightChildKind(avatar, kGameObjectTypeAvatar) || IsGriefNotice())
        return;
    if (static_cast<Avatar*>(avatar)->GetEquipmentLockRemaining() <= 0.0f)
        return;
    SetGriefNotice(true);
    PrintChat("@GriefCannotAfterburn");
}

void ClientFlightVehicle::OnFlightStateChanged(int32_t newState, int32_t oldState)
{
    // The shuttle branches off before the definition test, so its state changes are handled even
    // without a flight definition.
    if (GetTypeIndex() == kVehicleKindOrbitalShuttle) {
        OnShuttleStateChanged(newState);
        return;
    }
    if (m_flightDefinition == nullptr)
        return;
    // Lift-off sounds only on a direct change from grounded to flying, whereas landing sounds on
    // entering that state from any other.
    if (newState == kStateFlying && oldState == kStateGrounded) {
        const SoundRecord& sound = m_flightDefinition->sound_liftoff;
        m_liftOffVoice = PlayAtCentre(sound.name.Text(), sound.range, sound.volume);
    } else if (newState == kStateLanding) {
        const SoundRecord& sound = m_flightDefinition->sound_landing;
        m_landingVoice = PlayAtCentre(sound.name.Text(), sound.range, sound.volume);
    }
}

bool ClientFlightVehicle::HasSoundName(InternedName name)
{
    const std::string_view text = name.Text();
    // The literal text "null" counts as no sound, just as an empty name does.
    return !text.empty() && text != "null";
}

uint32_t ClientFlightVehicle::PlayAtCentre(const char* name, float range, float volume)
{
    ClientObjectHost& host = ClientObjectHost::Get();
    Audio* audio = host.GetAudio();
    // The pointer test must come before the name is interned. Voice 0 tells the caller that
    // nothing was started.
    if (audio == nullptr || host.IsSoundDisabled() || name == nullptr || !HasSoundName(InternedName(name)))
        return 0;
    Vector3d centre;
    GetCenterPoint(centre);
    return audio->Play3D(InternedName(name), kFlightSoundOnce, AudioVector{centre.x, centre.y, centre.z}, range,
                         volume, kFlightSoundPriority);
}

void ClientFlightVehicle::PrintChat(const char* key)
{
    if (HUD* hud = ClientObjectHost::Get().GetHud())
        hud->PrintLocalizedToChat(key);
}

void ClientFlightVehicle::Update(float seconds)
{
    // Stored before the base update, so that code run from there reads this frame's time and not
    // the previous one's.
    m_frameSeconds = seconds;
    ClientVehicle::Update(seconds);
    ShuttleStep(seconds);
    UpdateCargo(seconds);
    UpdateDropPod(seconds);
    UpdateWaterEffects();
}

void ClientFlightVehicle::GetPassengerEyePoint(GameObject* occupant, Vector3d& position, EulerAngles16& angles)
{
    // The constructor makes at most one of these records, since the kinds exclude each other; with
    // neither, the ordinary vehicle view applies.
    if (m_dropPod != nullptr)
        DropPodPassengerEyePoint(occupant, position, angles);
    else if (m_shuttleCamera != nullptr)
        ShuttlePassengerEyePoint(occupant, position, angles);
    else
        ClientVehicle::GetPassengerEyePoint(occupant, position, angles);
}

// Deliberately names the client object's version, bypassing any set-up that the vehicle class
// would do in its own.
void ClientFlightVehicle::CreatePhysics() { ClientGameObject::CreatePhysics(); }

bool ClientFlightVehicle::HasPhysics()
{
    // The shuttle is refused before the base is asked; every other kind gets the base's answer.
    return GetTypeIndex() != kVehicleKindOrbitalShuttle && ClientVehicle::HasPhysics();
}

bool ClientFlightVehicle::KeepsSpherePackInParent() { return GetTypeIndex() == kVehicleKindOrbitalShuttle; }

float ClientFlightVehicle::GetFlightTopSpeed()
{
    // Returned as the definition holds it, in kilometres per hour, unlike GetVmax: a maxspeed of
    // 150 gives 150 here and about 41.7 there.
    return m_flightDefinition != nullptr ? m_flightDefinition->maxspeed : 0.0f;
}

float ClientFlightVehicle::GetFlightMaxHeight()
{
    return m_flightDefinition != nullptr ? m_flightDefinition->flightmaxheight : 0.0f;
}
