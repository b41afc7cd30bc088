// Point transforms, products and rotation builders of the engine's matrix.
#include "game_engine/core/Matrix.h"

#include "game_engine/core/EngineLog.h"
#include "game_engine/core/EngineSinTable.h"
#include "game_engine/core/EulerAngles.h"

#include <cmath>
#include <cstring>

namespace {

// The half-angle index of an integer angle: halved towards zero, then reduced to one turn.
int HalfAngleIndex(EngineAngle angle)
{
    // Neighbouring angles can share an entry: 4096 and 4097 both give 2048.
    return (angle / 2) & kEngineAngleMask;
}

void SetRow(float* row, const Vector3d& v)
{
    row[0] = v.x;
    row[1] = v.y;
    row[2] = v.z;
    row[3] = 0.0f;
}

void ClearTranslation(Matrix& matrix)
{
    matrix.m[3][0] = 0.0f;
    matrix.m[3][1] = 0.0f;
    matrix.m[3][2] = 0.0f;
    matrix.m[3][3] = 1.0f;
}

} // namespace

void Matrix::SetIdentity()
{
    std::memset(m, 0, sizeof(m));
    m[0][0] = m[1][1] = m[2][2] = m[3][3] = 1.0f;
}

// Builds a view matrix for row vectors: the camera's right, upright and forward axes fill the
// columns, so transforming a point gives its distances along them.
void Matrix::LookAt(const Vector3d& eye, const Vector3d& target, const Vector3d& up)
{
    constexpr float kDegenerate = 0.000001f;
    Vector3d forward = target - eye;
    forward.NormalizeOrOnes();
    // Up without its part along forward; the world's y axis, then its z axis, when nothing is left of it.
    const Vector3d fallbacks[3] = {up, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    Vector3d upright;
    for (const Vector3d& candidate : fallbacks) {
        // Subtracting the part along forward leaves what is perpendicular to it. Looking along (0,
        // 1, 0) with the same up, the first two candidates leave nothing and the z axis is taken.
        upright = candidate - forward.Scaled(Dot(candidate, forward));
        if (upright.Length() >= kDegenerate)
            break;
    }
    upright = upright.Normalized();
    const Vector3d right = Cross(upright, forward);
    const Vector3d axes[3] = {right, upright, forward};
    for (int column = 0; column < 3; ++column) {
        m[0][column] = axes[column].x;
        m[1][column] = axes[column].y;
        m[2][column] = axes[column].z;
        // Moves the eye to the origin. For an eye at (0, 0, -5) looking at the origin, m[3][2] is
        // 5, so the target lies 5 ahead.
        m[3][column] = -Dot(eye, axes[column]);
    }
    m[0][3] = m[1][3] = m[2][3] = 0.0f;
    m[3][3] = 1.0f;
}

// Treats p as a row vector with an implied fourth component of 1, which brings in the translation
// of row 3. It still reads p after writing out.x, so p and out must be different objects.
void Matrix::TransformPoint(const Vector3d& p, Vector3d& out) const
{
    out.x = p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + m[3][0];
    out.y = p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + m[3][1];
    out.z = p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2] + m[3][2];
}

void Matrix::TransformNormal(const Vector3d& n, Vector3d& out) const
{
    // The copy lets n and out be the same object.
    const Vector3d in = n;
    out.x = in.x * m[0][0] + in.y * m[1][0] + in.z * m[2][0];
    out.y = in.x * m[0][1] + in.y * m[1][1] + in.z * m[2][1];
    out.z = in.x * m[0][2] + in.y * m[1][2] + in.z * m[2][2];
}

// Takes off the translation, then multiplies by the transposed 3x3. That undoes TransformPoint
// only while the 3x3 is a pure rotation, without scale or shear.
void Matrix::InverseTransformPoint(const Vector3d& p, Vector3d& out) const
{
    const Vector3d d{p.x - m[3][0], p.y - m[3][1], p.z - m[3][2]};
    out.x = d.x * m[0][0] + d.y * m[0][1] + d.z * m[0][2];
    out.y = d.x * m[1][0] + d.y * m[1][1] + d.z * m[1][2];
    out.z = d.x * m[2][0] + d.y * m[2][1] + d.z * m[2][2];
}

void Matrix::Multiply(const Matrix& a, const Matrix& b, Matrix& out)
{
    // Collected separately so that out may be a or b. With row vectors the product applies a
    // first, then b.
    Matrix product;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            product.m[r][c] =
                a.m[r][0] * b.m[0][c] + a.m[r][1] * b.m[1][c] + a.m[r][2] * b.m[2][c] + a.m[r][3] * b.m[3][c];
    out = product;
}

// Needs EngineSinTable::Build to have run. Until then the tables hold zeros, which make a zero
// quaternion and so the identity for any angles.
void Matrix::SetRotationFromAngles(const EngineAngles& angles)
{
    const int ix = HalfAngleIndex(angles.x);
    const int iy = HalfAngleIndex(angles.y);
    const int iz = HalfAngleIndex(angles.z);
    SetRotationFromHalfAngles(EngineSinTable::cosine[ix], EngineSinTable::sine[ix],
                              EngineSinTable::cosine[iy], EngineSinTable::sine[iy],
                              EngineSinTable::cosine[iz], EngineSinTable::sine[iz]);
}

void Matrix::SetRotationFromAngleValues(EngineAngle x, EngineAngle y, EngineAngle z)
{
    SetRotationFromAngles({x, y, z});
}

void Matrix::SetRotationFromRadians(float x, float y, float z)
{
    const float hx = x * 0.5f;
    const float hy = y * 0.5f;
    const float hz = z * 0.5f;
    SetRotationFromHalfAngles(std::cos(hx), std::sin(hx), std::cos(hy), std::sin(hy), std::cos(hz),
                              std::sin(hz));
}

void Matrix::SetRotationFromAxisAngle(float angle, float axisX, float axisY, float axisZ)
{
    const float s = std::sin(angle * 0.5f);
    // The axis must have length 1, or the quaternion does not and the matrix is no longer a pure
    // rotation.
    SetRotationFromQuaternion({axisX * s, axisY * s, axisZ * s, std::cos(angle * 0.5f)});
}

// Combines the turns about x, then y, then z into one quaternion, with the same formula as
// Eul_ToQuat for order 0. A quarter turn about z has cz = sz = 0.7071 and gives (0, 0, 0.7071,
// 0.7071), so m[0][1] becomes 1 and m[1][0] becomes -1: x turns into y.
void Matrix::SetRotationFromHalfAngles(float cx, float sx, float cy, float sy, float cz, float sz)
{
    Quaternion q;
    q.x = sx * cy * cz - cx * sy * sz;
    q.y = cx * sy * cz + sx * cy * sz;
    q.z = cx * cy * sz - sx * sy * cz;
    q.w = cx * cy * cz + sx * sy * sz;
    SetRotationFromQuaternion(q);
}

// The quaternion must have length 1: unlike Eul_FromQuat, nothing here divides by its length. All
// 16 elements are written.
void Matrix::SetRotationFromQuaternion(const Quaternion& q)
{
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    m[0][0] = 1.0f - 2.0f * (y * y + z * z);
    m[0][1] = 2.0f * (x * y + z * w);
    m[0][2] = 2.0f * (x * z - y * w);
    m[0][3] = 0.0f;
    m[1][0] = 2.0f * (x * y - z * w);
    m[1][1] = 1.0f - 2.0f * (x * x + z * z);
    m[1][2] = 2.0f * (y * z + x * w);
    m[1][3] = 0.0f;
    m[2][0] = 2.0f * (x * z + y * w);
    m[2][1] = 2.0f * (y * z - x * w);
    m[2][2] = 1.0f - 2.0f * (x * x + y * y);
    m[2][3] = 0.0f;
    ClearTranslation(*this);
}

void Matrix::GetAnglesRadians(float& x, float& y, float& z) const
{
    HMatrix columns;
    // The Euler conversion expects column vectors, so rows and columns change places.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            columns.m[c][r] = m[r][c];
    const EulerAngles angles = Eul_FromHMatrix(columns, EulOrdXYZs);
    x = angles.x;
    y = angles.y;
    z = angles.z;
}

void Matrix::GetAngles(int32_t& x, int32_t& y, int32_t& z) const
{
    float rx, ry, rz;
    GetAnglesRadians(rx, ry, rz);
    x = RadiansToEngineAngle(rx);
    y = RadiansToEngineAngle(ry);
    z = RadiansToEngineAngle(rz);
}

// Expects a pure rotation in the 3x3; the inverse of SetRotationFromQuaternion up to the
// quaternion's sign.
void Matrix::GetQuaternion(Quaternion& out) const
{
    const float trace = m[0][0] + m[1][1] + m[2][2];
    if (trace > 0.0f) {
        // For a rotation the trace is 4w² - 1, so s is 2w. The identity has trace 3, which gives s
        // = 2, r = 0.25 and w = 1.
        const float s = std::sqrt(trace + 1.0f);
        const float r = 0.5f / s;
        out = {r * (m[1][2] - m[2][1]), r * (m[2][0] - m[0][2]), r * (m[0][1] - m[1][0]), s * 0.5f};
        return;
    }
    // With w small, the component of the largest diagonal element is worked out first, which keeps
    // the divisor away from 0. A half turn about x has diagonal 1, -1, -1, so i = 0, s = 2 and x =
    // 1.
    int i = m[1][1] > m[0][0] ? 1 : 0;
    if (m[2][2] > m[i][i])
        i = 2;
    const int j = (i + 1) % 3;
    const int k = (i + 2) % 3;
    const float s = std::sqrt(m[i][i] - (m[j][j] + m[k][k]) + 1.0f);
    // Avoids dividing by 0 for a matrix that is no rotation; every component then comes out 0.
    const float r = s != 0.0f ? 0.5f / s : s;
    float v[3];
    v[i] = s * 0.5f;
    v[j] = r * (m[i][j] + m[j][i]);
    v[k] = r * (m[i][k] + m[k][i]);
    out = {v[0], v[1], v[2], r * (m[j][k] - m[k][j])};
}

// Like MatrixFromBasis, but a vector too short to normalise becomes (1, 1, 1) instead of zero.
// With dir and up both (0, 0, 1), row 0 is (-1, 1, 0) and row 1 about (-0.707, -0.707, 0). The up
// vector is stored as given.
void Matrix::SetFromBasis(const Vector3d& dir, const Vector3d& up)
{
    const Vector3d ones{1.0f, 1.0f, 1.0f};
    const Vector3d side = Cross(dir, up);
    const float sideLength = side.Length();
    const Vector3d n = sideLength > 0.0f ? side.Scaled(1.0f / sideLength) : ones;
    const Vector3d row0 = Cross(up, n);
    const Vector3d upCrossRow0 = Cross(up, row0);
    const float row1Length = upCrossRow0.Length();
    const Vector3d row1 = row1Length > 0.0f ? upCrossRow0.Scaled(1.0f / row1Length) : ones;
    SetRow(m[0], row0);
    SetRow(m[1], row1);
    SetRow(m[2], up);
    ClearTranslation(*this);
}

void Matrix::Report() const
{
    static const char kRule[] = "===============================================\n";
    EngineLog* log = GetEngineLog();
    EngineLogPrintf(log, "%s", kRule);
    EngineLogPrintf(log, "Matrix Report\n");
    EngineLogPrintf(log, "%s", kRule);
    // Each line shows one column across the four rows, so the translation stands at the end of the
    // first three lines.
    for (int c = 0; c < 4; ++c)
        EngineLogPrintf(log, "[0][%d]%0.2f [1][%d]%0.2f [2][%d]%0.2f [3][%d]%0.2f\n", c, m[0][c], c, m[1][c],
                        c, m[2][c], c, m[3][c]);
    EngineLogPrintf(log, "%s", kRule);
}

int32_t RadiansToEngineAngle(float radians)
{
    // The result keeps its sign and is not reduced to one turn: -pi/2 gives -4096, not 12288.
    return static_cast<int32_t>(std::lrint(radians * kRadiansToEngineAngle));
}
