// The layer's vector, quaternion and 4x4 transform, laid out as the game's: row-major matrices, points as row
// vectors.
#pragma once

namespace platform {

struct PhysVector {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

// A rotation as the kit orders it: the scalar part first.
struct PhysQuaternion {
    float w = 1.0f;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

// A point p maps to p M: rows 0, 1 and 2 are the images of the x, y and z axes and row 3 is the translation.
// Column 3 is (0, 0, 0, 1). Only rotations with translations are meaningful to the layer.
struct PhysMatrix {
    float m[4][4];

    static PhysMatrix Identity();
    static PhysMatrix Translation(float x, float y, float z);
    // The rotation of a unit quaternion, with no translation.
    static PhysMatrix Rotation(const PhysQuaternion& rotation);

    PhysVector TranslationPart() const { return {m[3][0], m[3][1], m[3][2]}; }
    void SetTranslation(const PhysVector& t)
    {
        m[3][0] = t.x;
        m[3][1] = t.y;
        m[3][2] = t.z;
    }
    // p M, with the translation.
    PhysVector TransformPoint(const PhysVector& p) const;
    // p times the rotation rows only.
    PhysVector TransformDirection(const PhysVector& d) const;
    // The point in this transform's frame: (p - translation) times the transpose of the rotation rows.
    PhysVector InverseTransformPoint(const PhysVector& p) const;
};

// a b: a point goes through a first, then b.
PhysMatrix Multiply(const PhysMatrix& a, const PhysMatrix& b);
// The rotation part of a transform as a unit quaternion.
PhysQuaternion QuaternionOf(const PhysMatrix& rotation);
// Hamilton product: the rotation b followed by a, as column-vector rotations compose (a b).
PhysQuaternion Multiply(const PhysQuaternion& a, const PhysQuaternion& b);
PhysQuaternion Conjugate(const PhysQuaternion& q);

} // namespace platform
