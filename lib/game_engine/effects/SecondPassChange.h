// A second material laid over a mesh sequence for a while: faded in, held and faded out.
#pragma once

#include <cstdint>

class Material;
class MeshSequence;

// Times are seconds of the renderer's clock. The material reaches the sequence at the first update after the
// start; its alpha then rides on the texture factor: rising to the start colour's alpha over the fade-in,
// held, falling over the fade-out, and the material comes off at the end. With the children flag every
// operation on the sequence repeats on its attached sequences.
class SecondPassChange {
public:
    void Start(Material* newMaterial, uint32_t newColour, float fadeIn, float hold, float fadeOut,
               int32_t newChildren);
    // Advances the change on the sequence; false once it has ended and the material is off.
    bool Update(MeshSequence& sequence);
    // The alpha of the texture factor at a time of the renderer's clock.
    int32_t AlphaAt(float now) const;

    uint32_t colour = 0; // ARGB; the alpha byte is replaced at every update
    uint32_t peakAlpha = 0;
    Material* material = nullptr;
    float startTime = 0.0f;
    float fadeInEnd = 0.0f;
    float holdEnd = 0.0f;
    float fadeOutEnd = 0.0f;
    float end = 0.0f;
    uint8_t children = 0;
    uint8_t pending = 0; // the material is not on the sequence yet
};
