// Tests of the 3 x 3 matrix and quaternion helpers and of bone transforms: round trips through rotation
// matrices, composition, inversion and chaining to the root, checked by applying them to points.
#include "game_engine/anim/BoneKey.h"
#include "game_engine/anim/Matrix3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>

namespace {

// Builds a unit quaternion from an axis and an angle in degrees. Dividing by 360 rather than 180
// gives half the angle in radians, and dividing by n lets callers pass an axis of any length
// except zero. Axis(0, 0, 1, 90) gives about (0, 0, 0.707, 0.707).
Quaternion Axis(float x, float y, float z, float degrees)
{
    const float half = degrees * 3.14159265f / 360.0f;
    const float n = std::sqrt(x * x + y * y + z * z);
    const float s = std::sin(half) / n;
    return {x * s, y * s, z * s, std::cos(half)};
}

// Applies a key by its definition: stretch, then rotation, then translation. It calls none of the
// BoneKey methods, so the tests can hold the results of Compose, Invert, ToRoot and ChangeBasis
// against it.
Vector3d Apply(const BoneKey& key, const Vector3d& p)
{
    Matrix3 rotation;
    Matrix3FromQuaternion(rotation, key.rotation);
    return key.position + Matrix3Apply(rotation, Matrix3Apply(key.stretch, p));
}

// A tolerance of 0 demands equal components, which the tests use where a key must be copied or
// left alone.
void ExpectNear(const Vector3d& a, const Vector3d& b, float tolerance = 1e-4f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// A transform with a sheared, non-uniform stretch.
BoneKey Sample(const Quaternion& rotation, const Vector3d& position)
{
    BoneKey key;
    key.position = position;
    key.rotation = rotation;
    // The determinant is 1.5 * 0.96 + 0.2 * 0.03 = 1.446, so this stretch can be inverted, as the
    // inverse tests need.
    key.stretch = {{1.5f, 0.2f, 0.0f, 0.0f, 0.8f, 0.1f, 0.3f, 0.0f, 1.2f}};
    return key;
}

TEST(Matrix3Test, RotationMatricesGiveTheirQuaternionBackIncludingHalfTurns)
{
    // At 180 degrees w is about 0 and the trace is -1, so x, y and z cannot be recovered by
    // dividing by w. The half turns make x, y and z the largest part in turn, and (1, 1, 0) ties
    // two of them.
    for (const Quaternion& q :
         {Axis(1, 0, 0, 180), Axis(0, 1, 0, 180), Axis(0, 0, 1, 180), Axis(1, 1, 0, 180), Axis(1, 2, 3, 37),
          Axis(0, 0, 1, 0), Axis(-2, 1, 0.5f, 250)}) {
        Matrix3 m;
        Matrix3FromQuaternion(m, q);
        Quaternion back;
        QuaternionFromMatrix3(back, m);
        // q and -q are the same rotation, so the result may come back negated. A negative dot
        // product shows that and flips the sign before comparing; the 250 degree case has w =
        // cos(125°), about -0.57.
        const float sign = back.x * q.x + back.y * q.y + back.z * q.z + back.w * q.w < 0 ? -1.0f : 1.0f;
        EXPECT_NEAR(back.x * sign, q.x, 1e-5f);
        EXPECT_NEAR(back.y * sign, q.y, 1e-5f);
        EXPECT_NEAR(back.z * sign, q.z, 1e-5f);
        EXPECT_NEAR(back.w * sign, q.w, 1e-5f);
    }
}

TEST(Matrix3Test, ProductsFollowTheirQuaternions)
{
    const Quaternion p = Axis(0, 0, 1, 90), q = Axis(1, 0, 0, 90);
    Quaternion pq;
    QuaternionMultiply(pq, p, q);
    Matrix3 a, b, ab, expected;
    Matrix3FromQuaternion(a, p);
    Matrix3FromQuaternion(b, q);
    Matrix3Multiply(ab, a, b);
    Matrix3FromQuaternion(expected, pq);
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(ab.m[i], expected.m[i], 1e-6f) << i;
    // q first, then p: y goes to z, then z stays.
    ExpectNear(Matrix3Apply(ab, {0, 1, 0}), {0, 0, 1});

    Matrix3 transposed;
    // The transpose of a rotation is its inverse, so the product of a with itself must be the
    // identity.
    Matrix3TransposeMultiply(transposed, a, a);
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(transposed.m[i], Matrix3::Identity().m[i], 1e-6f);
    // The trace of a rotation is 1 + 2 cos(angle), which is 1 for a quarter turn.
    EXPECT_NEAR(Matrix3Trace(a), 1.0f, 1e-6f);
}

TEST(Matrix3Test, InverseUndoesAndASingularMatrixWritesNothing)
{
    const Matrix3 m = Sample({}, {}).stretch;
    Matrix3 inverse, product;
    ASSERT_TRUE(Matrix3Inverse(inverse, m));
    Matrix3Multiply(product, inverse, m);
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(product.m[i], Matrix3::Identity().m[i], 1e-6f) << i;

    // The second row is twice the first, so the determinant is 1 * (4 - 6) - 2 * 2 + 3 * 2 = 0.
    // Such small whole numbers are exact in float, which allows the comparison without a
    // tolerance.
    const Matrix3 singular = {{1, 2, 3, 2, 4, 6, 0, 1, 1}};
    EXPECT_EQ(Matrix3Determinant(singular), 0.0f);
    Matrix3 out = {{9, 9, 9, 9, 9, 9, 9, 9, 9}};
    EXPECT_FALSE(Matrix3Inverse(out, singular));
    for (float value : out.m)
        EXPECT_EQ(value, 9.0f);
}

TEST(Matrix3Test, NewtonStepAndChangeOfBasisKeepLengths)
{
    // The squared length is 0.5, so one Newton step scales by (3 - 0.5) / 2 = 1.25 and gives
    // 0.625. Full normalization would give about 0.707, so the exact comparison pins the single
    // step.
    Quaternion q{0, 0, 0.5f, 0.5f};
    NormalizeQuaternionFast(q);
    EXPECT_EQ(q.z, 0.625f);

    // A rotation about z seen through a quarter turn about x becomes a rotation about -y, of the same length.
    Quaternion r = Axis(0, 0, 1, 60);
    // A length other than 1 shows whether the change of basis keeps it or normalizes.
    QuaternionScale(r, 2.0f);
    Matrix3 a, b;
    Matrix3FromQuaternion(a, Axis(1, 0, 0, 90));
    Matrix3FromQuaternion(b, Axis(1, 0, 0, -90));
    QuaternionChangeBasis(a, b, r);
    EXPECT_NEAR(QuaternionLength(r), 2.0f, 1e-5f);
    // Dividing by w cancels the length of 2, leaving the tangent of half the 60 degree angle.
    EXPECT_NEAR(r.y / r.w, -std::tan(30 * 3.14159265f / 180), 1e-5f);
    EXPECT_NEAR(r.z, 0.0f, 1e-6f);
}

TEST(BoneKeyTest, IsSixtyEightBytesInStoredOrder)
{
    // Four bytes before the position, 12 for it, 16 for the rotation and 36 for the stretch make
    // 68, with no padding.
    EXPECT_EQ(sizeof(BoneKey), 68u);
    EXPECT_EQ(offsetof(BoneKey, position), 4u);
    EXPECT_EQ(offsetof(BoneKey, rotation), 16u);
    EXPECT_EQ(offsetof(BoneKey, stretch), 32u);
}

TEST(BoneKeyTest, CompositionAppliesTheChildThenTheParent)
{
    const BoneKey parent = Sample(Axis(1, 2, 0, 70), {1, -2, 3});
    const BoneKey child = Sample(Axis(0, 1, 1, -40), {0.5f, 0, 2});
    BoneKey out;
    out.tag = 77;
    BoneKey::Compose(out, parent, child);
    EXPECT_EQ(out.tag, 77) << "the tag is left";
    // The parent's stretch acts after the child's rotation, so multiplying rotations and stretches
    // separately would fail here. The origin checks the translation alone.
    for (const Vector3d& p : {Vector3d{0, 0, 0}, Vector3d{1, 2, 3}, Vector3d{-4, 0.5f, 1}})
        ExpectNear(Apply(out, p), Apply(parent, Apply(child, p)));

    // The object composed in place is the child and the argument is the parent.
    BoneKey inPlace = child;
    inPlace.ComposeInPlace(parent);
    ExpectNear(Apply(inPlace, {1, 1, 1}), Apply(out, {1, 1, 1}));

    // The identity composes away on either side.
    const BoneKey identity;
    for (bool identityFirst : {true, false}) {
        BoneKey same;
        BoneKey::Compose(same, identityFirst ? identity : child, identityFirst ? child : identity);
        ExpectNear(same.position, child.position, 1e-6f);
        // No sign is corrected here: composing with the identity must not negate the quaternion.
        EXPECT_NEAR(same.rotation.x, child.rotation.x, 1e-6f);
        EXPECT_NEAR(same.rotation.w, child.rotation.w, 1e-6f);
        for (int i = 0; i < 9; ++i)
            EXPECT_NEAR(same.stretch.m[i], child.stretch.m[i], 1e-6f);
    }
}

TEST(BoneKeyTest, InverseUndoesTheTransform)
{
    const BoneKey key = Sample(Axis(3, -1, 2, 130), {4, 5, -6});
    BoneKey inverse;
    BoneKey::Invert(inverse, key);
    for (const Vector3d& p : {Vector3d{0, 0, 0}, Vector3d{1, 2, 3}, Vector3d{-7, 0.25f, 9}})
        ExpectNear(Apply(inverse, Apply(key, p)), p);
}

TEST(BoneKeyTest, ToRootChainsAncestorsAtTheirStrides)
{
    // Bone records of a skeleton file: name bytes, the key and the parent, read at their strides.
    struct Record {
        char name[12];
        BoneKey key;
        int32_t parent;
    };
    Record bones[4] = {};
    bones[0].key = Sample(Axis(0, 0, 1, 90), {10, 0, 0});
    bones[0].parent = -1;
    bones[1].key = Sample(Axis(1, 0, 0, 45), {0, 2, 0});
    bones[1].parent = 0;
    bones[2].key = Sample(Axis(0, 1, 0, -30), {0, 0, 3});
    bones[2].parent = 1;
    bones[3].key = Sample(Axis(1, 1, 1, 10), {1, 1, 1});
    bones[3].parent = -1;
    // A record takes 12 + 68 + 4 = 84 bytes, so the key and the parent of bone i lie 84 * i bytes
    // after those of bone 0.
    const int32_t stride = sizeof(Record);

    BoneKey root;
    BoneKey::ToRoot(stride, &bones[0].key, stride, &bones[0].parent, 3, root);
    // Bone 3 has parent -1, which ends the chain at once, so its own key must come out unchanged.
    ExpectNear(root.position, bones[3].key.position, 0.0f);
    EXPECT_EQ(root.rotation.w, bones[3].key.rotation.w);

    BoneKey chained;
    BoneKey::ToRoot(stride, &bones[0].key, stride, &bones[0].parent, 2, chained);
    const Vector3d p{0.5f, -1, 2};
    // Bone 2 hangs on bone 1 and that on bone 0, so a point passes through key 2 first and key 0
    // last.
    ExpectNear(Apply(chained, p), Apply(bones[0].key, Apply(bones[1].key, Apply(bones[2].key, p))));
}

TEST(BoneKeyTest, ChangeOfBasisConjugatesTheTransform)
{
    BoneKey key = Sample(Axis(0, 0, 1, 30), {1, 2, 3});
    const BoneKey original = key;
    Matrix3 a;
    Matrix3FromQuaternion(a, Axis(1, 0, 0, 90));
    key.ChangeBasis({}, a);
    // What the transform did to p, the changed one does to a p, in a's frame.
    for (const Vector3d& p : {Vector3d{1, 0, 0}, Vector3d{0, 2, -1}})
        ExpectNear(Apply(key, Matrix3Apply(a, p)), Matrix3Apply(a, Apply(original, p)));

    const Matrix3 singular = {{1, 2, 3, 2, 4, 6, 0, 1, 1}};
    key = original;
    // This matrix has no inverse to conjugate with, so the call must leave the position as it was,
    // despite the nonzero first argument.
    key.ChangeBasis({5, 5, 5}, singular);
    ExpectNear(key.position, original.position, 0.0f);
}

} // namespace
