// The surface effects of mesh sequences and their custom material.
#include "game_engine/effects/SurfaceEffects.h"

#include "game_engine/anim/MeshSequence.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/core/MyMemPools.h"
#include "game_engine/render/CustomMaterial.h"

// Runs the alpha fade and second-pass change of one mesh sequence and holds its pooled custom
// material. The start methods set up an effect and raise its bit in flags; Update advances each
// effect whose bit is set and drops the bit when the effect reports its end, while Cancel stops
// them early.
SurfaceEffects::~SurfaceEffects()
{
    ReleaseCustomMaterial();
}

CustomMaterial* SurfaceEffects::GetCustomMaterial(bool create)
{
    if (!m_customMaterial && create)
        if (MyMem* memory = MyMem::Get())
            m_customMaterial = memory->Take<CustomMaterial>();
    return m_customMaterial;
}

void SurfaceEffects::ReleaseCustomMaterial()
{
    if (m_customMaterial)
        if (MyMem* memory = MyMem::Get())
            memory->Return(m_customMaterial);
    // Cleared even when there is no memory manager to return it to.
    m_customMaterial = nullptr;
}

bool SurfaceEffects::StartAlphaChange(int32_t target, float rate, int32_t sourceBlend, int32_t destBlend,
                                      int32_t children)
{
    const bool running = flags & kAlphaChange;
    // A running fade is judged by its target, not by the alpha reached so far. A new target takes
    // over from the fade's current value, so the alpha does not jump.
    if (running ? alphaFade.target == target : m_owner.GetAlpha() == target)
        return false;
    if (!running)
        alphaFade.current = m_owner.GetAlpha();
    alphaFade.Start(target, rate, sourceBlend, destBlend, children);
    flags |= kAlphaChange;
    return true;
}

void SurfaceEffects::StartSecondPassChange(Material* material, uint32_t colour, float fadeIn, float hold,
                                           float fadeOut, int32_t children)
{
    secondPass.Start(material, colour, fadeIn, hold, fadeOut, children);
    flags |= kSecondPassChange;
}

bool SurfaceEffects::Update()
{
    // Any bit counts, so a lone kFrameMarker also gives true once.
    if (!flags)
        return false;
    if ((flags & kAlphaChange) && !alphaFade.Update(m_owner))
        flags &= ~kAlphaChange;
    if ((flags & kSecondPassChange) && !secondPass.Update(m_owner))
        flags &= ~kSecondPassChange;
    flags &= ~kFrameMarker;
    return true;
}

void SurfaceEffects::Cancel()
{
    if (flags & kAlphaChange) {
        flags &= ~kAlphaChange;
        m_owner.SetAlpha(255, 0, 0, alphaFade.recurse != 0);
    }
    if (flags & kSecondPassChange) {
        flags &= ~kSecondPassChange;
        m_owner.RemoveSecondPassMaterial(false);
    }
}
