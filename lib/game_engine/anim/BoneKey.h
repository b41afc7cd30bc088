// The bone transform record (translation, rotation, stretch) that animations evaluate and skeletons store,
// and its composition along a skeleton.
#pragma once

#include "game_engine/anim/Matrix3.h"
#include "game_engine/core/Quaternion.h"
#include "game_engine/core/Vector3d.h"

#include <cstdint>

// 68 bytes, as stored in skeleton records: a word carried along unchanged, the translation, the rotation and
// a 3 x 3 stretch. It maps a point p to position + R(rotation) (stretch p).
struct BoneKey {
    int32_t tag = 0;
    Vector3d position;
    Quaternion rotation;
    Matrix3 stretch = Matrix3::Identity();

    // out = parent after child: applying out equals applying child and then parent. out's tag is left as it
    // was; out may be either input.
    static void Compose(BoneKey& out, const BoneKey& parent, const BoneKey& child);
    // this = parent after this.
    void ComposeInPlace(const BoneKey& parent);
    // out = the inverse of the transform, for a unit rotation: applying out after it gives the identity. A
    // singular stretch has no inverse and is taken as the identity. out's tag is left as it was.
    static void Invert(BoneKey& out, const BoneKey& transform);
    // out = the transform of the bone chained with its ancestors' up to the root (parent entry -1). The
    // transforms and the int32 parent entries are read at byte strides from their bases.
    static void ToRoot(int32_t transformStride, const void* transforms, int32_t parentStride,
                       const void* parents, int32_t bone, BoneKey& out);
    // Into the frame of the offset o and matrix a: position = o + a position, rotation by
    // QuaternionChangeBasis (a, inverse a), stretch = a stretch inverse(a). A singular a leaves the transform
    // as it was.
    void ChangeBasis(const Vector3d& o, const Matrix3& a);
};
static_assert(sizeof(BoneKey) == 68);

// The address base + stride x index.
inline const void* StridedElement(int32_t stride, const void* base, int32_t index)
{
    return static_cast<const char*>(base) + static_cast<std::ptrdiff_t>(stride) * index;
}
// The int32 at base + stride x index, read without alignment.
int32_t StridedIndex(int32_t stride, const void* base, int32_t index);
