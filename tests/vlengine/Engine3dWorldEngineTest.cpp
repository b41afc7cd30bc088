// The world's engine seam over a whole engine: what the world hands over comes back from the engine's own
// members.
#include "vlengine/Engine3dWorldEngine.h"

#include "game_engine/core/Engine3d.h"
#include "game_engine/core/Vector3d.h"
#include "game_engine/mesh/AddendumFactory.h"
#include "game_engine/mesh/VertexFormat.h"
#include "game_engine/render/DynamicLightFactory.h"
#include "game_engine/render/Light.h"
#include "game_engine/render/LightFactory.h"
#include "game_engine/render/LightModifier.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/render/TimeOfDay.h"
#include "game_engine/spatial/GeometryCallback.h"
#include "game_engine/spatial/SurfaceSource.h"
#include "game_engine/spatial/Universe.h"
#include "testkit/TestEngine.h"
#include "vlengine/MapQuery.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

TEST(Engine3dWorldEngineTest, CameraProjectionAndTimeOfDayReachTheEngine)
{
    testkit::TestEngine rig;
    Engine3dWorldEngine world(*rig.engine);
    world.SetCamera({10, 20, 30}, {110, 20, 30}, {0, 0, 1});
    Vector3d eye;
    world.GetCameraPosition(eye);
    EXPECT_FLOAT_EQ(eye.x, 10.0f);
    EXPECT_FLOAT_EQ(eye.z, 30.0f);
    world.SetProjection(1.0f, 0.75f, 0.1f, 400.0f);
    float fov = 0.0f, aspect = 0.0f, nearZ = 0.0f, farZ = 0.0f;
    EXPECT_TRUE(world.GetProjection(fov, aspect, nearZ, farZ));
    EXPECT_FLOAT_EQ(farZ, 400.0f);
    // Without a global light the fog is the engine's default.
    uint32_t colour = 0;
    float end = 0.0f, start = 0.0f, density = 0.0f;
    EXPECT_FALSE(world.GetFogParameters(colour, end, start, density));
    EXPECT_EQ(colour, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(end, 8192.0f);
}

TEST(Engine3dWorldEngineTest, MeshSystemsMaterialsAndUserData)
{
    static constexpr MyMem::PoolCapacities kPools = {256, 256, 256, 64, 64, 64, 64, 64, 64};
    testkit::TestEngine rig(nullptr, &kPools);
    rig.engine->InitResources();
    Engine3dWorldEngine world(*rig.engine);
    EngineHandle* ocean = world.CreateMeshSystem(InternedName("map20_oc"));
    ASSERT_NE(ocean, nullptr);
    const int32_t extent[2] = {8192, 8192};
    ASSERT_TRUE(rig.engine->SetUserData(ocean, sizeof(extent), extent));
    int32_t size = 0;
    const void* data = world.GetUserData(ocean, size);
    ASSERT_EQ(size, 8);
    EXPECT_EQ(std::memcmp(data, extent, sizeof(extent)), 0);
    EXPECT_FALSE(world.UnloadMeshSystem(InternedName("no_such_mesh")));
    EngineHandle* material = world.LocateMaterial(InternedName("mud"));
    ASSERT_NE(material, nullptr);
    EXPECT_STREQ(world.GetMaterialName(material).Text(), "mud");
    // No effect of an unknown name; a null effect is let go of quietly.
    const EffectHandle effect = world.CreateEffect(InternedName("no_such_effect"), {1, 2, 3}, {}, 2);
    EXPECT_EQ(effect, nullptr);
    world.ReleaseEffect(effect);
    // A hit never traced places no decal.
    EXPECT_FALSE(world.PlaceDecal(InternedName("decal_warpgate_pass"), WorldRayHit{}));
    world.ReleaseMeshSystem(ocean);
}

TEST(Engine3dWorldEngineTest, QuadTreesTakeMeshesByName)
{
    static constexpr MyMem::PoolCapacities kPools = {256, 256, 256, 64, 64, 64, 64, 64, 64};
    testkit::TestEngine rig(nullptr, &kPools);
    rig.engine->InitResources();
    Engine3dWorldEngine world(*rig.engine);
    EngineHandle* tree = world.CreateQuadTree(0, 0, 8192, 8192, 5);
    ASSERT_NE(tree, nullptr);
    // A name the engine has no mesh system for is not placed.
    const int32_t angles[3] = {0, 0, 0};
    EXPECT_FALSE(world.AddQuadTree(tree, InternedName("no_such_mesh"), 1, {10, 10, 0}, {1, 1, 1}, angles));
    int leaves = 0;
    world.TraverseQuadTree(tree, [&leaves](EngineHandle*) { ++leaves; });
    EXPECT_EQ(leaves, 0);
    EXPECT_EQ(world.LocatePortal(tree, {10, 10, 0}), nullptr);
    world.ReleaseQuadTree(tree);
}

struct MaterialNames final : GeometryCallback {
    std::vector<std::string> names;
    void OnMaterialName(const char* name) override { names.emplace_back(name); }
};

TEST(Engine3dWorldEngineTest, BuiltTrianglesListTheirMaterialByName)
{
    static constexpr MyMem::PoolCapacities kPools = {256, 256, 256, 64, 64, 64, 64, 64, 64};
    testkit::TestEngine rig(nullptr, &kPools);
    rig.engine->InitResources();
    Engine3dWorldEngine world(*rig.engine);
    EngineHandle* web = world.CreateMeshSystem(InternedName("triangle_web"));
    ASSERT_NE(web, nullptr);
    const UnlitVertex a{0, 0, 0, 0, 0, 1, 0, 0}, b{4, 0, 0, 0, 0, 1, 1, 0}, c{0, 4, 0, 0, 0, 1, 0, 1};
    const void* const corners[3] = {&a, &b, &c};
    world.AddQuickTri(web, corners, VertexFormat::kUnlit, nullptr, world.LocateMaterial(InternedName("rock")),
                      0.0f);
    world.AddQuickTri(web, nullptr, VertexFormat::kUnlit, nullptr, nullptr, 0.0f); // no vertices: ignored
    world.CollectMeshSystem(web);
    MaterialNames listed;
    world.GetMaterialList(web, listed);
    ASSERT_EQ(listed.names.size(), 1u);
    EXPECT_EQ(listed.names[0], "rock");
    Vector3d minimum, maximum;
    ASSERT_TRUE(world.GetMeshSystemBound(web, minimum, maximum));
    EXPECT_FLOAT_EQ(maximum.x, 4.0f);

    world.ReleaseMeshSystem(web);
}

TEST(Engine3dWorldEngineTest, AliasesGroundJoltsAndPlacementsWithoutAWorld)
{
    testkit::TestEngine rig;
    rig.engine->InitResources();
    Engine3dWorldEngine world(*rig.engine);
    // A lake's replacement comes from the engine's aliases; a name aliased to itself has none.
    rig.engine->SetAddendumAlias(InternedName("lake_north"), InternedName("lake_north_winter"));
    rig.engine->SetAddendumAlias(InternedName("lake_south"), InternedName("lake_south"));
    InternedName replacement("untouched");
    EXPECT_FALSE(world.ResolveMeshAlias(InternedName("lake_south"), replacement));
    EXPECT_FALSE(world.ResolveMeshAlias(InternedName("lake_east"), replacement));
    EXPECT_STREQ(replacement.Text(), "untouched");
    ASSERT_TRUE(world.ResolveMeshAlias(InternedName("lake_north"), replacement));
    EXPECT_STREQ(replacement.Text(), "lake_north_winter");
    // With no map handed to the engine there is no ground (the height is left alone), no placement and no
    // jolt running.
    float height = 77.0f;
    Vector3d normal{9, 9, 9};
    EXPECT_FALSE(world.GroundHeightAt({100, 100, 300}, height, &normal));
    EXPECT_FLOAT_EQ(height, 77.0f);
    EXPECT_FLOAT_EQ(normal.x, 9.0f);
    EXPECT_EQ(world.GetMeshState(12), nullptr);
    Vector3d offset{5, 5, 5};
    int32_t angles[3] = {1, 2, 3};
    EXPECT_FALSE(world.GetCameraJolt(0.1f, offset, angles));
    EXPECT_EQ(angles[0], 1);
    float x = 0.0f, y = 0.0f;
    EXPECT_FALSE(world.MapFixup(nullptr, x, y));
}

} // namespace

TEST(Engine3dWorldEngineTest, FrameCountFogColourLightOverrideAndSurfaceSourceReachTheEngine)
{
    static constexpr MyMem::PoolCapacities kPools = {256, 256, 256, 64, 64, 64, 64, 64, 64};
    testkit::TestEngine rig(nullptr, &kPools);
    rig.engine->InitResources();
    Engine3dWorldEngine world(*rig.engine);

    const int32_t frame = RenderCounters::frame;
    EXPECT_EQ(world.GetMeshRenderCount(), frame);
    ++RenderCounters::frame;
    EXPECT_EQ(world.GetMeshRenderCount(), frame + 1) << "a frame ended";

    // The fog colour is what the frame clears to.
    world.SetFogColor(0xFF102030);
    EXPECT_EQ(RenderCore::Get()->GetClearColor(), 0xFF102030u);

    // The weather writes into the record the time of day applies to its light.
    LightModifier* lighting = world.GetLightingOverride();
    ASSERT_NE(lighting, nullptr);
    EXPECT_EQ(lighting, &DynamicLightFactory::Get()->GetTimeOfDay()->modifier);

    struct Surfaces final : SurfaceSource {
        int32_t GetSurfaceEffectCode(float, float) override { return 7; }
    } surfaces;
    world.SetSurfaceSource(&surfaces);
    EXPECT_EQ(rig.engine->GetSurfaceSource(), &surfaces);
    // Decals on terrain take the surface type the source's effect code names.
    EXPECT_EQ(rig.engine->GetDecalSurfaceType({1, 2, 3}), 7);
    world.SetSurfaceSource(nullptr);
    EXPECT_EQ(rig.engine->GetSurfaceSource(), nullptr);
    EXPECT_EQ(rig.engine->GetDecalSurfaceType({1, 2, 3}), 1) << "terrain, with no source";
}

// The map query hands the trees and the object manager's sphere-pack factory to the engine's collision
// world; a missing factory empties the world first, and a released factory or tree leaves it at once.
TEST(Engine3dWorldEngineTest, TheCollisionWorldIsHandedOverThroughTheMapQuery)
{
    static constexpr MyMem::PoolCapacities kPools = {256, 256, 256, 64, 64, 64, 64, 64, 64};
    testkit::TestEngine rig(nullptr, &kPools);
    rig.engine->InitResources();
    Engine3dWorldEngine world(*rig.engine);
    MapQuery query(&world);
    Universe& universe = *Universe::Get();
    EngineHandle* objects = world.CreateQuadTree(0, 0, 1024, 1024, 2);
    EngineHandle* terrain = world.CreateQuadTree(0, 0, 1024, 1024, 2);
    EngineHandle* water = world.CreateQuadTree(0, 0, 1024, 1024, 2);
    EngineHandle* factory = rig.engine->CreateSpherePackFactory();

    query.SetDynamicObjectsTree(factory);
    query.SetMapObjectsTree(objects);
    query.SetTerrainAndWaterTrees(terrain, water);
    EXPECT_EQ(universe.GetSpherePackFactoryHandle(), factory);
    EXPECT_EQ(universe.GetObjectsHandle(), objects);
    EXPECT_EQ(universe.GetTerrainHandle(), terrain);
    EXPECT_EQ(universe.GetWaterHandle(), water);

    ASSERT_TRUE(rig.engine->AddEffectPointLight({10, 10, 10}, 5.0f, 1, true));
    query.SetMapObjectsTree(objects);
    EXPECT_TRUE(rig.engine->RemoveEffectPointLight(1)) << "a full hand-over keeps the world";
    ASSERT_TRUE(rig.engine->AddEffectPointLight({10, 10, 10}, 5.0f, 2, true));
    query.SetDynamicObjectsTree(nullptr);
    EXPECT_FALSE(rig.engine->RemoveEffectPointLight(2)) << "emptied before the objects went";
    EXPECT_EQ(universe.GetSpherePackFactoryHandle(), nullptr);
    EXPECT_EQ(universe.GetObjectsHandle(), objects);

    query.SetDynamicObjectsTree(factory);
    ASSERT_TRUE(rig.engine->ReleaseSpherePackFactory(factory));
    EXPECT_EQ(universe.GetSpherePackFactoryHandle(), nullptr);
    world.ReleaseQuadTree(water);
    EXPECT_EQ(universe.GetWaterHandle(), nullptr);
    EXPECT_EQ(universe.GetTerrainHandle(), terrain);
    world.ReleaseQuadTree(terrain);
    world.ReleaseQuadTree(objects);
    EXPECT_EQ(universe.GetObjectsHandle(), nullptr);
}

// The world's leftovers of a frame and of a map reach the engine's members.
TEST(Engine3dWorldEngineTest, FixupsLightsAndTheFramesEndReachTheEngine)
{
    static constexpr MyMem::PoolCapacities kPools = {256, 256, 256, 64, 64, 64, 64, 64, 64};
    testkit::TestEngine rig(nullptr, &kPools);
    rig.engine->InitResources();
    Engine3dWorldEngine world(*rig.engine);

    // A height fix-up is the addendum's nudge of the map and object id.
    const char* nudge[] = {"nudge", "map07", "12", "0.75"};
    ASSERT_NE(AddendumFactory::Get(), nullptr);
    AddendumFactory::Get()->Execute(AddendumFactory::kNudge, 4, nudge);
    float offset = 0.0f;
    ASSERT_TRUE(world.GetObjectHeightFixup(InternedName("map07"), 12, offset));
    EXPECT_FLOAT_EQ(offset, 0.75f);
    EXPECT_FALSE(world.GetObjectHeightFixup(InternedName("map07"), 13, offset));

    // Leaving a map takes the dynamic lights with it.
    Light* lamp = LightFactory::Get()->GetLight(InternedName("lamp"), true);
    lamp->type = Light::kPoint;
    EngineHandle* light = rig.engine->CreateDynamicLight(InternedName("lamp"), {1, 2, 3});
    ASSERT_NE(light, nullptr);
    world.ClearLights();
    EXPECT_EQ(DynamicLightFactory::Get()->GetPersistentInUse(), 0);
    EXPECT_FALSE(rig.engine->SetDynamicLightPosition(light, {4, 5, 6})) << "its handle stopped answering";

    // The deferred pass and the frame's end leave the render-state stack as they found it.
    const int32_t depth = RenderCore::Get()->GetStackDepth();
    world.RenderDeferredObjects();
    world.EndWorldRender(0.016f);
    EXPECT_EQ(RenderCore::Get()->GetStackDepth(), depth);
    EXPECT_EQ(world.TakeExceptionText(), "");
}
