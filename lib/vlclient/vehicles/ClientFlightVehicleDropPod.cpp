// The drop pod: its launch (by the server or offline), the free fall inside the flight step, the touchdown,
// the auto-dismount, the effects and sounds of the fall and the occupant's cinematic camera.
#include "vlclient/vehicles/ClientFlightVehicleDropPod.h"

#include "game_objects/definitions/ClientFlightVehicleProperties.h"
#include "game_objects/definitions/ClientVehicleSeatProperties.h"
#include "game_objects/model/FlightVehicle.h"
#include "game_objects/model/GOS_IsCloaking.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/Vehicle.h"
#include "game_objects/model/VehicleKind.h"
#include "game_objects/model/VehicleSeat.h"
#include "physics/Physics.h"
#include "utils/LogSink.h"
#include "utils/SinCosTables.h"
#include "utils/Timer.h"
#include "vlclient/comm/VlComm.h"
#include "vlclient/objects/ClientObjectHost.h"
#include "vlclient/shell/Audio.h"
#include "vlclient/shell/CameraManager.h"
#include "vlclient/vehicles/EffectHardpointSet.h"
#include "vlclient/vehicles/SafeDiv.h"
#include "vlengine/WorldEngine.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace {

using PodRecord = ClientFlightVehicle::DropPodRecord;

constexpr const char* kPodLogCategory = "ClientFlightVehicle";
constexpr float kPodGravity = 9.81f;
// Half of 9.81, for the distance fallen in t seconds: 4.905 times t squared.
constexpr float kPodHalfGravity = 4.905f;
// A full turn is 16384 units, so one degree is 16384 / 360 = 45.51 units.
constexpr float kPodDegreesToUnits = 45.511112f;
// The same scale for radians: 16384 / 6.28319 = 2607.59 units.
constexpr float kPodRadiansToUnits = 2607.5945f;
// Wraps an angle into one turn of 0 to 16383: 16390 becomes 6 and -1 becomes 16383.
constexpr int32_t kPodAngleMask = 0x3FFF;
// Smoke trails the pod this high above its landing height.
constexpr float kPodSmokeHeight = 525.0f;
constexpr float kPodFade = 0.2f;
constexpr float kPodSmokeOffFade = 1.0f;
constexpr float kPodThrustFade = 0.5f;
constexpr float kPodContrailOffFade = 1.75f;
constexpr float kPodMinimumLevelStep = 10.0f;
constexpr float kPodSoftLandingShare = 0.1f;
constexpr float kPodDescentShareLimit = 0.75f;
// The camera closes in on a pod that waits for its map in this many steps.
constexpr int32_t kPodCameraSteps = 27;
// A quarter turn of 16384 units, which is straight down, since positive pitch looks down here.
constexpr int32_t kPodCameraLookDown = 4096;
constexpr float kPodWobbleRate = 0.016667f;
// The occupant's orbit of a grounded pod sits this much above the pod.
constexpr float kPodGroundedCameraRise = 1.6f;
// The offline pod's seat whose occupant watches the fall without the interface.
constexpr const char* kPodPassengerSeat = "passenger";
// The surfaces of the spray: dirt, grass, snow.
constexpr int32_t kPodSprayDirt = 0;
constexpr int32_t kPodSprayGrass = 1;
constexpr int32_t kPodSpraySnow = 6;
constexpr uint32_t kPodSurfaceRayFlags = 7;
constexpr int32_t kPodTerrainSurfaceType = 1;
// How far below the terrain height the first surface ray reaches; the second, used if the first
// hits nothing, goes down to kPodRayFar.
constexpr float kPodRayNear = 10.0f;
constexpr float kPodRayFar = 60.0f;
// The sounds.
constexpr int32_t kPodOnce = 1;
constexpr int32_t kPodEndless = 0;
constexpr int32_t kPodOwnPriority = 4000;
constexpr int32_t kPodOtherPriority = 1000;
constexpr float kPodReentryRange = 10.0f;
constexpr float kPodRetroNear = 12.0f;
constexpr float kPodLandingNear = 5.0f;
constexpr float kPodSoundFar = 75.0f;
constexpr uint32_t kPodLoopFadeMs = 2000;
// One divided by kPodLoopFadeMs, so a fade covers the whole volume range in exactly that time:
// 2000 * 0.0005 = 1. Change the two together.
constexpr float kPodLoopFadePerMs = 0.0005f;
// The avatar's own "Use Item" action, which takes it out of the pod.
constexpr int32_t kPodActionUseItem = 27;

bool PodIsFinite(const Vector3d& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

int32_t PodRnd(float value)
{
    // Values beyond the integers are no angles: they count as none.
    return std::isfinite(value) && std::fabs(value) < 1.0e9f ? static_cast<int32_t>(std::lround(value)) : 0;
}

// Moves an angle toward zero by at most step, taking the shorter way round, and stops at zero. The
// result is signed and not wrapped: 16000 counts as -384 and a step of 100 gives -284, while 50
// with the same step gives 0.
int32_t PodStepToward(int32_t value, int32_t step)
{
    const int32_t signedValue = (value & kPodAngleMask) >= 8192 ? (value & kPodAngleMask) - 16384 : (value & kPodAngleMask);
    if (signedValue > 0)
        return std::max(signedValue - step, 0);
    return std::min(signedValue + step, 0);
}

uint32_t PodNowMs()
{
    Timer* timer = Timer::Instance();
    return timer != nullptr ? timer->GetMilliseconds() : 0;
}

// A clock stamp that is never the "not set" 0.
uint32_t PodStamp() { return std::max<uint32_t>(PodNowMs(), 1); }

AudioVector PodToAudio(const Vector3d& v) { return {v.x, v.y, v.z}; }

// The angles of the camera at from looking at to.
EulerAngles16 PodLookAt(const Vector3d& from, const Vector3d& to)
{
    const Vector3d u = (to - from).Normalized();
    // Rounding can push the component slightly past 1, where asin gives no number, hence the
    // clamp. Looking straight down, the component is -1 and the pitch becomes +4096.
    const float pitch = -std::asin(std::clamp(u.z, -1.0f, 1.0f));
    const float yaw = std::atan2(u.y, u.x);
    return {0, PodRnd(pitch * kPodRadiansToUnits), PodRnd(yaw * kPodRadiansToUnits) & kPodAngleMask};
}

std::minstd_rand& PodHeadingSource()
{
    // One generator, seeded once on first use and kept for the whole run, so later launches
    // continue its sequence.
    static std::minstd_rand source{std::random_device{}()};
    return source;
}

} // namespace

// Starts a fall with values given from outside. It returns false, with the pod untouched, if there
// is no pod record or a vector is not finite. The physics may not exist yet, so it is not placed
// here; DropPodStep does that later from the stored launch values.
bool ClientFlightVehicle::SetDropPodLaunch(const Vector3d& direction, const Vector3d& position,
                                           const Vector3d& cameraPoint, const EulerAngles16& cameraAngles,
                                           const EulerAngles16& launchAngles)
{
    if (m_dropPod == nullptr)
        return false;
    if (!PodIsFinite(direction) || !PodIsFinite(position) || !PodIsFinite(cameraPoint)) {
        LogWrite(LOG_ERROR, kPodLogCategory, "SetDropPodLaunch", "Refused a drop-pod launch with a non-finite value (guid %u)",
                 static_cast<unsigned>(GetGuid()));
        return false;
    }
    PodRecord& pod = *m_dropPod;
    // Sounds, the landing mark in DropPodStep and the auto-dismount depend on this mark.
    pod.Set(PodRecord::kArmed, true);
    // The squares are taken in double because those of large floats would overflow: 1e30 squared
    // does not fit a float.
    const double x = direction.x;
    const double y = direction.y;
    const double z = direction.z;
    const double length = std::sqrt(x * x + y * y + z * z);
    // A direction of (0, 3, -4) has length 5 and becomes (0, 0.6, -0.8). A zero direction stays
    // zero rather than being divided by zero.
    pod.fallDirection = length > 0.0 ? Vector3d{static_cast<float>(x / length), static_cast<float>(y / length),
                                                static_cast<float>(z / length)}
                                     : Vector3d{};
    pod.cameraPoint = cameraPoint;
    pod.cameraAngles = cameraAngles;
    pod.launchAngles = launchAngles;
    // The spin starts from the launch heading, so the pod does not jump to another heading in its
    // first falling step.
    pod.spinYaw = launchAngles.z;
    pod.launchPosition = position;
    if (GameObject* generic = GetGameObject())
        generic->SetPosition(position);
    SetFlightState(kStateDropPodFalling);
    SetStateFlag(kStateZoneMarkersRefresh, true);
    // Asks DropPodStep to bring the physics to the launch position and angles before the fall is
    // computed.
    pod.Set(PodRecord::kPlacementPending, true);
    return true;
}

void ClientFlightVehicle::StartFreeFall(const Vector3d& direction, const Vector3d& position,
                                        const Vector3d& cameraPoint, const Vector3d& cameraAngles,
                                        const Vector3d& launchAngles)
{
    // The angle vectors are already in angle units and are only rounded, not converted from
    // degrees. A component that is not finite becomes 0.
    const auto angles = [](const Vector3d& v) { return EulerAngles16{PodRnd(v.x), PodRnd(v.y), PodRnd(v.z)}; };
    SetDropPodLaunch(direction, position, cameraPoint, angles(cameraAngles), angles(launchAngles));
}

// Launches the pod without a server: it picks a random heading, works back from the drop point to
// a start in the air, and derives the fall direction, the camera and the tilt from that. It does
// nothing while connected, where SetDropPodLaunch supplies these values.
void ClientFlightVehicle::LaunchDropPod()
{
    ClientObjectHost& host = ClientObjectHost::Get();
    Physics* physics = GetPhysics();
    GameObject* generic = GetGameObject();
    const ClientFlightVehicleProperties* definition = GetFlightDefinition();
    if (host.IsConnected() || m_dropPod == nullptr || physics == nullptr || generic == nullptr ||
        definition == nullptr)
        return;
    float dropX = 0.0f;
    float dropY = 0.0f;
    if (!host.GetDropPodPoint(dropX, dropY) || !std::isfinite(dropX) || !std::isfinite(dropY)) {
        LogWrite(LOG_ERROR, kPodLogCategory, "LaunchDropPod", "No drop point to launch the drop pod toward");
        return;
    }
    Vehicle* vehicle = GetVehicle();
    VehicleSeat* passenger = vehicle != nullptr ? vehicle->FindSeatByName(kPodPassengerSeat) : nullptr;
    if (passenger != nullptr && passenger->mOccupant != nullptr && passenger->mOccupant == host.GetPlayerObject())
        host.HideInterface();
    PodRecord& pod = *m_dropPod;
    pod.Set(PodRecord::kArmed, true);
    // The height is filled in after the ground query: the target is the pod's landing height,
    // flightminheight above the ground, and not the ground itself.
    Vector3d target{dropX, dropY, 0.0f};
    target.z = GetGroundHeight(target, true) + definition->flightminheight;

    const int32_t heading = static_cast<int32_t>(PodHeadingSource()() & kPodAngleMask);
    // The slant of the fall, measured from the vertical: 30 degrees is 1365 units.
    const int32_t a = PodRnd(definition->flightfreefalldropangle * kPodDegreesToUnits);
    const float height = definition->flightfreefalldropheight;
    const float sinA = SinCosTables::sine[a & SinCosTables::kMask];
    const float cosA = SinCosTables::cosine[a & SinCosTables::kMask];
    // The sideways distance between start and target is the tangent of the slant times the height:
    // at 45 degrees and height 1000 the pod starts 1000 to the side.
    const float reach = SafeDiv(sinA, cosA, 0.0f) * height;
    const Vector3d along{SinCosTables::cosine[heading], SinCosTables::sine[heading], 0.0f};
    const Vector3d start{target.x + along.x * reach, target.y + along.y * reach, target.z + height};
    // With heading 0, a reach of 1000 and a height of 1000, this is about (-0.707, 0, -0.707):
    // from the start down to the target.
    pod.fallDirection = (target - start).Normalized();

    if (definition->flightfreefallcinematiccamera) {
        // The camera stands on the same side as the start but a camera radius further out.
        const float out = definition->flightfreefallcameraradius + reach;
        pod.cameraPoint = {target.x + along.x * out, target.y + along.y * out,
                           target.z + definition->flightfreefallcinematiccameraheight};
        const Vector3d toStart = start - pod.cameraPoint;
        const float horizontal = std::sqrt(toStart.x * toStart.x + toStart.y * toStart.y);
        const float ratio = std::clamp(SafeDiv(horizontal, toStart.Length(), 1.0f), -1.0f, 1.0f);
        // The pitch is the angle of the line to the start above the horizontal, negative because
        // it looks up: 30 horizontal over a length of 50 gives 0.927 radians, or -2418 units.
        pod.cameraAngles = {0, PodRnd(-std::acos(ratio) * kPodRadiansToUnits), heading};
    }
    const float sinH = SinCosTables::sine[heading];
    const float cosH = SinCosTables::cosine[heading];
    // The slant is shared between the first two angles according to the heading. At heading 0 all
    // of it goes into the second; at a quarter turn, 4096, all of it goes into the first with its
    // sign reversed.
    pod.launchAngles = {-PodRnd(static_cast<float>(a) * sinH), PodRnd(static_cast<float>(a) * cosH), heading};
    pod.spinYaw = heading;
    pod.launchPosition = start;
    generic->SetPosition(start);
    // The physics is known to exist here, so it is placed at once and kPlacementPending is not
    // needed.
    physics->WarpToPosition(start);
    physics->SetPosition(start);
    physics->WarpToOrientation(pod.launchAngles);
    physics->SetOrientation(pod.launchAngles);
    SetFlightState(kStateDropPodFalling);
    SetStateFlag(kStateZoneMarkersRefresh, true);
}

// Computes one simulation step of a pod that is driven on this client. The caller's velocity and
// angles are read and replaced, held is set while the pod must hang still, and the result is the
// upward force to apply: zero in the fall, the pod's weight when hanging or close to the ground.
float ClientFlightVehicle::DropPodStep(const Vector3d& position, EulerAngles16& angles, Vector3d& wanted, bool& held,
                                       float dt)
{
    ClientObjectHost& host = ClientObjectHost::Get();
    Physics* physics = GetPhysics();
    GameObject* generic = GetGameObject();
    const ClientFlightVehicleProperties* definition = GetFlightDefinition();
    if (m_dropPod == nullptr || generic == nullptr || definition == nullptr)
        return 0.0f;
    PodRecord& pod = *m_dropPod;
    if (pod.Has(PodRecord::kPlacementPending)) {
        if (physics != nullptr) {
            physics->WarpToPosition(pod.launchPosition);
            physics->SetPosition(pod.launchPosition);
            physics->SetOrientation(pod.launchAngles);
            pod.Set(PodRecord::kPlacementPending, false);
        } else {
            // Without physics the placement stays pending, so the pod is held and the placement is
            // tried again in the next step.
            held = true;
        }
    }
    const float mass = physics != nullptr && physics->GetTotalMass() > 0.0f ? physics->GetTotalMass()
                                                                            : definition->mass;
    // Until the map is ready there is no ground to fall to, so the pod hangs at its launch
    // position. The returned force equals its weight: a mass of 200 gives 1962.
    if (host.IsMapLoadPending() || !host.IsMapLoaded()) {
        wanted = {};
        held = true;
        if (physics != nullptr)
            physics->WarpToPosition(pod.launchPosition);
        generic->SetPosition(pod.launchPosition);
        return mass * kPodGravity;
    }
    // Marks the pod as simulated here, which gives its sounds the higher priority and the re-entry
    // sound. RemoteDropPodStep clears it.
    pod.Set(PodRecord::kDrivenHere, true);
    const float ground = GetGroundHeight(position, true);
    const float floor = ground + definition->flightminheight;
    // The height still to fall, measured to the landing height rather than to the ground.
    const float d = position.z - floor;
    // The levelling step grows with the frame time but is at least 10 units: an increment of 10
    // over 0.05 seconds gives about 45.5, while over 0.005 seconds it would give 4.6 and is raised
    // to 10.
    const float levelStep =
        std::max(kPodMinimumLevelStep, dt * definition->flightlandingpitchincrement * 91.022224f);

    EffectHardpointSet* effects = GetHardpoints();
    if (effects != nullptr) {
        if (d > kPodSmokeHeight)
            effects->StartEffect(EffectHardpointSet::kSmoke, kPodFade);
        else
            effects->StopEffect(EffectHardpointSet::kSmoke, kPodSmokeOffFade);
    }

    float lift = 0.0f;
    // Looks one step ahead to decide between falling and touching down. With 2 left to fall, a
    // speed of -60 and dt 0.02, the sum is -1.2 + 2 - 0.098, above zero, so the pod still falls.
    // With 1 left it is -0.298 and the landing begins before the pod passes its landing height.
    if (dt * wanted.z + d - dt * kPodHalfGravity > 0.0f) {
        // Falling: the pod spins about the upright while tilted by its launch angles.
        pod.spinYaw = (pod.spinYaw + PodRnd(dt * definition->flightfreefallrotationspeed * kPodDegreesToUnits)) & kPodAngleMask;
        Matrix tilt;
        Matrix spin;
        Matrix both;
        // The launch heading is left out of the tilt because spinYaw already carries the heading.
        MatrixFromAngles16(tilt, {pod.launchAngles.x, pod.launchAngles.y, 0});
        MatrixFromAngles16(spin, {0, 0, pod.spinYaw});
        // The tilt comes first in the product and the spin second; swapping them would give a
        // different attitude.
        Matrix::Multiply(tilt, spin, both);
        MatrixToAngles16(both, angles.x, angles.y, angles.z);

        const float k = std::clamp(SafeDiv(position.z, floor, 1.0f), 0.75f, 1.0f);
        const float speed = generic->mVelocity.Length();
        // The speed is kept but turned back onto the fall direction, so disturbances do not push
        // the pod off its line. A speed that is not finite restarts the fall from zero.
        wanted = std::isfinite(speed) ? pod.fallDirection.Scaled(speed) : Vector3d{};
        wanted.z -= dt * k * kPodGravity;
        if (effects != nullptr) {
            effects->StartEffect(EffectHardpointSet::kContrail, kPodFade);
            // Fires the retro thrust when the landing height is no more than two seconds away at
            // the present speed: at -50 that is from 100 down.
            if (wanted.z * 2.0f + d <= 0.0f) {
                effects->StartEffect(EffectHardpointSet::kThrust1, kPodThrustFade);
                // Besides the effects, this mark starts the tail-off sound in DropPodSounds and
                // brings the camera closer in GetDropPodEyePoint.
                pod.Set(PodRecord::kRetroStop, true);
                effects->StopEffect(EffectHardpointSet::kExhaust, kPodFade);
            } else {
                effects->StartEffect(EffectHardpointSet::kExhaust, kPodFade);
            }
            // The spray starts within one second of the landing height, and only if none of the
            // three kinds is active, so the surface is not looked up again in each step while one
            // plays.
            if (d + wanted.z <= 0.0f && !effects->IsEffectActive(EffectHardpointSet::kDirtSpray) &&
                !effects->IsEffectActive(EffectHardpointSet::kGrassSpray) &&
                !effects->IsEffectActive(EffectHardpointSet::kSnowSpray)) {
                const int32_t surface = DropSurfaceKind();
                effects->StartEffect(surface == kPodSprayGrass  ? EffectHardpointSet::kGrassSpray
                                     : surface == kPodSpraySnow ? EffectHardpointSet::kSnowSpray
                                                             : EffectHardpointSet::kDirtSpray,
                                     kPodFade);
            }
        }
    } else {
        // Touching down: level out and settle.
        if (pod.Has(PodRecord::kArmed))
            pod.Set(PodRecord::kLanded, true);
        const auto step = static_cast<int32_t>(levelStep);
        // Roll and pitch go to zero in steps; the heading is not levelled.
        angles.x = PodStepToward(angles.x, step);
        angles.y = PodStepToward(angles.y, step);
        if (effects != nullptr) {
            effects->StopEffect(EffectHardpointSet::kContrail, kPodContrailOffFade);
            effects->StartEffect(EffectHardpointSet::kThrust1, kPodThrustFade);
            effects->StopEffect(EffectHardpointSet::kExhaust, kPodFade);
        }
        float m = kPodSoftLandingShare;
        // Close to the ground the force carries the whole weight and the pod sinks at a tenth of
        // its descent rate. Higher up there is no lift, it sinks at up to three quarters of the
        // rate and goes on turning.
        if (definition->flightheightforsoftlanding >= position.z - ground) {
            lift = mass * kPodGravity;
        } else {
            m = std::min(SafeDiv(position.z, floor, kPodDescentShareLimit), kPodDescentShareLimit);
            angles.z = (angles.z + PodRnd(m * levelStep)) & kPodAngleMask;
        }
        // For a descent rate of 20 this is -2 in the soft landing and at most 15 downward before
        // it.
        wanted.z = -(m * definition->flightrateofdescent);
    }
    const float radius = generic->mProperties != nullptr ? generic->mProperties->radius : 0.0f;
    // The sounds come from one object radius above the pod's position. They are advanced last, so
    // they see the retro and landing marks set in this step.
    DropPodSounds({generic->mPosition.x, generic->mPosition.y, generic->mPosition.z + radius});
    return lift;
}

// Follows a pod that is moved from elsewhere. It takes position, velocity and flight state as they
// are and derives the effects, the marks and the sounds, without moving the pod.
void ClientFlightVehicle::RemoteDropPodStep()
{
    GameObject* generic = GetGameObject();
    const ClientFlightVehicleProperties* definition = GetFlightDefinition();
    if (m_dropPod == nullptr || generic == nullptr || definition == nullptr)
        return;
    PodRecord& pod = *m_dropPod;
    pod.Set(PodRecord::kDrivenHere, false);
    const Vector3d position = generic->mPosition;
    const float d = position.z - (GetGroundHeight(position, true) + definition->flightminheight);
    const int32_t state = GetCurrentFlightState();
    if (EffectHardpointSet* effects = GetHardpoints()) {
        if (d > kPodSmokeHeight)
            effects->StartEffect(EffectHardpointSet::kSmoke, kPodFade);
        else
            effects->StopEffect(EffectHardpointSet::kSmoke, kPodSmokeOffFade);
        if (d > 0.0f && state != kStateGrounded) {
            effects->StartEffect(EffectHardpointSet::kContrail, kPodFade);
            // The vertical speed is taken as the speed times the downward part of the fall
            // direction: 80 with -0.9 is -72, so the thrust fires from 144 above the landing
            // height.
            if (generic->mVelocity.Length() * pod.fallDirection.z * 2.0f + d <= 0.0f) {
                effects->StartEffect(EffectHardpointSet::kThrust1, 0.0f);
                pod.Set(PodRecord::kRetroStop, true);
                effects->StopEffect(EffectHardpointSet::kExhaust, kPodFade);
            }
        }
        // The landing height can be reached before the flight state says grounded; this span marks
        // the landing and shows the thrust.
        if (d <= 0.0f && state != kStateGrounded) {
            pod.Set(PodRecord::kLanded, true);
            effects->StopEffect(EffectHardpointSet::kContrail, kPodContrailOffFade);
            effects->StopEffect(EffectHardpointSet::kExhaust, kPodFade);
            effects->StartEffect(EffectHardpointSet::kThrust1, 0.0f);
        }
        if (state == kStateGrounded)
            effects->StopAllEffects();
    }
    const float radius = generic->mProperties != nullptr ? generic->mProperties->radius : 0.0f;
    DropPodSounds({position.x, position.y, position.z + radius});
}

// Picks the spray for the ground under the pod. Grass is the answer whenever the ground cannot be
// determined or is not terrain; terrain gives snow or, for everything else, dirt.
int32_t ClientFlightVehicle::DropSurfaceKind()
{
    GameObject* generic = GetGameObject();
    WorldEngine* world = ClientObjectHost::Get().GetWorldEngine();
    if (generic == nullptr || world == nullptr)
        return kPodSprayGrass;
    const Vector3d at = generic->mPosition;
    const float terrain = GetGroundHeight(at, true);
    WorldRayHit hit;
    // The longer ray is cast only if the shorter one hits nothing.
    if (!world->RaytraceHit(at, {at.x, at.y, terrain - kPodRayNear}, generic->GetGuid(), kPodSurfaceRayFlags, hit) &&
        !world->RaytraceHit(at, {at.x, at.y, terrain - kPodRayFar}, generic->GetGuid(), kPodSurfaceRayFlags, hit))
        return kPodSprayGrass;
    if (hit.surfaceType != kPodTerrainSurfaceType)
        return kPodSprayGrass;
    return TerrainSurfaceKind(TerrainSurfaceNameAt(at).Text()) == kSurfaceSnow ? kPodSpraySnow : kPodSprayDirt;
}

// Ends the fall: sets the grounded state, reports it, stops the pod and starts the dismount timer.
// It acts only from the falling state, so a second call after the landing does nothing.
void ClientFlightVehicle::DropPodTouchdown()
{
    Vehicle* vehicle = GetVehicle();
    const ClientFlightVehicleProperties* definition = GetFlightDefinition();
    if (m_dropPod == nullptr || vehicle == nullptr || definition == nullptr ||
        GetCurrentFlightState() != kStateDropPodFalling)
        return;
    // Set before the report below, because the message reads the current flight state and has to
    // carry the grounded one.
    SetFlightState(kStateGrounded);
    if (VlComm* comm = ClientObjectHost::Get().GetComm()) {
        GOS_IsCloaking* cloak = GOS_IsCloaking::From(vehicle->mStates.GetState(kStateCloaking));
        // The level travels as one byte, so it is limited to 0 to 255 before the conversion; 300
        // would otherwise wrap to 44.
        const auto cloakValue = static_cast<uint8_t>(cloak != nullptr ? std::clamp(cloak->GetLevel(), 0, 255) : 0);
        comm->SendVehicleState(vehicle->GetGuid(), GetAgreementId(), vehicle->GetPosition(), vehicle->GetAngles(),
                               vehicle->mSteeringInput, vehicle->mBrake, vehicle->GetVelocity(),
                               GetCurrentFlightState(), vehicle->IsCloaking(), cloakValue, vehicle->mAutoDrivePath,
                               vehicle->GetHitMask());
    }
    SetFlightSpeed(0.0f);
    // The occupant is let out after the class's time whether or not the pod has effects to stop: a pod
    // drawn without them (or not drawn at all) would otherwise keep him inside for good.
    if (m_dropPod->Has(PodRecord::kArmed))
        m_dropPod->autoDismountTimer = definition->flightdroppodautodismounttime;
    if (EffectHardpointSet* effects = GetHardpoints()) {
        effects->StopEffect(EffectHardpointSet::kThrust1, kPodThrustFade);
        effects->StopEffect(EffectHardpointSet::kThrust2, kPodThrustFade);
        effects->StopEffect(EffectHardpointSet::kThrust3, kPodThrustFade);
        effects->StopEffect(EffectHardpointSet::kExhaust, kPodFade);
    }
}

void ClientFlightVehicle::UpdateDropPod(float seconds)
{
    if (m_dropPod == nullptr)
        return;
    PodRecord& pod = *m_dropPod;
    // A pod is held in the simulation wherever it falls.
    if (Physics* physics = GetPhysics(); physics != nullptr && physics->HasReleaseMark())
        physics->SetReleaseMark(false);
    // Stored before the early return because the falling camera uses it as its frame time. A time
    // that is not finite counts as zero, which keeps it out of the camera's timers.
    pod.lastFrameSeconds = std::isfinite(seconds) ? seconds : 0.0f;
    // Written as "not greater than zero" so that a timer that is not a number also counts as not
    // running.
    if (GetCurrentFlightState() != kStateGrounded || !(pod.autoDismountTimer > 0.0f))
        return;
    // The timer drops to zero or below only once, and the test above stops later frames from
    // coming here, so the action is pressed a single time.
    pod.autoDismountTimer -= pod.lastFrameSeconds;
    if (pod.autoDismountTimer > 0.0f)
        return;
    Vehicle* vehicle = GetVehicle();
    GameObject* occupant = vehicle != nullptr ? vehicle->GetSeatOccupant(0) : nullptr;
    // Only the local player's own avatar is let out here; a pod carrying somebody else runs its
    // timer down without an action.
    if (occupant != nullptr && occupant == ClientObjectHost::Get().GetPlayerObject() &&
        occupant->mClientObject != nullptr)
        occupant->mClientObject->OnActionPressed(kPodActionUseItem);
}

// Advances the pod's sounds one call at a time: first the re-entry sound, then a looping retro
// sound that fades in, a tail-off when the thrust fires, and a landing sound after which the loop
// fades out. The marks in the pod record make sure that the one-time sounds start once.
void ClientFlightVehicle::DropPodSounds(const Vector3d& position)
{
    ClientObjectHost& host = ClientObjectHost::Get();
    Audio* audio = host.GetAudio();
    if (m_dropPod == nullptr || audio == nullptr || host.IsSoundDisabled() || !PodIsFinite(position))
        return;
    PodRecord& pod = *m_dropPod;
    if (!pod.Has(PodRecord::kArmed))
        return;
    const bool own = pod.Has(PodRecord::kDrivenHere);
    const int32_t priority = own ? kPodOwnPriority : kPodOtherPriority;
    const AudioVector at = PodToAudio(position);
    const AudioVector still{0.0f, 0.0f, 0.0f};
    // The first call is used up by the re-entry sound even for a pod driven elsewhere, where
    // nothing is heard.
    if (!pod.Has(PodRecord::kReentryPlayed)) {
        pod.Set(PodRecord::kReentryPlayed, true);
        // Played at the listener's own position, so it sounds the same wherever the camera is.
        if (own)
            audio->Play3D(InternedName("droppod_reentry.wav"), kPodOnce, audio->GetListenerPosition(), kPodReentryRange,
                          1.0f, kPodOwnPriority);
        return;
    }
    if (pod.Has(PodRecord::kTailOffPlaying)) {
        // Voice 0 means the tail-off has ended. The playing mark stays set, which keeps it from
        // starting a second time.
        if (pod.tailOffVoice != 0) {
            if (audio->Is3DFinished(pod.tailOffVoice))
                pod.tailOffVoice = 0;
            else
                audio->Update3D(pod.tailOffVoice, at);
        }
    } else if (pod.Has(PodRecord::kRetroStop)) {
        pod.Set(PodRecord::kTailOffPlaying, true);
        pod.tailOffVoice = audio->Play3DSample(InternedName("droppod_retro_tailoff.wav"), kPodOnce, at, still, kPodRetroNear,
                                               kPodSoundFar, 1.0f, priority);
    }
    if (pod.Has(PodRecord::kLanded) && !pod.Has(PodRecord::kLandingPlayed)) {
        pod.Set(PodRecord::kLandingPlayed, true);
        audio->Play3DSample(InternedName("droppod_complete.wav"), kPodOnce, at, still, kPodLandingNear, kPodSoundFar, 1.0f,
                            priority);
        // The stamp also starts the fade-out of the loop below and must therefore not be 0.
        pod.landingSoundMs = PodStamp();
    }
    if (pod.retroLoopVoice == 0) {
        // After the landing no new loop is started, which also keeps the loop from returning once
        // it has faded out and been stopped.
        if (pod.landingSoundMs != 0)
            return;
        // Starts silent; the calls that follow raise the volume over the fade time.
        pod.retroLoopVoice = audio->Play3DSample(InternedName("droppod_retro_loop.wav"), kPodEndless, at, still,
                                                 kPodRetroNear, kPodSoundFar, 0.0f, priority);
        // The start is stamped once, so if no voice was obtained and the loop is tried again, the
        // fade still counts from the first attempt.
        if (pod.retroLoopStartMs == 0)
            pod.retroLoopStartMs = PodStamp();
        return;
    }
    const uint32_t now = PodNowMs();
    if (pod.landingSoundMs != 0) {
        // Unsigned subtraction stays right when the clock wraps: from 4294966796 to 500 is 1000
        // milliseconds.
        const uint32_t since = now - pod.landingSoundMs;
        if (since > kPodLoopFadeMs) {
            audio->Stop3D(pod.retroLoopVoice);
            pod.retroLoopVoice = 0;
            return;
        }
        // Half a second after the landing the volume is 1 - 500 * 0.0005 = 0.75.
        audio->Set3DSoundVolume(pod.retroLoopVoice, 1.0f - static_cast<float>(since) * kPodLoopFadePerMs);
    } else if (pod.retroLoopStartMs != 0) {
        const uint32_t since = now - pod.retroLoopStartMs;
        if (since <= kPodLoopFadeMs) {
            audio->Set3DSoundVolume(pod.retroLoopVoice, static_cast<float>(since) * kPodLoopFadePerMs);
        } else {
            // Zero marks the fade-in as finished, so the volume is not set again until the
            // landing.
            pod.retroLoopStartMs = 0;
            audio->Set3DSoundVolume(pod.retroLoopVoice, 1.0f);
        }
    }
    audio->Update3D(pod.retroLoopVoice, at);
}

// Gives the camera for a falling pod, in stages: close by while the map loads, then at a fixed
// point, then flying after the pod, and finally in an orbit around it. Each call advances the
// camera's counters, timer and wobble, so it should run once per frame, after UpdateDropPod has
// stored the frame time. Outside the fall it returns false and leaves the outputs alone.
bool ClientFlightVehicle::GetDropPodEyePoint(Vector3d& position, EulerAngles16& angles)
{
    GameObject* generic = GetGameObject();
    const ClientFlightVehicleProperties* definition = GetFlightDefinition();
    if (m_dropPod == nullptr || generic == nullptr || definition == nullptr ||
        GetCurrentFlightState() != kStateDropPodFalling)
        return false;
    PodRecord& pod = *m_dropPod;
    ClientObjectHost& host = ClientObjectHost::Get();
    const Vector3d at = generic->mPosition;
    const float radius = definition->flightfreefallcameraradius;
    // Without the cinematic camera the orbit is used from the start and the earlier stages are
    // skipped.
    bool follow = !definition->flightfreefallcinematiccamera;
    if (!follow && (host.IsMapLoadPending() || !host.IsMapLoaded())) {
        // Waiting for the map: the camera closes in on the hanging pod, looking down.
        const float share = static_cast<float>(pod.cameraStep) / static_cast<float>(kPodCameraSteps);
        // The point lies on the fall line, further along it with each step: at step 9 of 27 and a
        // drop height of 900 it is 300 from the pod.
        position = at + pod.fallDirection.Scaled(share * definition->flightfreefalldropheight);
        angles = {0, kPodCameraLookDown, 0};
        pod.cameraStep = std::min(pod.cameraStep + 1, kPodCameraSteps);
        return true;
    }
    if (!follow && at.z > pod.cameraPoint.z + radius) {
        // Watching the fall from the camera point; the player riding the pod sees it without the interface
        // once the camera has closed in.
        position = pod.cameraPoint;
        GameObject* player = host.GetPlayerObject();
        if (pod.cameraStep == kPodCameraSteps && player != nullptr && player->mParent == generic)
            host.HideInterface();
        // Also counted here, so a map that was ready from the start still reaches the last step
        // after 27 calls.
        pod.cameraStep = std::min(pod.cameraStep + 1, kPodCameraSteps);
        SetFreeFallWobble(false);
    } else if (!follow) {
        const float watch = definition->flightfreefallsecondstowatchbeforecatchup;
        const float catchUp = definition->flightfreefallsecondstocatchup;
        // The flight is planned once, in the first call where the pod is no longer more than a
        // radius above the camera point.
        if (pod.Has(PodRecord::kCatchUpUnplanned)) {
            // The camera flies from its point to where the pod will be, a radius above it, in the catch-up
            // time after the watch.
            pod.Set(PodRecord::kCatchUpUnplanned, false);
            const float total = watch + catchUp;
            const Vector3d v = generic->mVelocity;
            const Vector3d from = pod.cameraPoint;
            // Velocity is distance over catch-up time. With the pod at x 0 moving at 10, the
            // camera at -30, a watch of 1 second and a catch-up of 2, the pod will be at 30 and
            // the camera needs (30 + 30) / 2 = 30. The height adds back the camera's own drop,
            // 19.62 for 2 seconds, because the flight below subtracts it.
            pod.catchUpVelocity = {
                SafeDiv(at.x + total * v.x - from.x, catchUp, 0.0f),
                SafeDiv(at.y + total * v.y - from.y, catchUp, 0.0f),
                SafeDiv(radius + (at.z + total * v.z - kPodHalfGravity * total * total) - from.z +
                            kPodHalfGravity * catchUp * catchUp,
                        catchUp, 0.0f)};
            // A camera that stays at its point is preferred to a position that is not a number.
            if (!PodIsFinite(pod.catchUpVelocity))
                pod.catchUpVelocity = {};
        }
        pod.catchUpTimer += pod.lastFrameSeconds;
        // Negative during the watch, when the camera still stands at its point.
        const float flown = pod.catchUpTimer - watch;
        if (flown < 0.0f) {
            position = pod.cameraPoint;
        } else if (flown < catchUp) {
            SetFreeFallWobble(true);
            position = pod.cameraPoint + pod.catchUpVelocity.Scaled(flown);
            // The camera falls in an arc but stays at least a radius above the pod, so it does not
            // drop below it if the pod slows down.
            position.z = std::max(position.z - kPodHalfGravity * flown * flown, at.z + radius);
        } else {
            follow = true;
        }
    }
    if (follow) {
        // Turning the launch heading moves only the orbit: DropPodStep takes the tilt from the
        // other two launch angles and the spin from spinYaw.
        if (definition->flightfreefallcamerarotates)
            pod.launchAngles.z = (pod.launchAngles.z + PodRnd(pod.lastFrameSeconds *
                                                             definition->flightfreefallrotationspeed *
                                                             kPodDegreesToUnits)) &
                                 kPodAngleMask;
        if (pod.Has(PodRecord::kRetroStop)) {
            SetFreeFallWobble(false);
            // Counts up to 1 within one second of the retro thrust.
            pod.cameraCloseIn = std::min(pod.cameraCloseIn + pod.lastFrameSeconds, 1.0f);
        }
        // The orbit behind the pod's heading, as high as it is far.
        const float distance = radius * (1.0f - 0.5f * pod.cameraCloseIn);
        const int32_t yaw = pod.launchAngles.z & kPodAngleMask;
        position = {at.x - SinCosTables::cosine[yaw] * distance, at.y - SinCosTables::sine[yaw] * distance,
                    at.z + distance};
    }
    // Whichever stage chose the position, the camera faces the pod from it.
    angles = PodLookAt(position, at);
    if (IsFreeFallWobble()) {
        // The phase advances per call and not by the frame time: a frequency of 600 adds 10 units,
        // so one swing takes about 1638 calls.
        pod.yawPhase = (pod.yawPhase + PodRnd(definition->flightfreefallcamerayawfreq * kPodWobbleRate)) & kPodAngleMask;
        pod.pitchPhase = (pod.pitchPhase + PodRnd(definition->flightfreefallcamerapitchfreq * kPodWobbleRate)) & kPodAngleMask;
        // The amplitude is in degrees: 2 swings the view by up to 91 units to either side. It is
        // added after the look-at angles, which would otherwise replace it.
        angles.z += PodRnd(definition->flightfreefallcamerayawamp * kPodDegreesToUnits * SinCosTables::sine[pod.yawPhase]);
        angles.y +=
            PodRnd(definition->flightfreefallcamerapitchamp * kPodDegreesToUnits * SinCosTables::sine[pod.pitchPhase]);
    }
    return true;
}

// Chooses the occupant's view by flight state: the fall camera while falling, a view around the
// pod when grounded. In other states the position and angles stay as the caller passed them.
void ClientFlightVehicle::DropPodPassengerEyePoint(GameObject* occupant, Vector3d& position, EulerAngles16& angles)
{
    const int32_t state = GetCurrentFlightState();
    if (state == kStateDropPodFalling) {
        GetDropPodEyePoint(position, angles);
    } else if (state == kStateGrounded) {
        // The occupant's mount camera: around the pod, in the seat's sector of the pod's heading and at its
        // radius, facing the pod, at eye height.
        GameObject* generic = GetGameObject();
        Vehicle* vehicle = GetVehicle();
        VehicleSeat* seat = vehicle != nullptr && occupant != nullptr && occupant->mParent == generic
                                ? vehicle->GetSeatOfChild(occupant)
                                : nullptr;
        const auto* look =
            seat != nullptr ? dynamic_cast<const ClientVehicleSeatProperties*>(seat->GetProperties()) : nullptr;
        // Without a seat definition there is no sector or radius to place the camera by, so the
        // ordinary vehicle view is used.
        if (generic == nullptr || look == nullptr) {
            ClientVehicle::GetPassengerEyePoint(occupant, position, angles);
            return;
        }
        // Both values start at the pod's own pose because the sector is counted from the pod's
        // heading.
        position = generic->mPosition;
        angles = generic->mOrientation;
        CameraManager::OffsetViewpoint(position, angles, look->mountdismountsector, look->mountdismountradius);
        position.z += kPodGroundedCameraRise;
    }
}

void ClientFlightVehicle::UpdateOccupantViews(float seconds)
{
    // An ordinary flight vehicle keeps the general handling; for a pod that handling is not run at
    // all.
    if (m_dropPod == nullptr) {
        ClientVehicle::UpdateOccupantViews(seconds);
        return;
    }
    // A pod seats its occupant at once.
    if (GetEnteringOccupant() != nullptr)
        OccupantTurnedBack();
}

bool ClientFlightVehicle::HasCockpitView()
{
    // While an occupant is still entering a pod there is no cockpit view; UpdateOccupantViews ends
    // that phase.
    if (m_dropPod != nullptr && GetEnteringOccupant() != nullptr)
        return false;
    return ClientVehicle::HasCockpitView();
}
