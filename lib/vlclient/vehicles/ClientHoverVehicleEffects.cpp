// The hover vehicle's look as it rides: its steering wheel, its lights and exhaust, and the dirt, snow or
// water its pads throw up from the surface under them.
#include "vlclient/vehicles/ClientHoverVehicle.h"

#include "game_objects/definitions/ClientVehicleProperties.h"
#include "game_objects/model/Vehicle.h"
#include "vlclient/objects/ClientObjectEngine.h"
#include "vlclient/objects/ClientObjectHost.h"
#include "vlclient/vehicles/EffectHardpointSet.h"

#include <cmath>

namespace {

int32_t Scaled(int32_t angle, float share)
{
    return static_cast<int32_t>(std::lround(static_cast<float>(angle) * share));
}

} // namespace

void ClientHoverVehicle::UpdateSteeringAndEffects(float /*seconds*/)
{
    Vehicle* vehicle = GetVehicle();
    const ClientVehicleProperties* definition = GetVehicleDefinition();
    if (vehicle == nullptr || definition == nullptr)
        return;
    // The steering wheel turns with the steering input, toward its left or right limit.
    if (EngineHandle* mesh = GetMeshSequence(0)) {
        if (GetSteeringWheelBone() > 0) {
            const float steering = vehicle->mSteeringInput;
            const float share = std::fabs(steering);
            const EulerAngles16& limit =
                steering > 0.0f ? definition->maxsteeringwheel_left : definition->maxsteeringwheel_right;
            SetSteeringAngle(Scaled(definition->maxsteeringwheel_right.x, steering));
            ClientObjectHost::Get().GetEngine().SetRot(
                mesh, GetSteeringWheelBone(),
                EngineAngles{Scaled(limit.x, share), Scaled(limit.y, share), Scaled(limit.z, share)});
        }
        UpdateWeaponMountBones();
    }

    EffectHardpointSet* effects = GetHardpoints();
    if (effects == nullptr)
        return;
    if (!vehicle->IsPowered() || HasStateFlag(kStateDisabledByWater)) {
        effects->StopAllEffects();
        return;
    }
    if (vehicle->mBrake)
        effects->StartEffect(EffectHardpointSet::kTailLights, kHardpointFade);
    else
        effects->StopEffect(EffectHardpointSet::kTailLights, kHardpointFade);
    // Driven, the lights and the exhaust run and the pads throw up the surface they ride on.
    const int32_t surface = vehicle->HasDriver() ? GetHoverSurfaceKind() : kHoverSurfaceNone;
    const auto run = [&](uint32_t kind, bool on) {
        if (on)
            effects->StartEffect(kind, kHardpointFade);
        else
            effects->StopEffect(kind, kHardpointFade);
    };
    run(EffectHardpointSet::kHeadlights, vehicle->HasDriver());
    run(EffectHardpointSet::kExhaust, vehicle->HasDriver());
    run(EffectHardpointSet::kDirtSpray, surface == kSurfaceGround);
    run(EffectHardpointSet::kSnowSpray, surface == kSurfaceSnow);
    run(EffectHardpointSet::kWaterSpray, surface == kSurfaceWater);
}
