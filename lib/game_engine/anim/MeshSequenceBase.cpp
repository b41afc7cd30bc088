// Building a mesh sequence base from its mesh system's skeletons.
#include "game_engine/anim/MeshSequenceBase.h"

#include "game_engine/anim/MeshSkeleton.h"
#include "game_engine/mesh/LodCurveFactory.h"
#include "game_engine/mesh/Mesh.h"
#include "game_engine/mesh/MeshFactory.h"
#include "game_engine/mesh/MeshSystem.h"
#include "game_engine/mesh/Skeleton.h"

#include <algorithm>
#include <cstring>

// Resolves one mesh system by name and turns its skeletons into per-level tables of level
// skeletons, mesh bindings and deformed meshes. The constructor stops early when there is no mesh
// system or the system has no skeletons, which leaves those tables empty. BuildLevels fills the
// tables first and then maps the level skeletons onto the one of level 0, so bindings and masks
// can be expressed in level 0 bone indices. BuildMasks runs last because it needs that root
// skeleton, its bone count and the deformed meshes.
MeshSequenceBase::MeshSequenceBase(InternedName meshSystemName) : name(meshSystemName)
{
    if (LodCurveFactory* curves = LodCurveFactory::Get())
        levelCurve = curves->GetLodCurve(name, true);
    bool newlyLoaded = false;
    MeshFactory* meshes = MeshFactory::Get();
    meshSystem = meshes ? meshes->GetMeshSystem(name, newlyLoaded) : nullptr;
    if (!meshSystem)
        return;
    collision = meshSystem->collision;
    if (!(meshSystem->flags & MeshSystem::kHasSkeletons))
        return;
    deformable = 1;
    BuildLevels();
}

MeshSequenceBase::~MeshSequenceBase() = default;

MeshSkeleton* MeshSequenceBase::GetLevelSkeleton(int32_t level) const
{
    return level >= 0 && level < kLevels ? m_skeletons[size_t(level)].get() : nullptr;
}

const uint8_t* MeshSequenceBase::GetActiveBoneMask(int32_t level) const
{
    return level >= 0 && level < kLevels && !m_masks[size_t(level)].empty() ? m_masks[size_t(level)].data()
                                                                            : nullptr;
}

void MeshSequenceBase::BuildLevels()
{
    // Name order, the same in every run (the registry is ordered by interned address).
    std::vector<Skeleton*> skeletons;
    for (const auto& [skeletonName, skeleton] : meshSystem->skeletons)
        skeletons.push_back(skeleton);
    // The first skeleton to claim a level keeps it, so this order decides which one wins a clash.
    std::sort(skeletons.begin(), skeletons.end(), [](const Skeleton* a, const Skeleton* b) {
        return std::strcmp(a->name.Text(), b->name.Text()) < 0;
    });

    for (const Skeleton* source : skeletons) {
        const int32_t count = int32_t(source->bones.size());
        std::vector<BoneKey> keys(static_cast<size_t>(count));
        std::vector<int32_t> parents(static_cast<size_t>(count));
        std::vector<InternedName> names(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i) {
            keys[size_t(i)] = source->bones[size_t(i)].key;
            parents[size_t(i)] = source->bones[size_t(i)].parent;
            names[size_t(i)] = source->bones[size_t(i)].name;
        }
        auto skeleton = std::make_unique<MeshSkeleton>(source->name, count, parents.data(), names.data());
        const int32_t level = skeleton->GetLevel();
        // A rejected skeleton is dropped before its entries are read, so its meshes are not bound
        // either.
        if (level < 0 || level >= kLevels || m_skeletons[size_t(level)])
            continue;
        // This is the highest level plus one, not a count of skeletons: levels 0 and 3 give 4, and
        // the records of 1 and 2 stay null.
        levelCount = std::max(levelCount, level + 1);
        auto& record = m_records[size_t(level)];
        if (!record)
            record = std::make_unique<MeshSequenceLod>();
        for (const MeshEntry& entry : source->entries) {
            if (entry.boneIndex < 0) {
                if (entry.level < 0 || entry.level >= kLevels)
                    continue;
                // The slot comes from the entry's own level, not the skeleton's. The first mesh
                // takes it; a later mesh for the same slot becomes a bone -1 binding of this
                // skeleton's record.
                if (!m_deformedMeshes[size_t(entry.level)]) {
                    m_deformedMeshes[size_t(entry.level)] = entry.mesh;
                    hasLevelMeshes = true;
                } else {
                    record->bindings.push_back({-1, 0, InternedName("null"), entry.mesh});
                }
            } else if (entry.boneIndex < count) {
                // The root bone is a placeholder 0 until all levels exist and can be mapped. An
                // entry whose bone index is count or more is dropped.
                record->bindings.push_back({entry.boneIndex, 0, names[size_t(entry.boneIndex)], entry.mesh});
            }
        }
        if (level == 0)
            rootBoneCount = count;
        skeleton->SetReferencePose(keys.data());
        // The raw pointer must be taken before the move below empties the local one; m_skeletons
        // owns the object.
        record->skeleton = skeleton.get();
        m_skeletons[size_t(level)] = std::move(skeleton);
    }

    // Without a level 0 skeleton there is nothing to map onto, so root bones stay 0 and no masks
    // are built.
    MeshSkeleton* root = m_skeletons[0].get();
    if (!root)
        return;
    for (auto& skeleton : m_skeletons)
        if (skeleton)
            skeleton->MapToRoot(*root);
    for (auto& record : m_records)
        if (record)
            for (LodMeshBinding& binding : record->bindings)
                if (binding.skeletonBone >= 0)
                    binding.rootBone = record->skeleton->GetRootBone(binding.skeletonBone);
    if (hasLevelMeshes)
        BuildMasks();
}

void MeshSequenceBase::BuildMasks()
{
    const MeshSkeleton& root = *m_skeletons[0];
    const std::vector<int32_t>& parents = root.GetParents();
    for (int32_t level = 0; level < kLevels; ++level) {
        Mesh* mesh = m_deformedMeshes[size_t(level)];
        if (!mesh)
            continue;
        std::vector<uint8_t>& mask = m_masks[size_t(level)];
        mask.assign(size_t(rootBoneCount), 0);
        int32_t marked = 0;
        // The nearest levels keep every bone that is not a plain "bip01_" body bone, with its ancestors.
        for (int32_t bone = 0; level <= 2 && bone < rootBoneCount; ++bone) {
            if (std::strncmp(root.GetBoneName(bone).Text(), "bip01_", 6) == 0)
                continue;
            // The climb stops at a marked bone because its ancestors were marked with it. That
            // keeps marked equal to the number of ones: if bone 3 is marked, climbing 5, 3, 0 adds
            // only bone 5.
            for (int32_t at = bone; at >= 0 && at < rootBoneCount && !mask[size_t(at)];
                 at = parents[size_t(at)]) {
                mask[size_t(at)] = 1;
                ++marked;
            }
        }
        // From level 3 up the loop above does not run, so the mask arrives all zero with marked at
        // 0.
        mesh->MarkUsedBones(mask, parents.data(), rootBoneCount, marked);
    }
}
