// Tests of the sprite and screen pipelines on the recording device: block limits, the 32 active batches,
// flushes of empty batches, the frame's flush, clipped fans against the index area, and quads arriving from
// the engine interface.
#include "game_engine/core/MyMem.h"
#include "game_engine/core/MyThunk.h"
#include "game_engine/render/EngineScreenPipeline.h"
#include "game_engine/render/EngineSpritePipeline.h"
#include "game_engine/render/Material.h"
#include "game_engine/render/RenderCore.h"

#include "platform/gfx/RecordingDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Feeds quads and polygons to the sprite and screen pipelines and checks on a recording device
// when they become draws. A PipelineBatch collects vertices and indices for one material in a
// block that it holds while active and returns when flushed. A flush comes from a full block, from
// a thirty-third batch, from a direct Flush, or from the frame's flush through RenderCore or
// MyThunk. SetUp hands the device to the core and opens the scene before a test draws; TearDown
// closes it.
class PipelineBatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        core = std::make_unique<RenderCore>();
        core->SetDevice(&device);
        device.BeginScene();
    }
    void TearDown() override { device.EndScene(); }

    // Spaces the corners evenly on a circle of radius 5 around (x, 10). Four corners at the
    // default x lie at about (15, 10), (10, 15), (5, 10) and (10, 5).
    static std::vector<ScreenVertex> Polygon(int count, float x = 10.0f)
    {
        std::vector<ScreenVertex> polygon(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            const float angle = 6.2831853f * static_cast<float>(i) / static_cast<float>(count);
            polygon[static_cast<size_t>(i)].x = x + 5.0f * std::cos(angle);
            polygon[static_cast<size_t>(i)].y = 10.0f + 5.0f * std::sin(angle);
        }
        return polygon;
    }

    // The record stores vertices as raw bytes, so 98,208 bytes at a stride of 24 are 4,092
    // vertices.
    static uint32_t VertexCount(const platform::DrawRecord& draw)
    {
        return static_cast<uint32_t>(draw.vertices.size() / draw.stride);
    }

    // Declared first, so it is built before the other members and destroyed after them. In the
    // same way the core goes before the device it was given.
    MyMem memory{8 << 20, {0, 0, 0, 0, 0, 0, 0, 0, 0}};
    platform::RecordingDevice device;
    std::unique_ptr<RenderCore> core;
    Material first;
    Material second;
};

TEST_F(PipelineBatchTest, TheQuadAfterTheSpriteLimitFlushesTheFullBlockFirst)
{
    EngineSpritePipeline sprites;
    PipelineBatch batch;
    batch.material = &first;
    const SpriteVertex quad[4] = {};
    // A quad takes 4 vertices and 6 indices, so 1,023 quads make 4,092 vertices and 6,138 indices.
    // The next quad flushes the block before it is stored, so that draw does not contain it.
    for (int i = 0; i < 1023; ++i)
        sprites.AddQuad(batch, quad);
    EXPECT_TRUE(device.Draws().empty()) << "1,023 quads fit one block";

    sprites.AddQuad(batch, quad);
    ASSERT_EQ(device.Draws().size(), 1u);
    const platform::DrawRecord& draw = device.Draws()[0];
    EXPECT_EQ(draw.fvf, 0x142u);
    EXPECT_EQ(draw.stride, 24u);
    EXPECT_EQ(VertexCount(draw), 4092u);
    // The last quad stored is number 1,022 counting from zero, so its corners start at 1022 * 4 =
    // 4088. Its two triangles share the first corner.
    EXPECT_EQ(draw.indices.size(), 6138u);
    EXPECT_EQ(std::vector<uint32_t>(draw.indices.end() - 6, draw.indices.end()),
              (std::vector<uint32_t>{4088, 4089, 4090, 4088, 4090, 4091}));

    // The new block starts over with the quad that did not fit.
    EXPECT_EQ(batch.vertexEnd - batch.vertexStart, 4 * 24);
    EXPECT_EQ(std::vector<uint16_t>(batch.indexStart, batch.indexEnd),
              (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(sprites.Batches().GetActiveCount(), 1);
}

// The last batch finds all 32 blocks taken. The pipeline flushes them together, moves to
// generation 1 and gives one block to the newcomer, leaving 31 free. A flushed batch has the stamp
// -1; an active one carries the generation in which it was activated.
TEST_F(PipelineBatchTest, AThirtyThirdBatchFlushesTheThirtyTwoActiveOnes)
{
    EngineSpritePipeline sprites;
    std::vector<Material> materials(33);
    std::vector<PipelineBatch> batches(33);
    const SpriteVertex quad[4] = {};
    for (size_t i = 0; i < 33; ++i) {
        batches[i].material = &materials[i];
        sprites.AddQuad(batches[i], quad);
    }
    EXPECT_EQ(device.Draws().size(), 32u);
    EXPECT_EQ(sprites.Batches().GetGeneration(), 1);
    EXPECT_EQ(sprites.Batches().GetActiveCount(), 1);
    EXPECT_EQ(sprites.Batches().GetFreeBlocks(), 31);
    for (size_t i = 0; i < 32; ++i)
        EXPECT_EQ(batches[i].stamp, -1);

    // Its next quad joins the block it holds: no new activation.
    sprites.AddQuad(batches[32], quad);
    EXPECT_EQ(sprites.Batches().GetActiveCount(), 1);
    EXPECT_EQ(batches[32].stamp, 1);
    // Two quads of four 24-byte vertices, so the second was appended to the first.
    EXPECT_EQ(batches[32].vertexEnd - batches[32].vertexStart, 8 * 24);
}

TEST_F(PipelineBatchTest, AnEmptyBatchDrawsNothingAndReturnsItsBlock)
{
    EngineSpritePipeline sprites;
    PipelineBatch batch;
    batch.material = &first;
    ASSERT_TRUE(sprites.Batches().Activate(batch));
    EXPECT_EQ(sprites.Batches().GetFreeBlocks(), 31);
    sprites.Flush();
    EXPECT_TRUE(device.Draws().empty());
    EXPECT_EQ(sprites.Batches().GetFreeBlocks(), 32);
    // Stamp and block are reset but vertexLimit is not, so a non-null limit does not show that a
    // batch is active.
    EXPECT_EQ(batch.stamp, -1);
    EXPECT_EQ(batch.block, nullptr);
    EXPECT_NE(batch.vertexLimit, nullptr) << "the limit keeps its old value";
}

TEST_F(PipelineBatchTest, TheFrameFlushDrawsEachMaterialOnceInActivationOrderAndIdlesEveryBatch)
{
    EngineScreenPipeline screen;
    const std::vector<ScreenVertex> quad = Polygon(4);
    // Activation order decides draw order, so the second material comes first. Its later polygon
    // joins the batch already open, which gives two draws of 8 and 4 vertices and not three.
    screen.AddPolygon(&second, quad.data(), 4);
    screen.AddPolygon(&first, quad.data(), 4);
    screen.AddPolygon(&second, quad.data(), 4);
    ScreenPipeline::Install(&screen);
    core->RenderPipelines();
    // The pipeline is a local object, so it is uninstalled before the assertions, which can leave
    // the test early.
    ScreenPipeline::Install(nullptr);

    ASSERT_EQ(device.Draws().size(), 2u);
    EXPECT_EQ(device.Draws()[0].fvf, 0x144u);
    EXPECT_EQ(VertexCount(device.Draws()[0]), 8u) << "the second material's two quads, activated first";
    EXPECT_EQ(VertexCount(device.Draws()[1]), 4u);
    EXPECT_EQ(std::memcmp(device.Draws()[1].vertices.data(), quad.data(), 4 * sizeof(ScreenVertex)), 0);
    EXPECT_EQ(screen.FindBatch(&first)->stamp, -1);
    EXPECT_EQ(screen.FindBatch(&second)->stamp, -1);
    EXPECT_EQ(screen.Batches().GetFreeBlocks(), 32);
    EXPECT_EQ(screen.Batches().GetActiveCount(), 0);
}

// A polygon of n corners takes n vertices and (n - 2) * 3 indices. Quads and triangles both stop
// at 1,008 vertices, as one more would need 1,012 or 1,011. Octagons stop at 1,530 indices with
// only 680 vertices used, as one more would need 1,548.
TEST_F(PipelineBatchTest, AScreenBatchFlushesWhenEitherAreaLacksRoomForThePolygon)
{
    struct Case {
        int corners;
        int fitting;
        uint32_t vertices;
        size_t indices;
    };
    // Quads stop at the vertex limit; octagons (8 vertices, 18 indices) fill the index area first.
    for (const Case& c : {Case{4, 252, 1008, 1512}, Case{8, 85, 680, 1530}, Case{3, 336, 1008, 1008}}) {
        SCOPED_TRACE(c.corners);
        // All cases share the device, so the draw of the previous case must go before draws are
        // counted again.
        device.ClearDraws();
        EngineScreenPipeline screen;
        const std::vector<ScreenVertex> polygon = Polygon(c.corners);
        for (int i = 0; i < c.fitting; ++i)
            screen.AddPolygon(&first, polygon.data(), c.corners);
        EXPECT_TRUE(device.Draws().empty());
        screen.AddPolygon(&first, polygon.data(), c.corners);
        ASSERT_EQ(device.Draws().size(), 1u);
        EXPECT_EQ(VertexCount(device.Draws()[0]), c.vertices);
        EXPECT_EQ(device.Draws()[0].indices.size(), c.indices);
        const PipelineBatch* batch = screen.FindBatch(&first);
        // After the flush the block holds only the polygon that did not fit.
        EXPECT_EQ(batch->indexEnd - batch->indexStart, (c.corners - 2) * 3);
    }
}

TEST_F(PipelineBatchTest, EngineScreenQuadsAreClippedQueuedAndDrawnByTheFrameFlush)
{
    ScreenPipeline* screen = ScreenPipeline::Create();
    ASSERT_NE(screen, nullptr);
    core->SetScreenWidth(100.0f);
    core->SetScreenHeight(100.0f);
    core->SetViewport(0, 0, 99, 99);
    MyThunk thunk;
    ScreenVertex corners[4];
    // The left half of this quad lies outside the viewport, so clipping has to move two corners.
    const float xy[4][2] = {{-50, 10}, {50, 10}, {50, 30}, {-50, 30}};
    for (int i = 0; i < 4; ++i) {
        corners[i].x = xy[i][0];
        corners[i].y = xy[i][1];
    }
    EngineHandle handle{&first, EHT_MATERIAL};
    EngineHandle* material = &handle;
    // The last argument asks for clipping. Both quads use one material, so they end up in a single
    // draw, with the clipped quad's vertices first.
    thunk.DrawScreenQuad(material, corners[0], corners[1], corners[2], corners[3], true);
    thunk.DrawScreenQuad(material, corners[0], corners[1], corners[2], corners[3], false);
    EXPECT_TRUE(device.Draws().empty()) << "queued until the frame's flush";
    thunk.RenderScreenPipelines();

    ASSERT_EQ(device.Draws().size(), 1u);
    const platform::DrawRecord& draw = device.Draws()[0];
    ASSERT_EQ(VertexCount(draw), 8u);
    std::vector<ScreenVertex> drawn(8);
    std::memcpy(drawn.data(), draw.vertices.data(), draw.vertices.size());
    float leftmost = 1e9f;
    // Takes the smallest x of the first four vertices, so the check does not depend on the corner
    // order after clipping.
    for (int i = 0; i < 4; ++i)
        leftmost = std::min(leftmost, drawn[static_cast<size_t>(i)].x);
    EXPECT_EQ(leftmost, -0.5f) << "the clipped quad ends at the clip rectangle";
    EXPECT_EQ(drawn[4].x, -50.0f) << "the unclipped one is drawn as given";
    // Uninstalled before it is deleted, so the installed pointer does not outlive the object.
    ScreenPipeline::Install(nullptr);
    memory.Delete(screen);
}

} // namespace
