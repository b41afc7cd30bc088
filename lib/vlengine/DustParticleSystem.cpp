// Dust puffs: their ranges and the dust material around the billboard draw.
#include "vlengine/DustParticleSystem.h"

namespace {
// The :: in the constructor below is needed to reach these ranges rather than the other kDust it
// passes first.
constexpr ParticleRanges kDust{{{-2.5f, 2.5f}, {-2.5f, 2.5f}, {-0.5f, 0.25f}},
                               {{-0.5f, 0.5f}, {-0.5f, 0.5f}, {-0.5f, 0.5f}},
                               {5, 7.5f},
                               {1, 4}};
} // namespace

DustParticleSystem::DustParticleSystem()
    : ParticleSystem(kDust, ::kDust, {platform::kBlendSrcAlpha, platform::kBlendInvSrcAlpha, true, false})
{
}

// The device's own material is put back after the draw, whatever its result, so later draws are
// not tinted brown. A null device is refused before anything is touched.
int DustParticleSystem::Render(platform::Device* device, const Vector3d& camera, const Vector3d& forward,
                               const Vector3d& up, const Vector3d& right, bool)
{
    if (device == nullptr)
        return platform::kGfxInvalidCall;
    platform::Material saved;
    device->GetMaterial(saved);
    platform::Material dust;
    // Diffuse and ambient are the same brown, so unlit puffs keep their hue.
    dust.diffuse = dust.ambient = {140.0f / 255.0f, 102.0f / 255.0f, 53.0f / 255.0f, 1.0f};
    device->SetMaterial(dust);
    const int result = RenderBillboards(*device, camera, forward, up, right);
    device->SetMaterial(saved);
    return result;
}
