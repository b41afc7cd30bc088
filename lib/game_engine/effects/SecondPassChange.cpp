// Second-pass changes of mesh sequences.
#include "game_engine/effects/SecondPassChange.h"

#include "game_engine/anim/AnimationClock.h"
#include "game_engine/anim/MeshSequence.h"

#include <cmath>

// Times a second material over a mesh sequence. Start only records the schedule; each Update
// compares the clock with it, attaches the material once, writes the faded alpha, and finally
// removes the material.
void SecondPassChange::Start(Material* newMaterial, uint32_t newColour, float fadeIn, float hold,
                             float fadeOut, int32_t newChildren)
{
    pending = 1;
    material = newMaterial;
    startTime = AnimationClockSeconds();
    colour = newColour;
    // Kept apart because Update overwrites the alpha byte of colour.
    peakAlpha = newColour >> 24;
    fadeInEnd = startTime + fadeIn;
    holdEnd = startTime + fadeIn + hold;
    fadeOutEnd = holdEnd + fadeOut;
    end = fadeOutEnd;
    children = newChildren != 0 ? 1 : 0;
}

int32_t SecondPassChange::AlphaAt(float now) const
{
    const auto peak = float(peakAlpha);
    float alpha = peak;
    // Zero-length fades skip their branch, so neither division is by zero. With a peak of 96 and a
    // 2 s fade-in, 0.5 s gives 24.
    if (now < fadeInEnd)
        alpha = peak * (now - startTime) / (fadeInEnd - startTime);
    else if (now >= holdEnd && fadeOutEnd > holdEnd)
        alpha = peak * (1.0f - (now - holdEnd) / (fadeOutEnd - holdEnd));
    if (!(alpha >= 0.0f)) // also NaN
        return 0;
    return alpha >= 255.0f ? 255 : int32_t(std::lround(alpha));
}

bool SecondPassChange::Update(MeshSequence& sequence)
{
    const float now = AnimationClockSeconds();
    // Tested before pending, so a change already over at its first update never attaches its
    // material.
    if (now >= end) {
        sequence.RemoveSecondPassMaterial(children != 0);
        return false;
    }
    if (pending) {
        pending = 0;
        sequence.SetSecondPassMaterial(material, children != 0);
    }
    colour = (colour & 0x00FFFFFFu) | uint32_t(AlphaAt(now)) << 24;
    sequence.SetTfactor(colour, children != 0);
    return true;
}
