// The timed changes of how a mesh sequence's surfaces look, and the sequence's material override.
#pragma once

#include "game_engine/anim/AlphaFade.h"
#include "game_engine/effects/SecondPassChange.h"

#include <cstdint>

class CustomMaterial;
class Material;
class MeshSequence;

// Every mesh sequence embeds one set. It owns the sequence's custom material, through which material swaps,
// hidden materials, scrolling, colours and translucency of that sequence are drawn, taken from the engine's
// pool when first needed. Two effects run on it, at once if need be: an alpha fade, and a second-pass
// change (a second material over the sequence for a while). The sequence's draw advances them.
class SurfaceEffects {
public:
    enum Flags : uint32_t {
        kAlphaChange = 0x1,
        kSecondPassChange = 0x2,
        kFrameMarker = 0x4, // cleared by every update
    };

    explicit SurfaceEffects(MeshSequence& owner) : m_owner(owner) {}
    ~SurfaceEffects();
    SurfaceEffects(const SurfaceEffects&) = delete;
    SurfaceEffects& operator=(const SurfaceEffects&) = delete;

    // The custom material, taken from the pool when there is none and create is set; null when the pool is
    // exhausted.
    CustomMaterial* GetCustomMaterial(bool create);
    const CustomMaterial* GetCustomMaterial() const { return m_customMaterial; }
    // Gives the custom material back to the pool.
    void ReleaseCustomMaterial();

    // Starts a fade of the sequence's alpha towards the target at rate x 256 a second, from the alpha it is
    // drawn with now. Nothing (false) when a fade already runs towards the target, or when none runs and the
    // sequence already has that alpha. The blends and the children flag go with every alpha set.
    bool StartAlphaChange(int32_t target, float rate, int32_t sourceBlend, int32_t destBlend,
                          int32_t children);
    // Starts (or restarts) the second-pass change.
    void StartSecondPassChange(Material* material, uint32_t colour, float fadeIn, float hold, float fadeOut,
                               int32_t children);
    // Advances the running effects on the owner, clearing the bit of each that has ended; false when none
    // was running.
    bool Update();
    // Ends the running effects at once: a fade leaves the sequence opaque, a second-pass change takes its
    // material off the sequence itself (its children keep theirs).
    void Cancel();

    uint32_t flags = 0;
    AlphaFade alphaFade;
    SecondPassChange secondPass;

private:
    MeshSequence& m_owner;
    CustomMaterial* m_customMaterial = nullptr;
};
