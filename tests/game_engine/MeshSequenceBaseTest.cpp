// Mesh sequence bases built from a saved mesh system with two level skeletons: levels, bindings, the map of
// level bones onto the root skeleton and the bones that drive each level's deformed mesh.
#include "game_engine/anim/MeshSequenceBase.h"
#include "game_engine/anim/MeshSkeleton.h"
#include "game_engine/mesh/LodCurveFactory.h"
#include "game_engine/mesh/Mesh.h"
#include "game_engine/mesh/Skeleton.h"

#include "MeshTestKit.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace meshtest;

// Deformed triangles of the mesh, every corner on the bone.
void AddDeformed(MeshSystem& system, const char* mesh, uint8_t bone)
{
    // The corners are (0, 0), (1, 1) and (2, 4), which are not in one line, so the triangle has an
    // area. Naming the same bone twice with weight 1 makes it the only bone the mesh uses.
    DeformVertex v[3] = {};
    for (int i = 0; i < 3; ++i) {
        v[i].x = float(i);
        v[i].y = float(i * i);
        v[i].firstBone = v[i].secondBone = bone;
        v[i].weight = 1.0f;
    }
    ASSERT_TRUE(system.AddTri(mesh, "Skin", VertexFormat::kDeform, &v[0], &v[1], &v[2]));
}

Skeleton* MakeSkeleton(MeshWorld& world, const char* name, std::vector<std::pair<const char*, int32_t>> bones,
                       std::vector<MeshEntry> entries)
{
    // A bone is given as its name and the index of its parent, with -1 for the root. Rotations are
    // the identity, and each bone's z is its index, which keeps the positions apart.
    std::vector<SkeletonBone> records(bones.size());
    for (size_t i = 0; i < bones.size(); ++i) {
        records[i].name = InternedName(bones[i].first);
        records[i].parent = bones[i].second;
        records[i].key.rotation = {0, 0, 0, 1};
        records[i].key.position = {0, 0, float(i)};
    }
    auto* skeleton = world.memory.New<Skeleton>(name, records.data(), int32_t(records.size()));
    skeleton->entries = std::move(entries);
    return skeleton;
}

TEST(MeshSequenceBaseTest, LevelSkeletonsBindingsAndActiveBones)
{
    MeshWorld world;
    LodCurveFactory curves;
    MeshSystem* built = world.Create("trooper");
    AddDeformed(*built, "Body", 1);
    // Bone 3 counts in the root skeleton, where it is the head. In the level's own skeleton index
    // 3 is the "null" bone, so the two numberings must not be mixed.
    AddDeformed(*built, "Body03", 3);
    const UnlitVertex a = Unlit(0, 0, 0), b = Unlit(1, 0, 0), c = Unlit(0, 1, 0);
    built->AddTri("Gun", "Steel", VertexFormat::kUnlit, &a, &b, &c);
    // An entry gives the mesh, its level and the bone it hangs on. The body has -1 because its
    // vertices carry their own bones; the gun hangs on bone 2, "gunhand".
    built->AddSkeleton(
        MakeSkeleton(world, "Bip01", {{"bip01", -1}, {"bip01_spine", 0}, {"gunhand", 1}, {"bip01_head", 1}},
                     {{InternedName("body"), 0, -1, nullptr}, {InternedName("gun"), 0, 2, nullptr}}));
    built->AddSkeleton(MakeSkeleton(world, "bip01_lod03",
                                    {{"bip01", -1}, {"bip01_spine03", 0}, {"bip01_head03", 1}, {"null", 0}},
                                    {{InternedName("body03"), 3, -1, nullptr}}));
    ASSERT_TRUE(built->Save(false));

    MeshSequenceBase base(InternedName("trooper"));
    ASSERT_TRUE(base.IsValid());
    MeshSystem* system = base.meshSystem;
    EXPECT_EQ(base.deformable, 1);
    // The count runs up to the highest level in use, 3, so it is 4 with only two skeletons. Levels
    // 1 and 2 have no record, and callers must expect null for them.
    EXPECT_EQ(base.levelCount, 4);
    EXPECT_EQ(base.rootBoneCount, 4);
    EXPECT_NE(base.levelCurve, nullptr);
    EXPECT_TRUE(base.hasLevelMeshes);
    EXPECT_EQ(base.GetLevelDeformedMesh(0), system->FindMesh(InternedName("body")));
    EXPECT_EQ(base.GetLevelDeformedMesh(3), system->FindMesh(InternedName("body03")));
    EXPECT_EQ(base.GetLevelRecord(1), nullptr);

    const MeshSequenceLod* near = base.GetLevelRecord(0);
    ASSERT_NE(near, nullptr);
    ASSERT_EQ(near->bindings.size(), 1u);
    EXPECT_EQ(near->bindings[0].skeletonBone, 2);
    EXPECT_EQ(near->bindings[0].rootBone, 2);
    EXPECT_STREQ(near->bindings[0].boneName.Text(), "gunhand");
    EXPECT_EQ(near->bindings[0].mesh, system->FindMesh(InternedName("gun")));

    const MeshSkeleton* far = base.GetLevelSkeleton(3);
    ASSERT_NE(far, nullptr);
    // Level bones are matched to root bones by name without the level's number: "bip01_spine03"
    // finds "bip01_spine" at 1, and "bip01_head03", second below the root here, finds "bip01_head"
    // at 3.
    EXPECT_EQ(far->GetRootBone(1), 1);
    EXPECT_EQ(far->GetRootBone(2), 3);
    EXPECT_EQ(far->GetRootBone(3), -1) << "null";
    EXPECT_EQ(far->GetLevelBone(2), -1) << "no gun hand at level 3";

    // Level 0: every bone not named "bip01_..." with its ancestors, then the bone its vertices use (1).
    const uint8_t* mask0 = base.GetActiveBoneMask(0);
    ASSERT_NE(mask0, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(mask0, mask0 + 4), (std::vector<uint8_t>{1, 1, 1, 0}));
    // Level 3 starts empty: only the head its vertices use, and its ancestors.
    const uint8_t* mask3 = base.GetActiveBoneMask(3);
    ASSERT_NE(mask3, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(mask3, mask3 + 4), (std::vector<uint8_t>{1, 1, 0, 1}));
    EXPECT_EQ(base.GetActiveBoneMask(1), nullptr);

    // An unknown name can still be constructed, so IsValid has to be asked before the base is
    // used.
    MeshSequenceBase missing(InternedName("no_such_trooper"));
    EXPECT_FALSE(missing.IsValid());
}

} // namespace
