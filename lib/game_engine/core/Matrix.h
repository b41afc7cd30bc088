// The engine's 4x4 transform: row-major, points as row vectors, translation in the last row.
#pragma once

#include "game_engine/core/EngineAngle.h"
#include "game_engine/core/MyMemKind.h"
#include "game_engine/core/Quaternion.h"
#include "game_engine/core/Vector3d.h"

#include <cstdint>

// A point p transforms as p M: rows 0, 1 and 2 are the images of the x, y and z axes and row 3 is the
// translation. Every builder leaves column 3 as (0, 0, 0, 1), the layout the graphics device takes as is.
struct Matrix {
    static constexpr MyMemKind kMyMemKind = MyMemKind::Matrix;

    float m[4][4];

    void SetIdentity();

    // out = p M with the translation; p and out must be different vectors.
    void TransformPoint(const Vector3d& p, Vector3d& out) const;
    // out = n times the rotation rows only: directions and normals of a rotation without scale.
    void TransformNormal(const Vector3d& n, Vector3d& out) const;
    // The point in this matrix's frame, for a rotation with a translation: (p - translation) times the
    // transpose of the rotation rows.
    void InverseTransformPoint(const Vector3d& p, Vector3d& out) const;
    // out = a b: a point transformed by out goes through a first, then b. out may be a or b.
    static void Multiply(const Matrix& a, const Matrix& b, Matrix& out);

    // Rotations about the fixed x axis, then y, then z, counter-clockwise seen from the positive end of each
    // axis. Each overwrites all 16 elements and leaves the translation 0.

    // From the engine's tables, at a resolution of two units: an odd angle acts as the even angle next to it
    // towards zero, and a and a + 32768 give the same matrix.
    void SetRotationFromAngles(const EngineAngles& angles);
    void SetRotationFromAngleValues(EngineAngle x, EngineAngle y, EngineAngle z);
    void SetRotationFromRadians(float x, float y, float z);
    // The axis is used as given, not normalised.
    void SetRotationFromAxisAngle(float angle, float axisX, float axisY, float axisZ);
    // From the cosines and sines of the three half angles.
    void SetRotationFromHalfAngles(float cx, float sx, float cy, float sy, float cz, float sz);
    // The quaternion is used as given, not normalised.
    void SetRotationFromQuaternion(const Quaternion& q);

    // The rotation of rows 0 to 2 as angles: x and z in -pi..pi, y in -pi/2..pi/2. At y = +-pi/2 the z
    // rotation is folded into x and z is 0. The translation is ignored.
    void GetAnglesRadians(float& x, float& y, float& z) const;
    // The same, as integer angles rounded to the nearest unit (ties to even).
    void GetAngles(int32_t& x, int32_t& y, int32_t& z) const;
    // The rotation of rows 0 to 2 as a quaternion: from the trace when it is positive, else from the largest
    // diagonal element. The rows are taken as they are, not normalised.
    void GetQuaternion(Quaternion& out) const;

    // A left-handed view matrix for an eye looking at a target: forward is the unit vector from eye to target
    // (components 1 when they coincide), up is made perpendicular to forward (falling back on (0, 1, 0), then
    // (0, 0, 1), when it runs along forward) and right = up x forward. Columns 0 to 2 hold right, up and
    // forward, so that a point becomes (distance along right, along up, along forward) from the eye.
    void LookAt(const Vector3d& eye, const Vector3d& target, const Vector3d& up);

    // A basis whose z axis is up and whose x axis is the part of dir perpendicular to up. A direction
    // parallel to up gives (1, 1, 1) rows in place of the axes that cannot be formed.
    void SetFromBasis(const Vector3d& dir, const Vector3d& up);

    // Writes the matrix, column by column, to the engine log.
    void Report() const;
};

// The radian conversion of a float angle to integer angle units, rounded to the nearest (ties to even).
int32_t RadiansToEngineAngle(float radians);
