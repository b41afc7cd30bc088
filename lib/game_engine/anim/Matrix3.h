// 3 x 3 float matrices on column vectors and the quaternion operations that bone transforms are built from.
#pragma once

#include "game_engine/core/Quaternion.h"
#include "game_engine/core/Vector3d.h"

// Row-major: element (r, c) at index 3r + c. The matrix acts on column vectors (p' = m p), unlike the
// engine's 4 x 4 Matrix, which acts on row vectors; callers transpose where the two meet.
struct Matrix3 {
    float m[9];

    static Matrix3 Identity() { return {{1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f}}; }
    float operator()(int row, int column) const { return m[3 * row + column]; }
    float& operator()(int row, int column) { return m[3 * row + column]; }
};
static_assert(sizeof(Matrix3) == 36);

// Every output may be one of the inputs.

// out = a b.
void Matrix3Multiply(Matrix3& out, const Matrix3& a, const Matrix3& b);
// out = transpose(a) b.
void Matrix3TransposeMultiply(Matrix3& out, const Matrix3& a, const Matrix3& b);
float Matrix3Determinant(const Matrix3& m);
// The adjugate over the determinant; a determinant of exactly 0 writes nothing and answers false.
bool Matrix3Inverse(Matrix3& out, const Matrix3& m);
float Matrix3Trace(const Matrix3& m);
// m = a m b.
void Matrix3Sandwich(const Matrix3& a, Matrix3& m, const Matrix3& b);
// m v.
Vector3d Matrix3Apply(const Matrix3& m, const Vector3d& v);

// The rotation matrix of q, which is not normalised first.
void Matrix3FromQuaternion(Matrix3& out, const Quaternion& q);
// The quaternion of a rotation matrix: q and -q stand for the same rotation, and either may come back.
void QuaternionFromMatrix3(Quaternion& out, const Matrix3& m);
// out = p q, the Hamilton product: the rotation q followed by p.
void QuaternionMultiply(Quaternion& out, const Quaternion& p, const Quaternion& q);
float QuaternionLengthSquared(const Quaternion& q);
float QuaternionLength(const Quaternion& q);
void QuaternionScale(Quaternion& q, float s);
// One Newton step towards unit length: every component times (3 - |q|^2) / 2. Four floats x, y, z, w.
void NormalizeQuaternionFast(float* q);
inline void NormalizeQuaternionFast(Quaternion& q)
{
    NormalizeQuaternionFast(&q.x);
}
// q = the quaternion of a R(q) b, keeping q's length (a zero q stays zero).
void QuaternionChangeBasis(const Matrix3& a, const Matrix3& b, Quaternion& q);
// p = o + a p; q as QuaternionChangeBasis (a, b); s = a s b.
void ChangeBasis(const Vector3d& o, const Matrix3& a, const Matrix3& b, Vector3d& p, Quaternion& q,
                 Matrix3& s);

// a = a + b; returns a.
Vector3d& AddToVector(Vector3d& a, const Vector3d& b);
// p = t + m p.
void TransformPoint3(const Vector3d& t, const Matrix3& m, Vector3d& p);
