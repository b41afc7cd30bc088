// A track of an animation from the uber animation file: its name and its position and rotation curves,
// whose constants and keys lie in the file's data stream.
#pragma once

#include "game_engine/core/MyMemKind.h"
#include "utils/InternedName.h"

#include <cstdint>

class UberAnimSpline;

// A curve's constant value (three floats for position, four for rotation) and its spline, or null.
struct UberAnimCurve {
    static constexpr int32_t kPosition = 0;
    static constexpr int32_t kRotation = 1;

    // The spline at t when there is one, else a copy of the constant; with neither, out is left as it is.
    void Evaluate(int32_t kind, float t, float* out, bool loop);

    const float* constant = nullptr;
    UberAnimSpline* spline = nullptr;
};

// An animation holds an array of these from the memory manager; a track gives its splines back to the pool
// when it is destroyed.
struct UberAnimTrack {
    static constexpr MyMemKind kMyMemKind = MyMemKind::UberAnimTrack;

    UberAnimTrack() = default;
    ~UberAnimTrack();
    UberAnimTrack(const UberAnimTrack&) = delete;
    UberAnimTrack& operator=(const UberAnimTrack&) = delete;

    // Three floats of position and four of rotation; the file has no scale.
    void Evaluate(float t, float* positionOut, float* rotationOut, bool loop);

    InternedName name;
    UberAnimCurve position;
    UberAnimCurve rotation;
};
