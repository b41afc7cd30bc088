// The key actions the player presses once and the requests they send: use, holsters, reload, fire mode,
// ammunition, zoom, autorun, dismount and bail, the building dismount and the training zone.
#include "game_objects/definitions/ClientVehicleSeatProperties.h"
#include "game_objects/definitions/FireModeProperties.h"
#include "game_objects/definitions/WeaponProperties.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/CargoMountPoint.h"
#include "game_objects/model/FlightVehicle.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/GameObjectState.h"
#include "game_objects/model/ImplantSlots.h"
#include "game_objects/model/Vehicle.h"
#include "game_objects/model/VehicleSeat.h"
#include "game_objects/model/Weapon.h"
#include "game_objects/model/game_object_events.h"
#include "vlclient/comm/VlComm.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/objects/ClientAvatar.h"
#include "vlclient/objects/ClientInventoryObject.h"
#include "vlclient/objects/ClientObjectHost.h"
#include "vlclient/shell/Audio.h"
#include "vlclient/vehicles/ClientTerminal.h"
#include "vlclient/vehicles/ClientVehicle.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// The request the dismount is remembered as; the seconds the events are held after it is sent.
constexpr int32_t kDismountRequest = 27;
constexpr float kDismountHoldSeconds = 0.5f;
// The flight states in which nobody may leave a flight vehicle but by bailing out.
bool IsFlyingState(int32_t state)
{
    // States 0, 8, 9 and 10, and any value outside 1 to 14, count as not flying: state 7 refuses a
    // dismount, state 8 lets it through.
    return (state >= 1 && state <= 7) || (state >= 11 && state <= 14);
}
// The distance within which the nearest building is the one dismounted from.
constexpr float kBuildingDismountRange = 500.0f;
// The implant that gives the zoom, by its catalogue index.
constexpr int32_t kRangeMagnifierImplant = 6;
// The state of a cargo mount point whose cargo may get out.
constexpr uint32_t kCargoReadyState = CargoMountPoint::kStateDocked;
// The avatar's scheduled event that ends a reload or an ammunition change.
constexpr int32_t kReloadOverKind = 30;
// The reload search takes the smallest box holding fewer rounds than the bound it is given: with this bound
// every non-empty box is a candidate.
constexpr int32_t kAnyQuantity = std::numeric_limits<int32_t>::max();

// The request methods read this flag before they send anything, and answer a press with the busy
// sign while it is set.
bool RequestEventsHeld(const GameObject& object)
{
    return (object.mFlags & GameObject::kFlagEventsHeld) != 0;
}

// An empty hand and a held object that is no weapon both give null, so callers need a single test.
// The kind is checked first because static_cast checks nothing itself.
Weapon* HeldWeaponOf(GameObject* held)
{
    return held != nullptr && held->IsKindOf(kGameObjectTypeWeapon) ? static_cast<Weapon*>(held) : nullptr;
}

// A weapon in the middle of a shot: its trigger still held.
bool IsMidShot(const Weapon& weapon)
{
    return (weapon.mWeaponState & Weapon::kStateFiring) != 0;
}

// Null for a null object and for a parent that is not a vehicle; the callers use that null to tell
// vehicles from other parents.
ClientVehicle* ClientVehicleOf(ClientGameObject* object)
{
    return dynamic_cast<ClientVehicle*>(object);
}

} // namespace

// Holster 0 is a real holster, so "no holster key" is -1 and the caller has to test for >= 0, not
// for non-zero.
int32_t ClientAvatar::HolsterOfAction(int32_t action)
{
    switch (action) {
    case kKeyUseLeftHipHolster:
        return 1;
    case kKeyUseRightHipHolster:
        return 0;
    case kKeyUseLeftBackHolster:
        return 3;
    case kKeyUseRightBackHolster:
        return 2;
    case kKeyUseKnifeHolster:
        return 4;
    default:
        return -1;
    }
}

// Without a HUD the message is dropped. Showing it stops nothing, so the caller still has to
// return by itself.
void ClientAvatar::ShowRefusal(const char* key)
{
    if (HUD* hud = Hud())
        hud->ShowLocalizedMessage(key);
}

void ClientAvatar::ShowBusy()
{
    if (HUD* hud = Hud())
        hud->ShowBusy();
}

void ClientAvatar::PrintRefusal(const char* key)
{
    if (HUD* hud = Hud())
        hud->PrintLocalizedToChat(key);
}

// Sorts a key press in a fixed order: a busy or destroyed avatar ignores it, a seated one passes
// it to OnSeatedAction, and only on foot do the holsters and then the single actions get their
// turn.
void ClientAvatar::OnActionPressed(int32_t action)
{
    Avatar* avatar = GetAvatar();
    if (avatar == nullptr || HasControlFlag(AvatarFlags::kControlBusy) || avatar->IsDestroyed())
        return;
    // This has to come before the holster test: a holster key pressed in a seat goes on to the
    // parent as an occupant action instead of drawing a weapon.
    if (GetParent() != nullptr) {
        OnSeatedAction(action, *avatar);
        return;
    }
    const int32_t holster = HolsterOfAction(action);
    if (holster >= 0) {
        UseHolster(holster);
        return;
    }
    switch (action) {
    case kKeyAutorun:
        ToggleAutorun();
        break;
    // Only switching the crouch on asks CanCrouch; switching it off is allowed in any case, so the
    // toggle cannot get stuck on.
    case kKeyToggleCrouch:
        if (HasStateFlag(AvatarFlags::kStateCrouchToggled) || avatar->CanCrouch())
            SetStateFlag(AvatarFlags::kStateCrouchToggled, !HasStateFlag(AvatarFlags::kStateCrouchToggled));
        break;
    case kKeyUseItem:
        // The game's use action runs the use itself; the avatar keeps where it stood for the seat search.
        SetSeatSearchPoint(avatar->mPosition);
        break;
    case kKeyChangeFireMode:
        ChangeFireMode();
        break;
    case kKeyChangeAmmunition:
        ChangeAmmunition();
        break;
    case kKeyToggleStealthSuit:
        if (avatar->CanCloak())
            avatar->ToggleCloaking();
        break;
    case kKeyReload:
        Reload();
        break;
    case kKeyZoom:
        ToggleZoom();
        break;
    case kKeySmoothZoom:
        SetControlFlag(AvatarFlags::kControlSmoothZoom, !HasControlFlag(AvatarFlags::kControlSmoothZoom));
        break;
    default:
        break;
    }
}

// Needs a parent, which OnActionPressed has checked. Cargo is settled first, then zoom, then every
// key other than use; what remains is the use key, which means getting out, at once or delayed
// depending on the seat.
void ClientAvatar::OnSeatedAction(int32_t action, Avatar& avatar)
{
    ClientGameObject* parent = GetParent();
    // Getting out waits for held events and for a running reload or ammunition change. The action
    // is remembered here, so the first blocked press shows the busy sign and a repeat of the same
    // key stays silent.
    if ((action == kKeyUseItem || action == kKeyBailVehicle) &&
        (RequestEventsHeld(avatar) || m_reloadEvent != nullptr)) {
        if (action != m_lastRequestedAction)
            ShowBusy();
        m_lastRequestedAction = action;
        return;
    }
    GameObject* generic = parent->GetGameObject();
    ClientVehicle* vehicle = ClientVehicleOf(parent);
    // Stays null when the parent is not a vehicle; the carrier, the seat and the driver tests
    // below all hang on it.
    auto* vehicleObject = vehicle != nullptr ? static_cast<Vehicle*>(generic) : nullptr;
    GameObject* carrier = vehicleObject != nullptr ? vehicleObject->mParent : nullptr;
    // Only a vehicle carried by a flight vehicle is cargo. As the carrier is found through
    // vehicleObject, vehicle cannot be null inside the cargo branch.
    const bool cargo = carrier != nullptr && carrier->IsKindOf(kGameObjectTypeFlightVehicle);
    if (cargo) {
        if (action == kKeyUseItem) {
            const CargoMountPoint* point = static_cast<Vehicle*>(carrier)->GetCargoMountPointOfChild(generic);
            // The flight state is tested before the mount point, so a docked vehicle is still
            // refused while its carrier flies; the soldier can then only bail.
            if (IsFlyingState(static_cast<FlightVehicle*>(carrier)->GetFlightState()))
                ShowRefusal("@CargoCannotDismountOnlyBail");
            else if (point != nullptr && point->mState == kCargoReadyState)
                vehicle->RequestCargoExit(*this);
            else
                ShowRefusal("@CargoWaitUntilMountDismountFinishes");
        } else if (action == kKeyBailVehicle) {
            vehicle->RequestBail();
        }
        // Every other key ends here while the vehicle is cargo, so neither zoom nor the occupant
        // actions reach it.
        return;
    }
    if (action == kKeyZoom) {
        // Zoom in a vehicle is for the driver and for seats with at least one weapon mount; any
        // other passenger's press is swallowed without a message.
        VehicleSeat* seat = vehicleObject != nullptr ? vehicleObject->GetSeatOfChild(&avatar) : nullptr;
        if (vehicleObject != nullptr &&
            (vehicleObject->IsDriver(&avatar) || (seat != nullptr && seat->GetWeaponMountPointCount() > 0)))
            ToggleZoom();
        return;
    }
    // This also carries the bail key of a vehicle that is not cargo: the parent decides what its
    // occupant's action does.
    if (action != kKeyUseItem) {
        parent->OnOccupantAction(action, this);
        return;
    }
    if (vehicleObject == nullptr) {
        RequestDismount();
        return;
    }
    VehicleSeat* seat = vehicleObject->GetSeatOfChild(&avatar);
    const auto* seatDefinition =
        seat != nullptr ? dynamic_cast<const ClientVehicleSeatProperties*>(seat->GetProperties()) : nullptr;
    // In a flight vehicle such a seat reacts only if the vehicle is a drop pod in flight state 0;
    // otherwise the press does nothing. Other vehicles choose between the delayed and the
    // immediate dismount.
    if (seatDefinition != nullptr && seatDefinition->hasdelayeddismount) {
        if (generic->IsKindOf(kGameObjectTypeFlightVehicle)) {
            if (vehicleObject->GetVehicleKind() == kVehicleKindDropPod &&
                static_cast<FlightVehicle*>(generic)->GetFlightState() == 0)
                BeginDelayedDismount(*vehicle);
        } else if (vehicle->GetEnteringOccupant() == this || !vehicle->OccupantQuery()) {
            BeginDelayedDismount(*vehicle);
        } else {
            RequestDismount();
        }
        return;
    }
    // A path of -1 means that the vehicle follows none. On a path the refusal goes to the chat,
    // not to the message display.
    if (vehicleObject->mAutoDrivePath != -1)
        PrintRefusal("@CannotDismountWhileOnPath");
    else
        RequestDismount();
}

// Sends nothing itself. It names this avatar as the vehicle's entering occupant and sets the flag
// without which RetryPendingRequest does nothing; the request goes out from there.
void ClientAvatar::BeginDelayedDismount(ClientVehicle& vehicle)
{
    vehicle.SetEnteringOccupant(this);
    SetStateFlag(AvatarFlags::kStateDismountRequested, true);
}

// True means that nothing is left to ask for: the request was sent, is still being held, or there
// is no parent to leave. False means refused or busy, and makes RetryPendingRequest keep its flag
// for another attempt.
bool ClientAvatar::RequestDismount()
{
    Avatar* avatar = GetAvatar();
    if (avatar == nullptr)
        return false;
    if (RequestEventsHeld(*avatar)) {
        // Events held by an earlier dismount count as success, so a second call sends no duplicate
        // and shows no busy sign. Any other last request makes this one wait.
        if (m_lastRequestedAction == kDismountRequest)
            return true;
        ShowBusy();
        return false;
    }
    ClientGameObject* parent = GetParent();
    if (parent == nullptr)
        return true;
    ClientVehicle* vehicle = ClientVehicleOf(parent);
    ClientObjectHost& host = ClientObjectHost::Get();
    // Offline nothing is sent and no events are held: the host takes the soldier out directly. The
    // flight state is not consulted here, only the rotated child.
    if (host.IsOfflineTraining()) {
        if (vehicle == nullptr)
            return true;
        if (vehicle->GetRotatedChild() != nullptr) {
            ShowRefusal("@OnScoopCannotDismount");
            return false;
        }
        host.DismountLocally(*this);
        return true;
    }
    GameObject* generic = parent->GetGameObject();
    if (vehicle != nullptr && generic->IsKindOf(kGameObjectTypeFlightVehicle)) {
        if (IsFlyingState(static_cast<FlightVehicle*>(generic)->GetFlightState())) {
            ShowRefusal("@FlyingCannnotDismount");
            return false;
        }
        // The state is uploaded ahead of the dismount message, and only for a flight vehicle that
        // is not flying.
        host.UploadStateNow();
    } else if (vehicle != nullptr && vehicle->GetRotatedChild() != nullptr) {
        ShowRefusal("@OnScoopCannotDismount");
        return false;
    }
    if (VlComm* comm = Comm())
        comm->SendDismountVehicle(GetGuid(), false, false);
    // The remembered request and the hold work together: a further call during the half second
    // finds both and returns true without sending again.
    m_lastRequestedAction = kDismountRequest;
    HoldEvents(kDismountHoldSeconds);
    return true;
}

// Returns true once per pending dismount, on the call that gets it through. A refused or busy
// attempt leaves the requested flag set, so the next call tries again; success swaps it for the
// sent flag.
bool ClientAvatar::RetryPendingRequest()
{
    if (!HasStateFlag(AvatarFlags::kStateDismountRequested))
        return false;
    if (!RequestDismount())
        return false;
    SetStateFlag(AvatarFlags::kStateDismountRequested, false);
    SetStateFlag(AvatarFlags::kStateDismountSent, true);
    return true;
}

void ClientAvatar::BailVehicle()
{
    ClientGameObject* parent = GetParent();
    GameObject* generic = parent != nullptr ? parent->GetGameObject() : nullptr;
    VlComm* comm = Comm();
    if (generic == nullptr || !generic->IsKindOf(kGameObjectTypeVehicle) || comm == nullptr)
        return;
    // A vehicle with a parent of its own is being carried, so the message names the vehicle too;
    // its last argument is true when this avatar is not the driver.
    if (generic->mParent != nullptr)
        comm->SendBailVehicleCargo(GetGuid(), generic->GetGuid(),
                                   !static_cast<Vehicle*>(generic)->IsDriver(GetGameObject()));
    else
        comm->SendBailVehicle(GetGuid());
}

// Either fills the magazine here from the inventory, where the host allows it, or asks the server
// and schedules the end of the reload without touching the round counts.
void ClientAvatar::Reload()
{
    Avatar* avatar = GetAvatar();
    if (avatar == nullptr)
        return;
    // The blocked press is not remembered here, so the busy sign returns with each press unless
    // the last accepted request was itself a reload.
    if (RequestEventsHeld(*avatar)) {
        if (m_lastRequestedAction != kKeyReload)
            ShowBusy();
        return;
    }
    if (m_reloadEvent != nullptr)
        return;
    // Remembered before the weapon is looked at, so a press that finds nothing to reload still
    // counts as the last request.
    m_lastRequestedAction = kKeyReload;
    Weapon* weapon = HeldWeaponOf(GetHeldObject());
    if (weapon == nullptr || weapon->GetAmmunitionObject() == nullptr || IsMidShot(*weapon))
        return;
    const int32_t capacity = weapon->GetFireModeMaxAmmo();
    ClientObjectHost& host = ClientObjectHost::Get();
    if (host.AllowsLocalReload()) {
        // Boxes from the inventory until the magazine is full: a box with more than the gap keeps the
        // rest, one with the gap or less is emptied and deleted. A box the deletion leaves in place is not
        // taken twice.
        GameObject* emptied = nullptr;
        // With a capacity of 30, 10 rounds loaded and boxes of 5 and 50, the first pass empties
        // the small box and makes 15; the second finds a gap of 15, leaves 35 in the large box and
        // ends at 30.
        while (weapon->GetAmmoCount() < capacity) {
            GameObject* box = nullptr;
            // The search reads its bound from this variable and returns the box's rounds in it, so
            // it must be reset on each pass; otherwise the last box's size would limit the next
            // search.
            int32_t quantity = kAnyQuantity;
            if (!weapon->FindReloadAmmunition(1, box, quantity) || box == nullptr || box == emptied ||
                quantity <= 0)
                break;
            const int32_t gap = capacity - weapon->GetAmmoCount();
            if (quantity > gap) {
                box->SetQuantity(quantity - gap);
                weapon->SetAmmoCount(capacity);
                break;
            }
            weapon->SetAmmoCount(weapon->GetAmmoCount() + quantity);
            // Emptied before the deletion, so a box that stays in the inventory for a while no
            // longer offers the rounds already loaded.
            box->SetQuantity(0);
            emptied = box;
            host.DeleteObject(*box);
        }
        avatar->PostEvent(kEventWeaponReloaded, 0, 0);
        return;
    }
    // The search only proves that some ammunition is there; box and quantity are not used further,
    // and the message names just the weapon.
    GameObject* box = nullptr;
    int32_t quantity = kAnyQuantity;
    if (weapon->GetAmmoCount() >= capacity || !weapon->FindReloadAmmunition(1, box, quantity))
        return;
    if (VlComm* comm = Comm())
        comm->SendReload(weapon->GetGuid());
    ScheduleReloadOver(*weapon);
}

// While the event is pending, reload, fire mode and ammunition changes are ignored, and a seated
// soldier cannot use or bail.
void ClientAvatar::ScheduleReloadOver(Weapon& weapon)
{
    if (m_scheduler == nullptr)
        return;
    const FireModeProperties* mode =
        weapon.mWeaponProperties != nullptr
            ? weapon.mWeaponProperties->GetFireMode(static_cast<int32_t>(weapon.GetFireMode()))
            : nullptr;
    // A missing fire mode or a negative time gives 0, and an hour is the ceiling, which keeps the
    // milliseconds well inside 32 bits: 2.5 seconds become 2500, the ceiling 3600000.
    const float seconds = mode != nullptr ? std::max(static_cast<float>(mode->reloadtime), 0.0f) : 0.0f;
    const auto milliseconds = static_cast<uint32_t>(std::lround(std::min(seconds, 3600.0f) * 1000.0f));
    m_reloadEvent = m_scheduler->Schedule(kReloadOverKind, milliseconds, 0, 0, nullptr, this);
}

void ClientAvatar::ChangeFireMode()
{
    Avatar* avatar = GetAvatar();
    Weapon* weapon = HeldWeaponOf(GetHeldObject());
    if (avatar == nullptr || m_reloadEvent != nullptr || weapon == nullptr || IsMidShot(*weapon))
        return;
    // Held events block only weapons with flag 1; the others may change their mode during the
    // hold.
    if (weapon->mWeaponProperties != nullptr && weapon->mWeaponProperties->HasWeaponFlag(1u) &&
        RequestEventsHeld(*avatar)) {
        if (m_lastRequestedAction != kKeyChangeFireMode)
            ShowBusy();
        return;
    }
    m_lastRequestedAction = kKeyChangeFireMode;
    // The mode changes here first and the message carries the new one; if the weapon has nothing
    // to cycle to, nothing is sent.
    if (weapon->CycleFireMode())
        if (VlComm* comm = Comm())
            comm->SendChangeFireMode(weapon->GetGuid(), static_cast<int32_t>(weapon->GetFireMode()));
}

void ClientAvatar::ChangeAmmunition()
{
    Avatar* avatar = GetAvatar();
    if (avatar == nullptr)
        return;
    if (RequestEventsHeld(*avatar)) {
        if (m_lastRequestedAction != kKeyChangeAmmunition)
            ShowBusy();
        return;
    }
    if (avatar->mStates.GetState(kStateBotAI) != nullptr || m_reloadEvent != nullptr)
        return;
    m_lastRequestedAction = kKeyChangeAmmunition;
    Weapon* weapon = HeldWeaponOf(GetHeldObject());
    // With fewer than two ammunition types there is nothing to change to.
    if (weapon == nullptr || IsMidShot(*weapon) || weapon->GetAmmoTypeCount() < 2)
        return;
    if (ClientObjectHost::Get().AllowsLocalReload()) {
        // The ammunition change of a local game is the holsters' and the inventory's, which move the boxes;
        // until they exist the weapon keeps its ammunition.
        return;
    }
    if (VlComm* comm = Comm())
        comm->SendChangeAmmoType(weapon->GetGuid());
    // The change takes as long as a reload and shares its event, so the two exclude each other.
    ScheduleReloadOver(*weapon);
}

// The first source that applies takes the press: the magnifier implant, then the held object's own
// zoom levels, then a plain switch between 1 and 2.
void ClientAvatar::ToggleZoom()
{
    Avatar* avatar = GetAvatar();
    if (avatar == nullptr)
        return;
    if (HasMagnifierZoom()) {
        int32_t slot = -1;
        avatar->FindEnabledImplant(kRangeMagnifierImplant, slot);
        const ImplantSlots* implants = avatar->GetImplants();
        const float first = implants != nullptr ? implants->GetEffectData(slot, 0) : 1.0f;
        const float second = implants != nullptr ? implants->GetEffectData(slot, 1) : 1.0f;
        const bool usable = avatar->mHealth > 0.0f && (avatar->mAvatarFlags & Avatar::kAvatarAnchored) == 0;
        VlComm* comm = Comm();
        // The implant steps from 1 to its first value, then its second, then back to 1: with 4 and
        // 8 the target runs 1, 4, 8, 1. Exact comparison works because the target is set from
        // these same values.
        if (m_zoomTarget == 1.0f && usable) {
            m_zoomTarget = first;
            if (comm != nullptr)
                comm->SendAvatarImplantAction(slot);
        } else {
            // A dead or anchored avatar also lands here: it cannot start a zoom from 1, but one
            // already running can still step on and end.
            m_zoomTarget = m_zoomTarget == first ? second : 1.0f;
            if (comm != nullptr)
                comm->SendAvatarImplantActionById(slot);
        }
        return;
    }
    GameObject* heldObject = GetHeldObject();
    if (auto* held = heldObject != nullptr ? dynamic_cast<ClientInventoryObject*>(heldObject->mClientObject)
                                           : nullptr) {
        held->NextZoomLevel();
        return;
    }
    // Any target other than 2 goes to 2, and the sound is chosen from the new value.
    m_zoomTarget = m_zoomTarget == 2.0f ? 1.0f : 2.0f;
    if (Audio* audio = ClientObjectHost::Get().GetAudio())
        audio->Play2D(
            InternedName(m_zoomTarget == 2.0f ? "weapon_zoom_forward.wav" : "weapon_zoom_backward.wav"), 0);
}

void ClientAvatar::ToggleAutorun()
{
    Avatar* avatar = GetAvatar();
    if (avatar == nullptr ||
        (avatar->mAvatarFlags & (Avatar::kAvatarAnchoring | Avatar::kAvatarAnchored)) != 0)
        return;
    // Only heavy armour goes through the engage and disengage methods; for the other armours
    // autorun is just the flag.
    if (GetArmorType() != Avatar::kArmorHeavy) {
        SetControlFlag(AvatarFlags::kControlAutorun, !HasControlFlag(AvatarFlags::kControlAutorun));
        return;
    }
    if (HasControlFlag(AvatarFlags::kControlAutorun))
        DisengageAutorun(false);
    else
        EngageAutorun();
}

void ClientAvatar::CancelPendingAction()
{
    if (!m_actionRecord || !m_actionRecord->active)
        return;
    // Taken out before the record is cleared, since the terminal is still needed afterwards.
    // Without a target the cancel message carries 0 as its guid.
    GameObject* target = m_actionRecord->target;
    if (VlComm* comm = Comm())
        comm->SendActionCancel(m_actionRecord->kind, GetGuid(), target != nullptr ? target->GetGuid() : 0);
    *m_actionRecord = AvatarActionRecord{};
    // A medical terminal in use lights up; called off, it goes dark as at the end of its use.
    if (target != nullptr && target->IsKindOf(kGameObjectTypeMedicalTerminal))
        if (auto* terminal = dynamic_cast<ClientTerminal*>(target->mClientObject))
            terminal->OnDeactivated(terminal->GetEngineMeshState());
}

void ClientAvatar::DismountBuilding()
{
    GameObject* generic = GetGameObject();
    GameObjectManager* manager = generic != nullptr ? generic->mManager : nullptr;
    if (manager == nullptr)
        return;
    std::vector<GameObject*> buildings;
    manager->GetObjectsOfType(kGameObjectTypeBuilding, buildings);
    GameObject* nearest = nullptr;
    // Squared distances are compared, which spares the root: the limit is 250000. As the test is
    // <=, a building at exactly 500 still counts, and of two equally near the later in the list
    // wins.
    float nearestSquared = kBuildingDismountRange * kBuildingDismountRange;
    for (GameObject* building : buildings) {
        const Vector3d d = building->mPosition - generic->mPosition;
        const float squared = d.x * d.x + d.y * d.y + d.z * d.z;
        if (squared <= nearestSquared) {
            nearestSquared = squared;
            nearest = building;
        }
    }
    if (nearest != nullptr)
        if (VlComm* comm = Comm())
            comm->SendDismountBuilding(GetGuid(), nearest->GetGuid());
}

void ClientAvatar::SendTrainingZone(int32_t zoneType)
{
    // The message names the object the player controls, which need not be this avatar; without one
    // nothing is sent.
    ClientGameObject* controlled = ClientObjectHost::Get().GetControlledObject();
    if (VlComm* comm = Comm(); comm != nullptr && controlled != nullptr)
        comm->SendTrainingZone(controlled->GetGuid(), zoneType);
}
