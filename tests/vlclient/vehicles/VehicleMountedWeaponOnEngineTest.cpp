// The mounted-weapon members of the client objects' live engine on a whole engine: a bone's rest position by
// its index, and the root of an attached sequence placed on its parent's bone (which the bone setters refuse).
#include "game_engine/core/Engine3d.h"
#include "game_engine/core/EngineMemberRecords.h"
#include "game_engine/mesh/VertexFormat.h"
#include "testkit/TempDir.h"
#include "testkit/TestEngine.h"
#include "vlclient/objects/ClientObjectEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

class MountedWeaponOnEngine : public ::testing::Test {
protected:
    MountedWeaponOnEngine() : engine(std::make_unique<testkit::TestEngine>(nullptr, &kPools))
    {
        (*engine)->InitResources();
    }

    // A one-triangle system with a two-bone skeleton: the root at its rest offset, "mount" one unit above.
    void SaveSystem(const char* name, const Vector3d& rootRest)
    {
        Engine3d& e = **engine;
        EngineHandle* system = e.CreateMeshSystem(InternedName(name), false);
        ASSERT_NE(system, nullptr);
        const UnlitVertex a{0, 0, 0, 0, 0, 1, 0, 0}, b{1, 0, 0, 0, 0, 1, 0, 0}, c{0, 1, 0, 0, 0, 1, 0, 0};
        ASSERT_TRUE(e.AddTri(system, "Body", "Steel", VertexFormat::kUnlit, &a, &b, &c));
        std::vector<EngineBoneRecord> bones(2);
        bones[0].name = "root";
        bones[0].key[0] = rootRest.x;
        bones[0].key[1] = rootRest.y;
        bones[0].key[2] = rootRest.z;
        bones[1].name = "mount";
        bones[1].parent = 0;
        bones[1].key[2] = 1.0f;
        ASSERT_TRUE(e.AddSkeleton(system, "root", 2, bones.data(), 0, nullptr));
        ASSERT_TRUE(e.SaveMeshSystem(system, false, 0));
        ASSERT_TRUE(e.ReleaseMeshSystem(system));
        const std::string file = std::string(name) + ".msh";
        engine->host.files[file] = testkit::ReadWholeFile(file);
    }

    static constexpr MyMem::PoolCapacities kPools = {256, 256, 256, 64, 64, 64, 64, 64, 64};
    std::unique_ptr<testkit::TestEngine> engine;
};

TEST_F(MountedWeaponOnEngine, TheRestPositionByIndexAndTheRootOfAnAttachedSequence)
{
    SaveSystem("hull", {0.5f, 0.25f, 2.0f});
    SaveSystem("gun", {0.0f, 0.0f, 0.0f});
    Engine3d& e = **engine;
    ClientObjectEngine& live = ClientObjectEngine::Live();
    EngineHandle* hull = e.CreateMeshSequence(InternedName("hull"));
    EngineHandle* gun = e.CreateMeshSequence(InternedName("gun"));
    ASSERT_NE(hull, nullptr);
    ASSERT_NE(gun, nullptr);

    Vector3d rest{9, 9, 9};
    ASSERT_TRUE(live.GetSkeletonBonePos(hull, 0, rest));
    EXPECT_NEAR(rest.x, 0.5f, 1e-5f);
    EXPECT_NEAR(rest.y, 0.25f, 1e-5f);
    EXPECT_NEAR(rest.z, 2.0f, 1e-5f);
    ASSERT_TRUE(live.GetSkeletonBonePos(hull, 1, rest));
    EXPECT_NEAR(rest.z, 1.0f, 1e-5f) << "a bone's rest position is its own, from its parent";
    EXPECT_FALSE(live.GetSkeletonBonePos(hull, 2, rest)) << "past the skeleton";
    EXPECT_FALSE(live.GetSkeletonBonePos(hull, -1, rest));

    // Only an attached sequence's root can be placed, and it moves the child on the parent's bone.
    EXPECT_FALSE(live.SetPos(gun, Vector3d{1, 0, 0})) << "a free sequence";
    ASSERT_TRUE(live.AttachSequence(gun, hull, InternedName("mount"), InternedName("root")));
    EXPECT_FALSE(live.SetPos(gun, 0, Vector3d{1, 0, 0})) << "the bone setter refuses the attached root";
    Vector3d before;
    ASSERT_TRUE(e.GetBonePos(gun, 0, before));
    ASSERT_TRUE(live.SetPos(gun, Vector3d{-0.5f, -0.25f, -2.0f}));
    Vector3d after;
    ASSERT_TRUE(e.GetBonePos(gun, 0, after));
    EXPECT_GT(std::fabs(after.z - before.z) + std::fabs(after.x - before.x), 0.1f) << "the root moved";
}

} // namespace
