// The avatar's side of taking and leaving a seat: the hand-over to the seat sequences, the exit point kept
// for the camera, the bail-out from a flying carrier with its fall and landing, the ride of a hover vehicle
// and the name of the seat animation set.
#include "game_objects/definitions/ClientVehicleProperties.h"
#include "game_objects/definitions/ClientVehicleSeatProperties.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/FlightVehicle.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/Vehicle.h"
#include "game_objects/model/VehicleMountZone.h"
#include "game_objects/model/VehicleSeat.h"
#include "physics/Physics.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/objects/AvatarAnimationTable.h"
#include "vlclient/objects/Behavior.h"
#include "vlclient/objects/ClientAvatar.h"
#include "vlclient/objects/ClientObjectEngine.h"
#include "vlclient/objects/ClientObjectHost.h"
#include "vlclient/vehicles/ClientHoverVehicle.h"
#include "vlclient/vehicles/ClientVehicle.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace {

namespace Slot = AvatarAnimationTable;

constexpr int32_t kDestroyedEvent = 13;
constexpr int32_t kDeletedEvent = 22;
// Above the bail-out point, where the camera looks from while the soldier falls.
constexpr float kBailWatchHeight = 3.5f;
constexpr float kGravity = 9.81f;
constexpr int32_t kEffectModeFree = 1;
// The autorun's spin-up and acceleration end with a bail-out.
constexpr uint32_t kBailClearedControls =
    AvatarFlags::kControlAutorunEngaging | AvatarFlags::kControlAutorunAccelerating;

const ClientVehicleSeatProperties* SeatLook(Vehicle& vehicle, int32_t seat)
{
    VehicleSeat* record = vehicle.GetSeat(seat);
    return record != nullptr ? dynamic_cast<const ClientVehicleSeatProperties*>(record->GetProperties()) : nullptr;
}

// A flight vehicle in the air: taking off, flying or landing.
bool IsAirborne(int32_t flightState)
{
    return (flightState >= 1 && flightState <= 7) || (flightState >= 11 && flightState <= 14);
}

// A carrier high enough for a soldier to bail out of what it carries.
bool CarrierAllowsBail(int32_t flightState)
{
    return (flightState >= 5 && flightState <= 7) || (flightState >= 11 && flightState <= 14);
}

int32_t MountZoneIndex(const Vehicle& vehicle, const VehicleMountZone* zone)
{
    for (int32_t index = 0; index < vehicle.GetMountZoneCount(); ++index)
        if (vehicle.GetMountZone(index) == zone)
            return index;
    return -1;
}

} // namespace

void ClientAvatar::OnEnterSeat(GameObject* object, int32_t seat)
{
    Avatar* avatar = GetAvatar();
    if (avatar == nullptr || object == nullptr || !object->IsKindOf(kGameObjectTypeVehicle))
        return;
    auto* vehicle = static_cast<Vehicle*>(object);
    ReleaseSecondaryAnimations();
    m_lastSeat = seat + 1;
    if (const ClientVehicleSeatProperties* look = SeatLook(*vehicle, seat)) {
        m_mountCameraSector = look->mountdismountsector;
        m_mountCameraRadius = look->mountdismountradius;
    }
    // A soldier the server moves gets out where the server last seated him.
    Behavior* behavior = GetBehavior();
    if (behavior != nullptr && !behavior->IsLocallyControlled())
        m_storedSeatPosition = avatar->mPosition;

    SetupSeatAnimations(vehicle, seat);
    SetSeatReference(*vehicle);
    MountSequence(vehicle, seat, IsFacingDown(vehicle));

    if (avatar->mPathIndex != -1) {
        avatar->mPreviousPathIndex = avatar->mPathIndex;
        avatar->mPathIndex = -1;
        SetStateFlag(AvatarFlags::kStateOnBuildingPath, false);
    }
}

void ClientAvatar::OnLeaveVehicle(GameObject* object, int32_t seat)
{
    Avatar* avatar = GetAvatar();
    if (avatar == nullptr || object == nullptr || !object->IsKindOf(kGameObjectTypeVehicle))
        return;
    auto* vehicle = static_cast<Vehicle*>(object);
    const bool alive = !avatar->IsDestroyed() && avatar->mHealth > 0.0f;
    if (!alive)
        OnDeath(false);

    bool airborne = false;
    bool dismount = alive;
    Vehicle* left = vehicle;
    if (alive && vehicle->IsKindOf(kGameObjectTypeFlightVehicle)) {
        airborne = IsAirborne(static_cast<FlightVehicle*>(vehicle)->GetFlightState());
        if (vehicle->GetVehicleKind() == kVehicleKindOrbitalShuttle) {
            FinishDismount();
            SetControlFlag(kBailClearedControls, false);
            m_shuttleExit = true;
            dismount = false;
        }
    } else if (alive && vehicle->mParent != nullptr && vehicle->mParent->IsKindOf(kGameObjectTypeFlightVehicle)) {
        auto* carrier = static_cast<FlightVehicle*>(vehicle->mParent);
        if (CarrierAllowsBail(carrier->GetFlightState())) {
            BailOut(vehicle, carrier);
            airborne = true;
            dismount = false;
        } else {
            // Landed: the soldier gets out of the carrier's bay as from the carrier itself.
            SetupMountAnimations(carrier);
            PlaceAt(carrier->mPosition, carrier->mOrientation);
            left = carrier;
        }
    }
    if ((vehicle->mFlags & GameObject::kFlagDeleted) != 0)
        dismount = false;

    m_lastSeat = seat + 1;
    SetSeatReference(*left);
    if (const ClientVehicleSeatProperties* look = SeatLook(*vehicle, seat)) {
        m_mountCameraSector = look->mountdismountsector;
        m_mountCameraRadius = look->mountdismountradius;
    }
    if (!HasStateFlag(AvatarFlags::kStateBailing)) {
        Vector3d exit;
        m_exitPositionKnown = m_seatMountPoint >= 0 && left->GetMountZonePosition(m_seatMountPoint, exit, true);
        if (m_exitPositionKnown) {
            exit.z = std::max(exit.z, GetGroundHeight(exit, true));
            m_storedSeatPosition = exit;
        }
        // The soldier gets out where the mount zone he used lies, beside the vehicle. Without it he is left
        // where his body's root bone is, which a dismount animation carries out of the vehicle; a vehicle
        // without one (or a skipped animation) would leave him in his seat, inside the hull.
        SetStateFlag(AvatarFlags::kStateUseStoredSeatPosition, m_exitPositionKnown);
    }

    SetClientFlags(kFlagDrawn, true);
    SetClientFlags(kFlagNeverDraw, false);
    if (dismount)
        DismountSequence(left, left == vehicle ? seat : m_seatMountPoint, airborne);
    ReleaseSecondaryAnimations();
}

void ClientAvatar::SetSeatReference(const GameObject& vehicle)
{
    m_seatReference = {vehicle.mPosition.x,
                       vehicle.mPosition.y,
                       vehicle.mPosition.z,
                       static_cast<float>(vehicle.mOrientation.x),
                       static_cast<float>(vehicle.mOrientation.y),
                       static_cast<float>(vehicle.mOrientation.z)};
}

void ClientAvatar::PlaceAt(const Vector3d& position, const EulerAngles16& angles)
{
    if (Physics* physics = GetPhysics()) {
        physics->SetPosition(position);
        physics->SetOrientation(angles);
    }
    if (GameObject* generic = GetGameObject()) {
        generic->SetPosition(position);
        generic->SetOrientation(angles);
    }
}

void ClientAvatar::BailOut(GameObject* object, GameObject* carrier)
{
    Avatar* avatar = GetAvatar();
    if (avatar == nullptr || object == nullptr)
        return;
    SetClientFlags(kFlagDrawn, true);
    SetClientFlags(kFlagNeverDraw, false);
    if (IsLocalPlayer())
        if (HUD* hud = ClientObjectHost::Get().GetHud())
            hud->RefreshActiveItems();
    SetStateFlag(AvatarFlags::kStateBailing, true);

    // Out of the carrier's bay nearest the vehicle, else out of the vehicle's own exit.
    Vector3d position = object->mPosition;
    if (carrier != nullptr && carrier->IsKindOf(kGameObjectTypeVehicle)) {
        auto* bay = static_cast<Vehicle*>(carrier);
        float distance = std::numeric_limits<float>::max();
        const int32_t zone = MountZoneIndex(*bay, bay->FindNearestMountZone(position, false, distance));
        Vector3d exit;
        if (zone >= 0 && bay->GetMountZonePosition(zone, exit, false))
            position = exit;
    } else if (object->IsKindOf(kGameObjectTypeVehicle) && m_seatMountPoint >= 0) {
        Vector3d exit;
        if (static_cast<Vehicle*>(object)->GetMountZonePosition(m_seatMountPoint, exit, false))
            position = exit;
    }
    PlaceAt(position, object->mOrientation);
    m_storedSeatPosition = position + Vector3d{0.0f, 0.0f, kBailWatchHeight};
    m_exitPositionKnown = true;

    SetControlFlag(kBailClearedControls, false);
    m_specialState = Slot::kBailIdle;
    PlayAnimation(Slot::kBailIdle, 1.0f, nullptr);
}

void ClientAvatar::UpdateBailOut(float /*seconds*/)
{
    GameObject* generic = GetGameObject();
    if (generic == nullptr || m_specialState != Slot::kBailIdle)
        return;
    // The air brake's effect follows the falling soldier.
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    if (!engine.IsEffectAlive(m_bailEffect)) {
        const EngineAngles none{};
        m_bailEffect = engine.CreateEffect(InternedName("bailout_idle_effect"), &generic->mPosition, &none, nullptr,
                                           0, kEffectModeFree);
    } else {
        engine.SetEffectPosition(m_bailEffect, generic->mPosition);
    }
}

void ClientAvatar::PlayBailLandingEffect()
{
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    if (m_bailEffect != nullptr) {
        engine.TerminateEffect(m_bailEffect);
        m_bailEffect = nullptr;
    }
    GameObject* generic = GetGameObject();
    if (generic == nullptr)
        return;
    const EngineAngles none{};
    engine.CreateEffect(InternedName("bailout_landing_effect"), &generic->mPosition, &none, nullptr, 0,
                        kEffectModeFree);
    // The landing holds the soldier up against his weight for the step it lands in.
    if (Physics* physics = GetPhysics()) {
        physics->AddModelForce(m_rootModel, 0.0f, 0.0f, physics->GetTotalMass() * kGravity);
        physics->SetVelocityVector({0.0f, 0.0f, 0.0f});
    }
    SetVelocity({0.0f, 0.0f, 0.0f});
}

void ClientAvatar::SetRiddenHoverVehicle(ClientGameObject* vehicle)
{
    if (m_ridingObject != nullptr && m_ridingObject->GetGameObject() != nullptr)
        StopObserving(m_ridingObject->GetGameObject());
    m_ridingObject = vehicle;
    GameObject* object = vehicle != nullptr ? vehicle->GetGameObject() : nullptr;
    if (object != nullptr)
        if (GameObjectManager* manager = GameObjectManager::Instance()) {
            manager->StartObservingObject(this, object, kDeletedEvent);
            manager->StartObservingObject(this, object, kDestroyedEvent);
        }
}

void ClientAvatar::PlaceRiddenVehicle()
{
    // Out of his seat but waiting for the hull, the soldier is drawn where he sat, going down with it.
    auto* hover = dynamic_cast<ClientHoverVehicle*>(m_ridingObject);
    EngineHandle* body = GetMeshSequence(0);
    EngineHandle* hull = hover != nullptr ? hover->GetMeshSequence(0) : nullptr;
    if (body == nullptr || hull == nullptr)
        return;
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    Vector3d seat;
    if (!engine.GetBonePos(hull, 0, seat))
        return;
    seat.z -= hover->GetHoverDepth() - hover->GetCameraHeightOffset();
    engine.SetPos(body, 0, seat);
}

void ClientAvatar::GetSeatReferencePosition(Vector3d& position)
{
    if (m_exitPositionKnown) {
        m_exitPositionKnown = false;
        position = m_storedSeatPosition;
        return;
    }
    GameObject* generic = GetGameObject();
    position = generic != nullptr ? generic->mPosition : Vector3d{};
}

bool ClientAvatar::GetSeatAnimationName(GameObject* object, int32_t /*seat*/, std::string& name)
{
    Avatar* avatar = GetAvatar();
    name.clear();
    if (avatar == nullptr)
        return true;
    const char* seatName = m_seatName.Text();
    if (avatar->GetArmorType() == Avatar::kArmorHeavy) {
        const char* empire = avatar->mEmpire == GameObject::kEmpireTR   ? "tr"
                             : avatar->mEmpire == GameObject::kEmpireVS ? "vs"
                                                                        : "nc";
        auto* vehicle = object != nullptr ? dynamic_cast<ClientVehicle*>(object->mClientObject) : nullptr;
        const ClientVehicleProperties* look = vehicle != nullptr ? vehicle->GetVehicleDefinition() : nullptr;
        char text[256];
        std::snprintf(text, sizeof text, "%s_%s%s", seatName, empire,
                      look != nullptr ? look->heavymountstring.Text() : "hev");
        name = text;
    } else if (avatar->GetSex() == Avatar::kSexFemale) {
        name = std::string("z_") + seatName;
    } else {
        name = seatName;
    }
    return true;
}
