// The effect system's layer preparation: what an instance does before each of its layers is drawn.
#include "game_engine/effects/Effect.h"
#include "game_engine/effects/EffectFactory.h"
#include "game_engine/effects/EffectFrameContext.h"
#include "game_engine/effects/EffectLayerState.h"
#include "game_engine/effects/EffectRenderItem.h"
#include "game_engine/effects/EffectRound.h"
#include "game_engine/render/PointTrail.h"
#include "game_engine/spatial/FastPhysicsObject.h"

#include <algorithm>

// Readies one layer of an effect instance and hands it to the render item. Control runs straight
// down: trail fade or once-per-update work, then colour, then alpha, then world position, then the
// draw. Colour must be settled before the alpha step, which rescales the top byte of whatever
// colour is there. The world position is recomputed ahead of both the cull test and the draw, and
// a culled instance resets the item instead of drawing.
void EffectFactory::RenderLayer(Effect& instance, EffectRenderItem& item, const Matrix* boneMatrix,
                                EffectFrameContext& context, EffectLayerState& layer, float frameTime)
{
    // 1. The trail's fade during trail decay; otherwise the instance's once-per-update work.
    if (instance.flags & Effect::kTrailDecayStarted) {
        // Fade runs from 0 to 256: a decay time of 0.5 at a rate of 1 gives 128.
        if (layer.pointTrail)
            layer.pointTrail->fade = std::clamp(
                EffectRoundToInt(instance.trailDecayTime * instance.trailDecayRate * 256.0f), 0, 256);
    } else if (instance.flags & Effect::kLayerOncePending) {
        // Cleared at once, so the instance's later layers skip this block until the bit is set
        // again.
        instance.flags &= ~Effect::kLayerOncePending;
        const Vector3d& now = instance.localPosition;
        const Vector3d& before = instance.previousPosition;
        // An instance that has not moved keeps its earlier motion instead of having it zeroed.
        if (now.x != before.x || now.y != before.y || now.z != before.z)
            instance.motion = now - before;
        if (context.firstRun && (instance.flags & Effect::kCollision) && instance.body) {
            instance.body->SetFriction(instance.friction);
            instance.body->SetRestitution(instance.restitution);
            instance.body->SetPosition(instance.worldPosition);
            instance.body->SetRadius(instance.radius);
        }
    }

    // 2, 3. Colour modulation and the instance's alpha.
    if (instance.flags & Effect::kRawColour) {
        // Replaces all four channels, alpha included, and wins when kModulate is set too.
        item.colour = instance.modulationColour;
    } else if (instance.flags & Effect::kModulate) {
        uint32_t packed = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            const uint32_t channel = (item.colour >> shift) & 0xFF;
            const uint32_t modulation = (instance.modulationColour >> shift) & 0xFF;
            // 128 is the neutral factor: a channel of 200 stays 200 at 128, drops to 100 at 64,
            // and at 192 would reach 300, so it is capped at 255 to keep it from spilling into the
            // next channel.
            packed |= std::min<uint32_t>(channel * modulation / 128, 255) << shift;
        }
        item.colour = packed;
    }
    if ((instance.flags & (Effect::kFadingIn | Effect::kFadingOut)) ||
        (instance.state & (Effect::kDistanceFade | Effect::kAlphaFixed))) {
        // An instance alpha of 256 changes nothing, while 128 turns a top byte of 200 into 100.
        // The 64-bit product cannot overflow before the clamp.
        const int64_t faded = static_cast<int64_t>(item.colour >> 24) * instance.alpha / 256;
        item.colour =
            (item.colour & 0x00FFFFFFu) | (static_cast<uint32_t>(std::clamp<int64_t>(faded, 0, 255)) << 24);
    }

    // 4, 5. The world position, and the zone culling of a lasting instance.
    instance.RecomputeWorldPosition(boneMatrix);
    if (instance.state & Effect::kZoneCulled) {
        item.ResetLayer();
        return;
    }

    // 6. The frame: the bone's, else the instance's rotation when it turns at all.
    const Matrix* rotation =
        !boneMatrix && (instance.flags & Effect::kRotated) ? &instance.rotation : nullptr;
    // A bone matrix takes precedence and leaves rotation null; with neither, Draw gets a null
    // transform and only the position.
    const Matrix* transform = boneMatrix ? boneMatrix : rotation;
    item.Draw(transform, instance.worldPosition, context, rotation, layer, frameTime, instance.flags);
}
