// Mesh sequences hung on each other's bones, the bone lookups by name, the decal and effect-package lists,
// and the debug views: the skeleton drawing and the bone report.
#include "game_engine/anim/MeshSequence.h"

#include "game_engine/anim/MeshSequenceBase.h"
#include "game_engine/mesh/Mesh.h"
#include "game_engine/render/CustomMaterial.h"
#include "game_engine/render/DebugWireQueue.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/render/RenderState.h"
#include "game_engine/spatial/GeometryCallback.h"
#include "game_engine/spatial/RaytraceTask.h"
#include "game_engine/spatial/ScopedPerformanceTimer.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// The decal box query: its options word and the gather flags that hand model triangles over.
constexpr int32_t kDecalQueryOptions = 3;
constexpr int32_t kDecalGatherFlags = 3072;
// The shadow camera: its distance towards the light from the sequence's root, and its field of view.
constexpr float kShadowEyeDistance = 0.6f;
constexpr float kShadowFieldOfView = 1.22f;

// Appends printf-style text to the report.
template <class... Args> void Append(std::string& out, const char* format, Args... args)
{
    // Without arguments the text is appended as it stands, so a percent sign in it is not read as
    // a format.
    if constexpr (sizeof...(Args) == 0) {
        out.append(format);
    } else {
        // One formatted piece holds at most 255 characters. snprintf returns the length the whole
        // text would have had, so a 300-character result is cut to 255 here; a negative return, a
        // formatting error, appends nothing.
        char line[256];
        const int length = std::snprintf(line, sizeof(line), format, args...);
        if (length > 0)
            out.append(line, size_t(std::min(length, int(sizeof(line)) - 1)));
    }
}

} // namespace

// The checks come first, so a refused call leaves the old attachment and the pose untouched. After
// them the order matters: the old link goes, the offset is measured while the sequence has no
// parent, and the new link is made last.
bool MeshSequence::Attach(MeshSequence* parent, InternedName parentBone, int32_t ownBone, bool align)
{
    // A cycle would make every walk over parents or children endless.
    for (MeshSequence* above = parent; above; above = above->m_parent)
        if (above == this)
            return false;
    // A null parent passes the loop above without a single turn and is refused here.
    if (!parent)
        return false;
    m_dirty = true;
    // Kept as passed; the clamp to bone 0 below changes the local copy alone.
    m_ownAttachBone = ownBone;
    if (m_parent) {
        LinkToParent(nullptr, -1);
        CancelOwnAndChildEffects();
    }
    // An earlier aligned attachment may have left an offset, which would otherwise shift this one
    // too.
    m_flags &= ~kAttachOffset;
    m_attachOffset = {0.0f, 0.0f, 0.0f};
    if (ownBone < 0)
        ownBone = 0;
    if (align || ownBone != 0) {
        // The own bone as the bind pose places it with the sequence at the origin, unturned.
        SetPos(0, {0.0f, 0.0f, 0.0f});
        // This overwrites the sequence's own position and root rotation, so after an aligned
        // attachment a later detach does not bring the earlier placement back.
        SetRot(0, 0, 0, 0);
        m_currentLevel = 0;
        SetLod(m_base && m_base->levelCount > 0 ? m_base->GetLevelRecord(0) : nullptr);
        // With no parent linked, the world matrices come out relative to the origin, not to some
        // parent's bone. Without a level record nothing is computed and the matrices stay as they
        // were.
        if (m_currentRecord && m_dirty) {
            ScopedPerformanceTimer timer(PT_TRANSFORM);
            ComputeBones(false);
        }
        if (IsBone(ownBone)) {
            const Matrix& own = m_world[size_t(ownBone)];
            // The negated position carries the own bone onto the parent bone: a bone standing at
            // (0, 0, 0.5) gives the offset (0, 0, -0.5). Its rotation does not enter the offset.
            m_attachOffset = {-own.m[3][0], -own.m[3][1], -own.m[3][2]};
        }
        m_flags |= kAttachOffset;
    }
    int32_t bone = parent->m_rootSkeleton ? parent->m_rootSkeleton->FindBone(parentBone) : -1;
    if (bone < 0)
        bone = 0;
    // Linking also marks the sequence dirty again, which is needed because the computation above
    // cleared the mark and its matrices do not know the parent.
    LinkToParent(parent, bone);
    return true;
}

bool MeshSequence::AttachByName(MeshSequence* parent, InternedName parentBone, InternedName ownBone,
                                bool align)
{
    // Without a root skeleton, or without a bone of that name, the sequence hangs by its bone 0.
    int32_t bone = m_rootSkeleton ? m_rootSkeleton->FindBone(ownBone) : -1;
    return Attach(parent, parentBone, bone < 0 ? 0 : bone, align);
}

bool MeshSequence::AttachToBone(MeshSequence* parent, InternedName parentBone)
{
    // The old link is dropped before Attach makes its checks, so a refusal leaves the sequence
    // unattached, unlike a direct call of Attach.
    if (m_parent)
        DetachSequence();
    return Attach(parent, parentBone, 0, false);
}

void MeshSequence::DetachSequence()
{
    // The offset value itself stays, but it has no effect without the flag, and the next Attach
    // resets it.
    m_flags &= ~kAttachOffset;
    if (m_parent) {
        LinkToParent(nullptr, -1);
        CancelOwnAndChildEffects();
    }
}

// Edits this list alone: the child's own parent pointer stays as it is. An unknown child changes
// nothing.
void MeshSequence::RemoveChild(MeshSequence* child)
{
    m_children.erase(std::remove(m_children.begin(), m_children.end(), child), m_children.end());
}

namespace {

// Skeleton files' bone names are read in lower case: a name asked for in any case is looked up so.
InternedName LowerBoneName(InternedName name)
{
    // Works on a copy, so the interned text stays unchanged. Letters A to Z alone are converted;
    // other bytes pass through, whatever the locale.
    std::string text = name.Text();
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return InternedName(text.c_str());
}

} // namespace

int32_t MeshSequence::GetBoneIndex(InternedName boneName) const
{
    if (!m_rootSkeleton)
        return 0;
    const InternedName lower = LowerBoneName(boneName);
    // The first match wins. A bone that maps to no root bone (-1) is passed over even when its
    // name fits, and HasBone applies the same test, so the two must change together.
    for (int32_t bone = 0; bone < m_rootSkeleton->GetBoneCount(); ++bone)
        if (m_rootSkeleton->GetBoneName(bone) == lower && m_rootSkeleton->GetRootBone(bone) != -1)
            return bone;
    return 0;
}

bool MeshSequence::HasBone(InternedName boneName) const
{
    if (!m_rootSkeleton)
        return false;
    const InternedName lower = LowerBoneName(boneName);
    for (int32_t bone = 0; bone < m_rootSkeleton->GetBoneCount(); ++bone)
        if (m_rootSkeleton->GetBoneName(bone) == lower && m_rootSkeleton->GetRootBone(bone) != -1)
            return true;
    return false;
}

// Takes one entry off the list and does not release the decal; false means it was not bound here.
bool MeshSequence::RemoveDecal(Decal* decal)
{
    const auto found = std::find(m_decals.begin(), m_decals.end(), decal);
    if (found == m_decals.end())
        return false;
    m_decals.erase(found);
    return true;
}

void MeshSequence::RemoveEffectPackage(EffectPackage* package)
{
    // A package that is not in the list is ignored, and one that is found is unlinked without
    // being freed.
    const auto found = std::find(m_effectPackages.begin(), m_effectPackages.end(), package);
    if (found != m_effectPackages.end())
        m_effectPackages.erase(found);
}

bool MeshSequence::WasDrawnRecently(bool& translucent) const
{
    const CustomMaterial* custom = m_surfaceEffects.GetCustomMaterial();
    translucent = custom && (custom->setMask & RS_ALPHA);
    // A sequence drawn in frame 10 counts as recent in frames 10, 11 and 12, and no longer in 13.
    // The translucent flag above is written whatever the result.
    return RenderCounters::frame - m_lastDrawnFrame < 3;
}

Vector3d MeshSequence::WorldToRoot(const Vector3d& point) const
{
    if (m_skin.empty())
        return point;
    const Matrix& root = m_skin[0];
    const Vector3d d{point.x - root.m[3][0], point.y - root.m[3][1], point.z - root.m[3][2]};
    // Each coordinate is the offset's dot product with one matrix row, which undoes the rotation
    // as long as the rows are perpendicular and of unit length. With an unturned root at (5, 0,
    // 0), the point (6, 2, 0) becomes (1, 2, 0).
    auto row = [&](int r) { return d.x * root.m[r][0] + d.y * root.m[r][1] + d.z * root.m[r][2]; };
    return {row(0), row(1), row(2)};
}

void MeshSequence::GetBoneInfo(int32_t bone, std::string& out) const
{
    if (!m_rootSkeleton)
        return;
    if (IsBone(bone) && bone < m_rootSkeleton->GetBoneCount()) {
        const int32_t parent = m_rootSkeleton->GetParent(bone);
        if (parent == -1)
            Append(out, "Bone has not parent.\r\n");
        else
            Append(out, "BoneParent: %s : %d\r\n", m_rootSkeleton->GetBoneName(parent).Text(), parent);
        const BoneKey& key = m_rootSkeleton->GetReferenceKeys()[size_t(bone)];
        Append(out, "Pos: %0.2f %0.2f %0.2f\r\n", double(key.position.x), double(key.position.y),
               double(key.position.z));
        Append(out, "Quat: %0.2f %0.2f %0.2f %0.2f\r\n", double(key.rotation.x), double(key.rotation.y),
               double(key.rotation.z), double(key.rotation.w));
        int32_t angles[3];
        Quaternion::ToAngles16(key.rotation, angles);
        // The factor is 360 / 16384, from 1/16384 turns to degrees: 4096 prints as 90.00.
        Append(out, "Euler: %.2f, %.2f, %.2f\r\n", angles[0] * 0.02197265625, angles[1] * 0.02197265625,
               angles[2] * 0.02197265625);
    }
    if (!m_base)
        return;
    const int32_t rootCount = m_base->rootBoneCount;
    for (int32_t level = 0; level < MeshSequenceBase::kLevels; ++level) {
        const uint8_t* mask = m_base->GetActiveBoneMask(level);
        if (!mask)
            continue;
        out.append(86, '=');
        out.append("\r\n");
        const int32_t active =
            int32_t(std::count_if(mask, mask + rootCount, [](uint8_t b) { return b != 0; }));
        Append(out, "LOD: %d of MeshSequence: %s Has %d active bones out of a possible %d.\r\n", level,
               m_base->name.Text(), active, rootCount);
        // The mask is sized by the base and the names by the skeleton, so the loop stops at the
        // smaller count.
        for (int32_t i = 0; i < rootCount && i < m_rootSkeleton->GetBoneCount(); ++i)
            Append(out,
                   mask[i] ? "Bone: %20s : (%2d) is active in this mesh. Parent: %d\r\n"
                           : "Bone: %20s : (%2d) is *INACTIVE* in this mesh. Parent: %d\r\n",
                   m_rootSkeleton->GetBoneName(i).Text(), i, m_rootSkeleton->GetParent(i));
    }
}

void MeshSequence::RenderSkeleton(int32_t selectedBone)
{
    MeshSkeleton* skeleton = m_currentRecord ? m_currentRecord->skeleton : nullptr;
    DebugWireQueue* wires = DebugWireQueue::Get();
    if (!skeleton || m_boneCount == 0)
        return;
    // The world matrices from the local ones, as a bone computation makes them.
    Matrix attach;
    const bool attached = BuildAttachMatrix(attach);
    // Runs before the check for a wire queue, so the skin and world matrices are rewritten even
    // when nothing can be drawn. The dirty mark is neither read nor cleared.
    skeleton->ComputeBoneMatrices(attached ? &attach : nullptr, m_local.data(), m_skin.data(),
                                  m_world.data());
    if (!wires)
        return;
    constexpr float kPoint = 0.00001f, kLine = 0.001f;
    for (int32_t bone = 0; bone < skeleton->GetBoneCount(); ++bone) {
        // The loop counts the level skeleton's bones, while the matrices are indexed by root bone,
        // so each index is mapped first and an unmapped bone is skipped.
        const int32_t root = skeleton->GetRootBone(bone);
        if (root < 0 || root >= m_boneCount)
            continue;
        const Matrix& world = m_world[size_t(root)];
        const Vector3d at{world.m[3][0], world.m[3][1], world.m[3][2]};
        const int32_t parent = skeleton->GetParent(bone);
        uint32_t cross = parent < 0 ? 0xFF00FF00 : 0xFFFFFFFF;
        if (root == selectedBone) {
            // Row 0 is the bone's x axis in the world; the marker runs 0.3 along it, so a bone at
            // (2, 0, 0) with an unturned axis gets its end at (2.3, 0, 0).
            const Vector3d along{at.x + 0.3f * world.m[0][0], at.y + 0.3f * world.m[0][1],
                                 at.z + 0.3f * world.m[0][2]};
            cross = m_parent ? 0xFFFFFF00 : 0xFFFF4040;
            wires->DebugSphere(at, m_parent ? 0.02f : 0.05f, cross, kPoint);
            // Two equal corners collapse the triangle into a single line.
            wires->AddWireTri(at, along, along, 0xFF0000, kLine);
            wires->DebugSphere(along, 0.01f, 0xFF0000, kPoint);
        }
        wires->DebugCross(at, cross, kPoint);
        // The parent is a level index too and needs the same mapping before its matrix can be
        // read.
        const int32_t parentRoot = parent >= 0 ? skeleton->GetRootBone(parent) : -1;
        if (parentRoot >= 0 && parentRoot < m_boneCount) {
            const Matrix& above = m_world[size_t(parentRoot)];
            wires->AddWireTri(at, {above.m[3][0], above.m[3][1], above.m[3][2]},
                              {above.m[3][0], above.m[3][1], above.m[3][2]}, 0xFFFFFF00, kLine);
        }
    }
}

void MeshSequence::CollectDecalTriangles(GeometryCallback& builder, const Vector3d& point,
                                         const AABB& offsets)
{
    MeshSystem* system = GetMeshSystem();
    if (builder.IsFull() || !system || m_base->hasLevelMeshes)
        return;
    // A sequence without bones stands in its root matrix.
    if (m_skin.empty())
        BuildRootMatrix();
    const Matrix& root = m_skin.empty() ? m_rootMatrix : m_skin[0];
    Vector3d centre;
    // The box is built around the point in root space, so it turns with the sequence: a centre x
    // of 1 with offsets from -0.5 to 0.5 spans 0.5 to 1.5.
    root.InverseTransformPoint(point, centre);
    MeshBoxQuery query;
    query.box.minimum = centre + offsets.minimum;
    query.box.maximum = centre + offsets.maximum;
    query.transform = &root;
    query.options = kDecalQueryOptions;
    query.gatherFlags = kDecalGatherFlags;
    system->CoarseBoxQuery(query, builder);
}

bool MeshSequence::RayTest(RaytraceTask& task)
{
    bool hit = false;
    if (m_base && m_base->hasLevelMeshes) {
        // Level 2 is preferred, then 1, and the full level 0 serves as the last resort.
        Mesh* deformed = m_base->GetLevelDeformedMesh(2);
        if (!deformed)
            deformed = m_base->GetLevelDeformedMesh(1);
        if (!deformed)
            deformed = m_base->GetLevelDeformedMesh(0);
        hit = deformed && !m_skin.empty() && deformed->RayTestDeformed(task, m_skin.data(), m_boneCount);
    } else if (MeshSystem* system = GetMeshSystem()) {
        if (m_skin.empty())
            BuildRootMatrix();
        const Matrix* placement = m_skin.empty() ? &m_rootMatrix : m_skin.data();
        system->RayTest(task, nullptr, placement);
        // The matrix address tells whose hit the task holds: a hit recorded for another object
        // carries another transform and does not count as this sequence's.
        if (task.hitTransform == placement) {
            hit = true;
            task.hitInstance = &m_handle;
        }
    }
    for (MeshSequence* child : m_children) {
        const int32_t id = child->GetUniqueId();
        // An ignored child is skipped with everything attached to it. The sequence the call starts
        // on is not compared with the ignored id.
        if (id == task.ignoreGuid)
            continue;
        // The receiver is asked before the ray is tested, so there is no hit point yet and it gets
        // a zero vector.
        if (task.receiver && !task.receiver->AcceptHit(id, Vector3d{}, task))
            continue;
        if (child->RayTest(task)) {
            // Written after the recursion, so the outermost caller has the last word: with
            // sequence 7 hanging on child 5, a hit on 7 first stores 7 and then 5.
            task.hitSequence = id;
            hit = true;
        }
    }
    return hit;
}

bool MeshSequence::RenderShadowCaster(Texture* shadowTexture, Material* material,
                                      const Vector3d& lightDirection)
{
    RenderCore* core = RenderCore::Get();
    // The sequence without a parent alone opens and closes the texture pass; calling this on an
    // attached one draws into whatever pass is already open.
    const bool root = !m_parent;
    if (root && core) {
        core->BeginRenderToTexture(shadowTexture, 0);
        Vector3d target = m_position;
        if (!m_skin.empty())
            target = {m_skin[0].m[3][0], m_skin[0].m[3][1], m_skin[0].m[3][2]};
        core->SetCamera(target.x - kShadowEyeDistance * lightDirection.x,
                        target.y + kShadowEyeDistance * lightDirection.y,
                        target.z + kShadowEyeDistance * lightDirection.z, target.x, target.y, target.z, 0.0f,
                        0.0f, 1.0f);
        core->SetProjection(kShadowFieldOfView, -1.0f, 0.1f, 40.0f);
    }
    // Uses the skin matrices as they stand, without bringing them up to date. A sequence that
    // fails this test draws nothing itself, but its children are still visited.
    if (m_deformable && m_base && !m_base->hasLevelMeshes && m_currentRecord)
        for (const LodMeshBinding& binding : m_currentRecord->bindings)
            if (binding.mesh && binding.rootBone >= 0 && IsBone(binding.rootBone))
                binding.mesh->RenderImmediate(&m_skin[size_t(binding.rootBone)], material);
    for (MeshSequence* child : m_children)
        child->RenderShadowCaster(shadowTexture, material, lightDirection);
    // Must repeat the condition that began the pass, so that each begin meets its end.
    if (root && core)
        core->EndRenderToTexture();
    return true;
}
