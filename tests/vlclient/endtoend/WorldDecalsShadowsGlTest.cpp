// The world controller's frame over the engine seam on the GL device (Mesa), on a small map written by our
// own writers, read back: a decal placed where a ray from the world hit the grass and a projected shadow
// queued on it are drawn by the frame itself; and the grass, flat at height 0, is ground.
#include "game_engine/effects/DecalFactory.h"
#include "game_engine/effects/Shadow.h"
#include "game_engine/effects/ShadowFactory.h"
#include "game_engine/render/Texture.h"
#include "game_engine/render/TextureFactory.h"
#include "game_engine/spatial/RaytraceTask.h"
#include "testkit/vlclient/SmallWorldMap.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using testkit::kSize;

constexpr uint32_t kMarkRed = 0xFFFF0000;
constexpr uint32_t kShade = 0xFF202020;

const char* const kStages = "sc_begin plain\nsc_magfilter point\nsc_minfilter point\nsc_end\n";
const char* const kMaterials = "mat_begin mark\nmat_stage1 plain\nmat_state unlit\nmat_end\n"
                               "mat_begin shade\nmat_stage1 plain\nmat_state unlit\nmat_end\n";

// A 4 x 4 texture of one colour, put on the material's first stage.
void PaintMaterial(Engine3d& engine, const char* material, uint32_t colour)
{
    Texture* texture = TextureFactory::Get()->CreateSizedTexture(material, 4, 4, false);
    ASSERT_NE(texture, nullptr);
    int32_t pitch = 0;
    uint8_t* bits = texture->Lock(pitch);
    ASSERT_NE(bits, nullptr);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            std::memcpy(bits + size_t(y) * size_t(pitch) + size_t(x) * 4, &colour, 4);
    texture->Unlock();
    ASSERT_TRUE(engine.ForceTexture(engine.LocateMaterial(InternedName(material)), 0, texture->name));
}

class WorldDecalsShadowsGlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(map.device);
        ASSERT_TRUE(map.IsLoaded());
        // From the west, 6 units up, looking east over the grass.
        map.Look({40, 128, 6}, 0);
    }
    uint32_t PixelOf(const Vector3d& point)
    {
        ProjectedPoint projected;
        bool visible = false;
        RenderCore::Get()->ProjectToScreen(point, projected, visible);
        EXPECT_TRUE(visible);
        return run.At(uint32_t(projected.x), uint32_t(projected.y));
    }

    testkit::SmallWorldMap map{{}, kStages, kMaterials};
    testkit::Run run;
};

TEST_F(WorldDecalsShadowsGlTest, ADecalPlacedAtAWorldHitIsDrawnByTheWorldFrame)
{
    Engine3d& engine = **map.engine;
    PaintMaterial(engine, "mark", kMarkRed);
    map.engine->host.files["decals.lst"] =
        "decal_begin mark\ndecal_material mark\ndecal_size 4\ndecal_range 1000\ndecal_end\n";
    ASSERT_TRUE(DecalFactory::Get()->LoadList());

    WorldRayHit hit;
    ASSERT_TRUE(map.seam->RaytraceHit({60, 128, 10}, {60, 128, -10}, 0, kRaytraceTerrain, hit));
    EXPECT_NEAR(hit.point.z, 0.0f, 1e-3f) << "the grass";
    ASSERT_TRUE(map.seam->PlaceDecal(InternedName("mark"), hit));

    map.Frame(0.02f);
    testkit::ReadFront(*map.device, run);
    ASSERT_EQ(run.pixels.size(), size_t(kSize) * kSize);
    const uint32_t marked = PixelOf({60, 128, 0});
    const uint32_t beside = PixelOf({60, 140, 0});
    EXPECT_TRUE(testkit::Near(marked, kMarkRed, 12)) << std::hex << marked;
    EXPECT_TRUE(testkit::Near(beside, testkit::kGrassGreen, 12)) << std::hex << beside;
}

TEST_F(WorldDecalsShadowsGlTest, AQueuedProjectedShadowIsDrawnByTheWorldFrame)
{
    Engine3d& engine = **map.engine;
    PaintMaterial(engine, "shade", kShade);
    map.engine->host.files["shadows.lst"] =
        "shadow_begin jeep\nshadow_material shade\nshadow_terrain\nshadow_bound 1.5 2 0.5\nshadow_end\n";
    ShadowFactory* shadows = ShadowFactory::Get();
    ASSERT_TRUE(shadows->LoadList());
    Shadow shadow(nullptr, shadows->GetPackage(InternedName("jeep")));
    ASSERT_NE(shadow.GetMaterial(), nullptr);

    // As a drawn mesh sequence queues its shadow, before the world's update ends the frame.
    shadow.Update(0.02f, {60, 128, 1}, Quaternion{}, {40, 128, 6});
    map.Frame(0.02f);
    testkit::ReadFront(*map.device, run);
    ASSERT_EQ(run.pixels.size(), size_t(kSize) * kSize);
    // The shadow covers the triangles it gathered around its caster: the first tile's one quad, not the
    // second tile.
    const uint32_t under = PixelOf({60, 128, 0});
    const uint32_t away = PixelOf({300, 128, 0});
    EXPECT_LT(testkit::Channel(under, 8), 0x60) << std::hex << under << ": under the caster";
    EXPECT_TRUE(testkit::Near(away, testkit::kGrassGreen, 12)) << std::hex << away;
}

TEST_F(WorldDecalsShadowsGlTest, FlatGrassAtHeightZeroIsGround)
{
    float height = 77.0f;
    Vector3d normal;
    ASSERT_TRUE(map.seam->GroundHeightAt({60, 128, 5}, height, &normal));
    EXPECT_FLOAT_EQ(height, 0.0f);
    EXPECT_FLOAT_EQ(normal.z, 1.0f);
    // Off the map's two tiles there is none.
    EXPECT_FALSE(map.seam->GroundHeightAt({2000, 2000, 5}, height, &normal));
}

} // namespace
