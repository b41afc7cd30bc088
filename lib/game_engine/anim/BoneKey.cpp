// Composition, inversion, chaining and change of basis of bone transforms.
#include "game_engine/anim/BoneKey.h"

#include <cstring>

// Works on transforms that stretch a point, then rotate it, then move it. Compose is the core:
// ComposeInPlace wraps it, and ToRoot applies it up a chain of parent entries read through
// StridedIndex. Invert and ChangeBasis each handle a single transform. Where a result is built in
// several steps, locals hold it until the inputs have been read.
int32_t StridedIndex(int32_t stride, const void* base, int32_t index)
{
    int32_t value;
    std::memcpy(&value, StridedElement(stride, base, index), sizeof value);
    return value;
}

void BoneKey::Compose(BoneKey& out, const BoneKey& parent, const BoneKey& child)
{
    Matrix3 parentRotation, childRotation;
    Matrix3FromQuaternion(parentRotation, parent.rotation);
    Matrix3FromQuaternion(childRotation, child.rotation);

    // The parent's stretch has to move behind the child's rotation Rc, which gives transpose(Rc)
    // Sp Rc Sc. With a child turned 90 degrees about z and unstretched, a parent stretch of (2, 1,
    // 1) along the axes becomes (1, 2, 1).
    Matrix3 stretch;
    Matrix3Multiply(stretch, childRotation, child.stretch);
    Matrix3Multiply(stretch, parent.stretch, stretch);
    Matrix3TransposeMultiply(stretch, childRotation, stretch);

    const Vector3d position =
        parent.position + Matrix3Apply(parentRotation, Matrix3Apply(parent.stretch, child.position));
    Quaternion rotation;
    QuaternionMultiply(rotation, parent.rotation, child.rotation);

    // Written only now because out may be the parent or the child, as in ComposeInPlace.
    out.position = position;
    out.rotation = rotation;
    out.stretch = stretch;
}

void BoneKey::ComposeInPlace(const BoneKey& parent)
{
    Compose(*this, parent, *this);
}

void BoneKey::Invert(BoneKey& out, const BoneKey& transform)
{
    Matrix3 rotation;
    Matrix3FromQuaternion(rotation, transform.rotation);
    // Starts as the identity so that a singular stretch still yields a usable matrix.
    Matrix3 inverseStretch = Matrix3::Identity();
    Matrix3Inverse(inverseStretch, transform.stretch);

    // inverse(S) transpose(R), then R inverse(S) transpose(R).
    Matrix3 inverseStretchRotation;
    // Indexing the rotation as (c, k) multiplies by its transpose, which undoes the rotation.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            inverseStretchRotation(r, c) = inverseStretch(r, 0) * rotation(c, 0) +
                                           inverseStretch(r, 1) * rotation(c, 1) +
                                           inverseStretch(r, 2) * rotation(c, 2);
    // Solving q = position + R S p for p gives this stretch and position. Unrotated, with position
    // (4, 0, 0) and a uniform stretch of 2, the inverse has stretch 0.5 and position (-2, 0, 0).
    Matrix3 stretch;
    Matrix3Multiply(stretch, rotation, inverseStretchRotation);
    const Vector3d position = Matrix3Apply(inverseStretchRotation, transform.position).Scaled(-1.0f);

    out.rotation = {-transform.rotation.x, -transform.rotation.y, -transform.rotation.z,
                    transform.rotation.w};
    out.stretch = stretch;
    out.position = position;
}

void BoneKey::ToRoot(int32_t transformStride, const void* transforms, int32_t parentStride,
                     const void* parents, int32_t bone, BoneKey& out)
{
    // Copied bytewise because a stride need not keep the records aligned.
    auto read = [&](int32_t index) {
        BoneKey key;
        std::memcpy(static_cast<void*>(&key), StridedElement(transformStride, transforms, index), sizeof key);
        return key;
    };
    int32_t parent = StridedIndex(parentStride, parents, bone);
    if (parent == -1) {
        out = read(bone);
        return;
    }
    Compose(out, read(parent), read(bone));
    // Ancestors are applied from the nearest outwards; for bone 5 under 2 under 0, the pair (2, 5)
    // is composed first and 0 then goes in front. The walk stops only at -1, so the parent entries
    // must lead there.
    for (parent = StridedIndex(parentStride, parents, parent); parent != -1;
         parent = StridedIndex(parentStride, parents, parent))
        out.ComposeInPlace(read(parent));
}

void BoneKey::ChangeBasis(const Vector3d& o, const Matrix3& a)
{
    Matrix3 inverse;
    if (!Matrix3Inverse(inverse, a))
        return;
    ::ChangeBasis(o, a, inverse, position, rotation, stretch);
}
