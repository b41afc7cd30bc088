// The running surface effects of a mesh sequence, advanced at its draws.
#include "game_engine/effects/SurfaceEffects.h"

bool SurfaceEffects::Update(MeshSequence& sequence)
{
    if (!flags)
        return false;
    if ((flags & kAlphaChange) && !alphaFade.Update(sequence))
        flags &= ~kAlphaChange;
    if ((flags & kSecondPassChange) && !UpdateSecondPass(sequence))
        flags &= ~kSecondPassChange;
    flags &= ~kFrameMarker;
    return true;
}
