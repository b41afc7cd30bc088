// The timed changes of how a mesh sequence's surfaces look: an alpha fade, and a second material laid over
// the sequence for a while.
#pragma once

#include "game_engine/anim/AlphaFade.h"

#include <cstdint>

class Material;
class MeshSequence;

// A sequence gets its set when it first starts an effect, through the installed maker (tests install their
// own). The alpha fade runs here; the second-pass change belongs to the effect service, and without it a
// change starts nothing and ends at the next update.
class SurfaceEffects {
public:
    enum Flags : uint32_t {
        kAlphaChange = 0x1,
        kSecondPassChange = 0x2,
        kFrameMarker = 0x4, // cleared by every update
    };

    SurfaceEffects() = default;
    virtual ~SurfaceEffects() = default;
    SurfaceEffects(const SurfaceEffects&) = delete;
    SurfaceEffects& operator=(const SurfaceEffects&) = delete;

    using Maker = SurfaceEffects* (*)();
    static SurfaceEffects* Create() { return s_maker ? s_maker() : new SurfaceEffects; }
    // Registers a maker (null restores the default); returns the previous one. Sets are deleted with delete.
    static Maker InstallMaker(Maker maker)
    {
        Maker previous = s_maker;
        s_maker = maker;
        return previous;
    }

    // The material over the sequence, faded in, held and faded out (seconds from now), its alpha peaking at
    // the colour's; with children, on the attached sequences too.
    virtual void StartSecondPassChange(Material* material, uint32_t colour, float fadeIn, float hold,
                                       float fadeOut, int32_t children)
    {
        (void)material, (void)colour, (void)fadeIn, (void)hold, (void)fadeOut, (void)children;
    }
    // Advances the second-pass change on the sequence; false once it has ended.
    virtual bool UpdateSecondPass(MeshSequence& sequence)
    {
        (void)sequence;
        return false;
    }

    // Advances the running effects on the sequence, clearing the bit of each that has ended; false when none
    // was running.
    bool Update(MeshSequence& sequence);

    uint32_t flags = 0;
    AlphaFade alphaFade;

private:
    static inline Maker s_maker = nullptr;
};
