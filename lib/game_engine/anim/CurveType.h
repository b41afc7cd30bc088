// The kinds of animation curve and what each fixes: its value size, its spline's dimension and degree, and
// the word its report starts with.
#pragma once

#include <cstdint>

// Curve kinds as the ".anm" file stores them; any other code is read as a position-like curve.
enum CurveType : int32_t {
    kCurvePosition = 0,
    kCurveRotation = 1,
    kCurveScale = 2,
};

struct CurveTypeInfo {
    int32_t valueSize; // bytes of a constant value and of one control point
    int32_t dimension; // floats per control point
    int32_t degree;
    bool known; // one of the three kinds: only these carry constants and points in a file
};

// Position: 12 bytes, 3 floats, degree 2. Rotation (a unit quaternion x, y, z, w): 16, 4, 2. Scale (a 3 x 3
// stretch): 36, 9, 1. Any other code: 12, 3, 2, not known.
constexpr CurveTypeInfo GetCurveTypeInfo(int32_t type)
{
    switch (type) {
    case kCurvePosition:
        return {12, 3, 2, true};
    case kCurveRotation:
        return {16, 4, 2, true};
    case kCurveScale:
        return {36, 9, 1, true};
    default:
        return {12, 3, 2, false};
    }
}
