// Snow flakes: their ranges and billboards.
#include "vlengine/SnowParticleSystem.h"

namespace {
// Supplies the fixed value ranges snow particles are made from and hands the drawing itself to the
// base class's RenderBillboards.
constexpr ParticleRanges kSnow{{{-20, 20}, {-20, 20}, {-0.5f, 15}},
                               {{-0.25f, 0.25f}, {-0.25f, 0.25f}, {-0.95f, -0.95f}},
                               {0.025f, 0.025f},
                               {5, 8}};
} // namespace

// The :: picks the ranges above even where the class scope has a kSnow of its own, which plain
// lookup finds first.
SnowParticleSystem::SnowParticleSystem()
    : ParticleSystem(kSnow, ::kSnow, {platform::kBlendOne, platform::kBlendOne, false, true})
{
}

int SnowParticleSystem::Render(platform::Device* device, const Vector3d& camera, const Vector3d& forward,
                               const Vector3d& up, const Vector3d& right, bool)
{
    if (device == nullptr)
        return platform::kGfxInvalidCall;
    return RenderBillboards(*device, camera, forward, up, right);
}
