// Tests of the effect quad builders: beams, ribbons, point trails in the material's sprite batch, and screen
// sprites projected, sized, rotated and clipped into its screen batch.
#include "game_engine/core/EngineSinTable.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/render/EngineScreenPipeline.h"
#include "game_engine/render/EngineSpritePipeline.h"
#include "game_engine/render/Material.h"
#include "game_engine/render/PointTrail.h"
#include "game_engine/render/RenderCore.h"

#include "platform/gfx/RecordingDevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

class EffectQuadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EngineSinTable::Build();
        core = std::make_unique<RenderCore>();
        core->SetDevice(&device);
        core->SetScreenWidth(640.0f);
        core->SetScreenHeight(480.0f);
        core->SetViewport(0, 0, 639, 479);
        core->SetProjection(1.0f, 0.75f, 1.0f, 1000.0f);
        core->SetCamera(0, 0, 0, 0, 0, 1, 0, 1, 0);
        previousSprites = SpritePipeline::Install(&sprites);
        previousScreen = ScreenPipeline::Install(&screen);
    }
    void TearDown() override
    {
        SpritePipeline::Install(previousSprites);
        ScreenPipeline::Install(previousScreen);
    }

    std::vector<SpriteVertex> SpriteVertices() const
    {
        const PipelineBatch* batch = sprites.FindBatch(const_cast<Material*>(&material));
        if (!batch || !batch->vertexStart)
            return {};
        const auto* first = reinterpret_cast<const SpriteVertex*>(batch->vertexStart);
        return {first, reinterpret_cast<const SpriteVertex*>(batch->vertexEnd)};
    }
    std::vector<ScreenVertex> ScreenVertices() const
    {
        const PipelineBatch* batch = screen.FindBatch(const_cast<Material*>(&material));
        if (!batch || !batch->vertexStart)
            return {};
        const auto* first = reinterpret_cast<const ScreenVertex*>(batch->vertexStart);
        return {first, reinterpret_cast<const ScreenVertex*>(batch->vertexEnd)};
    }

    MyMem memory{8 << 20, {0, 0, 0, 0, 0, 0, 0, 0, 0}};
    platform::RecordingDevice device;
    std::unique_ptr<RenderCore> core;
    EngineSpritePipeline sprites;
    EngineScreenPipeline screen;
    SpritePipeline* previousSprites = nullptr;
    ScreenPipeline* previousScreen = nullptr;
    Material material;
};

TEST_F(EffectQuadTest, ABeamFacesTheCameraAndTaperZeroMeetsAtItsStart)
{
    core->DrawBeam(&material, -1, {0, -2, 10}, {0, 2, 10}, 1.0f, 0.0f, 0xFF00FF00);
    const std::vector<SpriteVertex> quad = SpriteVertices();
    ASSERT_EQ(quad.size(), 4u);
    EXPECT_EQ(quad[0].x, quad[3].x);
    EXPECT_EQ(quad[0].y, -2.0f);
    EXPECT_EQ(quad[3].y, -2.0f);
    // The end is width across, sideways to both the beam and the line of sight: along x here.
    EXPECT_FLOAT_EQ(std::fabs(quad[1].x - quad[2].x), 1.0f);
    EXPECT_FLOAT_EQ(quad[1].z, 10.0f);
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(quad[size_t(i)].u, uv[i][0]);
        EXPECT_EQ(quad[size_t(i)].v, uv[i][1]);
        EXPECT_EQ(quad[size_t(i)].colour, 0xFF00FF00u);
    }
    const PipelineBatch* batch = sprites.FindBatch(&material);
    EXPECT_EQ(std::vector<uint16_t>(batch->indexStart, batch->indexEnd),
              (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));

    // A ribbon stands its height upright along its length, turned by the matrix and moved.
    Matrix turn;
    turn.SetIdentity();
    turn.m[0][0] = 0.0f;
    turn.m[0][1] = 1.0f;
    turn.m[1][0] = -1.0f;
    turn.m[1][1] = 0.0f;
    core->DrawRibbonQuad(&material, -1, {0, 0, 0}, {4, 0, 0}, 2.0f, 0xFFFFFFFF, &turn, {10, 0, 0});
    const std::vector<SpriteVertex> ribbon = SpriteVertices();
    ASSERT_EQ(ribbon.size(), 8u);
    EXPECT_FLOAT_EQ(ribbon[4].x, 11.0f); // start - (0, 1, 0) turned to (+1, 0, 0)
    EXPECT_FLOAT_EQ(ribbon[6].x, 9.0f);
    EXPECT_FLOAT_EQ(ribbon[6].y, 4.0f);
}

TEST_F(EffectQuadTest, TrailsDrawOneQuadPerSegmentUntilTheWidthRunsOut)
{
    PointTrail trail(8, 0.5f, 0, PointTrail::kFlatZ);
    for (int i = 0; i < 2; ++i)
        trail.PushPoint({float(i), 0, 0, float(i)});
    core->RenderPointTrail(&material, -1, trail);
    std::vector<SpriteVertex> quads = SpriteVertices();
    ASSERT_EQ(quads.size(), 4u);
    // Newest point first; v is 1 on the minus side, 0 on the plus side; width 1 each way along z.
    EXPECT_EQ(quads[0].x, 1.0f);
    EXPECT_EQ(quads[0].z, -1.0f);
    EXPECT_EQ(quads[1].z, 1.0f);
    EXPECT_EQ(quads[2].x, 0.0f);
    EXPECT_EQ(quads[0].v, 1.0f);
    EXPECT_EQ(quads[1].v, 0.0f);
    EXPECT_EQ(quads[3].u, 0.0f);

    sprites.Flush();
    for (int i = 2; i < 5; ++i)
        trail.PushPoint({float(i), 0, 0, float(i)});
    trail.widthChange = -0.6f;
    trail.colour = 0x80FFFFFF;
    core->RenderPointTrail(&material, -1, trail);
    quads = SpriteVertices();
    ASSERT_EQ(quads.size(), 8u) << "the third segment's width would be -0.2";
    // The second quad starts where the first ended and narrows to 0.4; its far pair fades.
    EXPECT_EQ(quads[4].x, quads[3].x);
    EXPECT_EQ(quads[5].z, quads[2].z);
    EXPECT_FLOAT_EQ(quads[6].z, 0.4f);
    EXPECT_EQ(quads[0].colour, 0x80FFFFFFu);
    EXPECT_LT(quads[6].colour >> 24, 0x80u);
}

TEST_F(EffectQuadTest, ScreenSpritesNeedAPointInFrontAndClipToTheScreen)
{
    const struct {
        const char* name;
        Vector3d position;
        bool drawn;
    } cases[] = {
        {"behind the camera", {0, 0, -5}, false},
        {"10,000 away", {0, 0, 10000}, false},
        {"in the camera plane: 1 / w is 1,000,000 and fills the screen", {0, 0, 0}, true},
        {"in front", {0, 0, 100}, true},
    };
    for (const auto& c : cases) {
        screen.Flush();
        EXPECT_EQ(core->DrawScreenSprite(&material, -1, c.position, 0.1f, 0.1f, 1, 1, 0, 0xFFFFFFFF, true),
                  c.drawn)
            << c.name;
    }
    EXPECT_FALSE(core->DrawScreenSprite(nullptr, -1, {0, 0, 100}, 0.1f, 0.1f, 1, 1, 0, 0xFFFFFFFF, true));

    // In front, at the centre: a quad of 2W x 2H around it, the texture mirrored across u.
    std::vector<ScreenVertex> quad = ScreenVertices();
    ASSERT_EQ(quad.size(), 4u);
    const float half = 0.1f * 345.0f / 100.0f; // size x sprite scale x (1 / w) x (1 / field of view)
    EXPECT_FLOAT_EQ(quad[0].x, 320.0f - half);
    EXPECT_FLOAT_EQ(quad[0].y, 240.0f - half);
    EXPECT_FLOAT_EQ(quad[2].x, 320.0f + half);
    EXPECT_FLOAT_EQ(quad[2].y, 240.0f + half);
    EXPECT_EQ(quad[0].u, 1.0f);
    EXPECT_EQ(quad[1].u, 0.0f);
    EXPECT_FLOAT_EQ(quad[0].rhw, 100.0f);

    // A quarter turn: (a, b) becomes (b, -a).
    screen.Flush();
    core->DrawScreenSprite(&material, -1, {0, 0, 100}, 0.1f, 0.1f, 1, 1, 4096, 0xFFFFFFFF, true);
    quad = ScreenVertices();
    ASSERT_EQ(quad.size(), 4u);
    EXPECT_NEAR(quad[0].x, 320.0f - half, 1e-3);
    EXPECT_NEAR(quad[0].y, 240.0f + half, 1e-3);

    // Straddling a side edge: the clipped polygon, at most eight vertices, none outside the clip rectangle.
    screen.Flush();
    Vector3d straddling;
    for (float x = -100.0f; x <= 100.0f; x += 0.5f) {
        ProjectedPoint projected;
        bool visible = false;
        core->ProjectToScreen({x, 0, 100}, projected, visible);
        if (std::fabs(projected.x - 640.0f) < 10.0f)
            straddling = {x, 0, 100};
    }
    ASSERT_TRUE(
        core->DrawScreenSprite(&material, -1, straddling, 10.0f, 10.0f, 1, 1, 1000, 0xFFFFFFFF, true));
    quad = ScreenVertices();
    EXPECT_GE(quad.size(), 3u);
    EXPECT_LE(quad.size(), 8u);
    bool touchesEdge = false;
    for (const ScreenVertex& v : quad) {
        EXPECT_GE(v.x, -0.5f);
        EXPECT_LE(v.x, 640.0f);
        touchesEdge = touchesEdge || v.x == -0.5f || v.x == 640.0f;
    }
    EXPECT_TRUE(touchesEdge);
}

} // namespace
