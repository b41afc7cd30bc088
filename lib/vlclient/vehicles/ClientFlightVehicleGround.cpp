// The flight vehicle at the ground and the water: take-off, landing, landing places, water entry, bail rules,
// the dismount animations and the impact reports.
#include "vlclient/vehicles/ClientFlightVehicle.h"

#include "game_engine/core/Matrix.h"
#include "game_objects/definitions/ClientFlightVehicleProperties.h"
#include "game_objects/definitions/VehicleProperties.h"
#include "game_objects/model/FlightVehicle.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/GameObjectTypes.h"
#include "game_objects/model/VehicleLandingPad.h"
#include "messages/MessageVector.h"
#include "physics/Physics.h"
#include "vlclient/comm/VlComm.h"
#include "vlclient/game/TerrainMap.h"
#include "vlclient/game/ZoneTable.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/objects/Behavior.h"
#include "vlclient/objects/ClientAvatar.h"
#include "vlclient/objects/ClientObjectEngine.h"
#include "vlclient/objects/ClientObjectHost.h"
#include "vlclient/vehicles/ClientVehicleSeat.h"
#include "vlclient/vehicles/SafeDiv.h"
#include "vlengine/WorldEngine.h"

#include <algorithm>
#include <cmath>

namespace {

// Friction that OnSkidContact gives the body on touchdown. This value goes with a landing pad,
// where the vehicle is grounded at once; the one below goes with other landing places, where it
// enters the landing state first.
constexpr float kLandedFriction = 40000.0f;
constexpr float kLandingFriction = 80.0f;
// Contact kinds of a path-travel contact.
constexpr int32_t kPathKindWarpgate = 5;
constexpr int32_t kPathKindPassage = 8;
// The surface type of a building's material, the one where landing places are looked for.
constexpr int32_t kSurfaceTypeBuilding = 2;
// The ray down from just above the body: a short one, then a longer one.
constexpr float kRayAbove = 1.0f;
constexpr float kRayNear = 0.25f;
constexpr float kRayFar = 4.0f;
constexpr uint32_t kRayFlags = 7;
constexpr int32_t kHalfTurn = 8192;
// Angles run at 16384 units to the full turn. That is a power of two, so masking with one less
// wraps an angle, a negative one included, into 0 to 16383.
constexpr int32_t kFullTurn = 16384;
constexpr float kGravity = 9.81f;
// The tilt beyond which an impact always counts, and the report shares of the thresholds.
constexpr int32_t kTiltLimit = 5460;
// Seconds the driver must have been in place before CheckTerrainImpacts judges anything.
constexpr float kSettleSeconds = 3.0f;
// Shares of the lowest table thresholds at which a step starts to count. With a table value of
// 200, impulses from 20 up are collected, although one of them alone may be far too weak to be
// reported.
constexpr float kHorizontalShare = 0.1f;
constexpr float kVerticalShare = 0.1f;
constexpr float kStrafeOpposition = 0.01f;
constexpr float kTrackingShare = 0.7f;
constexpr float kImpactSpeed = 2.2f;
// The drop pod's opening plays at its own pace; played at once, it is run to its end.
constexpr float kSeatAnimationRate = 1.0f;
constexpr float kSeatAnimationToEnd = 60.0f;

MessageVector ToMessage(const Vector3d& v)
{
    return MessageVector{v.x, v.y, v.z};
}

// Rounds to the nearest whole number instead of cutting off: 99.5 goes out as 100 and 99.4 as 99.
int32_t RoundedHealth(const GameObject& object)
{
    return static_cast<int32_t>(std::lround(object.mHealth));
}

// Wraps into -8192 to 8191, so that a small tilt to either side has a small size: 16000 becomes
// -384, while 8192, exactly half a turn, becomes -8192.
int32_t SignedAngle(int32_t angle)
{
    const int32_t wrapped = angle & (kFullTurn - 1);
    return wrapped >= kHalfTurn ? wrapped - kFullTurn : wrapped;
}

void ShowMessage(const char* key)
{
    if (HUD* hud = ClientObjectHost::Get().GetHud())
        hud->ShowLocalizedMessage(key);
}

// Whether every terrain cell the square touches carries the landing mark. The area walk samples a cell size
// apart from the low corner and may stop short of the far edge's cells: the far column and row are looked at
// too.
bool EveryCellMarked(const TerrainMap& terrain, float minX, float minY, float maxX, float maxY)
{
    if (!terrain.IsAreaFlagged(minX, minY, maxX, maxY))
        return false;
    const auto cell = static_cast<float>(TerrainMap::kCellSize);
    // Walks up the far column. The clamp makes the last sample fall exactly on the edge, and the
    // test at the bottom ends the loop only after that sample was checked. Were a cell 3 wide, an
    // edge from 0 to 7 would be sampled at 0, 3, 6 and 7.
    for (float y = minY;; y = std::min(y + cell, maxY)) {
        if (!terrain.IsFlagSet(maxX, y))
            return false;
        if (!(y < maxY))
            break;
    }
    for (float x = minX;; x = std::min(x + cell, maxX)) {
        if (!terrain.IsFlagSet(x, maxY))
            return false;
        if (!(x < maxX))
            break;
    }
    return true;
}

// A component of the impulse that pushes against the force is moved toward 0 by the force's size.
float EaseAgainst(float impulse, float force)
{
    if (std::fabs(impulse) <= kStrafeOpposition || std::fabs(force) <= kStrafeOpposition ||
        (impulse > 0.0f) == (force > 0.0f))
        return impulse;
    const float eased = std::fabs(impulse) - std::fabs(force);
    return eased <= 0.0f ? 0.0f : std::copysign(eased, impulse);
}

} // namespace

// ---- Touching the ground ----

bool ClientFlightVehicle::OnSkidContact(bool isSkid, const Vector3d& point)
{
    Vehicle* vehicle = GetVehicle();
    const ClientFlightVehicleProperties* definition = GetFlightDefinition();
    if (vehicle == nullptr || definition == nullptr)
        return false;
    if (!isSkid) {
        SetBodyContact(true);
    } else if (!IsTakeOffRequested()) {
        bool onPad = false;
        const int32_t state = GetCurrentFlightState();
        // The speed is compared as a share of the top speed, so flightlandingspeed is a fraction
        // and not a velocity. CanLandAt stands last because it searches terrain and objects, and
        // it fills onPad only when the cheaper conditions hold.
        if (SafeDiv(GetForwardSpeed(), GetVmax(), 0.0f) <= definition->flightlandingspeed &&
            state != kStateGrounded && IsFlightLowerHeld() && CanLandAt(point, onPad)) {
            SetCruiseSpeed(0.0f);
            Physics* physics = GetPhysics();
            SetFlightState(onPad ? kStateGrounded : kStateLanding);
            if (physics != nullptr)
                physics->SetFriction(onPad ? kLandedFriction : kLandingFriction);
        }
    }
    // The state is read again because the block above may just have changed it. An unpowered
    // vehicle that still counts as flying goes into landing here without the speed, key or landing
    // place tests.
    if (IsFlyingState(GetCurrentFlightState()) && !vehicle->IsPowered()) {
        StopDriving();
        SetFlightState(kStateLanding);
    }
    return false;
}

// Accepts a position when the whole square around it is marked terrain, or else when it lies over
// the nearest landing pad. onPad is true only in the second case, so a true result with onPad
// false means ordinary ground.
bool ClientFlightVehicle::CanLandAt(const Vector3d& position, bool& onPad)
{
    onPad = false;
    GameObject* generic = GetGameObject();
    TerrainMap* terrain = ClientObjectHost::Get().GetTerrainMap();
    // Without a terrain grid there are no marks to check, and landing is allowed everywhere.
    if (generic == nullptr || terrain == nullptr || !terrain->HasGrid())
        return true;
    const float r = std::fabs(generic->GetRadius());
    if (EveryCellMarked(*terrain, position.x - r, position.y - r, position.x + r, position.y + r))
        return true;
    // A dropship can use marked terrain only; the pads below are not considered for it.
    if (GetTypeIndex() == kVehicleKindDropship)
        return false;
    GameObjectManager* manager = generic->mManager;
    GameObject* found =
        manager != nullptr ? manager->FindNearestObject(position, kGameObjectTypeVehicleLandingPad) : nullptr;
    auto* pad = dynamic_cast<VehicleLandingPad*>(found);
    if (pad == nullptr)
        return false;
    // The distance is taken level and compared squared, which needs no root. Height is tested
    // apart: the vehicle's own position, not the contact point, must be above the pad, so touching
    // a pad from below does not land it.
    const float dx = position.x - pad->mPosition.x;
    const float dy = position.y - pad->mPosition.y;
    if (dx * dx + dy * dy > pad->GetLandingRadius() * pad->GetLandingRadius() ||
        generic->mPosition.z <= pad->mPosition.z)
        return false;
    onPad = true;
    return true;
}

void ClientFlightVehicle::OnContact(const char*& modelName, const Vector3d& impulse, const Vector3d& velocity,
                                    const Vector3d& scale, const Vector3d& point, uint32_t material)
{
    SetContactFree(false);
    // ProcessContacts clears this mark, so of the contacts that follow only the first runs the
    // surface test, however many points touch.
    if (!m_contactMaterialTested) {
        m_contactMaterialTested = true;
        TestLandingSurface(material);
    }
    const int32_t state = GetCurrentFlightState();
    // While the vehicle is landing, or grounded with its body touching, the general contact
    // handling is left out. The drop pod's touchdown below still runs in those states.
    if (state != kStateLanding && !(state == kStateGrounded && IsBodyContact()))
        ClientVehicle::OnContact(modelName, impulse, velocity, scale, point, material);
    DropPodTouchdown();
}

// Tells the server once when the player's vehicle rests on a forbidden building material, and
// withdraws that report on other ground. Only the vehicle the player sits in is tested.
void ClientFlightVehicle::TestLandingSurface(uint32_t material)
{
    Vehicle* vehicle = GetVehicle();
    GameObject* player = ClientObjectHost::Get().GetPlayerObject();
    if (vehicle == nullptr || player == nullptr || player->mParent != vehicle)
        return;
    // The physics reports the world triangles' material in the surface word; the terrain and the
    // placed objects report 0.
    const int32_t surfaceType = material != 0 ? kSurfaceTypeBuilding : 0;
    if (surfaceType != kSurfaceTypeBuilding) {
        WithdrawInvalidTerrain();
        return;
    }
    if (!HasDriveFlag(kDriveTerrainRayArmed))
        return;
    // Disarmed before the rays are cast, so one arming pays for one test at most and lasting
    // contact does not cast rays every step.
    SetOwnDriveFlags(kDriveTerrainRayArmed, false);
    WorldEngine* world = ClientObjectHost::Get().GetWorldEngine();
    if (world == nullptr)
        return;
    const Vector3d at = vehicle->mPosition;
    const Vector3d from{at.x, at.y, at.z + kRayAbove};
    WorldRayHit hit;
    // The longer ray is cast only when the short one misses. Both start 1 above the position, so
    // they are 1.25 and 5 long, and a surface close below is preferred over one further down.
    const bool met =
        world->RaytraceHit(from, {at.x, at.y, at.z - kRayNear}, vehicle->GetGuid(), kRayFlags, hit) ||
        world->RaytraceHit(from, {at.x, at.y, at.z - kRayFar}, vehicle->GetGuid(), kRayFlags, hit);
    const InternedName name =
        met && hit.material != nullptr ? world->GetMaterialName(hit.material) : InternedName("null");
    if (!IsForbiddenMaterial(name.Text())) {
        WithdrawInvalidTerrain();
        return;
    }
    // The flag remembers that the report is out, so that resting on the same surface does not send
    // it again.
    if (HasDriveFlag(kDriveInvalidTerrainReported))
        return;
    if (VlComm* comm = ClientObjectHost::Get().GetComm())
        comm->SendVehicleOnInvalidTerrain(player->GetGuid(), vehicle->GetGuid(), true);
    SetOwnDriveFlags(kDriveInvalidTerrainReported, true);
}

// With no contacts the vehicle is free of the ground and its terrain report is withdrawn.
// Otherwise the general handling runs only where this client controls the movement; a vehicle
// without a behavior counts as such.
void ClientFlightVehicle::ProcessContacts(int count, int step)
{
    m_contactCount = count;
    m_contactMaterialTested = false;
    if (count == 0) {
        SetContactFree(true);
        WithdrawInvalidTerrain();
        return;
    }
    Behavior* behavior = GetBehavior();
    if (behavior == nullptr || behavior->IsLocallyControlled())
        ClientVehicle::ProcessContacts(count, step);
}

bool ClientFlightVehicle::StartPathTravel(const Vector3d& point, int32_t kind)
{
    Vehicle* vehicle = GetVehicle();
    GameObject* driver = vehicle != nullptr ? vehicle->GetDriver() : nullptr;
    // A vehicle driven by somebody else starts no travel here and still answers true. With no
    // driver, or with the player driving, the contact kind decides.
    if (driver != nullptr && driver != ClientObjectHost::Get().GetPlayerObject())
        return true;
    if (kind == kPathKindWarpgate)
        return ClientVehicle::StartPathTravel(point, kind);
    return kind == kPathKindPassage;
}

bool ClientFlightVehicle::WantsWater()
{
    return false;
}

// ---- Water ----

void ClientFlightVehicle::EnterWater(float waterHeight)
{
    Vehicle* vehicle = GetVehicle();
    GameObject* generic = GetGameObject();
    const ClientFlightVehicleProperties* definition = GetFlightDefinition();
    const VehicleProperties* properties = vehicle != nullptr ? vehicle->GetVehicleProperties() : nullptr;
    if (vehicle == nullptr || definition == nullptr || properties == nullptr)
        return;
    const float depthScale = properties->water_maxdragdepth;
    // A class without a drag depth is as deep in as it can be.
    float d = std::fabs(SafeDiv(waterHeight - generic->mPosition.z, depthScale, 2.0f));
    // Folds the pitch so that nose up and nose down give the same size: 384 stays 384 and 16000
    // becomes 384. The share e then grows from 0 when level to 1 at the entry angle of the class.
    int32_t pitch = generic->mOrientation.y & (kFullTurn - 1);
    if (pitch > kHalfTurn)
        pitch = kFullTurn - pitch;
    const float e = std::min(
        SafeDiv(static_cast<float>(pitch), static_cast<float>(definition->flightwatermaxentryangle_y), 1.0f),
        1.0f);
    // Past the full drag depth the vehicle is switched off and stopped. The flag lets this happen
    // once, so the message does not repeat while it sinks.
    if (d > 1.0f) {
        d = 1.0f;
        if (!IsDisabledByWater()) {
            SetDisabledByWater(true);
            vehicle->mPowered = 0;
            SetVehicleVelocity({});
            if (Physics* physics = GetPhysics())
                physics->SetVelocityVector({});
            ShowMessage("@VehicleIsDisabledDueToWater");
        }
    }
    const float vmax = GetVmax();
    const float cruise = GetCruiseSpeed();
    // Runs in a line from the minimum speed value at rest to the maximum speed value at top speed:
    // with 0.8 and 0.4, half the top speed gives 0.6.
    const float reduction = definition->flightwaterminspeedreduction -
                            SafeDiv(cruise, vmax, 0.0f) * (definition->flightwaterminspeedreduction -
                                                           definition->flightwatermaxspeedreduction);
    // The fade drops by 0.1 a call but not below the reduction for the present speed. Once
    // disabled it is 0, which leaves only the downward part of the push.
    m_waterPushFade = IsDisabledByWater() ? 0.0f : std::max(m_waterPushFade - 0.1f, reduction);
    const Vector3d nose = NoseAxis(generic->mOrientation);
    // Pushes back along the nose in proportion to cruise speed, and down in proportion to depth.
    // The downward part goes from the maximum velocity at level entry to the minimum at the full
    // entry angle.
    Vector3d push{
        -nose.x * cruise * m_waterPushFade, -nose.y * cruise * m_waterPushFade,
        -d * (definition->flightwatermaxdownwardvelocity -
              (definition->flightwatermaxdownwardvelocity - definition->flightwatermindownwardvelocity) * e)};
    m_waterPush = GetCurrentFlightState() == kStateGrounded ? Vector3d{} : push.Scaled(definition->mass);
}

// ---- Leaving the vehicle ----

bool ClientFlightVehicle::RequestBail()
{
    Vehicle* vehicle = GetVehicle();
    GameObject* player = ClientObjectHost::Get().GetPlayerObject();
    if (vehicle == nullptr || player == nullptr || player->mParent != vehicle)
        return ClientVehicle::RequestBail();
    if (GetTypeIndex() == kVehicleKindOrbitalShuttle) {
        ShowMessage("@CannotBailFromHart");
        return true;
    }
    if (!HasStateFlag(kStatePowerLost)) {
        const int32_t state = GetCurrentFlightState();
        // Tested before the flight state, so a driver on the ground in a sanctuary gets this
        // message. Passengers are not bound by it.
        if (vehicle->IsDriver(player) && IsSanctuaryZone(ClientObjectHost::Get().GetCurrentZone())) {
            ShowMessage("@Vehicle_CannotBailInSanctuaries");
            return true;
        }
        if (state == kStateGrounded) {
            ShowMessage("@Bail_OnGroundSimplyDismount");
            return true;
        }
        if (state == kStateLanding) {
            ShowMessage("@Bail_LandingCannotBail");
            return true;
        }
    }
    if (auto* avatar = dynamic_cast<ClientAvatar*>(player->mClientObject))
        avatar->BailVehicle();
    return true;
}

void ClientFlightVehicle::PlayDismountAnimation(const char* seat, int32_t slot, bool dead, bool finished)
{
    Vehicle* vehicle = GetVehicle();
    if (GetTypeIndex() != kVehicleKindDropPod || GetCurrentFlightState() != kStateGrounded ||
        vehicle == nullptr) {
        ClientVehicle::PlayDismountAnimation(seat, slot, dead, finished);
        return;
    }
    // A grounded drop pod opens whoever leaves it.
    EngineHandle* system = GetAnimationSystem();
    if (system == nullptr)
        return;
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    const InternedName animation("deploy");
    if (!engine.TriggerAnimation(system, animation, kSeatAnimationRate, nullptr))
        return;
    // When the dismount is already over, the pose is run straight to its end. Otherwise the seat
    // is held for the length of the animation.
    if (finished) {
        if (EngineHandle* mesh = GetMainMesh())
            engine.ProcessAnims(mesh, kSeatAnimationToEnd);
        return;
    }
    if (ClientVehicleSeat* client = ClientVehicleSeat::Of(vehicle->GetSeat(slot)))
        client->HoldForAnimation(engine.GetAnimationDuration(system, animation));
}

// ---- Impacts ----

void ClientFlightVehicle::CheckTerrainImpacts(float /*seconds*/)
{
    Vehicle* vehicle = GetVehicle();
    const VehicleProperties* properties = vehicle != nullptr ? vehicle->GetVehicleProperties() : nullptr;
    const ClientFlightVehicleProperties* definition = GetFlightDefinition();
    if (properties == nullptr || definition == nullptr || !IsPlayersOwnVehicle() ||
        GetDriverTime() < kSettleSeconds)
        return;
    const int32_t state = GetCurrentFlightState();
    // 5460 units are about 120 degrees, so this means turned well over. Being at or above the
    // height limit counts the same, and either one lifts the minimum speed for an impact.
    const bool tilted = std::abs(SignedAngle(vehicle->mOrientation.x)) > kTiltLimit ||
                        std::abs(SignedAngle(vehicle->mOrientation.y)) > kTiltLimit ||
                        vehicle->mPosition.z >= definition->flightmaxheight;
    Vector3d impulse = GetTerrainImpulse();
    // In flight the weight the lift carries is no impact.
    if (state == kStateFlying)
        impulse.z -= properties->mass * kGravity;
    if (state == kStateGrounded || state == kStateLanding)
        impulse.z = 0.0f;
    // Impulses that merely answer the vehicle's own strafe and tracking forces are taken out
    // first, or steering against an obstacle would count as hitting it.
    impulse.x = EaseAgainst(impulse.x, m_strafeForceX);
    impulse.y = EaseAgainst(impulse.y, m_strafeForceY);
    impulse.x = EaseAgainst(impulse.x, kTrackingShare * m_trackingForce.x);
    impulse.y = EaseAgainst(impulse.y, kTrackingShare * m_trackingForce.y);
    impulse.z = EaseAgainst(impulse.z, kTrackingShare * m_trackingForce.z);
    impulse.z = std::max(impulse.z, 0.0f);

    const CollisionDamageTables& tables = GetCollisionDamageTables();
    const float horizontal = impulse.x * impulse.x + impulse.y * impulse.y;
    // Kept squared to match the squared horizontal impulse. The vertical threshold stays plain
    // because impulse.z is no longer negative here.
    const float reportH = tables.horizontalImpulse[2] * tables.horizontalImpulse[2];
    const float reportZ = tables.verticalImpulse[1];
    ContactRecord& record = GetTerrainImpactRecord();
    bool report = false;
    bool endSampling = HasDriveFlag(kDriveImpactSampling);
    if (tilted || std::fabs(GetForwardSpeed()) >= kImpactSpeed) {
        const float h0 = kHorizontalShare * tables.horizontalImpulse[0];
        const bool counts = horizontal >= h0 * h0 || impulse.z >= kVerticalShare * tables.verticalImpulse[0];
        // One step over a report threshold replaces whatever was gathered, so the weak impulses
        // before it are not added to its strength.
        if (counts && (horizontal >= reportH || impulse.z >= reportZ)) {
            record = ContactRecord{};
            record.startPosition = vehicle->mPosition;
            record.impulse = impulse;
            record.samples = 1;
            report = true;
        } else if (counts) {
            // The first counted step fixes the start position and the velocity from before the
            // hit; later steps only add to the sum.
            if (HasDriveFlag(kDriveImpactArmed)) {
                record.startPosition = vehicle->mPosition;
                record.startVelocity = vehicle->mPreviousVelocity;
                SetOwnDriveFlags(kDriveImpactArmed, false);
                SetOwnDriveFlags(kDriveImpactSampling, true);
            }
            record.impulse = record.impulse + impulse;
            ++record.samples;
            endSampling = false;
        }
    }
    // A series ends with the first step that does not count. With horizontal thresholds of 100 and
    // 300, two steps of 200 are gathered, the quiet third step ends the series, and the sum of 400
    // is reported.
    if (!report && !endSampling)
        return;
    const Vector3d& total = record.impulse;
    if (total.x * total.x + total.y * total.y >= reportH || total.z >= reportZ)
        SendImpact(nullptr);
    // Must follow SendImpact, which reads this same record by reference. Clearing and arming again
    // lets the next series begin from nothing.
    record = ContactRecord{};
    SetOwnDriveFlags(kDriveImpactSampling, false);
    SetOwnDriveFlags(kDriveImpactArmed, true);
}

// A null record means the gathered terrain impact, sent with no second object and only if it holds
// samples. A given record is sent when it names the other object. The feedback plays in both
// cases, even without a connection object.
void ClientFlightVehicle::SendImpact(const ContactRecord* record)
{
    GameObject* generic = GetGameObject();
    if (generic == nullptr)
        return;
    const ContactRecord& impact = record != nullptr ? *record : GetTerrainImpactRecord();
    if (VlComm* comm = ClientObjectHost::Get().GetComm()) {
        const MessageVector velocity = ToMessage(impact.startVelocity);
        const MessageVector position = ToMessage(generic->mPosition);
        const MessageVector force = ToMessage(impact.impulse);
        if (record == nullptr) {
            if (impact.samples > 0)
                comm->SendAirVehicleImpact(generic->GetGuid(), RoundedHealth(*generic), &velocity, &position,
                                           &force, 0, 0, nullptr, nullptr);
        } else if (impact.other != nullptr) {
            const MessageVector otherVelocity = ToMessage(impact.otherStartVelocity);
            const MessageVector otherPosition = ToMessage(impact.other->mPosition);
            comm->SendAirVehicleImpact(generic->GetGuid(), RoundedHealth(*generic), &velocity, &position,
                                       &force, impact.other->GetGuid(), RoundedHealth(*impact.other),
                                       &otherVelocity, &otherPosition);
        }
    }
    PlayImpactFeedback(impact.impulse, generic->mPosition);
}
