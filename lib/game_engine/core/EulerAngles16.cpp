// The application's rotation helpers: matrices from integer and float angles, and the ways back to angles.
#include "game_engine/core/EulerAngles16.h"

#include "game_engine/core/EulerAngles.h"
#include "utils/SinCosTables.h"

#include <cmath>

namespace {

// Builds rotation matrices from integer angles, radians, an axis or a basis, and turns matrices
// and quaternions back into angles. Integer angles are looked up in the application's tables,
// which must be filled beforehand. The ways back use the Euler conversions in the static x, y, z
// order and round to integer units only at the end. Matrices are transposed on the way, because
// those conversions expect column form.
int HalfAngleIndex(int32_t angle)
{
    return (angle / 2) & SinCosTables::kMask;
}

void SetRow(float* row, const Vector3d& v)
{
    row[0] = v.x;
    row[1] = v.y;
    row[2] = v.z;
    row[3] = 0.0f;
}

// Rows become columns, so the translation in row 3 moves to column 3, where the Euler conversion
// does not look.
HMatrix ColumnForm(const Matrix& matrix)
{
    HMatrix columns;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            columns.m[c][r] = matrix.m[r][c];
    return columns;
}

EulerAngles16 ToAngles16(const EulerAngles& angles)
{
    return {RadiansToEngineAngle(angles.x), RadiansToEngineAngle(angles.y), RadiansToEngineAngle(angles.z)};
}

} // namespace

void MatrixFromAngles16(Matrix& matrix, const EulerAngles16& angles)
{
    const int ix = HalfAngleIndex(angles.x);
    const int iy = HalfAngleIndex(angles.y);
    const int iz = HalfAngleIndex(angles.z);
    matrix.SetRotationFromHalfAngles(SinCosTables::cosine[ix], SinCosTables::sine[ix],
                                     SinCosTables::cosine[iy], SinCosTables::sine[iy],
                                     SinCosTables::cosine[iz], SinCosTables::sine[iz]);
}

void MatrixFromEuler(Matrix& matrix, float x, float y, float z)
{
    matrix.SetRotationFromRadians(x, y, z);
}

void MatrixFromAxisAngle(Matrix& matrix, float angle, float axisX, float axisY, float axisZ)
{
    matrix.SetRotationFromAxisAngle(angle, axisX, axisY, axisZ);
}

// The up vector goes into row 2 as given, so it must have length 1 for the rows to form a
// rotation. With dir (1, 0, 0) and up (0, 0, 1), n is (0, -1, 0), row 0 is (1, 0, 0) and row 1 is
// (0, 1, 0): the identity.
void MatrixFromBasis(Matrix& matrix, const Vector3d& dir, const Vector3d& up)
{
    const Vector3d n = Cross(dir, up).Normalized();
    const Vector3d row0 = Cross(up, n);
    const Vector3d row1 = Cross(up, row0).Normalized();
    SetRow(matrix.m[0], row0);
    SetRow(matrix.m[1], row1);
    SetRow(matrix.m[2], up);
    matrix.m[3][0] = matrix.m[3][1] = matrix.m[3][2] = 0.0f;
    matrix.m[3][3] = 1.0f;
}

void MatrixToAngles(const Matrix& matrix, float& x, float& y, float& z)
{
    const EulerAngles angles = Eul_FromHMatrix(ColumnForm(matrix), EulOrdXYZs);
    x = angles.x;
    y = angles.y;
    z = angles.z;
}

void MatrixToAngles16(const Matrix& matrix, int32_t& x, int32_t& y, int32_t& z)
{
    const EulerAngles16 angles = EulerAngles16FromMatrix(matrix);
    x = angles.x;
    y = angles.y;
    z = angles.z;
}

EulerAngles16 EulerAngles16FromMatrix(const Matrix& matrix)
{
    return ToAngles16(Eul_FromHMatrix(ColumnForm(matrix), EulOrdXYZs));
}

EulerAngles16 EulerAngles16FromQuaternion(const Quaternion& q)
{
    return ToAngles16(Eul_FromQuat(q, EulOrdXYZs));
}

int32_t QuaternionToAngles16(const Quaternion& q, int32_t& x, int32_t& y, int32_t& z)
{
    const EulerAngles16 angles = EulerAngles16FromQuaternion(q);
    x = angles.x;
    y = angles.y;
    z = angles.z;
    return z;
}

Quaternion QuaternionFromEulerAngles16(const EulerAngles16& angles)
{
    EulerAngles radians;
    // Reducing to one turn can flip the quaternion's sign but not its rotation: -4096 is read as
    // 12288, whose quaternion is the negative of the one for -4096.
    radians.x = SinCosTables::radians[angles.x & SinCosTables::kMask];
    radians.y = SinCosTables::radians[angles.y & SinCosTables::kMask];
    radians.z = SinCosTables::radians[angles.z & SinCosTables::kMask];
    radians.w = EulOrdXYZs;
    return Eul_ToQuat(radians);
}

// Both inputs should have length 1, as their dot product is used as a cosine. Components are
// written one by one after the weights are known, so the result may be the same object as either
// input.
void QuaternionSlerp(Quaternion& result, const Quaternion& q0, const Quaternion& q1, float t)
{
    Quaternion to = q1;
    float c = q0.x * q1.x + q0.y * q1.y + q0.z * q1.z + q0.w * q1.w;
    // A quaternion and its negative are the same rotation; negating q1 when the dot product is
    // negative picks the shorter way. At t = 1 the result is then -q1.
    if (c < 0.0f) {
        c = -c;
        to = {-q1.x, -q1.y, -q1.z, -q1.w};
    }
    float k0, k1;
    // For nearly equal inputs sinOmega nears 0 and the division would break down, so plain linear
    // weights are used. A dot product rounded to just above 1 also lands there and never reaches
    // acos.
    if (1.0f - c > 0.000001f) {
        const float omega = std::acos(c);
        const float sinOmega = std::sin(omega);
        k0 = std::sin((1.0f - t) * omega) / sinOmega;
        k1 = std::sin(t * omega) / sinOmega;
    } else {
        k0 = 1.0f - t;
        k1 = t;
    }
    result.x = k0 * q0.x + k1 * to.x;
    result.y = k0 * q0.y + k1 * to.y;
    result.z = k0 * q0.z + k1 * to.z;
    result.w = k0 * q0.w + k1 * to.w;
}
