// 3 x 3 matrix and quaternion arithmetic of the bone transforms.
#include "game_engine/anim/Matrix3.h"

#include <cmath>

// Does the matrix and quaternion arithmetic for moving bone transforms between bases. ChangeBasis
// carries a point, a rotation and a stretch across; the rotation is normalised, turned into a
// matrix, multiplied on both sides, turned back and given its old length. The matrix products and
// the inverse build their result in a local first, because callers such as Matrix3Sandwich pass
// one matrix as both input and output. The two conversions share one sign convention and have to
// change together.
void Matrix3Multiply(Matrix3& out, const Matrix3& a, const Matrix3& b)
{
    Matrix3 result;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            result(r, c) = a(r, 0) * b(0, c) + a(r, 1) * b(1, c) + a(r, 2) * b(2, c);
    out = result;
}

// Swaps the indices of a instead of building its transpose. For a pure rotation the transpose is
// the inverse, so this removes a from b.
void Matrix3TransposeMultiply(Matrix3& out, const Matrix3& a, const Matrix3& b)
{
    Matrix3 result;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            result(r, c) = a(0, r) * b(0, c) + a(1, r) * b(1, c) + a(2, r) * b(2, c);
    out = result;
}

float Matrix3Determinant(const Matrix3& m)
{
    return m(0, 0) * (m(1, 1) * m(2, 2) - m(1, 2) * m(2, 1)) -
           m(0, 1) * (m(1, 0) * m(2, 2) - m(1, 2) * m(2, 0)) +
           m(0, 2) * (m(1, 0) * m(2, 1) - m(1, 1) * m(2, 0));
}

bool Matrix3Inverse(Matrix3& out, const Matrix3& m)
{
    const float determinant = Matrix3Determinant(m);
    // Only an exact 0 is refused; a caller that needs a tolerance has to check the determinant
    // itself.
    if (determinant == 0.0f)
        return false;
    const float f = 1.0f / determinant;
    Matrix3 result;
    // Each entry is the cofactor of the mirrored position, so rows and columns look swapped. For
    // the diagonal 2, 4, 5 the determinant is 40 and this entry is 20 / 40 = 0.5.
    result(0, 0) = (m(1, 1) * m(2, 2) - m(1, 2) * m(2, 1)) * f;
    result(0, 1) = (m(0, 2) * m(2, 1) - m(0, 1) * m(2, 2)) * f;
    result(0, 2) = (m(0, 1) * m(1, 2) - m(0, 2) * m(1, 1)) * f;
    result(1, 0) = (m(1, 2) * m(2, 0) - m(1, 0) * m(2, 2)) * f;
    result(1, 1) = (m(0, 0) * m(2, 2) - m(0, 2) * m(2, 0)) * f;
    result(1, 2) = (m(0, 2) * m(1, 0) - m(0, 0) * m(1, 2)) * f;
    result(2, 0) = (m(1, 0) * m(2, 1) - m(1, 1) * m(2, 0)) * f;
    result(2, 1) = (m(0, 1) * m(2, 0) - m(0, 0) * m(2, 1)) * f;
    result(2, 2) = (m(0, 0) * m(1, 1) - m(0, 1) * m(1, 0)) * f;
    out = result;
    return true;
}

float Matrix3Trace(const Matrix3& m)
{
    return m(0, 0) + m(1, 1) + m(2, 2);
}

void Matrix3Sandwich(const Matrix3& a, Matrix3& m, const Matrix3& b)
{
    Matrix3Multiply(m, a, m);
    // Reads the product just stored in m, so the left factor has to go in first.
    Matrix3Multiply(m, m, b);
}

Vector3d Matrix3Apply(const Matrix3& m, const Vector3d& v)
{
    return {m(0, 0) * v.x + m(0, 1) * v.y + m(0, 2) * v.z, m(1, 0) * v.x + m(1, 1) * v.y + m(1, 2) * v.z,
            m(2, 0) * v.x + m(2, 1) * v.y + m(2, 2) * v.z};
}

void Matrix3FromQuaternion(Matrix3& out, const Quaternion& q)
{
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    // The formula holds for unit length only. A quarter turn about z has z = w = 0.7071, giving 1
    // at (1, 0) and -1 at (0, 1): the x axis turns onto y.
    out = {{1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y - z * w), 2.0f * (y * w + x * z),
            2.0f * (x * y + z * w), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z - x * w),
            2.0f * (x * z - y * w), 2.0f * (y * z + x * w), 1.0f - 2.0f * (x * x + y * y)}};
}

void QuaternionFromMatrix3(Quaternion& out, const Matrix3& m)
{
    const float trace = Matrix3Trace(m);
    if (trace > 0.0f) {
        // For a rotation the trace is 4w² - 1, so s is 2w. The identity has trace 3, s = 2 and w =
        // 1.
        const float s = std::sqrt(trace + 1.0f);
        const float f = 0.5f / s;
        out = {(m(2, 1) - m(1, 2)) * f, (m(0, 2) - m(2, 0)) * f, (m(1, 0) - m(0, 1)) * f, s * 0.5f};
        return;
    }
    // The largest diagonal element names the component computed from the square root, which is then far
    // from zero.
    int i = m(1, 1) > m(0, 0) ? 1 : 0;
    if (m(2, 2) > m(i, i))
        i = 2;
    // Taking j and k in cyclic order lets one set of formulas serve all three cases. A half turn
    // about x has the diagonal 1, -1, -1, so i = 0, s = 2 and x = 1.
    const int j = (i + 1) % 3;
    const int k = (i + 2) % 3;
    const float s = std::sqrt(m(i, i) - (m(k, k) + m(j, j)) + 1.0f);
    const float f = s != 0.0f ? 0.5f / s : 0.0f;
    float v[3];
    v[i] = s * 0.5f;
    v[j] = (m(j, i) + m(i, j)) * f;
    v[k] = (m(k, i) + m(i, k)) * f;
    out = {v[0], v[1], v[2], (m(k, j) - m(j, k)) * f};
}

void QuaternionMultiply(Quaternion& out, const Quaternion& p, const Quaternion& q)
{
    out = {p.w * q.x + p.x * q.w + p.y * q.z - p.z * q.y, p.w * q.y - p.x * q.z + p.y * q.w + p.z * q.x,
           p.w * q.z + p.x * q.y - p.y * q.x + p.z * q.w, p.w * q.w - p.x * q.x - p.y * q.y - p.z * q.z};
}

float QuaternionLengthSquared(const Quaternion& q)
{
    return q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
}

float QuaternionLength(const Quaternion& q)
{
    return std::sqrt(QuaternionLengthSquared(q));
}

void QuaternionScale(Quaternion& q, float s)
{
    q.x *= s;
    q.y *= s;
    q.z *= s;
    q.w *= s;
}

// Needs neither a root nor a division, but suits only lengths already near 1: 1.1 becomes 0.9845,
// while 0.5 gets no further than 0.6875.
void NormalizeQuaternionFast(float* q)
{
    const float f = (3.0f - (q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3])) * 0.5f;
    q[0] *= f;
    q[1] *= f;
    q[2] *= f;
    q[3] *= f;
}

void QuaternionChangeBasis(const Matrix3& a, const Matrix3& b, Quaternion& q)
{
    const float length = QuaternionLength(q);
    if (length == 0.0f)
        return;
    // The conversion to a matrix expects unit length; the saved length is put back at the end.
    QuaternionScale(q, 1.0f / length);
    Matrix3 rotation;
    Matrix3FromQuaternion(rotation, q);
    Matrix3Sandwich(a, rotation, b);
    QuaternionFromMatrix3(q, rotation);
    QuaternionScale(q, length);
}

void ChangeBasis(const Vector3d& o, const Matrix3& a, const Matrix3& b, Vector3d& p, Quaternion& q,
                 Matrix3& s)
{
    // Only the point takes the origin o, since a rotation and a stretch have no position.
    p = o + Matrix3Apply(a, p);
    QuaternionChangeBasis(a, b, q);
    Matrix3Sandwich(a, s, b);
}

Vector3d& AddToVector(Vector3d& a, const Vector3d& b)
{
    return a.Add(b.x, b.y, b.z);
}

void TransformPoint3(const Vector3d& t, const Matrix3& m, Vector3d& p)
{
    // Matrix3Apply returns a finished vector, so all three components are computed from the old p.
    p = t + Matrix3Apply(m, p);
}
