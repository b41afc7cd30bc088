// The records the game hands the engine's mesh-system, mesh-sequence and animation members.
#pragma once

#include "game_engine/core/EngineAngle.h"
#include "game_engine/core/EngineHandle.h"
#include "game_engine/core/Vector3d.h"

#include <cstdint>

// One bone of a skeleton being built: its name, its parent (-1 for a root), the word its key carries, and
// its reference key as a mesh file stores it (position 3, rotation quaternion 4, stretch 3 x 3 row by row).
struct EngineBoneRecord {
    const char* name = nullptr;
    int32_t parent = -1;
    int32_t tag = 0;
    float key[16] = {0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 1, 0, 0, 0, 1};
};

// A named value kept in a skeleton's override list.
struct EngineBoneOverride {
    const char* name = nullptr;
    int32_t value = 0;
};

// A bone's position and rotation in engine angles.
struct BonePlacement {
    Vector3d position{};
    EngineAngles rotation{};
};

// A child sequence's bone hung on a bone of its parent.
struct SequenceAttachment {
    EngineHandle* child = nullptr;
    EngineHandle* parent = nullptr;
    const char* childBone = nullptr;
    const char* parentBone = nullptr;
};

// One curve's keys: times in seconds and the values, 3 floats a key for positions, 4 for rotations
// (x, y, z, w), 9 for scales.
struct AnimationCurveKeys {
    int32_t count = 0;
    const float* times = nullptr;
    const float* values = nullptr;
};

// A track for an animation being built, sampled every step seconds up to the duration to find whether its
// curves move.
struct AnimationTrackRecord {
    EngineHandle* animation = nullptr;
    const char* trackName = nullptr;
    float duration = 0.0f;
    float step = 0.0f;
    AnimationCurveKeys position;
    AnimationCurveKeys rotation;
    AnimationCurveKeys scale;
    // Leave out a track none of whose curves moves.
    bool skipStatic = false;
};
