// The physics' engine services over a whole engine: the bones of a boned mesh sequence are found by name,
// read in world space and posed through the engine's own bone members; a physics part driven by a bone
// follows it.
#include "physics/EnginePhysicsServices.h"

#include "PhysicsTestKit.h"

#include "game_engine/core/Engine3d.h"
#include "physics/PhysicsFactory_C.h"
#include "physics/Physics_C.h"
#include "platform/sys/FileSystem.h"
#include "testkit/TempDir.h"
#include "utils/CommandParser.h"
#include "utils/DatabaseManager.h"
#include "utils/SinCosTables.h"

#include "testkit/SkinnedBoxModel.h"
#include "testkit/TestEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

// Each test gets its own engine and one two-bone rover standing at (10, 20, 0); the expected bone
// positions in the tests are worked out from that place.
class EnginePhysicsBonesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The paint material compiled next refers to the unlit state defined here.
        lists.Compile("renderstate", "rsc_begin", "rsc_begin unlit\nrsc_nolighting\nrsc_nofog\nrsc_end\n");
        lists.Compile("materials", "mat_begin", "mat_begin paint\nmat_none1\nmat_state unlit\nmat_end\n");
        engine->InitResources();
        // The turret's bone stands 1.5 above the root.
        ASSERT_TRUE(testkit::SaveSkinnedBoxModel(*engine, lists, "rover", {-1, -1, 0}, {1, 1, 1}, 0xFF808080,
                                                 {"bip01", "bip01_turret"}, 1.5f));
        sequence = engine->CreateMeshSequence(InternedName("rover"));
        ASSERT_NE(sequence, nullptr);
        ASSERT_TRUE(engine->SetPos(sequence, 0, {10, 20, 0}));
        // Run after the move so that the bones are read at the new place; the last test repeats
        // the same pair of calls when it moves the rover.
        engine->ProcessAnims(sequence, 0.016f);
    }
    void TearDown() override
    {
        // gtest runs TearDown even when an ASSERT in SetUp has failed, so the sequence may still
        // be null here.
        if (sequence != nullptr)
            engine->ReleaseMeshSequence(sequence);
    }

    testkit::KeywordListFiles lists;
    // Declared after the lists, so it is destroyed before them.
    testkit::TestEngine engine{nullptr, &testkit::TestEngine::kSmallPools};
    EngineHandle* sequence = nullptr;
    EnginePhysicsServices services;
};

TEST_F(EnginePhysicsBonesTest, BonesAreFoundByNameAndReadInTheWorld)
{
    EXPECT_EQ(services.GetBoneIndex(sequence, InternedName("bip01_turret")), 1);
    // 0 is both the root bone's index and the answer for a missing bone or mesh, so a caller
    // cannot tell these apart by the index alone.
    EXPECT_EQ(services.GetBoneIndex(sequence, InternedName("bip01_wheel")), 0) << "no such bone";
    EXPECT_EQ(services.GetBoneIndex(nullptr, InternedName("bip01_turret")), 0) << "no mesh";

    Vector3d position;
    ASSERT_TRUE(services.GetBonePosition(sequence, 1, position));
    EXPECT_NEAR(position.x, 10.0f, 1e-4f);
    EXPECT_NEAR(position.y, 20.0f, 1e-4f);
    EXPECT_NEAR(position.z, 1.5f, 1e-4f);
    // Starts at a value other than the expected one, so the check below fails if the call writes
    // nothing.
    Quaternion rotation{0.5f, 0.5f, 0.5f, 0.5f};
    ASSERT_TRUE(services.GetBoneQuaternion(sequence, 1, rotation));
    // The absolute value is compared because a quaternion and its negation describe the same
    // rotation.
    EXPECT_NEAR(std::fabs(rotation.w), 1.0f, 1e-4f) << "the reference pose is unturned";

    // The skeleton has two bones, 0 and 1, so index 2 fails. The sevens show that a failed read
    // leaves the output alone.
    Vector3d untouched{7, 7, 7};
    EXPECT_FALSE(services.GetBonePosition(sequence, 2, untouched)) << "past the skeleton";
    EXPECT_FLOAT_EQ(untouched.x, 7.0f);
    EXPECT_FALSE(services.GetBonePosition(nullptr, 1, untouched));
}

TEST_F(EnginePhysicsBonesTest, TheBonesFollowTheOffsetsAndTurnsThePhysicsSets)
{
    services.SetBoneOffset(sequence, 1, {0.5f, 0.0f, 0.25f});
    Vector3d position;
    ASSERT_TRUE(services.GetBonePosition(sequence, 1, position));
    // The offset adds to the reference place: 10 + 0.5 gives 10.5 in x, and 1.5 + 0.25 gives 1.75
    // in z.
    EXPECT_NEAR(position.x, 10.5f, 1e-4f) << "the offset moves the bone from its reference place";
    EXPECT_NEAR(position.z, 1.75f, 1e-4f);

    // A quarter turn about z, as three angles and as a quaternion.
    services.SetBoneRotation(sequence, 1, {0, 0, 4096});
    Quaternion rotation;
    ASSERT_TRUE(services.GetBoneQuaternion(sequence, 1, rotation));
    // A quarter turn of 90 degrees has a half angle of 45, so z and w are both the square root of
    // 0.5, about 0.707. In these angle units 4096 is a quarter and 16384 a full turn.
    EXPECT_NEAR(std::fabs(rotation.z), std::sqrt(0.5f), 1e-3f);
    EXPECT_NEAR(std::fabs(rotation.w), std::sqrt(0.5f), 1e-3f);

    // The identity replaces the quarter turn set before; if the two were combined, w would stay
    // near 0.707.
    services.SetQuat(sequence, 1, Quaternion{0.0f, 0.0f, 0.0f, 1.0f});
    ASSERT_TRUE(services.GetBoneQuaternion(sequence, 1, rotation));
    EXPECT_NEAR(std::fabs(rotation.w), 1.0f, 1e-4f);

    // Writes without a mesh go nowhere.
    services.SetBoneOffset(nullptr, 1, {1, 1, 1});
    services.SetQuat(nullptr, 1, Quaternion{});
    services.SetBoneRotation(nullptr, 1, {1, 2, 3});
}

TEST_F(EnginePhysicsBonesTest, APhysicsPartDrivenByABoneFollowsItThroughTheEngine)
{
    // The rover's gun is a sphere that the turret bone carries.
    const std::string start = platform::CurrentDirectory();
    testkit::TempDir dir;
    // The factory's script is written to the temporary directory under its relative name, so the
    // working directory has to change before the factory is made.
    ASSERT_TRUE(platform::ChangeDirectory(dir.Path()));
    dir.Write(PhysicsFactory_C::kScript, "phys_model rover\n"
                                         "phys_box root 500 2 3 0.6 0 0 1\n"
                                         "phys_sphere gun 5 0.2 0 1 1.5\n"
                                         "phys_driverbone bip01_turret\n");
    BuildSinCosTables();
    // Discards an instance left by earlier tests, so that the factory starts with a new database.
    DatabaseManager::Destroy();
    CommandParser parser;
    // The factory is given pointers to the services, the parser and the database, so all three
    // have to outlive it; hence the order of the teardown below.
    auto factory = std::make_unique<PhysicsFactory_C>(
        PhysicsFactory_C::Services{&services, &parser, DatabaseManager::Instance()});
    factory->SetInstanceBuilder(&Physics_C::Builder());
    auto* rover = static_cast<Physics_C*>(factory->CreatePhysics(sequence, "rover", {}));
    ASSERT_NE(rover, nullptr);
    PhysicsPart* gun = rover->FindModelById(InternedName("gun"));
    ASSERT_NE(gun, nullptr);
    // The bone name from the script has been resolved against the sequence to the turret's index.
    EXPECT_EQ(gun->driverBone, 1);
    PhysicsInstanceTestAccess::Activate(*rover);

    const auto gunAt = [gun] {
        const platform::PhysVector at = Physics_C::PartBody(gun)->Position();
        return Vector3d{at.x, at.y, at.z};
    };
    rover->SyncMeshToPhysics();
    Vector3d at = gunAt();
    EXPECT_NEAR(at.x, 10.0f, 1e-4f);
    // The script puts the gun at y 1, but the expected 20 is the bone's own y: the bone, not the
    // template's offset, decides where the part goes.
    EXPECT_NEAR(at.y, 20.0f, 1e-4f);
    EXPECT_NEAR(at.z, 1.5f, 1e-4f);

    // The mesh moves and its turret bone rises: the gun goes with the bone.
    ASSERT_TRUE(engine->SetPos(sequence, 0, {30, 20, 0}));
    engine->ProcessAnims(sequence, 0.016f);
    services.SetBoneOffset(sequence, 1, {0.0f, 0.0f, 0.5f});
    rover->SyncMeshToPhysics();
    at = gunAt();
    EXPECT_NEAR(at.x, 30.0f, 1e-4f);
    // The rover's z of 0, the bone's 1.5 and the new offset of 0.5 make 2.0.
    EXPECT_NEAR(at.z, 2.0f, 1e-4f);

    // The instance goes back while its factory is alive, then the factory goes, and only then the
    // database it was given.
    factory->ReleasePhysics(rover);
    factory.reset();
    DatabaseManager::Destroy();
    // Leaves the temporary directory while dir still exists, so later tests run from where they
    // started.
    platform::ChangeDirectory(start);
}

} // namespace
