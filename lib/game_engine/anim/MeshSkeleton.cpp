// Level skeletons of mesh sequences: the map onto the root skeleton, the reference pose and the bone-matrix
// composition in single and double precision.
#include "game_engine/anim/MeshSkeleton.h"

#include "game_engine/anim/AnimTrack.h"
#include "game_engine/anim/Animation.h"
#include "game_engine/anim/BoneTemplateFactory.h"
#include "game_engine/anim/MeshPose.h"
#include "game_engine/mesh/Skeleton.h"

#include <cctype>
#include <cstring>
#include <strings.h>

namespace {

// Rotation of the quaternion with the translation, as the matrix builders lay it out.
void RotationWithTranslation(const Quaternion& q, const Vector3d& translation, Matrix& out)
{
    out.SetRotationFromQuaternion(q);
    out.m[3][0] = translation.x;
    out.m[3][1] = translation.y;
    out.m[3][2] = translation.z;
}

Vector3d TimesRotation(const Vector3d& p, const Matrix& rotation)
{
    Vector3d out;
    rotation.TransformNormal(p, out);
    return out;
}

} // namespace

DoubleMatrix DoubleMatrix::From(const Matrix& matrix)
{
    DoubleMatrix out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out.m[r][c] = matrix.m[r][c];
    return out;
}

void DoubleMatrix::To(Matrix& matrix) const
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            matrix.m[r][c] = float(m[r][c]);
}

void DoubleMatrix::Multiply(const DoubleMatrix& a, const DoubleMatrix& b, DoubleMatrix& out)
{
    // The product is built in a local, so out may be the same object as a or b.
    DoubleMatrix product;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            product.m[r][c] =
                a.m[r][0] * b.m[0][c] + a.m[r][1] * b.m[1][c] + a.m[r][2] * b.m[2][c] + a.m[r][3] * b.m[3][c];
    out = product;
}

MeshSkeleton::MeshSkeleton(InternedName name, int32_t boneCount, const int32_t* parents,
                           const InternedName* boneNames)
    : m_name(name), m_level(Skeleton::LevelOfName(name.Text()))
{
    const size_t count = size_t(boneCount > 0 ? boneCount : 0);
    m_parents.resize(count, -1);
    m_rootMap.resize(count);
    m_names.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const int32_t parent = parents ? parents[i] : -1;
        // A parent must have a lower index than its child, and one that does not becomes -1. The
        // matrix builders rely on this: they walk the bones once in index order and read the
        // parent's finished world matrix. Bone 2 with parent 5 would therefore become a root.
        m_parents[i] = parent >= 0 && size_t(parent) < i ? parent : -1;
        m_rootMap[i] = int32_t(i);
        m_names[i] = boneNames ? boneNames[i] : InternedName("null");
    }
    Matrix identity;
    identity.SetIdentity();
    // Identity matrices stand until SetReferencePose supplies real ones.
    m_inverseReference.assign(count, identity);
    m_referenceKeys.resize(count);
}

void MeshSkeleton::MapToRoot(const MeshSkeleton& root)
{
    const size_t rootCount = root.m_parents.size();
    // The root skeleton maps onto itself, so both maps become the identity and no names are
    // compared.
    if (&root == this) {
        m_levelMap.resize(rootCount);
        for (size_t i = 0; i < rootCount; ++i)
            m_levelMap[i] = m_rootMap[i] = int32_t(i);
        return;
    }
    // This map runs the other way from m_rootMap, from root bone to level bone, with -1 where this
    // level has no such bone.
    m_levelMap.assign(rootCount, -1);
    for (size_t i = 0; i < m_names.size(); ++i) {
        const char* name = m_names[i].Text();
        if (std::strcmp(name, "null") == 0) {
            m_rootMap[i] = -1;
            continue;
        }
        size_t length = std::strlen(name);
        // Only the second last character is tested, and then two are dropped: "hand01" is compared
        // as "hand", while "hand1" keeps its full name because "d" is not a digit.
        if (length >= 2 && std::isdigit(static_cast<unsigned char>(name[length - 2])))
            length -= 2;
        int32_t match = -1;
        for (size_t j = 0; j < rootCount && match < 0; ++j) {
            const char* rootName = root.m_names[j].Text();
            // The lengths must agree because strncasecmp alone would let "arm" match "armor". Case
            // is ignored and the first match wins.
            if (std::strlen(rootName) == length && strncasecmp(rootName, name, length) == 0)
                match = int32_t(j);
        }
        if (match >= 0) {
            m_rootMap[i] = match;
            // Several level bones can share a root bone: "hand01" and "hand02" both map to "hand",
            // and the later one takes this entry.
            m_levelMap[size_t(match)] = int32_t(i);
        } else {
            // The per-bone arrays hold root-bone-count entries: a bone past them maps onto none.
            m_rootMap[i] = i < rootCount ? int32_t(i) : -1;
        }
    }
}

void MeshSkeleton::SetReferencePose(const BoneKey* keys)
{
    const int32_t count = GetBoneCount();
    // Null keys or an empty skeleton leave the previous reference pose in place.
    if (!keys || count == 0)
        return;
    m_referenceKeys.assign(keys, keys + count);
    // The double copies derive from the matrices rebuilt below. Emptying them makes
    // ComputeBoneMatricesDouble convert them again.
    m_inverseReferenceDouble.clear();
    for (int32_t bone = 0; bone < count; ++bone) {
        BoneKey model, inverse;
        // The bone's key is first combined along its parent chain, then inverted. The result takes
        // a point from the reference pose into the bone's own space.
        BoneKey::ToRoot(int32_t(sizeof(BoneKey)), m_referenceKeys.data(), int32_t(sizeof(int32_t)),
                        m_parents.data(), bone, model);
        BoneKey::Invert(inverse, model);
        RotationWithTranslation(inverse.rotation, inverse.position, m_inverseReference[size_t(bone)]);
    }
}

int32_t MeshSkeleton::FindBone(InternedName boneName) const
{
    for (size_t i = 0; i < m_names.size(); ++i)
        if (m_names[i] == boneName)
            return GetLevelBone(int32_t(i)) < 0 ? -1 : int32_t(i);
    return -1;
}

void MeshSkeleton::ComputeLocalMatrix(const MeshPose& pose, Matrix& out, const BoneKey& reference)
{
    const BoneKey& key = (pose.flags & MeshPose::kOwnKey) ? pose.ownKey : reference;
    Vector3d p = key.position;
    Quaternion q = key.rotation;
    if (pose.flags & MeshPose::kRotation) {
        // The position turns with the pose rotation only when it comes from the pose's own key and
        // is not marked to be kept. A reference position is left unturned.
        if ((pose.flags & MeshPose::kOwnKey) && !(pose.flags & MeshPose::kKeepReferencePosition)) {
            Matrix turn;
            turn.SetRotationFromQuaternion(pose.rotation);
            p = TimesRotation(p, turn);
        }
        q = Quaternion::Product(pose.rotation, q);
        // Normalizing stops rounding in the product from bringing scale into the matrix.
        q.Normalize();
    }
    // The offset is added after the turn above, so it is not rotated itself.
    if (pose.flags & MeshPose::kOffset)
        p = pose.position + p;

    out.SetRotationFromQuaternion(q);
    if (pose.flags & MeshPose::kScale) {
        // Only the diagonal of the scale is used, one factor per column: a diagonal of 2, 1, 1
        // doubles the x column of the three rotation rows. When both flags are set, scale wins and
        // the pivot is ignored.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                out.m[r][c] *= pose.scale[c][c];
    } else if (pose.flags & MeshPose::kPivot) {
        // translate(-pivot) rotation translate(p + pivot)
        p = p + pose.pivot - TimesRotation(pose.pivot, out);
    }
    out.m[3][0] = p.x;
    out.m[3][1] = p.y;
    out.m[3][2] = p.z;
}

void MeshSkeleton::BuildLocalMatrices(const MeshPose* poses, Matrix* locals) const
{
    // The loop starts at 1, so locals[0] is left to the caller. Root bones without a bone at this
    // level are not written either.
    for (int32_t root = 1; root < GetRootBoneCount(); ++root) {
        const int32_t bone = m_levelMap[size_t(root)];
        if (bone >= 0)
            ComputeLocalMatrix(poses[root], locals[root], m_referenceKeys[size_t(bone)]);
    }
}

int32_t MeshSkeleton::RootParent(int32_t bone) const
{
    const int32_t parent = m_parents[size_t(bone)];
    // The answer is -1 both for a bone without a parent and for one whose parent maps onto no root
    // bone, so both are placed like roots.
    return parent < 0 ? -1 : m_rootMap[size_t(parent)];
}

void MeshSkeleton::ComputeBoneMatrices(const Matrix* attach, const Matrix* locals, Matrix* skin,
                                       Matrix* world) const
{
    const int32_t rootCount = GetRootBoneCount();
    // Going up in index order means a parent in this skeleton is handled before its children.
    for (int32_t bone = 0; bone < GetBoneCount(); ++bone) {
        const int32_t root = m_rootMap[size_t(bone)];
        if (root < 0 || root >= rootCount)
            continue;
        const int32_t parent = RootParent(bone);
        // The local matrix comes first in the product, as translation sits in row 3. Bones without
        // a parent hang on the attach matrix if there is one.
        if (parent >= 0)
            Matrix::Multiply(locals[root], world[parent], world[root]);
        else if (attach)
            Matrix::Multiply(locals[root], *attach, world[root]);
        else
            world[root] = locals[root];
        // The inverse reference removes the reference pose before the current one is applied, so a
        // bone standing exactly in its reference pose gets an identity skin matrix, up to
        // rounding.
        Matrix::Multiply(m_inverseReference[size_t(bone)], world[root], skin[root]);
    }
}

void MeshSkeleton::ComputeBoneMatricesDouble(const DoubleMatrix* attach, const DoubleMatrix* locals,
                                             DoubleMatrix* skin, DoubleMatrix* world)
{
    // The double copies are made on first use; a size that differs from the float matrices shows
    // they are missing.
    if (m_inverseReferenceDouble.size() != m_inverseReference.size()) {
        m_inverseReferenceDouble.clear();
        for (const Matrix& inverse : m_inverseReference)
            m_inverseReferenceDouble.push_back(DoubleMatrix::From(inverse));
    }
    const int32_t rootCount = GetRootBoneCount();
    for (int32_t bone = 0; bone < GetBoneCount(); ++bone) {
        const int32_t root = m_rootMap[size_t(bone)];
        if (root < 0 || root >= rootCount)
            continue;
        const int32_t parent = RootParent(bone);
        // Composition follows the same order as the float version, so a change to one must be made
        // in the other.
        if (parent >= 0)
            DoubleMatrix::Multiply(locals[root], world[parent], world[root]);
        else if (attach)
            DoubleMatrix::Multiply(locals[root], *attach, world[root]);
        else
            world[root] = locals[root];
        DoubleMatrix::Multiply(m_inverseReferenceDouble[size_t(bone)], world[root], skin[root]);
    }
}

void MeshSkeleton::BindTracks(Animation& animation, const BoneTemplate* boneTemplate,
                              std::vector<TrackBinding>& out) const
{
    // Loading comes first because the track count and table are read right after it.
    animation.EnsureLoaded();
    const int32_t trackCount = animation.GetTrackCount();
    if (trackCount <= 0)
        return;
    // Animations read from their own file keep a table by name; uber tracks and stand-ins are searched.
    const auto& table = animation.GetTrackTable();
    for (int32_t bone = 0; bone < GetBoneCount(); ++bone) {
        const InternedName boneName = m_names[size_t(bone)];
        int32_t track = -1;
        if (!table.empty()) {
            const auto found = table.find(boneName);
            // A table entry holding a null track counts as not found.
            if (found != table.end() && found->second)
                track = found->second->index;
        } else {
            for (int32_t i = 0; i < trackCount && track < 0; ++i)
                if (animation.GetTrackName(i) == boneName)
                    track = i;
        }
        // This also catches an index from the table that lies outside the track count.
        if (track < 0 || track >= trackCount)
            continue;
        float weight = 1.0f;
        // The template acts as a filter as well as a weight source: a bone it has no weight for
        // gets no binding. Without a template the weight is 1.
        if (boneTemplate && !boneTemplate->GetWeight(boneName, weight))
            continue;
        // Bindings are appended and out is not cleared, so earlier entries stay. The bone stored
        // is this skeleton's index, not the root's.
        out.push_back({track, bone, weight});
    }
}
