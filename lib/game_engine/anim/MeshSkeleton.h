// One level-of-detail skeleton of a mesh sequence base: its bones, their map onto the level-0 (root)
// skeleton, the reference pose, and the composition of local matrices into world and skin matrices.
#pragma once

#include "game_engine/anim/BoneKey.h"
#include "game_engine/core/Matrix.h"
#include "game_engine/core/MyMemKind.h"
#include "utils/InternedName.h"

#include <cstdint>
#include <vector>

class Animation;
class BoneTemplate;
struct MeshPose;

// One animated bone of a binding: the animation's track, the sequence's bone and the channel weight.
struct TrackBinding {
    int32_t track = 0;
    int32_t bone = 0;
    float weight = 1.0f;
};

// A 4 x 4 matrix in double precision, same layout as Matrix (points as row vectors).
struct DoubleMatrix {
    double m[4][4];

    static DoubleMatrix From(const Matrix& matrix);
    void To(Matrix& matrix) const;
    // out = a b (a first); out may be a or b.
    static void Multiply(const DoubleMatrix& a, const DoubleMatrix& b, DoubleMatrix& out);
};

// Per-bone arrays of a sequence (poses, local, world and skin matrices) are indexed by root bone; each level
// skeleton maps its bones onto them. Parents precede their children, so one pass composes a skeleton.
class MeshSkeleton {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Meshskeleton;

    // Copies the parents (one that does not precede its bone is taken as none) and the names; the root map
    // starts as the identity; the level comes from the name as a skeleton's does.
    MeshSkeleton(InternedName name, int32_t boneCount, const int32_t* parents, const InternedName* boneNames);

    // Maps every bone onto the level-0 skeleton: a bone named "null" onto none; another onto the first root
    // bone of the same name, less two trailing digits, ignoring case. An unmatched bone keeps its own index
    // while that is a root bone, else none.
    void MapToRoot(const MeshSkeleton& root);
    // Takes the reference keys (one per bone, relative to the parent) and computes each bone's inverse
    // model-space reference matrix.
    void SetReferencePose(const BoneKey* keys);
    // The first bone of the name, or -1 when there is none or the level map lacks it.
    int32_t FindBone(InternedName boneName) const;

    // The local matrix of a bone from its pose and reference key.
    static void ComputeLocalMatrix(const MeshPose& pose, Matrix& out, const BoneKey& reference);
    // local[r] for every root bone r from 1 on that this skeleton has (bone 0 is set by its setters only).
    void BuildLocalMatrices(const MeshPose* poses, Matrix* locals) const;
    // world[r] = local[r] x world[parent] (x attach for a root bone, when given), skin[r] = inverse
    // reference x world[r], for every bone that maps onto a root bone. The arrays hold root-bone-count
    // matrices.
    void ComputeBoneMatrices(const Matrix* attach, const Matrix* locals, Matrix* skin, Matrix* world) const;
    // The same in double precision; the inverse reference matrices are converted once and kept.
    void ComputeBoneMatricesDouble(const DoubleMatrix* attach, const DoubleMatrix* locals, DoubleMatrix* skin,
                                   DoubleMatrix* world);

    // For each bone with a track of its name in the animation, in bone order: {track, bone, weight}. With a
    // template, bones it does not list are left out and its weight is taken, else 1.0. Appends to out.
    void BindTracks(Animation& animation, const BoneTemplate* boneTemplate,
                    std::vector<TrackBinding>& out) const;

    InternedName GetName() const { return m_name; }
    int32_t GetLevel() const { return m_level; }
    int32_t GetBoneCount() const { return int32_t(m_parents.size()); }
    int32_t GetRootBoneCount() const { return int32_t(m_levelMap.size()); }
    int32_t GetParent(int32_t bone) const { return m_parents[size_t(bone)]; }
    int32_t GetRootBone(int32_t bone) const { return m_rootMap[size_t(bone)]; }
    // The bone of this skeleton for a root bone, or -1.
    int32_t GetLevelBone(int32_t rootBone) const
    {
        return rootBone >= 0 && rootBone < GetRootBoneCount() ? m_levelMap[size_t(rootBone)] : -1;
    }
    InternedName GetBoneName(int32_t bone) const { return m_names[size_t(bone)]; }
    const std::vector<int32_t>& GetParents() const { return m_parents; }
    const std::vector<BoneKey>& GetReferenceKeys() const { return m_referenceKeys; }
    std::vector<BoneKey>& GetReferenceKeys() { return m_referenceKeys; }
    const Matrix& GetInverseReference(int32_t bone) const { return m_inverseReference[size_t(bone)]; }

private:
    // The root bone a bone's parent maps onto, or -1 when the bone is composed as a root.
    int32_t RootParent(int32_t bone) const;

    InternedName m_name;
    int32_t m_level = 0;
    std::vector<int32_t> m_parents;
    std::vector<int32_t> m_rootMap;
    std::vector<int32_t> m_levelMap;
    std::vector<InternedName> m_names;
    std::vector<Matrix> m_inverseReference;
    std::vector<DoubleMatrix> m_inverseReferenceDouble;
    std::vector<BoneKey> m_referenceKeys;
};
