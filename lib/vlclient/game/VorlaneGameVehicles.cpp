// The game controller's vehicle handlers: seats and cargo mounts, a mounted weapon's aim, deploy states,
// the server's drive override, building paths, orbital shuttles, drop-pod free fall, oxygen and power; and
// the sub-state reports of the vehicles the player pushes around.
#include "vlclient/game/VorlaneGame.h"

#include "game_objects/model/Avatar.h"
#include "game_objects/model/CargoMountPoint.h"
#include "game_objects/model/GameObjectEvent.h"
#include "game_objects/model/Vehicle.h"
#include "game_objects/model/WeaponMountPoint.h"
#include "messages/AttachmentMessages.h"
#include "messages/CharacterStatusMessages.h"
#include "messages/DropPodMessages.h"
#include "messages/ObjectStateMessages.h"
#include "messages/SpawnMessages.h"
#include "utils/LogSink.h"
#include "vlclient/comm/VlComm.h"
#include "vlclient/game/BuildingPathManager.h"
#include "vlclient/game/DropPodFall.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/objects/VehicleRole.h"

#include <algorithm>
#include <cmath>

namespace {

// Commands posted to the mounting or dismounting object.
constexpr int32_t kPostedMount = 6;
constexpr int32_t kPostedDismount = 7;
// Takes the place of the plain dismount command when the bail flag is set.
constexpr int32_t kPostedBail = 20;
// A cargo mount point's state while its vehicle mounts or dismounts.
constexpr uint32_t kCargoMoving = 1;
// Seconds a vehicle's sub-state is reported after the server asked for it.
constexpr float kReportSeconds = 4.5f;
// 16-bit angles: a turn.
constexpr int32_t kAngleTurn = 16384;
// Deploy states announced as deploying, and the state of a docked station vehicle.
constexpr int32_t kDeployStarting = 2;
constexpr int32_t kDeployDone = 3;
// The orbital stations' zone ids.
constexpr int32_t kFirstStationZone = 14;
// Both ends belong to the range, so zones 14, 15 and 16 count as stations.
constexpr int32_t kLastStationZone = 16;
// The shuttle pad's state before the server set one; the events of its states 1..4.
constexpr int32_t kShuttleStateUnset = 15;
// Indexed by state minus one, so the order of the entries must follow the state numbers: state 1
// raises the gantry, state 4 lowers it.
constexpr int32_t kShuttleStateEvents[4] = {kEventShuttleGantryRaised, kEventShuttleLiftOff,
                                            kEventShuttleLanding, kEventShuttleGantryLowered};
// The avatar's client flags of a building path: its two movement marks and the mark of a path taken
// without its end.
constexpr uint32_t kClientPathMarks = 0x40 | 0x80;
// Set to the opposite of the message's flag each time a path mount arrives, so a mark left by an
// earlier path does not linger.
constexpr uint32_t kClientPathOpen = 0x100;
// A vehicle's power state of normal power.
constexpr int32_t kPowerNormal = 0;

// Keeps the state being replaced, so a change from 0 to 1 can still be told from the two fields.
// Setting the same state twice makes both equal and loses the older one.
void UpdateCargoState(CargoMountPoint* point, uint32_t state)
{
    point->mPreviousState = point->mState;
    point->mState = state;
}

} // namespace

// Posts the mount to the mounting object and attaches nothing itself. An object that already has a
// parent is left alone, so a repeated message does not post a second mount for someone already
// seated.
void VorlaneGame::MountVehicle(uint16_t mountingGuid, uint16_t vehicleGuid, uint8_t seat)
{
    // Every seat the server hands out is traced, taken or not, so a bad one can be found in the log.
    LogWrite(LOG_INFO, "VorlaneGame", "MountVehicle", "VorlaneGame::MountVehicle(%d,%d,%d)", int(mountingGuid),
             int(vehicleGuid), int(seat));
    GameObject* object = FindObject(mountingGuid);
    ClientGameObject* client = ClientOf(object);
    if (client != nullptr && client->GetParent() == nullptr)
        object->PostEvent(kPostedMount, vehicleGuid, seat);
}

// The counterpart of MountVehicle: it works only on an object that has a parent, so a late or
// repeated dismount does nothing. The posted command needs no vehicle or seat, hence the two
// zeros.
void VorlaneGame::DismountVehicle(uint16_t guid, bool bail)
{
    GameObject* object = FindObject(guid);
    ClientGameObject* client = ClientOf(object);
    if (client != nullptr && client->GetParent() != nullptr)
        object->PostEvent(bail ? kPostedBail : kPostedDismount, 0, 0);
}

// Leaves a trace and changes no state. In these handlers cargo is attached by
// MountVehicleWithChild and by the cargo mount point's status message.
void VorlaneGame::MountVehicleCargo(uint16_t avatarGuid, uint16_t cargoGuid, uint16_t carrierGuid,
                                    uint8_t mountPoint)
{
    LogWrite(LOG_INFO, "VorlaneGame", "MountVehicleCargo", "VorlaneGame::MountVehicleCargo(%d,%d,%d,%d)",
             int(avatarGuid), int(cargoGuid), int(carrierGuid), int(mountPoint));
}

// Loads a vehicle with its occupant still inside into a flying carrier. The first guid is the
// occupant, the second the vehicle being loaded.
void VorlaneGame::MountVehicleWithChild(uint16_t avatarGuid, uint16_t mountingGuid, uint16_t carrierGuid,
                                        uint8_t mountPoint)
{
    GameObject* child = FindObject(avatarGuid);
    GameObject* mounting = FindObject(mountingGuid);
    GameObject* carrier = FindObject(carrierGuid);
    // The vehicle must not be carried yet and the occupant must really sit in it, otherwise the
    // message does not fit the client's state and is dropped. The kind check also has to come
    // before the cast of the carrier below.
    if (child == nullptr || mounting == nullptr || carrier == nullptr || mounting->mParent != nullptr ||
        child->mParent != mounting || !carrier->IsKindOf(kGameObjectTypeFlightVehicle))
        return;
    if (ClientGameObject* client = ClientOf(carrier))
        client->AttachCargo(mounting);
    // Marks the point as moving until a status message sets the server's state. An unknown mount
    // point skips only this mark; the cargo is attached all the same.
    if (CargoMountPoint* point = static_cast<Vehicle*>(carrier)->GetCargoMountPoint(mountPoint))
        UpdateCargoState(point, kCargoMoving);
}

// Unloads a vehicle with its occupant inside. A bail is ignored here, as is an occupant who no
// longer sits in the cargo.
void VorlaneGame::DismountVehicleCargo(uint16_t avatarGuid, uint16_t cargoGuid, bool bail)
{
    GameObject* child = FindObject(avatarGuid);
    GameObject* cargo = FindObject(cargoGuid);
    if (child == nullptr || cargo == nullptr || cargo->mParent == nullptr || child->mParent != cargo || bail)
        return;
    // Kept in a local before the detach, which may change the cargo's parent; the mount point is
    // looked up through it afterwards.
    GameObject* carrier = cargo->mParent;
    if (ClientGameObject* client = ClientOf(carrier))
        client->DetachCargo(cargo);
    if (carrier->IsKindOf(kGameObjectTypeVehicle)) {
        if (CargoMountPoint* point = static_cast<Vehicle*>(carrier)->GetCargoMountPointOfChild(cargo))
            UpdateCargoState(point, kCargoMoving);
    }
    if (HUD* hud = m_parts.GetHud())
        hud->ShowCargoIsDismounting();
}

// Brings a carrier's mount point in line with the server: it attaches or detaches cargo where the
// client differs, then takes over the state. The kind check comes before the cast to Vehicle.
void VorlaneGame::OnReceive(CargoMountPointStatusMessage& message)
{
    GameObject* carrier = FindObject(message.GetVehicleGuid());
    if (carrier == nullptr || !carrier->IsKindOf(kGameObjectTypeFlightVehicle))
        return;
    ClientGameObject* client = ClientOf(carrier);
    CargoMountPoint* point = static_cast<Vehicle*>(carrier)->GetCargoMountPoint(message.GetMountPointId());
    // The client does not know this mount point, so there is no state to store. The carrier's
    // cargo mounts are reset as a whole instead.
    if (point == nullptr) {
        if (client != nullptr)
            client->ResetCargoMounts();
        return;
    }
    GameObject* cargo = FindObject(message.GetOccupantGuid());
    // Skipped only when the named occupant is already in place, so a repeated status does not
    // attach it again. An empty point passes even if the occupant is unknown. The mounting guid is
    // tried first, and the dismounting one counts only if the first names no vehicle, so one
    // message does at most one of the two.
    if (client != nullptr && (point->mOccupant == nullptr || point->mOccupant != cargo)) {
        GameObject* attach = FindObject(message.GetMountingGuid());
        GameObject* detach = FindObject(message.GetDismountingGuid());
        if (attach != nullptr && attach->IsKindOf(kGameObjectTypeVehicle))
            client->AttachCargo(attach);
        else if (detach != nullptr && detach->IsKindOf(kGameObjectTypeVehicle))
            client->DetachCargo(detach);
    }
    // Stored even when the carrier has no client object or no cargo was moved, so the state still
    // follows the server.
    UpdateCargoState(point, static_cast<uint32_t>(message.GetMountPointStatus()));
}

// Turns a weapon mounted on a vehicle. The aim is kept on the vehicle's mount point and not on the
// weapon, and the weapon's slot index picks the point.
void VorlaneGame::OnReceive(ChildObjectStateMessage& message)
{
    GameObject* weapon = FindObject(message.GetGuid());
    if (weapon == nullptr || !weapon->IsKindOf(kGameObjectTypeWeapon) || weapon->mParent == nullptr ||
        !weapon->mParent->IsKindOf(kGameObjectTypeVehicle))
        return;
    auto* vehicle = static_cast<Vehicle*>(weapon->mParent);
    WeaponMountPoint* mount = vehicle->GetWeaponMountPoint(static_cast<int32_t>(weapon->mSlotIndex));
    if (mount == nullptr)
        return;
    // Examples with a turn of 16384: -384 becomes 16000, 16384 becomes 0 and 20000 becomes 3616.
    // The first orientation is stored as it comes.
    const int32_t second = message.GetOrientation2();
    mount->mAim[0] = message.GetOrientation1();
    // A negative angle is taken a turn up; the remainder keeps the sign of what it divides.
    mount->mAim[1] = (second < 0 ? second + kAngleTurn : second) % kAngleTurn;
    mount->mAim[2] = 0;
}

// Applies a deploy state from the server. The state is set on any vehicle that has a client
// object, whoever asked for it; the HUD text is shown only to the player whose avatar the message
// names.
void VorlaneGame::OnReceive(DeployRequestMessage& message)
{
    GameObject* vehicle = FindObject(message.GetVehicleGuid());
    if (ClientOf(vehicle) == nullptr || !vehicle->IsKindOf(kGameObjectTypeVehicle))
        return;
    const int32_t state = message.GetState();
    static_cast<Vehicle*>(vehicle)->SetDeployState(state);
    HUD* hud = m_parts.GetHud();
    if (hud == nullptr || m_player == nullptr || m_player->GetGuid() != message.GetAvatarGuid())
        return;
    // Any state other than 2 and 3 is announced as undeploying, 0 included.
    if (state == kDeployStarting || state == kDeployDone)
        hud->ShowDeployingMessage();
    else
        hud->ShowUndeployingMessage();
}

// Hands the server's speed and turn to the vehicle that the controlled object sits in. It starts
// from m_current and not from m_player, and does nothing when that object has no parent or the
// parent is not a vehicle. The two flags are passed on with their values, so speed and turn can be
// given separately.
void VorlaneGame::OnVehicleOverride(bool hasSpeed, float speed, bool hasTurn, float turn)
{
    GameObject* controlled = GameObjectOf(m_current);
    GameObject* vehicle = controlled != nullptr ? controlled->mParent : nullptr;
    if (vehicle == nullptr || !vehicle->IsKindOf(kGameObjectTypeVehicle))
        return;
    ClientGameObject* client = ClientOf(vehicle);
    if (VehicleRole* role = client != nullptr ? client->AsVehicle() : nullptr)
        role->SetBailControls(hasSpeed, speed, hasTurn, turn);
}

void VorlaneGame::OnReceive(DelayedPathMountMessage& message)
{
    GameObject* object = FindObject(message.GetAvatarGuid());
    if (object == nullptr || !object->IsKindOf(kGameObjectTypeAvatar))
        return;
    auto* avatar = static_cast<Avatar*>(object);
    // The path starts even if the avatar has no client object; only the flags below need one.
    BuildingPathManager::Instance().BeginPath(message.GetPathIndex(), true);
    // The old index must be saved before it is overwritten: going from path 3 to path 5 leaves 3
    // as the previous one and 5 as the current one.
    avatar->mPreviousPathIndex = avatar->mPathIndex;
    avatar->mPathIndex = message.GetPathIndex();
    if (ClientGameObject* client = ClientOf(avatar)) {
        client->SetClientFlags(kClientPathMarks, false);
        client->SetClientFlags(kClientPathOpen, !message.GetFlag());
    }
}

// Sets the shuttle pads to the server's schedule. Each pad found gets the state, but only the
// first gets the timers and decides whether the state has changed. The first message also sets the
// start times, and a change to one of the states 1 to 4 is announced to the event observers.
void VorlaneGame::OnReceive(OrbitalShuttleTimeMessage& message)
{
    const std::vector<uint16_t>& pads = message.GetPadGuids();
    const std::vector<uint16_t>& shuttles = message.GetShuttleGuids();
    const std::vector<int32_t>& values = message.GetOffsets();
    // The shortest list sets the count, so an index is valid in all three: 3 pads, 2 shuttles and
    // 3 offsets give 2.
    const size_t count = std::min({pads.size(), shuttles.size(), values.size()});
    // Lies outside 1..4, so if the first pad is not found, a state of 1..4 counts as a change and
    // its event is raised.
    int32_t oldState = kShuttleStateUnset;
    for (size_t i = 0; i < count; ++i) {
        // The shuttle's own flight runs from the pad's states and events: its offset and place in the
        // sequence of the message change nothing on this client.
        ClientGameObject* pad = ClientOf(FindObject(pads[i]));
        if (pad == nullptr)
            continue;
        if (i == 0) {
            // Must be read before SetShuttleState below replaces it, or no change would ever be
            // noticed. The times come in milliseconds and are set in seconds, the timer with one
            // added: 4999 becomes 5.0 s.
            oldState = pad->GetShuttleState();
            pad->SetShuttleTimers(static_cast<float>(message.GetTimer() + 1) * 0.001f,
                                  static_cast<float>(message.GetPeriod()) * 0.001f);
        }
        pad->SetShuttleState(message.GetState());
    }
    // Done once: the flag is cleared even if the start time is zero or the lists are empty, so
    // later messages do not move the start. The pad already has its new state from the loop when
    // its state change is run.
    if (m_firstShuttleMessage) {
        const float start = static_cast<float>(message.GetSyncTime()) * 0.001f;
        if (start > 0.0f && count > 0) {
            if (ClientGameObject* pad = ClientOf(FindObject(pads[0]))) {
                pad->SetShuttleStartTime(start);
                pad->RunShuttleStateChange();
            }
            if (ClientGameObject* shuttle = ClientOf(FindObject(shuttles[0])))
                shuttle->SetShuttleStartTime(start);
        }
        m_firstShuttleMessage = false;
    }
    // State 2 picks entry 1, the lift-off. The range check guards the table index, and a repeated
    // message with the same state raises no second event as long as the first pad is known.
    const int32_t state = message.GetState();
    if (state != oldState && state >= 1 && state <= 4 && m_objectManager != nullptr)
        m_objectManager->NotifyEventObservers(GameObjectEvent(nullptr, kShuttleStateEvents[state - 1]));
}

void VorlaneGame::OnReceive(DropPodFreeFallingMessage& message)
{
    StartDropPodFall(FindObject(message.GetGuid()), message);
}

// Takes the oxygen state of the player's own avatar, and that of a vehicle only if the avatar
// still sits in the one named. A message that arrives after the player has left or changed
// vehicles does not touch the new one.
void VorlaneGame::OnReceive(OxygenStateMessage& message)
{
    if (m_player == nullptr || m_player->GetGuid() != message.GetAvatarGuid())
        return;
    m_player->SetOxygenState(message.GetAvatarOxygen(), message.GetAvatarFlag());
    if (!message.GetHasVehicle())
        return;
    GameObject* vehicle = GameObjectOf(m_player) != nullptr ? GameObjectOf(m_player)->mParent : nullptr;
    if (vehicle != nullptr && vehicle->GetGuid() == message.GetVehicleGuid()) {
        if (ClientGameObject* client = ClientOf(vehicle))
            client->SetOxygenState(message.GetVehicleOxygen(), message.GetVehicleFlag());
    }
}

// Sets the power state of the vehicle the player sits in. The avatar and the vehicle must both
// match the message, and the kind check comes before the cast.
void VorlaneGame::OnReceive(OffshoreVehicleMessage& message)
{
    if (m_player == nullptr || m_player->GetGuid() != message.GetAvatarGuid())
        return;
    GameObject* vehicle = GameObjectOf(m_player)->mParent;
    if (vehicle == nullptr || vehicle->GetGuid() != message.GetVehicleGuid() ||
        !vehicle->IsKindOf(kGameObjectTypeVehicle))
        return;
    static_cast<Vehicle*>(vehicle)->SetPowerState(message.GetState());
    // Only the return to normal power is written to the chat here; other states are stored without
    // a line.
    if (message.GetState() == kPowerNormal) {
        if (HUD* hud = m_parts.GetHud())
            hud->PrintLocalizedToChat("@VehiclePowerNormal");
    }
}

// Begins the sub-state reports of a vehicle. The first goes out at once, and
// ReportVehicleSubstates sends the rest until the time is used up or the vehicle rests.
void VorlaneGame::StartVehicleReport(ClientGameObject* vehicle)
{
    if (vehicle == nullptr)
        return;
    // Set before the list is searched, so a repeated request for a vehicle already listed starts
    // its 4.5 s again without a second entry or a second observation.
    vehicle->SetSubstateReportTime(kReportSeconds);
    if (std::find(m_reportedVehicles.begin(), m_reportedVehicles.end(), vehicle) != m_reportedVehicles.end())
        return;
    m_reportedVehicles.push_back(vehicle);
    // The list holds bare pointers, so the object's deletion is observed for as long as the entry
    // exists. The final report in ReportVehicle ends both together.
    Observe(GameObjectOf(vehicle), kEventObjectDeleted);
    // Has to come before the first report, which asks whether the physics is at rest.
    vehicle->EnsurePhysics();
    // Zero seconds leave the full time standing, yet this first report is already the final one if
    // the vehicle is at rest.
    ReportVehicle(vehicle, 0.0f);
}

void VorlaneGame::ReportVehicle(ClientGameObject* vehicle, float seconds)
{
    GameObject* object = GameObjectOf(vehicle);
    if (m_player == nullptr || object == nullptr)
        return;
    float time = vehicle->GetSubstateReportTime() - seconds;
    const bool final = time <= 0.0f || vehicle->IsPhysicsAtRest();
    if (final) {
        // A negative time marks a vehicle whose reporting has ended.
        time = -1.0f;
        m_reportedVehicles.erase(std::remove(m_reportedVehicles.begin(), m_reportedVehicles.end(), vehicle),
                                 m_reportedVehicles.end());
        StopObserving(object, kEventObjectDeleted);
    }
    vehicle->SetSubstateReportTime(time);
    uint32_t hits = 0;
    if (object->IsKindOf(kGameObjectTypeVehicle)) {
        auto* reported = static_cast<Vehicle*>(object);
        // The mask is read before the flags are cleared, so each hit goes into one report only.
        // The flags are cleared even without a connection, and an object that is not a vehicle
        // reports 0.
        hits = reported->GetHitMask();
        reported->mHitFlags = {};
    }
    if (VlComm* comm = m_parts.GetComm())
        comm->SendVehicleSubState(m_player->GetGuid(), object->GetGuid(), object->GetPosition(),
                                  object->GetAngles(), object->GetVelocity(), final, hits);
}

// Called by ReportState with the time to take off each countdown.
void VorlaneGame::ReportVehicleSubstates(float seconds)
{
    // A final report takes its vehicle out of the list: the list is walked on a copy.
    const std::vector<ClientGameObject*> vehicles = m_reportedVehicles;
    for (ClientGameObject* vehicle : vehicles)
        ReportVehicle(vehicle, seconds);
}

// True when the player's client flag says so, whatever the zone. Otherwise the player must be in a
// station zone and sit in a flight vehicle whose deploy state is 3. The order of the tests
// matters: the null and kind checks come before the cast that reads the deploy state.
bool VorlaneGame::IsPlayerInStationVehicle()
{
    if (m_player == nullptr)
        return false;
    if ((m_player->GetClientFlags() & ClientGameObject::kClientStationVehicle) != 0)
        return true;
    GameObject* avatar = GameObjectOf(m_player);
    GameObject* vehicle = avatar != nullptr ? avatar->mParent : nullptr;
    return m_zoneId >= kFirstStationZone && m_zoneId <= kLastStationZone && vehicle != nullptr &&
           vehicle->IsKindOf(kGameObjectTypeFlightVehicle) &&
           static_cast<Vehicle*>(vehicle)->GetDeployState() == kDeployDone;
}
