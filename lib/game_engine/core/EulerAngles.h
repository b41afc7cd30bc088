// Euler angles for an axis-order code, and their conversions to and from quaternions and column-form
// matrices.
#pragma once

#include "game_engine/core/Quaternion.h"

// Three angles in radians; w holds the axis-order code.
struct EulerAngles {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;
};

// A 4x4 matrix for column vectors (the transpose of a Matrix): m[row][column].
struct HMatrix {
    float m[4][4];
};

// Axis-order codes: bit 0 frame (0 static, 1 rotating), bit 1 repetition, bit 2 odd parity, bits 3-4 the
// initial axis (0 x, 1 y, 2 z). Code 0 is x, y, z about static axes, the order the whole system uses.
constexpr int EulOrdXYZs = 0;

constexpr int EulerOrder(int initialAxis, int oddParity, int repetition, int rotatingFrame)
{
    return (((((initialAxis << 1) + oddParity) << 1) + repetition) << 1) + rotatingFrame;
}

Quaternion Eul_ToQuat(EulerAngles angles);
EulerAngles Eul_FromHMatrix(const HMatrix& matrix, int order);
// The quaternion need not be normalised; a zero quaternion gives zero angles.
EulerAngles Eul_FromQuat(const Quaternion& q, int order);

// Angles and an order code packed as one value.
EulerAngles MakeEulerAngles(float first, float second, float third, int order);
// The rotation as a column-form matrix: rows and column 3 are zero but for the 1 in the corner.
void EulerAnglesToMatrix(const EulerAngles& angles, HMatrix& out);

// The geometry library's names for the conversions above.
inline Quaternion EulerAnglesToQuaternion(const EulerAngles& angles)
{
    return Eul_ToQuat(angles);
}
inline EulerAngles EulerAnglesFromMatrix(const HMatrix& matrix, int order)
{
    return Eul_FromHMatrix(matrix, order);
}
inline EulerAngles EulerAnglesFromQuaternion(const Quaternion& q, int order)
{
    return Eul_FromQuat(q, order);
}
