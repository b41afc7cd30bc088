// The client vehicle's look where its wheels meet the world: the water spray of each wheel and side and the
// splash of a dive, the steering wheel and the wheel bones, the lights and exhaust by the drive's state, the
// underwater gauge, and a placed vehicle resting on the ground.
#include "vlclient/vehicles/ClientVehicle.h"

#include "game_engine/core/Matrix.h"
#include "game_objects/definitions/ClientVehicleProperties.h"
#include "game_objects/definitions/ClientWheelProperties.h"
#include "game_objects/definitions/VehicleProperties.h"
#include "game_objects/model/Building.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/Vehicle.h"
#include "game_objects/model/VehicleMountZone.h"
#include "physics/Physics.h"
#include "vlclient/game/WaterHeightManager.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/hud/HUDOxygenWindow.h"
#include "vlclient/objects/ClientObjectEngine.h"
#include "vlclient/objects/ClientObjectHost.h"
#include "vlclient/vehicles/ClientWheel.h"
#include "vlclient/vehicles/EffectHardpointSet.h"
#include "vlclient/vehicles/SafeDiv.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace {

// A wheel's wake fades in quickly and out slowly; a side's spray the same, faster.
constexpr float kWakeFadeIn = 0.6f;
constexpr float kWakeFadeOut = 1.2f;
constexpr float kSideSprayFadeIn = 0.5f;
constexpr float kSideSprayFadeOut = 0.25f;
constexpr float kSprayMovingSpeed = 1.0f;
constexpr float kInWaterForwardSpeed = 0.1f;
// A dive: faster than this, every side deep, nosing down or up by more than 90 units: a splash every 0.1 s.
constexpr float kSplashSpeed = 2.5f;
constexpr float kSplashInterval = 0.1f;
// 90 of the 16384 units in a full turn is just under two degrees.
constexpr int32_t kSplashPitch = 90;
// Corners 0 to 3 index the per-side arrays in UpdateWheelEffects and also the members of the
// kWaterSpray effect, so the two must stay in step.
constexpr int32_t kWheelSides = 4;
// Running lights by the drive's state.
constexpr float kLightFade = 0.2f;
constexpr float kStandingSpeed = 0.2f;
constexpr int32_t kRigMovingOut = 2;
constexpr int32_t kRigOut = 3;
// Gauge limits: shown between these shares of the life span under water.
constexpr float kGaugeLow = 0.01f;
constexpr float kGaugeHigh = 0.99f;
// Resting on the ground: the lift above it (vehicles of kind 8 rest higher), the probe offsets.
constexpr int32_t kHighRestKind = 8;
constexpr float kHighRestLift = 0.25f;
constexpr float kRestLift = 0.1f;
constexpr float kRestProbe = 0.45f;
// This is 16384 / (2 * pi), as a full turn is 16384 units: a quarter turn of pi / 2 becomes 4096.
constexpr double kRestRadiansToUnits = 2607.5945;
// And-ing with this wraps an angle into 0..16383, negative ones too: -10 becomes 16374.
constexpr int32_t kRestTurnMask = 16383;

// Maps any angle to -8192..8191 so that its size can be tested with abs: 16284 is above 8191 and
// becomes -100, while 100 stays 100.
int32_t SignedTurn(int32_t angle)
{
    angle &= kRestTurnMask;
    return angle > kRestTurnMask / 2 ? angle - (kRestTurnMask + 1) : angle;
}

} // namespace

// Works in two passes. The first measures each wheel against the water, drives that wheel's own
// wake and merges the result into its side; the second drives one spray per side and the splash
// from the merged flags.
void ClientVehicle::UpdateWheelEffects(float seconds)
{
    EffectHardpointSet* effects = m_hardpoints.get();
    Physics* physics = GetPhysics();
    GameObject* generic = GetGameObject();
    if (effects == nullptr || physics == nullptr || generic == nullptr)
        return;
    const WaterHeightManager& water = WaterHeightManager::Instance();
    const float speed = GetSpeed();
    // The flags are or-ed over the wheels, so where several wheels share a corner, one that
    // reaches a depth is enough for the whole side.
    std::array<bool, kWheelSides> wet{};
    std::array<bool, kWheelSides> deep{};
    std::array<bool, kWheelSides> veryDeep{};
    std::array<bool, kWheelSides> churning{};
    size_t physical = 0;
    size_t inWater = 0;
    for (const std::unique_ptr<ClientWheel>& wheel : m_wheels) {
        // A wheel bound to no physics model has no position to test. It is left out of the count
        // too, so it can't keep the in-water flag from being set.
        if (wheel == nullptr || (wheel->wheelModel == nullptr && wheel->boneModel == nullptr))
            continue;
        ++physical;
        const ClientWheelProperties* definition = wheel->GetDefinition();
        const float radius = definition != nullptr ? definition->radius : 1.0f;
        // The wake index counts from one and zero or less means no wake, hence the tests on member
        // and the member - 1 in the effect calls.
        const int32_t member = definition != nullptr ? definition->wakeindex : 0;
        // The wheel model is the joint the drive powers, which has no body and so no place of its own; the
        // wheel's body is its bone's model.
        Vector3d point;
        physics->GetPartPosition(wheel->boneModel != nullptr ? wheel->boneModel : wheel->wheelModel, point);
        // Moves from the wheel's centre to its lowest point, so that depth below is measured from
        // the bottom of the wheel.
        point.z -= radius;
        float surface = 0.0f;
        bool secondLayer = false;
        // A wheel over no water, or with its bottom at or above the surface, fades out its wake
        // and adds nothing to its side.
        if (!water.GetWaterInfoAt(point.x, point.y, surface, secondLayer) || point.z >= surface) {
            if (member > 0)
                effects->StopMember(EffectHardpointSet::kWake, member - 1, kWakeFadeOut);
            continue;
        }
        ++inWater;
        const float depth = surface - point.z;
        // Wheels whose corner lies outside 0..3 still make a wake and count for the in-water flag,
        // but belong to no side.
        if (wheel->corner >= 0 && wheel->corner < kWheelSides) {
            const auto side = static_cast<size_t>(wheel->corner);
            // Wet starts at a quarter radius, deep at the hub and very deep at the top of the
            // wheel. With radius 0.5 and the surface 0.3 above the bottom, the limits are 0.125,
            // 0.5 and 1.0, so the side is wet only.
            wet[side] = wet[side] || depth >= radius / 4.0f;
            deep[side] = deep[side] || depth >= radius;
            veryDeep[side] = veryDeep[side] || depth >= 2.0f * radius;
            // The motor's wheel speed stands for its spin: a driven wheel turning in water churns it.
            const float spin = wheel->driveState[0];
            // Squaring the spin makes forward and reverse count alike. With radius 0.5 the spin
            // has to reach about 1.42. Only the vehicle controlled here can churn; the others need
            // speed to spray.
            churning[side] = churning[side] || (IsLocallyControlled() && spin * spin * radius >= 1.0f);
        }
        if (member <= 0)
            continue;
        // Once the water is deeper than the wheel's full height the wheel no longer breaks the
        // surface, so the wake fades out.
        if (speed > kSprayMovingSpeed && depth <= 2.0f * radius) {
            effects->StartMember(EffectHardpointSet::kWake, member - 1, kWakeFadeIn);
            // The wake points where the wheel does, heading plus steering, and the mask keeps the
            // sum within one turn.
            const EngineAngles facing{0, 0, (generic->mOrientation.z + wheel->steeringAngle) & kRestTurnMask};
            // Placed again on each update so that it follows the wheel, at the height of the
            // surface and not of the wheel.
            effects->PlaceEffect(EffectHardpointSet::kWake, {point.x, point.y, surface}, facing, member - 1);
        } else {
            effects->StopMember(EffectHardpointSet::kWake, member - 1, kWakeFadeOut);
        }
    }
    // Every wheel with a physics model must be in water, and at least one must exist. The absolute
    // value lets reversing count as well.
    SetStateFlag(kStateInWater,
                 physical > 0 && inWater == physical && std::fabs(m_forwardSpeed) > kInWaterForwardSpeed);

    int32_t deepSides = 0;
    for (int32_t j = 0; j < kWheelSides; ++j) {
        const auto side = static_cast<size_t>(j);
        if (wet[side] && (speed > kSprayMovingSpeed || churning[side])) {
            // A side that is very deep loses its spray but still counts as deep below, so a fully
            // sunk vehicle can go on to splash.
            if (veryDeep[side])
                effects->StopMember(EffectHardpointSet::kWaterSpray, j, kSideSprayFadeOut);
            else
                effects->StartMember(EffectHardpointSet::kWaterSpray, j, kSideSprayFadeIn);
            if (deep[side])
                ++deepSides;
        } else {
            effects->StopMember(EffectHardpointSet::kWaterSpray, j, kSideSprayFadeOut);
        }
    }
    // All four sides must be deep, so a vehicle without a wheel at each corner never gets the
    // splash.
    if (speed > kSplashSpeed && deepSides == kWheelSides &&
        std::abs(SignedTurn(generic->mOrientation.y)) > kSplashPitch) {
        // The timer rests at zero outside a dive, so the first update of a dive splashes at once
        // and later ones wait out the interval.
        m_splashTimer -= seconds;
        if (m_splashTimer <= 0.0f) {
            m_splashTimer = kSplashInterval;
            effects->StartEffect(EffectHardpointSet::kSplashDown, 0.0f);
        }
    } else {
        m_splashTimer = 0.0f;
    }
}

// Poses the steering wheel and wheel bones when there is a mesh, then sets lights and exhaust. The
// two halves are independent: without a mesh the effects are still updated.
void ClientVehicle::UpdateSteeringAndEffects(float /*seconds*/)
{
    Vehicle* vehicle = GetVehicle();
    const VehicleProperties* properties = vehicle != nullptr ? vehicle->GetVehicleProperties() : nullptr;
    if (properties == nullptr || m_definition == nullptr)
        return;
    // A wreck still attached to a building only keeps its weapon mounts posed; its steering,
    // wheels and effects are left as they were.
    if (vehicle->IsDestroyed() && dynamic_cast<Building*>(vehicle->mParent) != nullptr) {
        UpdateWeaponMountBones();
        return;
    }
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    if (EngineHandle* mesh = GetMeshSequence(0)) {
        if (m_steeringWheelBone > 0) {
            // The share of full lock scales the limit for the side being steered to. With a
            // maximum of 100, an angle of -50 gives 0.5 and so half of the left limit on each
            // axis. An angle of 0 picks the left limit too, but its share is 0.
            const float share = SafeDiv(static_cast<float>(std::abs(m_steeringAngle)),
                                        static_cast<float>(properties->maxwheelwhenstopped_angle), 0.0f);
            const EulerAngles16& limit = m_steeringAngle >= 1 ? m_definition->maxsteeringwheel_right
                                                              : m_definition->maxsteeringwheel_left;
            engine.SetRot(
                mesh, m_steeringWheelBone,
                EngineAngles{static_cast<int32_t>(std::lround(static_cast<float>(limit.x) * share)),
                             static_cast<int32_t>(std::lround(static_cast<float>(limit.y) * share)),
                             static_cast<int32_t>(std::lround(static_cast<float>(limit.z) * share))});
        }
        UpdateWeaponMountBones();
        // The wheel bones are turned from the stored angles unless the vehicle is both simulated
        // and controlled here; in that case this method leaves them alone.
        if (!IsSimulated(GetPhysics()) || !IsLocallyControlled()) {
            for (const std::unique_ptr<ClientWheel>& wheel : m_wheels)
                if (wheel != nullptr && wheel->boneIndex > 0)
                    engine.SetRot(mesh, wheel->boneIndex,
                                  EngineAngles{0, wheel->spinAngle, wheel->steeringAngle});
        }
    }

    EffectHardpointSet* effects = m_hardpoints.get();
    if (effects == nullptr)
        return;
    // UpdateGroundEffects calls this after UpdateWheelEffects, so an unpowered or flooded vehicle
    // has its effects stopped after any wake or spray call of the same update. Swapping the two
    // calls would let those start again.
    if (!vehicle->IsPowered() || HasStateFlag(kStateDisabledByWater)) {
        effects->StopAllEffects();
        return;
    }
    const int32_t deployState = vehicle->GetDeployState();
    // A rig that is deploying or deployed shows no tail lights, even with the brake on.
    if (deployState == kRigMovingOut || deployState == kRigOut)
        effects->StopEffect(EffectHardpointSet::kTailLights, kLightFade);
    else if (vehicle->mBrake)
        effects->StartEffect(EffectHardpointSet::kTailLights, kLightFade);
    else
        effects->StopEffect(EffectHardpointSet::kTailLights, kLightFade);
    if (vehicle->HasDriver()) {
        // At exactly the critical health value the headlights are already out.
        if (vehicle->mHealth > properties->criticalhealthvalue2)
            effects->StartEffect(EffectHardpointSet::kHeadlights, kLightFade);
        else
            effects->StopEffect(EffectHardpointSet::kHeadlights, kLightFade);
        // The speed keeps its sign here, so the exhaust runs while standing and also at any
        // negative forward speed.
        if (m_forwardSpeed < kStandingSpeed)
            effects->StartEffect(EffectHardpointSet::kExhaust, kLightFade);
        else
            effects->StopEffect(EffectHardpointSet::kExhaust, kLightFade);
    } else {
        effects->StopEffect(EffectHardpointSet::kHeadlights, kLightFade);
        effects->StopEffect(EffectHardpointSet::kExhaust, kLightFade);
    }
}

// Counts the time left down while the underwater timer flag is set and refills it otherwise, then
// shows it as a share of the life span.
void ClientVehicle::UpdateUnderwaterGauge(float seconds, float lifespan, float recovery, bool show)
{
    HUD* hud = ClientObjectHost::Get().GetHud();
    auto* gauge = hud != nullptr ? dynamic_cast<HUDOxygenWindow*>(hud->GetVehicleOxygen()) : nullptr;
    if (gauge == nullptr)
        return;
    // Hiding returns before the time left is touched, so it keeps its value.
    if (!show) {
        if (gauge->IsVisible())
            gauge->Hide();
        return;
    }
    Vehicle* vehicle = GetVehicle();
    GameObject* player = ClientObjectHost::Get().GetPlayerObject();
    // The gauge belongs to the vehicle the player sits in directly; another vehicle must not write
    // to it.
    if (vehicle == nullptr || player == nullptr || player->mParent != vehicle)
        return;
    // The refill runs at lifespan / recovery per second, so an empty timer is full after recovery
    // seconds. With 20 and 10, an update of 0.5 s gives back 1 s. Both directions are clamped, to
    // 0 and to lifespan.
    if (HasStateFlag(kStateUnderwaterTimer))
        m_underwaterTimeLeft = std::max(m_underwaterTimeLeft - seconds, 0.0f);
    else
        m_underwaterTimeLeft =
            std::min(m_underwaterTimeLeft + SafeDiv(seconds * lifespan, recovery, 0.0f), lifespan);
    const float share = SafeDiv(m_underwaterTimeLeft, lifespan, 1.0f);
    // The gauge is hidden when nearly full and also when nearly empty: with a life span of 20 s it
    // shows from 0.2 s to 19.8 s left.
    if (share >= kGaugeLow && share <= kGaugeHigh)
        gauge->SetVisible(true);
    else if (gauge->IsVisible())
        gauge->Hide();
    // The bar is set even while hidden, so it is right when the gauge next appears.
    gauge->SetBarFraction(share);
}

// Stores a resting height and slope in m_groundHeight and m_groundAngles; the vehicle's own
// position and orientation are not changed here.
void ClientVehicle::FitToGround()
{
    Vehicle* vehicle = GetVehicle();
    if (vehicle == nullptr)
        return;
    Matrix turn;
    MatrixFromAngles16(turn, vehicle->mOrientation);
    Vector3d offset;
    // The first mount zone's location is in the vehicle's own axes and has to be turned by its
    // orientation before it is added to the world position.
    if (vehicle->GetMountZoneCount() > 0)
        if (auto* zone = vehicle->GetMountZone(0); zone != nullptr && zone->GetProperties() != nullptr)
            turn.TransformNormal(zone->GetProperties()->location, offset);
    const Vector3d at = vehicle->mPosition + offset;
    const float lift = GetVehicleKind() == kHighRestKind ? kHighRestLift : kRestLift;
    m_groundHeight = GetGroundHeight(at, true) + lift;
    // The ground's slope under the place, along the vehicle's own forward and right axes.
    Vector3d forward;
    Vector3d right;
    turn.TransformNormal({kRestProbe, 0.0f, 0.0f}, forward);
    turn.TransformNormal({0.0f, kRestProbe, 0.0f}, right);
    // Flattening the axes keeps the probes level around the place, so a tilt the vehicle already
    // has adds no height to them.
    forward.z = 0.0f;
    right.z = 0.0f;
    const float front = GetGroundHeight(at + forward, true);
    const float back = GetGroundHeight(at - forward, true);
    const float rightSide = GetGroundHeight(at + right, true);
    const float leftSide = GetGroundHeight(at - right, true);
    // Turns the rise between two opposite probes, 0.9 apart, into a wrapped angle. A rise of 0.9
    // is 45 degrees or 2048 units; a fall of 0.9 is -2048, which wraps to 14336.
    const auto units = [](float rise) {
        return static_cast<int32_t>(std::lround(std::atan2(rise, 2.0f * kRestProbe) * kRestRadiansToUnits)) &
               kRestTurnMask;
    };
    // Roll comes from the sides and pitch from front and back. The heading stays 0 because a slope
    // says nothing about it.
    m_groundAngles = EulerAngles16{units(rightSide - leftSide), units(front - back), 0};
}

void ClientVehicle::UpdateGroundEffects(float seconds)
{
    // The flag is set before the simulation test, so the decision is made once: a vehicle
    // simulated on its first update is not fitted later by this method.
    if (!m_fittedToGround) {
        m_fittedToGround = true;
        if (!IsSimulated(GetPhysics()))
            FitToGround();
    }
    UpdateWheelEffects(seconds);
    UpdateSteeringAndEffects(seconds);
    Vehicle* vehicle = GetVehicle();
    GameObject* player = ClientObjectHost::Get().GetPlayerObject();
    const VehicleProperties* properties = vehicle != nullptr ? vehicle->GetVehicleProperties() : nullptr;
    // Only the player's own vehicle with a positive life span gets here, so the gauge's divisions
    // by lifespan have a real divisor.
    if (properties != nullptr && player != nullptr && player->mParent == vehicle &&
        properties->water_underwaterlifespan > 0.0f)
        UpdateUnderwaterGauge(seconds, properties->water_underwaterlifespan,
                              properties->water_underwaterlifespanrecovery, true);
}
