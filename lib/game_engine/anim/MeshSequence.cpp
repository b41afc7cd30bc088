// Mesh sequences: creation and destruction, the control pool and influences, blending, the bone setters and
// the bone-matrix computation.
#include "game_engine/anim/MeshSequence.h"

#include "game_engine/anim/AnimationSystem.h"
#include "game_engine/anim/MeshSequenceBase.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/core/MyMemPools.h"
#include "game_engine/effects/DecalFactory.h"
#include "game_engine/effects/EffectFactory.h"
#include "game_engine/effects/EffectPackageFactory.h"
#include "game_engine/effects/ShadowFactory.h"
#include "game_engine/effects/SurfaceEffects.h"
#include "game_engine/render/CustomMaterial.h"
#include "game_engine/render/RenderState.h"
#include "game_engine/spatial/ScopedPerformanceTimer.h"

#include <algorithm>

namespace {

// Exact, without tolerance: the setters use it only to drop repeated values, so even the smallest
// change gets through.
bool Same(const Vector3d& a, const Vector3d& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// Compares components, not rotations: a quaternion and its negative turn a bone alike but count as
// different here, which costs no more than a rebuild.
bool Same(const Quaternion& a, const Quaternion& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

} // namespace

MeshSequence::MeshSequence()
{
    m_rootMatrix.SetIdentity();
    m_memoryFootprint = 668;
    // Pushing each element to the front threads the pool into the free list, with the last element
    // as its head. Controls never move in memory; taking and freeing one only changes its links.
    for (MeshControl& control : m_controlPool) {
        control.next = m_freeHead;
        m_freeHead = &control;
    }
    m_freeCount = kControlPoolSize;
}

// Delegates first, so that the free list is complete before anything else is set up. The shadow
// comes last because CreateShadow is handed this sequence, which by then has its bones and
// matrices.
MeshSequence::MeshSequence(int32_t uniqueId, MeshSequenceBase* base) : MeshSequence()
{
    m_uniqueId = uniqueId;
    m_base = base;
    if (base) {
        m_name = base->name;
        m_deformable = base->deformable != 0;
        m_rootSkeleton = base->GetLevelSkeleton(0);
        m_boneCount = base->rootBoneCount;
    }
    if (m_boneCount > 0) {
        const size_t count = size_t(m_boneCount);
        m_poses.resize(count);
        Matrix identity;
        identity.SetIdentity();
        m_local.assign(count, identity);
        m_skin.assign(count, identity);
        m_world.assign(count, identity);
        m_currentRecord = base->levelCount >= 1 ? base->GetLevelRecord(0) : nullptr;
        // The local matrices start from the fresh poses and the reference keys of level 0; the
        // skin and world matrices stay identity until ComputeBones runs.
        if (m_currentRecord && m_currentRecord->skeleton)
            m_currentRecord->skeleton->BuildLocalMatrices(m_poses.data(), m_local.data());
    }
    // A fixed part plus a share for each bone: 50 bones give 668 + 17200 = 17868.
    m_memoryFootprint = 668 + 344 * m_boneCount;
    if (ShadowFactory* shadows = ShadowFactory::Get()) {
        m_shadow = shadows->CreateShadow(this);
        if (m_shadow)
            m_flags |= kCastsShadow;
    }
}

MeshSequence::~MeshSequence()
{
    // Leaves the parent's child list first, since the parent walks that list in SetAlpha and
    // ComputeBones and would otherwise reach a destroyed child.
    LinkToParent(nullptr, -1);
    // A system's destructor lets its controls go on ownerless; they still reach this sequence.
    MyMem* memory = MyMem::Get();
    for (AnimationSystem* system : m_animationSystems) {
        for (MeshControl* control = m_usedHead; control; control = control->next)
            if (control->GetOwner() == system)
                control->SetOwner(nullptr);
        if (memory)
            memory->Delete(system);
    }
    m_animationSystems.clear();
    if (DecalFactory* decals = DecalFactory::Get())
        for (Decal* decal : m_decals)
            decals->ReleaseDecal(decal);
    if (EffectPackageFactory* packages = EffectPackageFactory::Get())
        for (EffectPackage* package : m_effectPackages)
            packages->DetachSequence(package, this);
    // Children are cut loose, not destroyed. Without a parent, BuildAttachMatrix returns false for
    // them and their bones are composed unattached.
    for (MeshSequence* child : m_children) {
        child->m_parent = nullptr;
        child->m_parentBone = -1;
    }
    m_children.clear();
    if (EffectFactory* effects = EffectFactory::Get())
        effects->ReleaseByParent(this);
    m_handle.object = nullptr;
    if (m_shadow)
        if (ShadowFactory* shadows = ShadowFactory::Get())
            shadows->ReleaseShadow(m_shadow);
    m_shadow = nullptr;
    m_surfaceEffects.ReleaseCustomMaterial();
    // Controls still in use are released before the pool goes, telling their owners (none remain) first.
    while (MeshControl* control = m_usedHead) {
        control->Release();
        if (m_usedHead == control)
            FreeControl(control);
    }
}

MeshSystem* MeshSequence::GetMeshSystem() const
{
    return m_base ? m_base->meshSystem : nullptr;
}

// A null parent only unlinks. The old link goes first, so linking again to the same parent leaves
// one entry, now at the end of its children. The bones become dirty because the attach matrix they
// build on has changed.
void MeshSequence::LinkToParent(MeshSequence* parent, int32_t parentBone)
{
    if (m_parent) {
        auto& siblings = m_parent->m_children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    m_parent = parent;
    m_parentBone = parent ? parentBone : -1;
    if (parent &&
        std::find(parent->m_children.begin(), parent->m_children.end(), this) == parent->m_children.end())
        parent->m_children.push_back(this);
    m_dirty = true;
}

CustomMaterial* MeshSequence::GetCustomMaterial(bool create)
{
    return m_surfaceEffects.GetCustomMaterial(create);
}

AnimationSystem* MeshSequence::CreateAnimationSystem(InternedName packageName, EngineHandle* handle)
{
    MyMem* memory = MyMem::Get();
    AnimationSystem* system = memory ? memory->New<AnimationSystem>(this, packageName, handle) : nullptr;
    if (!system)
        return nullptr;
    // A system without a package is deleted before it enters the list, and the caller gets null. A
    // listed system belongs to this sequence, which deletes it in ReleaseAnimationSystem or in the
    // destructor.
    if (!system->GetPackage()) {
        memory->Delete(system);
        return nullptr;
    }
    m_animationSystems.push_back(system);
    return system;
}

bool MeshSequence::ReleaseAnimationSystem(AnimationSystem* system)
{
    // A system that is not in this sequence's list is refused untouched. For a listed one the
    // order matters: its controls lose their owner and the list its entry before the delete, so
    // neither still points to it while its destructor runs.
    const auto found = std::find(m_animationSystems.begin(), m_animationSystems.end(), system);
    if (found == m_animationSystems.end())
        return false;
    for (MeshControl* control = m_usedHead; control; control = control->next)
        if (control->GetOwner() == system)
            control->SetOwner(nullptr);
    m_animationSystems.erase(found);
    if (MyMem* memory = MyMem::Get())
        memory->Delete(system);
    return true;
}

// Moves the head of the free list to the front of the used list, then initialises it. Null means
// that the pool is empty or that Init failed, for instance because no bone of the sequence has a
// track.
MeshControl* MeshSequence::AllocControl(InternedName animation, AnimationSystem* owner,
                                        BoneTemplate* boneTemplate)
{
    MeshControl* control = m_freeHead;
    if (!control)
        return nullptr;
    m_freeHead = control->next;
    control->previous = nullptr;
    control->next = m_usedHead;
    if (m_usedHead)
        m_usedHead->previous = control;
    // The control is listed as used before Init, because the failure path goes back through
    // FreeControl, which takes only controls it finds in the used list.
    m_usedHead = control;
    ++m_usedCount;
    --m_freeCount;
    m_usedHighWater = std::max(m_usedHighWater, m_usedCount);
    if (!control->Init(animation, this, owner, boneTemplate)) {
        // Release tells no owner yet (Init keeps none on failure) and comes back through FreeControl.
        control->Release();
        if (control->IsInUse() || m_usedHead == control)
            FreeControl(control);
        return nullptr;
    }
    return control;
}

void MeshSequence::FreeControl(MeshControl* control)
{
    if (!control)
        return;
    // The cursor steps on while next still leads along the used list; further down next becomes a
    // link of the free list, and a walk standing on this control would stray into it.
    if (m_controlCursor == control)
        m_controlCursor = control->next;
    // A freed control has no previous and is not the head, so freeing it twice ends in the return
    // below, before the links and counts are touched.
    if (control->previous)
        control->previous->next = control->next;
    else if (m_usedHead == control)
        m_usedHead = control->next;
    else
        return; // not in the used list
    if (control->next)
        control->next->previous = control->previous;
    control->previous = nullptr;
    control->next = m_freeHead;
    m_freeHead = control;
    --m_usedCount;
    ++m_freeCount;
}

// Keeps the influences sorted by rising layer, the order in which RunControls advances them. False
// when all places are taken; the control is then not entered.
bool MeshSequence::AddControl(MeshControl* control)
{
    if (m_activeCount >= kMaxActiveControls)
        return false;
    int32_t at = 0;
    // Passing equal layers puts a newcomer behind those already there, so it blends over them.
    // With layers 1, 1, 2 a new layer 1 lands at index 2 and the 2 moves to index 3.
    while (at < m_activeCount && m_active[size_t(at)]->GetLayer() <= control->GetLayer())
        ++at;
    // Copied from the back because source and target overlap by all but one place; a forward copy
    // would overwrite entries before moving them.
    std::copy_backward(m_active.begin() + at, m_active.begin() + m_activeCount,
                       m_active.begin() + m_activeCount + 1);
    m_active[size_t(at)] = control;
    ++m_activeCount;
    return true;
}

void MeshSequence::RemoveControl(MeshControl* control)
{
    const auto end = m_active.begin() + m_activeCount;
    const auto found = std::find(m_active.begin(), end, control);
    if (found == end)
        return;
    // Closing the gap keeps the layer order, which swapping in the last entry would not. The
    // vacated last slot is cleared, and a control that is not listed changes nothing.
    std::copy(found + 1, end, found);
    m_active[size_t(--m_activeCount)] = nullptr;
}

// Only notes the control; RunControls releases it after the step. On false nothing was stored and
// the caller has to release it itself.
bool MeshSequence::QueueRelease(MeshControl* control)
{
    if (m_releaseCount >= kMaxQueuedReleases)
        return false;
    m_releases[size_t(m_releaseCount++)] = control;
    return true;
}

void MeshSequence::BindTracks(Animation& animation, const BoneTemplate* boneTemplate,
                              std::vector<TrackBinding>& out)
{
    // Cleared before the check, so a sequence without a skeleton yields an empty list instead of
    // bindings from an earlier use. The bones come from the skeleton of level 0, whichever level
    // is current.
    out.clear();
    if (m_rootSkeleton)
        m_rootSkeleton->BindTracks(animation, boneTemplate, out);
}

const uint8_t* MeshSequence::GetActiveBoneMask()
{
    return m_base ? m_base->GetActiveBoneMask(m_currentLevel) : nullptr;
}

void MeshSequence::BlendBoneKey(const BoneKey& key, int32_t bone, float weight)
{
    // All controls of a frame share the sequence's pass number, which is how Blend tells the first
    // key of a bone from the later ones. Only the pose changes here; RunControls rebuilds the
    // local matrices of the animated bones afterwards.
    if (IsBone(bone) && HasPoses())
        m_poses[size_t(bone)].Blend(key, weight, m_blendPass);
}

Vector3d MeshSequence::GetFirstBonePosition()
{
    // Composes pending changes first, so the position includes the latest setters. The translation
    // is the matrix's last row; without a record or bones the placed position is returned instead.
    GetBoneTransform();
    if (m_currentRecord && m_boneCount > 0) {
        const Matrix& root = m_world[0];
        return {root.m[3][0], root.m[3][1], root.m[3][2]};
    }
    return m_position;
}

void MeshSequence::SetAlpha(int32_t alpha, int32_t sourceBlend, int32_t destBlend, bool recurse)
{
    // Limited before the recursion, so children receive the limited value too: 300 reaches the
    // whole tree below as 255.
    if (alpha > 255)
        alpha = 255;
    if (CustomMaterial* custom = GetCustomMaterial(true))
        m_alpha.Apply(alpha, sourceBlend, destBlend, *custom);
    if (recurse)
        for (MeshSequence* child : m_children)
            child->SetAlpha(alpha, sourceBlend, destBlend, true);
}

// The pointer leads into this sequence's own storage, which later compositions overwrite. A bone's
// matrix is returned as last composed, so call GetBoneTransform first after a setter. Null means
// that the bone is out of range or that the current level lacks it; without a record every bone
// number gets the root matrix.
const Matrix* MeshSequence::GetBoneMatrix(int32_t bone)
{
    if (!m_currentRecord) {
        BuildRootMatrix();
        return &m_rootMatrix;
    }
    if (!IsBone(bone) || !m_currentRecord->skeleton || m_currentRecord->skeleton->GetLevelBone(bone) == -1)
        return nullptr;
    return &m_world[size_t(bone)];
}

// The setters only mark the sequence dirty, so several changes in a row cost one composition, made
// here or in the frame's update.
void MeshSequence::GetBoneTransform()
{
    if (m_dirty && m_currentRecord)
        ComputeBones(false);
}

void MeshSequence::BuildRootMatrix()
{
    Matrix rotation;
    rotation.SetRotationFromQuaternion(m_rootRotation);
    Matrix scale;
    scale.SetIdentity();
    scale.m[0][0] = m_scale.x;
    scale.m[1][1] = m_scale.y;
    scale.m[2][2] = m_scale.z;
    Matrix::Multiply(rotation, scale, m_rootMatrix);
    // Written after the product, which fills the whole matrix; the scale therefore acts on the
    // axes and leaves the position as it is.
    m_rootMatrix.m[3][0] = m_position.x;
    m_rootMatrix.m[3][1] = m_position.y;
    m_rootMatrix.m[3][2] = m_position.z;
    m_rootMatrix.m[3][3] = 1.0f;
}

// Poses and local matrices are indexed by the sequence's bone, the reference keys by the level's
// own bone, hence the mapping. A bone missing from the level is skipped; its pose keeps the change
// and counts once SetLod brings in a level that has it. Callers check the bone's range and that
// poses exist.
void MeshSequence::RecomputeLocal(int32_t bone)
{
    const MeshSkeleton* skeleton = m_currentRecord ? m_currentRecord->skeleton : nullptr;
    if (!skeleton)
        return;
    const int32_t levelBone = skeleton->GetLevelBone(bone);
    if (levelBone < 0)
        return;
    MeshSkeleton::ComputeLocalMatrix(m_poses[size_t(bone)], m_local[size_t(bone)],
                                     skeleton->GetReferenceKeys()[size_t(levelBone)]);
}

void MeshSequence::SetPos(int32_t bone, const Vector3d& position)
{
    // Bone 0 is held twice: m_position serves BuildRootMatrix and works without poses, while pose
    // 0 feeds the bone matrices. Both have to be written together.
    if (bone == 0) {
        if (Same(position, m_position))
            return;
        m_dirty = true;
        m_position = position;
        if (!HasPoses())
            return;
        MeshPose& pose = m_poses[0];
        pose.position = position;
        pose.flags |= MeshPose::kOffset;
        RecomputeLocal(0);
        return;
    }
    if (!IsBone(bone) || !HasPoses())
        return;
    MeshPose& pose = m_poses[size_t(bone)];
    if (Same(position, pose.position))
        return;
    m_dirty = true;
    pose.position = position;
    pose.flags |= MeshPose::kOffset;
    RecomputeLocal(bone);
}

void MeshSequence::SetQuat(int32_t bone, const Quaternion& rotation)
{
    // Bone 0 passes even without poses, because its rotation is also kept in m_rootRotation for
    // BuildRootMatrix.
    if (bone != 0 && (!IsBone(bone) || !HasPoses()))
        return;
    int32_t flags = MeshPose::kRotation;
    if (bone == 0) {
        if (Same(rotation, m_rootRotation))
            return;
        m_dirty = true;
        m_rootRotation = rotation;
        flags |= MeshPose::kRootRotation;
        if (!HasPoses())
            return;
    }
    MeshPose& pose = m_poses[size_t(bone)];
    // An untouched pose holds the rotation {0, 0, 0, 0}, which no real rotation equals. A first
    // call with the identity {0, 0, 0, 1} therefore still sets the override and replaces the
    // rotation of the key.
    if (Same(rotation, pose.rotation))
        return;
    m_dirty = true;
    pose.rotation = rotation;
    pose.flags |= flags;
    RecomputeLocal(bone);
}

void MeshSequence::SetRot(int32_t bone, EngineAngle x, EngineAngle y, EngineAngle z)
{
    if (bone == 0) {
        if (m_rootAngles.x == x && m_rootAngles.y == y && m_rootAngles.z == z)
            return;
        m_rootAngles = {x, y, z};
    }
    SetQuat(bone, Quaternion::FromAngles16(x, y, z));
}

// Each half is compared and skipped on its own: a new rotation at the old position rebuilds the
// local matrix once, two new values rebuild it twice.
void MeshSequence::SetPosQuat(int32_t bone, const Vector3d& position, const Quaternion& rotation)
{
    SetPos(bone, position);
    SetQuat(bone, rotation);
}

void MeshSequence::SetPosRot(int32_t bone, const Vector3d& position, EngineAngle x, EngineAngle y,
                             EngineAngle z)
{
    SetPos(bone, position);
    SetRot(bone, x, y, z);
}

void MeshSequence::SetPosRotPivot(int32_t bone, const Vector3d& position, const Vector3d& pivot,
                                  EngineAngle x, EngineAngle y, EngineAngle z)
{
    const Quaternion rotation = Quaternion::FromAngles16(x, y, z);
    // The bones are composed again before they are next drawn or read, as after any other placement.
    m_dirty = true;
    if (bone == 0) {
        m_position = position;
        m_rootRotation = rotation;
    }
    if (!IsBone(bone) || !HasPoses())
        return;
    // All values are stored before the single rebuild, so the matrix never mixes a new rotation
    // with an old pivot. None of the setters here clears kPivot, so a later SetQuat still turns
    // the bone about this pivot.
    MeshPose& pose = m_poses[size_t(bone)];
    pose.position = position;
    pose.rotation = rotation;
    pose.pivot = pivot;
    pose.flags |= MeshPose::kOffset | MeshPose::kRotation | MeshPose::kPivot;
    RecomputeLocal(bone);
}

void MeshSequence::SetScale(int32_t bone, const Vector3d& scale)
{
    // Kept even without a skeleton or poses, since BuildRootMatrix needs it then.
    if (bone == 0)
        m_scale = scale;
    if (!m_rootSkeleton || !IsBone(bone) || !HasPoses())
        return;
    MeshPose& pose = m_poses[size_t(bone)];
    pose.scale[0][0] = scale.x;
    pose.scale[1][1] = scale.y;
    pose.scale[2][2] = scale.z;
    pose.flags |= MeshPose::kScale;
    RecomputeLocal(bone);
}

// Sets the flag alone. The local matrix takes it up at its next rebuild, so call this before the
// rotation setter that it is meant to affect.
void MeshSequence::KeepReferencePosition(int32_t bone)
{
    if (IsBone(bone) && HasPoses())
        m_poses[size_t(bone)].flags |= MeshPose::kKeepReferencePosition;
}

// Reads the reference key of level 0, which neither the setters nor the animation blending change.
// On false the output is left as it was.
bool MeshSequence::GetSkeletonBonePos(int32_t bone, Vector3d& out) const
{
    if (!m_rootSkeleton || !IsBone(bone) || bone >= m_rootSkeleton->GetBoneCount())
        return false;
    out = m_rootSkeleton->GetReferenceKeys()[size_t(bone)].position;
    return true;
}

bool MeshSequence::GetSkeletonBoneQuat(int32_t bone, Quaternion& out) const
{
    if (!m_rootSkeleton || !IsBone(bone) || bone >= m_rootSkeleton->GetBoneCount())
        return false;
    out = m_rootSkeleton->GetReferenceKeys()[size_t(bone)].rotation;
    return true;
}

bool MeshSequence::ResetRootNodeTransform()
{
    if (!m_base)
        return false;
    for (int32_t level = 0; level < MeshSequenceBase::kLevels; ++level) {
        MeshSkeleton* skeleton = m_base->GetLevelSkeleton(level);
        if (!skeleton || skeleton->GetReferenceKeys().empty())
            continue;
        // The keys belong to the base's skeletons, so other sequences on the same base are
        // affected as well. Local matrices already built keep the old root until they are next
        // rebuilt.
        BoneKey& root = skeleton->GetReferenceKeys()[0];
        root.position = {0.0f, 0.0f, 0.0f};
        root.rotation = {0.0f, 0.0f, 0.0f, 1.0f};
    }
    return true;
}

// False means that there is nothing to attach to, either no parent or a parent bone without a
// matrix; ComputeBones then composes the bones without an attach matrix.
bool MeshSequence::BuildAttachMatrix(Matrix& out)
{
    if (!m_parent)
        return false;
    const Matrix* bone = m_parent->GetBoneMatrix(m_parentBone);
    if (!bone)
        return false;
    out = *bone;
    if (m_flags & kAttachOffset) {
        // The offset turned into the parent bone's axes.
        Vector3d moved;
        // Turned as a direction, so the bone's own position is not added a second time. Only the
        // translation row changes; the axes stay those of the parent bone.
        bone->TransformNormal(m_attachOffset, moved);
        out.m[3][0] += moved.x;
        out.m[3][1] += moved.y;
        out.m[3][2] += moved.z;
    }
    return true;
}

void MeshSequence::ComputeBones(bool fullResolution)
{
    // Children build on these world matrices through their attach matrix, so they must follow.
    // Marking the direct ones is enough, as each marks its own when it is composed. This stands
    // before the early return so that it also happens without a skeleton.
    for (MeshSequence* child : m_children)
        child->m_dirty = true;
    m_dirty = false;
    MeshSkeleton* skeleton = m_currentRecord ? m_currentRecord->skeleton : nullptr;
    if (!skeleton || m_boneCount == 0)
        return;
    ScopedPerformanceTimer timer(PT_SKELETON);
    Matrix attach;
    const bool attached = BuildAttachMatrix(attach);
    // Both paths leave their results in the same float arrays, so readers such as GetBoneMatrix
    // need not know which one ran.
    if (!fullResolution) {
        skeleton->ComputeBoneMatrices(attached ? &attach : nullptr, m_local.data(), m_skin.data(),
                                      m_world.data());
        return;
    }
    const size_t count = size_t(m_boneCount);
    // The double arrays are sized on the first full-resolution call and reused while the bone
    // count stays the same.
    if (m_doubleLocal.size() != count) {
        m_doubleLocal.resize(count);
        m_doubleSkin.resize(count);
        m_doubleWorld.resize(count);
    }
    for (size_t i = 0; i < count; ++i)
        m_doubleLocal[i] = DoubleMatrix::From(m_local[i]);
    const DoubleMatrix attachDouble = DoubleMatrix::From(attach);
    skeleton->ComputeBoneMatricesDouble(attached ? &attachDouble : nullptr, m_doubleLocal.data(),
                                        m_doubleSkin.data(), m_doubleWorld.data());
    // Only the bones this level has were composed; the others keep their float matrices.
    for (int32_t bone = 0; bone < skeleton->GetBoneCount(); ++bone) {
        // Maps the level's bone back to the sequence's bone, the reverse of GetLevelBone. With 20
        // of 50 bones in the level, 20 entries at most are written back.
        const int32_t root = skeleton->GetRootBone(bone);
        if (root < 0 || root >= m_boneCount)
            continue;
        m_doubleSkin[size_t(root)].To(m_skin[size_t(root)]);
        m_doubleWorld[size_t(root)].To(m_world[size_t(root)]);
    }
}

void MeshSequence::SetLod(MeshSequenceLod* record)
{
    if (record == m_currentRecord)
        return;
    m_dirty = true;
    m_currentRecord = record;
    // Every local matrix is rebuilt from the poses, because RecomputeLocal skipped the bones that
    // the former level lacked and each level brings its own reference keys. Null is accepted and
    // leaves the sequence with its root matrix alone.
    if (record && record->skeleton && HasPoses())
        record->skeleton->BuildLocalMatrices(m_poses.data(), m_local.data());
}

void MeshSequence::UpdateBones()
{
    // The level number and the record change together, since GetActiveBoneMask goes by the number
    // and the bone computation by the record.
    m_currentLevel = 0;
    SetLod(m_base && m_base->levelCount > 0 ? m_base->GetLevelRecord(0) : nullptr);
    if (!m_currentRecord)
        return;
    ScopedPerformanceTimer timer(PT_TRANSFORM);
    if (m_dirty)
        ComputeBones(false);
}

void MeshSequence::ProcessAnims(float t)
{
    // Controls run before the composition, so one pass over the bones covers both the new blend
    // and the setter calls since the last one.
    if (m_activeCount > 0) {
        ScopedPerformanceTimer timer(PT_ANIM);
        RunControls(t);
        m_farAnimationTime = 0.0f;
    }
    // If the record is fetched only now, this frame's blend is not lost: SetLod builds the local
    // matrices from the poses just written and marks the sequence dirty.
    if (!m_currentRecord) {
        m_currentLevel = 0;
        SetLod(m_base && m_base->levelCount > 0 ? m_base->GetLevelRecord(0) : nullptr);
    }
    ScopedPerformanceTimer timer(PT_TRANSFORM);
    if (m_dirty && m_currentRecord)
        ComputeBones(false);
}

void MeshSequence::RunControls(float t)
{
    if (m_activeCount == 0)
        return;
    // The step works on a copy because a control can leave the influences while it advances, which
    // shifts m_active under a running loop.
    std::array<MeshControl*, kMaxActiveControls> group;
    int32_t count = 0;
    for (int32_t i = 0; i < m_activeCount; ++i)
        if (m_active[size_t(i)])
            group[size_t(count++)] = m_active[size_t(i)];
    // The first control is singled out because it opens the blend pass for the frame. With three
    // active controls, group[0] receives a count of 2 and the other two, still in layer order.
    if (count > 0)
        group[0]->AdvanceGroup(count - 1, group.data() + 1, t);

    if (m_currentRecord && HasPoses()) {
        m_dirty = true;
        for (int32_t bone = 0; bone < m_boneCount; ++bone) {
            MeshPose& pose = m_poses[size_t(bone)];
            if (!(pose.flags & MeshPose::kAnimated))
                continue;
            // Cleared so that a bone no control touches next frame is not rebuilt. Its kOwnKey
            // flag stays, so it holds the last animated key instead of falling back to the
            // reference key.
            pose.flags &= ~MeshPose::kAnimated;
            RecomputeLocal(bone);
        }
    }

    // Releases may queue others (an owner starting the next animation): each queued one is handled once.
    std::array<MeshControl*, kMaxQueuedReleases> releasing;
    const int32_t released = m_releaseCount;
    std::copy(m_releases.begin(), m_releases.begin() + released, releasing.begin());
    // Emptied before the loop, so a release queued during it finds room and waits for a later
    // call, while the copy keeps this round's entries from being overwritten.
    m_releaseCount = 0;
    for (int32_t i = 0; i < released; ++i)
        releasing[size_t(i)]->FinishQueuedRelease();
}
