// The precise ray test of mesh sequences as the sphere-pack universe reaches it: a ray through a sphere pack
// bound to a boned mesh sequence without a collision cylinder hits the sequence's triangle where it crosses
// it, and a ray through the sphere beside the sequence's box hits nothing.
#include "game_engine/core/Engine3d.h"
#include "game_engine/spatial/RaytraceTask.h"

#include "testkit/SkinnedBoxModel.h"
#include "testkit/TestEngine.h"

#include <gtest/gtest.h>

namespace {

TEST(MeshSequenceRaytestTest, ARayHitsTheBoundSequencesTriangleAndARayBesideItMisses)
{
    testkit::KeywordListFiles lists;
    lists.Compile("renderstate", "rsc_begin", "rsc_begin unlit\nrsc_nolighting\nrsc_nofog\nrsc_end\n");
    lists.Compile("materials", "mat_begin", "mat_begin paint\nmat_none1\nmat_state unlit\nmat_end\n");
    testkit::TestEngine engine(nullptr, &testkit::TestEngine::kSmallPools);
    engine->InitResources();
    // A 2 x 2 x 2 box on its root bone, the root at (50, 50, 0): the box spans x and y 49..51, z 0..2.
    ASSERT_TRUE(testkit::SaveSkinnedBoxModel(*engine, lists, "crate", {-1, -1, 0}, {1, 1, 2}, 0xFFFF0000,
                                             {"bip01", "bip01_lid"}, 2.0f));
    EngineHandle* sequence = engine->CreateMeshSequence(InternedName("crate"));
    ASSERT_NE(sequence, nullptr);
    ASSERT_TRUE(engine->SetPos(sequence, 0, {50, 50, 0}));

    EngineHandle* factory = engine->CreateSpherePackFactory();
    ASSERT_NE(factory, nullptr);
    EngineHandle* pack = engine->CreateSpherePack(factory, {50, 50, 1}, 3.0f, nullptr, 7, "crate");
    ASSERT_NE(pack, nullptr);
    ASSERT_TRUE(engine->SetSpherePackMeshSequence(pack, sequence));
    engine->SetSpherePackRaytrace(pack, true);
    engine->SetUniverse(nullptr, nullptr, factory, nullptr);

    const RaytraceTask* hit = engine->Raytrace({40, 50, 1}, {60, 50, 1}, 0, kRaytraceSpherePacks);
    ASSERT_NE(hit, nullptr);
    ASSERT_TRUE(hit->hitFlag) << "the sequence's face at x = 49";
    EXPECT_EQ(hit->hitGuid, 7);
    EXPECT_NEAR(hit->hitPoint.x, 49.0f, 1e-3f);
    EXPECT_NEAR(hit->hitPoint.y, 50.0f, 1e-3f);
    EXPECT_NEAR(hit->hitPoint.z, 1.0f, 1e-3f);
    for (const Vector3d& corner : hit->hitTriangle)
        EXPECT_NEAR(corner.x, -1.0f, 1e-3f) << "a triangle of the face the ray crosses, in the model's space";

    // 2.5 from the sphere's centre: inside the sphere, outside the box.
    EXPECT_EQ(engine->Raytrace({40, 52.5f, 1}, {60, 52.5f, 1}, 0, kRaytraceSpherePacks), nullptr) << "a miss";

    // The sequence moved since its last pose is tested where it now stands.
    ASSERT_TRUE(engine->SetPos(sequence, 0, {50, 52.5f, 0}));
    const RaytraceTask* moved = engine->Raytrace({40, 52.5f, 1}, {60, 52.5f, 1}, 0, kRaytraceSpherePacks);
    ASSERT_NE(moved, nullptr);
    EXPECT_NEAR(moved->hitPoint.x, 49.0f, 1e-3f);

    engine->SetUniverse(nullptr, nullptr, nullptr, nullptr);
    engine->ReleaseSpherePack(factory, pack);
    engine->ReleaseSpherePackFactory(factory);
    engine->ReleaseMeshSequence(sequence);
}

} // namespace
