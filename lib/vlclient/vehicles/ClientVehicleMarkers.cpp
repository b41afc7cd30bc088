// The markers a vehicle shows the player by it: at each mount zone whether he may get in there, at the trunk
// whether he may open it, at each cargo zone whether the vehicle he drives may load onto it, and at each
// equipment zone whether he may attach equipment there; each marker stands on the ground under its zone.
#include "vlclient/vehicles/ClientVehicle.h"

#include "game_engine/core/Matrix.h"
#include "game_objects/definitions/ClientVehicleProperties.h"
#include "game_objects/definitions/VehicleProperties.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/Building.h"
#include "game_objects/model/BuildingResourceSilo.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectTypes.h"
#include "game_objects/model/Vehicle.h"
#include "game_objects/model/VehicleMountZone.h"
#include "game_objects/model/VehicleSeat.h"
#include "vlclient/objects/ClientObjectEngine.h"
#include "vlclient/objects/ClientObjectHost.h"
#include "vlclient/objects/EffectSwitchRecord.h"
#include "vlclient/vehicles/ClientVehicleSeat.h"

namespace {

// The markers show to a player within 10 m of a vehicle standing (nearly) still.
constexpr float kMarkerDistanceSquared = 100.0f;
// Compared with the speed of the vehicle that shows the markers; how fast the player or his ride
// moves is not looked at.
constexpr float kMarkerMaxSpeed = 2.0f;
// Seconds between two passes of UpdateZoneMarkers, so the zones are tested about four times a
// second and not on each frame.
constexpr float kMarkerInterval = 0.25f;
constexpr int32_t kBuildingOffline = 1;
// The cargo markers show to the driver of another vehicle within 30 m.
constexpr float kCargoMarkerDistanceSquared = 900.0f;
// The mount access value that limits loading to the owner's squad; CargoMarkerChoice tests it.
constexpr int32_t kCargoAccessSquad = 1;
// Added to the ground height so that a marker lies just above the surface and not in it.
constexpr float kMarkerGroundLift = 0.05f;
constexpr float kTrunkMarkerFade = 0.1f;
// One full turn of the 14-bit angles. It has to stay a power of two, because PlaceMarkerEffect
// uses this value less 1 as a bit mask.
constexpr int32_t kMarkerFullTurn = 16384;
// Equipment: zones that need the vehicle deployed, and the harvester's loading rule.
constexpr int32_t kMarkerDeployed = 3;
constexpr int32_t kMarkerHarvesterKind = 1;
constexpr float kHarvesterLowLevel = 9.0f;
// A silo at this level or above counts as full.
constexpr float kSiloFullLevel = 10.0f;

// A zone's two effects by the choice: the first for "use here", the second for "not here".
template <class Zone> void SwitchZoneMarkers(Zone& zone, ClientVehicle::MarkerChoice choice)
{
    // Both effects are set on each call, so the effect of an earlier choice goes out when the
    // choice changes. kMarkerNone matches neither test and leaves both hidden.
    if (choice == ClientVehicle::kMarkerAllowed)
        zone.ShowFirstEffect();
    else
        zone.HideFirstEffect();
    if (choice == ClientVehicle::kMarkerRefused)
        zone.ShowSecondEffect();
    else
        zone.HideSecondEffect();
}

// Every zone's markers out.
template <class ZoneAt> void ClearZoneMarkers(int32_t count, ZoneAt zoneAt)
{
    // The callers' lookups give null for a zone that is not of the client type, and such a zone is
    // passed over.
    for (int32_t i = 0; i < count; ++i)
        if (auto* zone = zoneAt(i))
            SwitchZoneMarkers(*zone, ClientVehicle::kMarkerNone);
}

// The zone's lit markers put where its record places them about the vehicle.
template <class Zone> void PlaceZoneMarkers(ClientVehicle& vehicle, Zone& zone)
{
    // Without a record the marker goes to the vehicle's own origin, with no turn beyond the
    // vehicle's.
    const auto* record = zone.GetClientProperties();
    const int32_t turn = record != nullptr ? record->zorientation : 0;
    const Vector3d location = record != nullptr ? record->location : Vector3d{};
    // Hidden effects are not moved, so a zone's effects have to be switched before this is called.
    if (zone.IsFirstEffectOn())
        vehicle.PlaceMarkerEffect(zone.GetFirstEffectIndex(), location, turn);
    if (zone.IsSecondEffectOn())
        vehicle.PlaceMarkerEffect(zone.GetSecondEffectIndex(), location, turn);
}

// Whether the owner leads a squad (not 0) that the player belongs to.
bool SharesSquad(GameObject* owner, GameObject* player)
{
    // Both casts give null for a null pointer or an object that is no Avatar, and the answer is
    // then false. Squad 0 counts as no squad, so two players without one do not match.
    auto* leader = dynamic_cast<Avatar*>(owner);
    auto* member = dynamic_cast<Avatar*>(player);
    return leader != nullptr && member != nullptr && leader->mSquadId != 0 && leader->mSquadId == member->mSquadId;
}

} // namespace

// The tests run by precedence: a ban on mounting wins over a busy seat, and a busy seat over the
// reason found by CheckMount. Refusals over armor or access show the second effect, while a reason
// not listed here shows no marker.
ClientVehicle::MarkerChoice ClientVehicle::MountMarkerChoice(bool mountingAllowed, bool seatsReady, int32_t reason)
{
    if (!mountingAllowed)
        return kMarkerRefused;
    if (!seatsReady)
        return kMarkerNone;
    switch (reason) {
    case Vehicle::kMountAllowed:
        return kMarkerAllowed;
    case Vehicle::kMountArmorNotAllowed:
    case Vehicle::kMountNoAccess:
        return kMarkerRefused;
    default:
        return kMarkerNone;
    }
}

// Decides whether the mount and trunk markers may be lit for this player; what each zone then
// shows is up to UpdateMountZoneMarkers. A player who has a parent, such as one seated in a
// vehicle, gets none.
bool ClientVehicle::ShowsMountMarkersTo(GameObject* player)
{
    Vehicle* vehicle = GetVehicle();
    const VehicleProperties* properties = vehicle != nullptr ? vehicle->GetVehicleProperties() : nullptr;
    if (properties == nullptr || player == nullptr || !properties->hasattachedmountzones)
        return false;
    if (HasStateFlag(kStateWrecked) || HasStateFlag(kStateUnpoweredBuilding) || player->mParent != nullptr)
        return false;
    // Squared lengths are compared, which spares the square root: an offset of (6, 8, 0) gives
    // exactly 100 and still passes.
    const Vector3d d = player->mPosition - vehicle->mPosition;
    if (d.x * d.x + d.y * d.y + d.z * d.z > kMarkerDistanceSquared || GetSpeed() > kMarkerMaxSpeed)
        return false;
    if (vehicle->IsDestroyed() || vehicle->IsDeconstructing())
        return false;
    // A vehicle of no empire or a hacked one shows its markers to players of other empires too.
    return vehicle->mEmpire == GameObject::kEmpireNone || vehicle->mEmpire == player->mEmpire || vehicle->IsHacked();
}

// Lights, refreshes or clears the mount and trunk markers. kStateSeatMarkers records that they are
// lit, so they are cleared once, on the pass where the player stops qualifying, and an unchanged
// set is not worked out again.
void ClientVehicle::UpdateMountZoneMarkers(GameObject* player)
{
    Vehicle* vehicle = GetVehicle();
    if (vehicle == nullptr)
        return;
    auto zoneAt = [&](int32_t i) { return dynamic_cast<ClientMountZone*>(vehicle->GetMountZone(i)); };
    if (!ShowsMountMarkersTo(player)) {
        if (HasStateFlag(kStateSeatMarkers)) {
            ClearZoneMarkers(vehicle->GetMountZoneCount(), zoneAt);
            SwitchTrunkMarker(nullptr);
            SetStateFlag(kStateSeatMarkers, false);
        }
        return;
    }
    // Lit markers stay as they are until one of two flags asks for a refresh:
    // kStateZoneMarkersRefresh, which UpdateZoneMarkers clears, or kDriveSeatMarkersRefresh, which
    // this method sets for itself while a seat is busy.
    if (HasStateFlag(kStateSeatMarkers) && !HasStateFlag(kStateZoneMarkersRefresh) &&
        !HasDriveFlag(kDriveSeatMarkersRefresh))
        return;
    // Cleared before the loop, since a zone with a busy seat sets it again below; clearing it
    // afterwards would lose that request.
    SetOwnDriveFlags(kDriveSeatMarkersRefresh, false);
    bool allowed = true;
    // The cast gives null when the vehicle has no parent or one that is no building, and mounting
    // then stays allowed.
    if (auto* building = dynamic_cast<Building*>(vehicle->mParent))
        allowed = building->GetPowerState() != kBuildingOffline;
    for (int32_t i = 0; i < vehicle->GetMountZoneCount(); ++i) {
        ClientMountZone* zone = zoneAt(i);
        if (zone == nullptr)
            continue;
        bool ready = true;
        // One busy seat is enough to hold back the marker of the whole zone. Points without a
        // client seat do not count.
        for (size_t p = 0; p < zone->GetPointCount(); ++p) {
            ClientVehicleSeat* seat = ClientVehicleSeat::Of(zone->GetPoint(p));
            if (seat != nullptr && !seat->IsReady())
                ready = false;
        }
        // The marker follows the reason that CheckMount reports through its last argument; its
        // return value is not used.
        int32_t reason = Vehicle::kMountAllowed;
        vehicle->CheckMount(player, zone, reason);
        const MarkerChoice choice = MountMarkerChoice(allowed, ready, reason);
        // Lets the next pass, about a quarter of a second later, get past the early return above
        // and look at the seats again.
        if (!ready)
            SetOwnDriveFlags(kDriveSeatMarkersRefresh, true);
        SwitchZoneMarkers(*zone, choice);
        PlaceZoneMarkers(*this, *zone);
    }
    SwitchTrunkMarker(player);
    SetStateFlag(kStateSeatMarkers, true);
}

// A null player puts both trunk effects out. Otherwise m_markerEffects[0] shows when
// CanAccessTrunk grants entry and m_markerEffects[1] when it does not. Nothing happens unless the
// effect package and both indices are there.
void ClientVehicle::SwitchTrunkMarker(GameObject* player)
{
    Vehicle* vehicle = GetVehicle();
    EngineHandle* package = GetEffectPackage(0);
    if (vehicle == nullptr || package == nullptr || m_markerEffects[0] < 0 || m_markerEffects[1] < 0)
        return;
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    if (player == nullptr) {
        engine.FadeOut(package, m_markerEffects[0], kTrunkMarkerFade);
        engine.FadeOut(package, m_markerEffects[1], kTrunkMarkerFade);
        return;
    }
    int32_t reason = 0;
    const bool entry = vehicle->CanAccessTrunk(player, reason);
    const int32_t shown = m_markerEffects[entry ? 0 : 1];
    engine.FadeIn(package, shown, kTrunkMarkerFade);
    engine.FadeOut(package, m_markerEffects[entry ? 1 : 0], kTrunkMarkerFade);
    // Keeps the refusal on the vehicle as a flag, besides showing it.
    SetOwnDriveFlags(kDriveTrunkNoEntry, !entry);
    const VehicleProperties* properties = vehicle->GetVehicleProperties();
    PlaceMarkerEffect(shown, properties != nullptr ? properties->trunklocation : Vector3d{},
                      m_definition != nullptr ? m_definition->trunkzorientation : 0);
}

// Counts the frame times down and runs the three marker updates when the interval is over. A
// refresh asked for through kStateZoneMarkersRefresh therefore takes effect on the next pass, not
// at once.
void ClientVehicle::UpdateZoneMarkers(float seconds)
{
    m_markerTimer -= seconds;
    if (m_markerTimer > 0.0f)
        return;
    // The timer is set anew and not added to, so a frame of one second causes one pass and not
    // four.
    m_markerTimer = kMarkerInterval;
    // The player may be null here; the three visibility tests then fail, and markers that are
    // still lit are cleared.
    GameObject* player = ClientObjectHost::Get().GetPlayerObject();
    UpdateMountZoneMarkers(player);
    UpdateCargoZoneMarkers(player);
    UpdateEquipmentZoneMarkers(player);
    // Cleared after all three updates because each of them reads it; clearing it earlier would
    // leave the later ones with old markers.
    SetStateFlag(kStateZoneMarkersRefresh, false);
}

// ---- Cargo and equipment markers ----

bool ClientVehicle::ShowsCargoMarkersTo(GameObject* player)
{
    // These markers are for a player whose parent is another vehicle. The distance is measured
    // from that ride, and the ride itself does not show them to him.
    Vehicle* vehicle = GetVehicle();
    auto* ride = player != nullptr ? dynamic_cast<Vehicle*>(player->mParent) : nullptr;
    if (vehicle == nullptr || ride == nullptr || ride == vehicle)
        return false;
    if (HasStateFlag(kStateWrecked) || HasStateFlag(kStateUnpoweredBuilding) || vehicle->IsDestroyed())
        return false;
    const Vector3d d = ride->mPosition - vehicle->mPosition;
    // At a distance of exactly 30 the markers still show, while at a speed of exactly 2 they do
    // not.
    if (d.x * d.x + d.y * d.y + d.z * d.z > kCargoMarkerDistanceSquared || GetSpeed() >= kMarkerMaxSpeed)
        return false;
    return vehicle->mEmpire == GameObject::kEmpireNone || vehicle->mEmpire == player->mEmpire;
}

// The first matching rule decides: an occupied zone shows nothing, even to a vehicle it would
// refuse, and a zone that does not take the vehicle refuses it whatever the access. The access
// setting matters just for a vehicle that has an owner.
ClientVehicle::MarkerChoice ClientVehicle::CargoMarkerChoice(bool occupied, bool accepted, bool hasOwner,
                                                             int32_t access, bool squadShared)
{
    if (occupied)
        return kMarkerNone;
    if (!accepted)
        return kMarkerRefused;
    if (hasOwner) {
        if (access == kCargoAccessSquad)
            return squadShared ? kMarkerAllowed : kMarkerRefused;
        // Empire access needs no comparison here, because ShowsCargoMarkersTo has already turned
        // away players of another empire unless the vehicle belongs to none.
        if (access != Vehicle::kAccessEmpire)
            return kMarkerRefused;
    }
    return kMarkerAllowed;
}

// Works like the mount markers, with kStateCargoMarkers as the record that they are lit. Here
// kStateZoneMarkersRefresh alone brings a new look at lit markers.
void ClientVehicle::UpdateCargoZoneMarkers(GameObject* player)
{
    Vehicle* vehicle = GetVehicle();
    if (vehicle == nullptr)
        return;
    auto zoneAt = [&](int32_t i) { return dynamic_cast<ClientCargoMountZone*>(vehicle->GetCargoMountZone(i)); };
    if (!ShowsCargoMarkersTo(player)) {
        if (HasStateFlag(kStateCargoMarkers)) {
            ClearZoneMarkers(vehicle->GetCargoMountZoneCount(), zoneAt);
            SetStateFlag(kStateCargoMarkers, false);
        }
        return;
    }
    if (HasStateFlag(kStateCargoMarkers) && !HasStateFlag(kStateZoneMarkersRefresh))
        return;
    // The plain cast holds because ShowsCargoMarkersTo has just checked that the player is not
    // null and that his parent is a Vehicle; it must stay below that test.
    const auto* ride = static_cast<Vehicle*>(player->mParent);
    GameObject* owner = vehicle->GetOwner();
    for (int32_t i = 0; i < vehicle->GetCargoMountZoneCount(); ++i) {
        ClientCargoMountZone* zone = zoneAt(i);
        if (zone == nullptr)
            continue;
        const ClientCargoMountZoneProperties* record = zone->GetClientProperties();
        // A zone without a record accepts no vehicle and so shows the refusal while it has a free
        // mount point.
        const bool accepted = record != nullptr && record->AcceptsVehicle(ride->GetClassName());
        const MarkerChoice choice =
            CargoMarkerChoice(zone->FindFreeMountPoint() == nullptr, accepted, owner != nullptr,
                              vehicle->GetMountAccess(), SharesSquad(owner, player));
        SwitchZoneMarkers(*zone, choice);
        PlaceZoneMarkers(*this, *zone);
    }
    SetStateFlag(kStateCargoMarkers, true);
}

// Takes a player without a parent, within the same distance and speed limits as the mount markers.
// Being hacked does not open a vehicle of another empire here.
bool ClientVehicle::ShowsEquipmentMarkersTo(GameObject* player)
{
    Vehicle* vehicle = GetVehicle();
    if (vehicle == nullptr || player == nullptr || player->mParent != nullptr)
        return false;
    if (HasStateFlag(kStateWrecked) || HasStateFlag(kStateUnpoweredBuilding) || vehicle->IsDestroyed())
        return false;
    const Vector3d d = player->mPosition - vehicle->mPosition;
    if (d.x * d.x + d.y * d.y + d.z * d.z > kMarkerDistanceSquared || GetSpeed() > kMarkerMaxSpeed)
        return false;
    return vehicle->mEmpire == GameObject::kEmpireNone || vehicle->mEmpire == player->mEmpire;
}

void ClientVehicle::UpdateEquipmentZoneMarkers(GameObject* player)
{
    Vehicle* vehicle = GetVehicle();
    if (vehicle == nullptr)
        return;
    auto zoneAt = [&](int32_t i) {
        return dynamic_cast<ClientEquipmentMountZone*>(vehicle->GetEquipmentMountZone(i));
    };
    if (!ShowsEquipmentMarkersTo(player)) {
        if (HasStateFlag(kStateEquipmentMarkers)) {
            ClearZoneMarkers(vehicle->GetEquipmentMountZoneCount(), zoneAt);
            SetStateFlag(kStateEquipmentMarkers, false);
        }
        return;
    }
    if (HasStateFlag(kStateEquipmentMarkers) && !HasStateFlag(kStateZoneMarkersRefresh))
        return;
    // The two values carry over from one zone to the next, as the zones of one vehicle share their rules.
    bool firstOn = false;
    bool refused = false;
    // Read once, so that the zones of one pass are judged by the same deploy state.
    const int32_t deployState = vehicle->GetDeployState();
    for (int32_t i = 0; i < vehicle->GetEquipmentMountZoneCount(); ++i) {
        ClientEquipmentMountZone* zone = zoneAt(i);
        if (zone == nullptr)
            continue;
        if (zone->RequiresDeployment()) {
            firstOn = deployState == kMarkerDeployed;
        } else if (zone->RequiresOwnerPermission() && !CanAccess(player)) {
            refused = true;
        } else {
            // A mount point without properties is treated like no free point at all: the first
            // effect stays out.
            const EquipmentMountPoint* point = zone->FindFreeMountPoint();
            if (point == nullptr || point->GetProperties() == nullptr) {
                firstOn = false;
            } else if (GetVehicleKind() == kMarkerHarvesterKind && deployState == 0) {
                // A harvester takes its load only while it can unload it: near a warpgate when nearly empty,
                // or by a silo that is not full while it carries something.
                const bool nearGate = IsNearWarpgate();
                // FindNearestSilo reports the silo through this guid. If no silo object is found
                // under it, siloLevel stays 0 and the silo counts as having room.
                uint16_t siloGuid = 0;
                float siloLevel = 0.0f;
                const bool silo = FindNearestSilo(siloGuid);
                if (silo && vehicle->mManager != nullptr)
                    if (auto* found = dynamic_cast<BuildingResourceSilo*>(vehicle->mManager->GetObject(siloGuid)))
                        siloLevel = found->GetResourceLevel();
                const float level = vehicle->GetResourceLevel();
                // Near a warpgate with no silo, a load of 5 is allowed and one of 9.5 is not. By a
                // silo away from a warpgate, a load of 9.5 is allowed at silo level 4, while a
                // load of 0 or a silo level of 10 is refused.
                firstOn = (!nearGate || level <= kHarvesterLowLevel) &&
                          ((nearGate && !silo) || (silo && level != 0.0f && siloLevel < kSiloFullLevel));
                refused = !firstOn;
            } else {
                firstOn = true;
            }
        }
        if (firstOn)
            zone->ShowFirstEffect();
        else
            zone->HideFirstEffect();
        if (refused)
            zone->ShowSecondEffect();
        else
            zone->HideSecondEffect();
        PlaceZoneMarkers(*this, *zone);
    }
    SetStateFlag(kStateEquipmentMarkers, true);
}

// ---- Placing the markers ----

float ClientVehicle::MarkerGroundHeight(const Vector3d& point)
{
    // A vehicle without physics whose parent is a building takes the height kept in
    // m_groundHeight. In the other cases the ground is looked up at the marker's own point.
    Vehicle* vehicle = GetVehicle();
    if (GetPhysics() != nullptr)
        return GetGroundHeight(point, false);
    if (vehicle != nullptr && dynamic_cast<Building*>(vehicle->mParent) != nullptr)
        return m_groundHeight;
    return GetGroundHeight(point, true);
}

// Takes a location and turn in the vehicle's own frame and puts the effect on the ground at that
// place in the world. It neither shows nor hides the effect; a negative index means there is none.
void ClientVehicle::PlaceMarkerEffect(int32_t effectIndex, const Vector3d& location, int32_t zOrientation)
{
    GameObject* generic = GetGameObject();
    EngineHandle* package = GetEffectPackage(0);
    if (generic == nullptr || package == nullptr || effectIndex < 0)
        return;
    Matrix turn;
    MatrixFromAngles16(turn, generic->mOrientation);
    Vector3d offset;
    // The vehicle's full orientation is applied, so on a slope the marker shifts with the zone it
    // belongs to.
    turn.TransformNormal(location, offset);
    Vector3d at = generic->mPosition + offset;
    // The turned height serves just as input to the ground lookup and is then replaced by the
    // result.
    at.z = MarkerGroundHeight(at) + kMarkerGroundLift;
    // The first two angles stay 0, so the marker does not tilt with the vehicle. The mask wraps
    // the sum into one turn: 15000 + 3000 gives 18000, which becomes 1616.
    const EngineAngles facing{0, 0, (zOrientation + generic->mOrientation.z) & (kMarkerFullTurn - 1)};
    ClientObjectHost::Get().GetEngine().SetWorldPositionAndOrientation(package, effectIndex, at, facing);
}
