// The B-spline of an animation curve: knot times and control points, with its evaluation state.
#pragma once

#include "game_engine/anim/SplineEvaluation.h"

#include <cstdint>
#include <vector>

class AnimationFileReader;
class ChunkWriter;

// Its dimension and degree follow from its curve type (CurveType.h). A spline either has count knots and
// count control points, or is incomplete (a file may leave out either array); an incomplete spline is never
// evaluated, and its curve treats it as absent.
class BSpline {
public:
    // count 0, no arrays.
    explicit BSpline(int32_t curveType);

    // Takes count knots (rising times in seconds) and count x dimension floats of control points; false,
    // keeping the spline as it was, when either array is shorter than that or count is negative.
    bool SetKeys(int32_t keyCount, std::vector<float> knotTimes, std::vector<float> controlPoints);
    // Both arrays present and at least one key.
    bool IsComplete() const;

    // Writes dimension floats at time t (see EvaluateAnimationSpline); nothing when incomplete.
    void Evaluate(float t, float* out, bool loop);

    // The spline record of an ".anm" file: type, flags (32 knots follow, 64 points follow), count, knots,
    // points. The count must be backed by the bytes its arrays take, and the type must be the spline's own,
    // or the file is bad (reported through the reader).
    bool Load(AnimationFileReader& reader);
    void Save(ChunkWriter& writer) const;

    // "BSPLINE: Knots: %d Dimension: %d Degree: %d Len: %d".
    void Report(char* line, int size) const;

    static constexpr int32_t kKnotsFollow = 32;
    static constexpr int32_t kPointsFollow = 64;

    int32_t type;
    int32_t count = 0;
    int32_t dimension;
    int32_t degree;
    int32_t bytesPerPoint;
    std::vector<float> knots;  // count floats, or empty when absent
    std::vector<float> points; // count x dimension floats, or empty when absent
    SplineCursor cursor;
};
