// Quaternions of engine angles (from the engine's half-angle tables) and of matrices, and their products.
#include "game_engine/core/Quaternion.h"

#include "game_engine/core/EngineSinTable.h"
#include "game_engine/core/Matrix.h"

#include <cmath>

// Builds quaternions from engine angles or matrices and multiplies them. Angles are halved, masked
// to a table index and combined from sines and cosines, so 4096 looks up index 2048 and an odd
// last unit is lost. The way back to angles goes through a Matrix.
Quaternion Quaternion::FromAngles16(int32_t a0, int32_t a1, int32_t a2)
{
    const int32_t i0 = (a0 / 2) & kEngineAngleMask;
    const int32_t i1 = (a1 / 2) & kEngineAngleMask;
    const int32_t i2 = (a2 / 2) & kEngineAngleMask;
    const float s0 = EngineSinTable::sine[i0], c0 = EngineSinTable::cosine[i0];
    const float s1 = EngineSinTable::sine[i1], c1 = EngineSinTable::cosine[i1];
    const float s2 = EngineSinTable::sine[i2], c2 = EngineSinTable::cosine[i2];
    return {s0 * c1 * c2 - c0 * s1 * s2, c0 * s1 * c2 + s0 * c1 * s2, c0 * c1 * s2 - s0 * s1 * c2,
            c0 * c1 * c2 + s0 * s1 * s2};
}

void Quaternion::ToAngles16(const Quaternion& q, int32_t angles[3])
{
    Matrix rotation;
    rotation.SetRotationFromQuaternion(q);
    rotation.GetAngles(angles[0], angles[1], angles[2]);
}

Quaternion Quaternion::FromMatrix(const Matrix& m)
{
    Quaternion q;
    m.GetQuaternion(q);
    return q;
}

// Order matters: swapping a and b flips the sign of the cross terms.
Quaternion Quaternion::Product(const Quaternion& a, const Quaternion& b)
{
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// This quaternion is the left factor; normalizing stops rounding errors from building up over
// repeated products.
void Quaternion::Multiply(const Quaternion& other)
{
    *this = Product(*this, other);
    Normalize();
}

void Quaternion::Normalize()
{
    const float length = std::sqrt(x * x + y * y + z * z + w * w);
    // A zero quaternion stays as it is, avoiding division by zero.
    if (length == 0.0f)
        return;
    x /= length;
    y /= length;
    z /= length;
    w /= length;
}
