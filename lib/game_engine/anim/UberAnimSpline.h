// A spline of the uber animation file: its keys lie in the file's data stream.
#pragma once

#include "game_engine/anim/SplineEvaluation.h"
#include "game_engine/core/MyMemKind.h"

#include <cstdint>

// Taken from the memory manager's fixed pool. Always degree 2; position splines (kind 0) have three floats a
// point, rotation splines (kind 1) four. The arrays belong to the file, which outlives its animations.
class UberAnimSpline {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::UberAnimSpline;
    static constexpr int32_t kDegree = 2;

    UberAnimSpline() = default;
    UberAnimSpline(int32_t keyCount, const float* knotTimes, const float* controlPoints)
        : count(keyCount), knots(knotTimes), points(controlPoints)
    {
    }

    // Writes three (kind 0) or four (kind 1) floats at time t, as the ".anm" splines evaluate.
    void Evaluate(int32_t kind, float t, float* out, bool loop);

    int32_t count = 0;
    const float* knots = nullptr;
    const float* points = nullptr;
    SplineCursor cursor;
};
