// The force-field shells drawn with the effects.
#include "game_engine/effects/ForceFieldShells.h"

#include "game_engine/core/ForceFieldSpheres.h"
#include "game_engine/render/Material.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/render/SpriteVertex.h"

#include <cmath>
#include <numbers>

namespace {

// The point of the unit sphere at the slice and stack (stack 0 the top pole).
Vector3d OnSphere(int slice, int stack)
{
    const float around = 2.0f * std::numbers::pi_v<float> * static_cast<float>(slice) /
                         static_cast<float>(ForceFieldShells::kSlices);
    const float down =
        std::numbers::pi_v<float> * static_cast<float>(stack) / static_cast<float>(ForceFieldShells::kStacks);
    return {std::sin(down) * std::cos(around), std::sin(down) * std::sin(around), std::cos(down)};
}

} // namespace

void ForceFieldShells::Draw(RenderCore& core, const ForceFieldSpheres& spheres, Material* material)
{
    // A shell hides what stands inside it unless its material blends: an opaque one is not drawn at all.
    if (material == nullptr || material->pipeline == Material::kOpaque)
        return;
    for (size_t i = 0; i < spheres.Count(); ++i) {
        const ForceFieldSpheres::Sphere& sphere = spheres.At(i);
        if (!sphere.visible || !(sphere.radius > 0.0f) || !std::isfinite(sphere.radius))
            continue;
        const auto corner = [&sphere](int slice, int stack, float u, float v) {
            const Vector3d p = OnSphere(slice, stack);
            return SpriteVertex{sphere.centre.x + p.x * sphere.radius,
                                sphere.centre.y + p.y * sphere.radius,
                                sphere.centre.z + p.z * sphere.radius,
                                kColour,
                                u,
                                v};
        };
        for (int stack = 0; stack < kStacks; ++stack)
            for (int slice = 0; slice < kSlices; ++slice) {
                const SpriteVertex quad[4] = {
                    corner(slice, stack, 0.0f, 0.0f), corner(slice + 1, stack, 1.0f, 0.0f),
                    corner(slice + 1, stack + 1, 1.0f, 1.0f), corner(slice, stack + 1, 0.0f, 1.0f)};
                core.AppendQuad(material, quad);
            }
    }
}
