// The alpha fade of a mesh sequence and the custom-alpha settings of its material override.
#pragma once

#include <cstdint>

class CustomMaterial;
class MeshSequence;

// Alpha runs from 0 (clear) to 255 (opaque). The fade moves at a steady rate from the value it started at,
// by the renderer's clock.
struct AlphaFade {
    int32_t current = 255;
    int32_t target = 255;
    int32_t start = 255;
    // Passed through to the sequence's SetAlpha: the source and destination blend.
    int32_t sourceBlend = 0;
    int32_t destBlend = 0;
    float startTime = 0.0f;
    // Alpha units per second.
    float rate = 0.0f;
    // Passed through to the sequence's SetAlpha: non-zero reaches the attached children too.
    int32_t recurse = 0;

    // Starts a fade from the current value towards the target at rate x 256 units per second. True.
    bool Start(int32_t newTarget, float newRate, int32_t newSourceBlend, int32_t newDestBlend,
               int32_t newRecurse);
    // Moves the value by the time since the start, never past the target, and gives it to the sequence. True
    // while the target is not reached.
    bool Update(MeshSequence& sequence);
};

// The translucency settings of a material override: alpha 255 (in the low byte) takes them away, anything
// else blends the instance with the alpha through the texture factor.
struct CustomAlpha {
    int32_t alpha = 255;
    int32_t sourceBlend = 0;
    int32_t destBlend = 0;

    // Stores the values and applies them to the override: blends given as non-zero words are forced, zero
    // ones left to the material; the colour record is created when needed.
    void Apply(int32_t newAlpha, int32_t newSourceBlend, int32_t newDestBlend, CustomMaterial& material);
};
