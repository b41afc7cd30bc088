// A named texture animation as materials use it: the texture of the frame to show, its frame count, and the
// texture-coordinate transform and material of a frame.
#pragma once

#include "utils/InternedName.h"

#include <cstdint>

class CustomMaterial;
class Material;
class Texture;

// The animation lists build these; a material stage holds one by pointer and asks it for its texture each
// time the stage is bound.
class Anim {
public:
    virtual ~Anim() = default;

    virtual InternedName GetName() const = 0;
    virtual int32_t GetFrameCount() const = 0;
    // The texture of the frame chosen now (AnimFrameState::SelectFrame with the override and the offset) for
    // a stage 0..3; null when the frame has none.
    virtual Texture* ApplyToStage(int32_t stage, CustomMaterial* override, int32_t animOffset) = 0;
    // Transforms both coordinate pairs by the frame's transform, when it has one. A frame index 0..N-1 gives
    // that frame and returns its own material; a negative index stands for the current frame and returns the
    // material given; an index of N or more changes nothing and returns the material given.
    virtual Material* TransformTexCoords(Material* material, int32_t frameIndex, float& s0, float& t0,
                                         float& s1, float& t1) = 0;
};
