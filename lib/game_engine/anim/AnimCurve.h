// One curve of an animation track: a constant value, a B-spline over time, or both (the spline wins).
#pragma once

#include "game_engine/anim/BSpline.h"

#include <cstdint>
#include <memory>

class AnimationFileReader;
class ChunkWriter;

// A track owns its curves; a curve owns its spline. A curve made for a track slot keeps that slot's type:
// position (3 floats), rotation (4, a unit quaternion x, y, z, w) or scale (9, a row-major 3 x 3 stretch).
class AnimCurve {
public:
    // No constant, no spline.
    explicit AnimCurve(int32_t curveType);

    // Stores valueSize bytes of values as the constant.
    void SetConstant(const float* values);
    void ClearConstant() { hasConstant = false; }
    // Takes the spline; it must be of the curve's type.
    void SetSpline(std::unique_ptr<BSpline> keys) { spline = std::move(keys); }

    // The spline at t when there is one, else the constant; with neither, out is left as it is.
    void Evaluate(float t, float* out, bool loop);

    // The curve record of an ".anm" file: type, flags (8 constant follows, 16 spline follows), the constant
    // value, the spline record. A type other than the curve's own makes the file bad. Position constants snap
    // components within 1e-7 of 0 to 0; rotation constants snap, scale to unit length (a zero quaternion
    // stays zero) and snap again. A spline without knots or points is dropped with a log line.
    bool Load(AnimationFileReader& reader);
    void Save(ChunkWriter& writer) const;

    // Two lines: the value ("Position: (...)", "Rotation: (...)", "Scale" or "Unrecognized CurveType") and
    // the spline ("BSPLINE: ..." or "NO SPLINE DATA").
    void Report(char* valueLine, char* splineLine, int size) const;

    static constexpr int32_t kConstantFollows = 8;
    static constexpr int32_t kSplineFollows = 16;

    int32_t type;
    int32_t valueSize; // bytes
    bool hasConstant = false;
    float constant[9] = {};
    std::unique_ptr<BSpline> spline;
};
