// Building layer transforms and quaternions, and converting them to and from ODE's rotations.
#include "platform/physkit/PhysMatrix.h"

#include "platform/physkit/PhysOdeConvert.h"

#include <cmath>

namespace platform {

// Builds and applies row-vector transforms and carries them to and from ODE's column-vector
// rotations. ToOdeRotation and FromOdePose make the crossing by transposing the 3x3 part, and
// Rotation and QuaternionOf go through them so that ODE does the quaternion conversions. Points
// take row 3 as their translation; directions leave it out.
PhysMatrix PhysMatrix::Identity()
{
    return Translation(0.0f, 0.0f, 0.0f);
}

PhysMatrix PhysMatrix::Translation(float x, float y, float z)
{
    return PhysMatrix{
        {{1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}, {x, y, z, 1.0f}}};
}

PhysMatrix PhysMatrix::Rotation(const PhysQuaternion& q)
{
    dQuaternion odeQ = {q.w, q.x, q.y, q.z};
    dMatrix3 rotation;
    dQtoR(odeQ, rotation);
    const dReal origin[3] = {0, 0, 0};
    return FromOdePose(rotation, origin);
}

PhysVector PhysMatrix::TransformPoint(const PhysVector& p) const
{
    const PhysVector r = TransformDirection(p);
    return {r.x + m[3][0], r.y + m[3][1], r.z + m[3][2]};
}

PhysVector PhysMatrix::TransformDirection(const PhysVector& d) const
{
    return {d.x * m[0][0] + d.y * m[1][0] + d.z * m[2][0], d.x * m[0][1] + d.y * m[1][1] + d.z * m[2][1],
            d.x * m[0][2] + d.y * m[1][2] + d.z * m[2][2]};
}

PhysVector PhysMatrix::InverseTransformPoint(const PhysVector& p) const
{
    const float x = p.x - m[3][0];
    const float y = p.y - m[3][1];
    const float z = p.z - m[3][2];
    // Dotting with the rows rather than the columns applies the transpose, which undoes the
    // rotation only while the rows are orthonormal; a scaled matrix would not be inverted.
    return {x * m[0][0] + y * m[0][1] + z * m[0][2], x * m[1][0] + y * m[1][1] + z * m[1][2],
            x * m[2][0] + y * m[2][1] + z * m[2][2]};
}

PhysMatrix Multiply(const PhysMatrix& a, const PhysMatrix& b)
{
    PhysMatrix out;
    // Column 3 of a is 0 in its first three rows and 1 in the last, so b's translation reaches row
    // 3 alone: translations (1, 0, 0) and (0, 2, 0) give (1, 2, 0).
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            out.m[row][column] = a.m[row][0] * b.m[0][column] + a.m[row][1] * b.m[1][column] +
                                 a.m[row][2] * b.m[2][column] + a.m[row][3] * b.m[3][column];
    return out;
}

PhysQuaternion QuaternionOf(const PhysMatrix& rotation)
{
    dMatrix3 r;
    ToOdeRotation(rotation, r);
    dQuaternion q;
    dRtoQ(r, q);
    return {static_cast<float>(q[0]), static_cast<float>(q[1]), static_cast<float>(q[2]),
            static_cast<float>(q[3])};
}

PhysQuaternion Multiply(const PhysQuaternion& a, const PhysQuaternion& b)
{
    return {a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z, a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x, a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w};
}

PhysQuaternion Conjugate(const PhysQuaternion& q)
{
    // This is the inverse rotation only for a unit quaternion.
    return {q.w, -q.x, -q.y, -q.z};
}

void ToOdeRotation(const PhysMatrix& matrix, dMatrix3 rotation)
{
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column)
            rotation[row * 4 + column] = matrix.m[column][row];
        // The fourth value of each ODE row is padding; it is zeroed because callers pass an
        // uninitialised array.
        rotation[row * 4 + 3] = 0;
    }
}

PhysMatrix FromOdePose(const dReal* rotation, const dReal* position)
{
    // Starting from the identity supplies column 3 as (0, 0, 0, 1), which the loops below never
    // write.
    PhysMatrix matrix = PhysMatrix::Identity();
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            matrix.m[column][row] = static_cast<float>(rotation[row * 4 + column]);
    for (int axis = 0; axis < 3; ++axis)
        matrix.m[3][axis] = static_cast<float>(position[axis]);
    return matrix;
}

} // namespace platform
