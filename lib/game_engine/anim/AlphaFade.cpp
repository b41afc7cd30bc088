// Alpha fades by the renderer's clock and the custom-alpha render states.
#include "game_engine/anim/AlphaFade.h"

#include "game_engine/anim/AnimationClock.h"
#include "game_engine/anim/MeshSequence.h"
#include "game_engine/render/CustomMaterial.h"
#include "game_engine/render/RenderState.h"

#include <cmath>

// Drives translucency in two ways. AlphaFade works out an integer alpha from the time since Start
// and hands it, with the stored blends, to a mesh sequence on each Update; as it measures from the
// start value instead of adding steps, the call rate does not change the speed. CustomAlpha turns
// an alpha and two blends into mask bits and colour fields of a material override.
bool AlphaFade::Start(int32_t newTarget, float newRate, int32_t newSourceBlend, int32_t newDestBlend,
                      int32_t newRecurse)
{
    start = current;
    target = newTarget;
    startTime = AnimationClockSeconds();
    // A newRate of 0.5 gives 128 units per second, so 255 down to 0 takes about two seconds.
    rate = newRate * 256.0f;
    sourceBlend = newSourceBlend;
    destBlend = newDestBlend;
    recurse = newRecurse;
    return true;
}

bool AlphaFade::Update(MeshSequence& sequence)
{
    if (current != target) {
        const int32_t moved = static_cast<int32_t>(std::lround((AnimationClockSeconds() - startTime) * rate));
        if (target >= start)
            current = start + moved < target ? start + moved : target;
        else
            current = start - moved > target ? start - moved : target;
    }
    sequence.SetAlpha(current, sourceBlend, destBlend, recurse != 0);
    return current != target;
}

void CustomAlpha::Apply(int32_t newAlpha, int32_t newSourceBlend, int32_t newDestBlend,
                        CustomMaterial& material)
{
    alpha = newAlpha;
    sourceBlend = newSourceBlend;
    destBlend = newDestBlend;
    constexpr uint32_t kTranslucency =
        RS_ALPHA | RS_TFACTOR | RS_SOURCEBLEND | RS_DESTBLEND | RS_FORCE_ALPHA_TFACTOR;
    // Only the low byte counts, so -1 is opaque too; this path leaves before a colour record is
    // created.
    if ((alpha & 0xFF) == 0xFF) {
        material.setMask &= ~kTranslucency;
        return;
    }
    CustomColor* color = material.EnsureColor();
    if (sourceBlend != 0 && color) {
        material.setMask |= RS_SOURCEBLEND;
        color->srcBlend = sourceBlend;
    } else {
        material.setMask &= ~RS_SOURCEBLEND;
    }
    if (destBlend != 0 && color) {
        material.setMask |= RS_DESTBLEND;
        color->destBlend = destBlend;
    } else {
        material.setMask &= ~RS_DESTBLEND;
    }
    // Alpha fills the top byte over white: 128 gives 0x80FFFFFF.
    if (color)
        color->tFactor = (static_cast<uint32_t>(alpha) << 24) | 0xFFFFFFu;
    material.setMask |= RS_ALPHA | RS_TFACTOR | RS_FORCE_ALPHA_TFACTOR;
}
