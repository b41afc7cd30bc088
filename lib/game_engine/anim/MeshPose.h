// The pose inputs of one bone of a mesh sequence: what the game and the animation controls set, from which
// the bone's local matrix is built.
#pragma once

#include "game_engine/anim/BoneKey.h"
#include "game_engine/core/MyMemKind.h"
#include "game_engine/core/Quaternion.h"
#include "game_engine/core/Vector3d.h"

#include <cstdint>

struct MeshPose {
    static constexpr MyMemKind kMyMemKind = MyMemKind::Meshpose;

    enum Flag : int32_t {
        kOffset = 0x1,                 // the position is added to the key position
        kRotation = 0x2,               // the rotation overrides
        kScale = 0x4,                  // the scale diagonal applies
        kOwnKey = 0x8,                 // the own (animated) key replaces the reference key
        kAnimated = 0x10,              // the local matrix is rebuilt after the animation step
        kPivot = 0x20,                 // the rotation turns about the pivot
        kRootRotation = 0x40,          // bone 0's rotation was set
        kKeepReferencePosition = 0x80, // the key position is not turned by the rotation override
    };

    // Blends an evaluated key into the own key: the first key of a blend pass replaces it (and marks the
    // pose animated with its own key); later ones of the same pass move towards theirs by the weight, the
    // position linearly and the rotation along the short arc. The 3 x 3 part is taken only from the first.
    void Blend(const BoneKey& key, float weight, int32_t pass);

    int32_t flags = 0;
    Vector3d position{};
    Quaternion rotation{0.0f, 0.0f, 0.0f, 0.0f};
    Vector3d pivot{};
    float scale[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}; // only the diagonal is used
    BoneKey ownKey;
    int32_t blendStamp = -1; // the blend pass that last wrote the own key
};
