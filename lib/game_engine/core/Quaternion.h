// The engine's orientation value: a quaternion with the scalar part last.
#pragma once

#include <cstdint>

struct Matrix;

struct Quaternion {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    // The rotation of three engine angles (a0 about x, a1 about y, a2 about z, 16384 units a turn), built
    // from the engine's sine and cosine tables at half of each angle: entry (a / 2) & 16383, the division
    // truncating towards zero, so the resolution is two units. The tables must have been built.
    static Quaternion FromAngles16(int32_t a0, int32_t a1, int32_t a2);
    // The inverse: the rotation's angles about x, y and z in 1/16384 turns, rounded to the nearest unit.
    static void ToAngles16(const Quaternion& q, int32_t angles[3]);
    // The rotation of a matrix's rotation rows (Matrix::GetQuaternion).
    static Quaternion FromMatrix(const Matrix& m);
    // The Hamilton product a b: the rotation b followed by a, for column vectors.
    static Quaternion Product(const Quaternion& a, const Quaternion& b);
    // this = this other, scaled to unit length (left as it is when its length is 0).
    void Multiply(const Quaternion& other);
    // Scaled to unit length; unchanged when its length is 0.
    void Normalize();
};
