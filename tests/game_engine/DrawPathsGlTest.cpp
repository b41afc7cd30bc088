// What the renderer's draw paths put on the screen, read back from the GL device: debug wires, the mesh
// queue's opaque and translucent work, a skinned quad, a screen sprite and a render-to-texture clear.
#include "game_engine/core/Matrix.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/mesh/MeshSection.h"
#include "game_engine/mesh/VertexBufferManager.h"
#include "game_engine/mesh/VertexPool.h"
#include "game_engine/render/DynamicMeshUnlitVertex.h"
#include "game_engine/render/EngineMeshRender.h"
#include "game_engine/render/EngineScreenPipeline.h"
#include "game_engine/render/EngineSpritePipeline.h"
#include "game_engine/render/Material.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/render/RenderState.h"
#include "game_engine/render/Texture.h"

#include "platform/gfx/GfxResource.h"
#include "testkit/GlRenderCore.h"
#include "testkit/GlEngineFrame.h"
#include "testkit/GlTestDevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <memory>
#include <vector>

namespace {

using testkit::kSize;

// Colours are packed with alpha in the top byte, then red, green and blue.
constexpr uint32_t kBlue = 0xFF0000FF;
constexpr uint32_t kRed = 0xFFFF0000;

// The tests draw one frame between BeginFrame and EndFrame, then compare single pixels of the
// image read back into run. World space has y going into the screen and z up, so shapes are laid
// out in x and z at y = 10.
class DrawPathsGlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousManager = VertexBufferManager::Install(&manager);
        previousMaker = DynamicBatchMaker::Install(&maker);
        device = testkit::MakeGlDevice();
        // A fatal failure in SetUp skips the test body, though TearDown still runs.
        ASSERT_TRUE(device);
        core = testkit::MakeGlRenderCore(*device);
        queue = std::make_unique<EngineMeshRender>();
        previousQueue = MeshRender::Install(queue.get());
    }
    void TearDown() override
    {
        MeshRender::Install(previousQueue);
        // Sections are dropped before the manager their pools were made under is replaced.
        sections.clear();
        DynamicBatchMaker::Install(previousMaker);
        VertexBufferManager::Install(previousManager);
    }

    // Unlit, both sides, vertex colour straight through; blending comes from the queue's own blocks.
    void BeginFrame()
    {
        // The state pushed here stays on the stack for the whole frame and is popped in EndFrame,
        // so the two helpers have to be called as a pair.
        core->BeginScene();
        testkit::PushVertexColourState(*core, *device, run);
    }
    void EndFrame()
    {
        // Tests that queue meshes never flush the queue themselves; the work reaches the screen in
        // here. The pushed state is popped after EndScene so that it still holds while the scene
        // is finished.
        core->EndScene();
        core->PopRenderState();
        testkit::ReadFront(*device, run);
        // A fatal check in a helper returns from the helper alone, so the test goes on to its own
        // checks.
        ASSERT_EQ(run.pixels.size(), size_t(kSize) * kSize);
    }

    // A lit-format square of the colour, half size, ten units ahead.
    MeshSection* Square(float half, uint32_t colour)
    {
        auto* pool = static_cast<LitVertexPool*>(VertexPool::Create(VertexFormat::kLit));
        // Corners go top left, top right, bottom left, bottom right, as x and z. The index list
        // below joins 0, 2, 1 and 1, 2, 3, two triangles sharing the diagonal.
        const float corners[4][2] = {{-half, half}, {half, half}, {-half, -half}, {half, -half}};
        for (const auto& c : corners)
            pool->AddVertex(LitVertex{c[0], 10.0f, c[1], colour, 0.0f, 0.0f});
        // The deque keeps this address fixed when a second square is added, and the queue still
        // needs the first one at the end of the frame.
        MeshSection& section = sections.emplace_back();
        section.vertexFormat = VertexFormat::kLit;
        section.vertexCount = 4;
        section.vertexBytes = pool->Finalize(0, 0);
        section.vertexPool = pool;
        section.indices = kSquare;
        section.indexCount = 6;
        return &section;
    }

    // Front-facing for the default cull of the queue's own blocks.
    static constexpr uint16_t kSquare[6] = {0, 2, 1, 1, 2, 3};
    // First member, so it outlives everything declared after it.
    MyMem memory{16 << 20, {0, 0, 0, 0, 0, 0, 0, 0, 0}};
    VertexBufferManager manager;
    VertexBufferManager* previousManager = nullptr;
    DynamicMeshUnlitVertexMaker maker;
    DynamicBatchMaker* previousMaker = nullptr;
    // Declared before the core that is built on it, so the core is destroyed first.
    std::unique_ptr<platform::GlDevice> device;
    std::unique_ptr<RenderCore> core;
    std::unique_ptr<EngineMeshRender> queue;
    MeshRender* previousQueue = nullptr;
    std::deque<MeshSection> sections;
    testkit::Run run;
};

TEST_F(DrawPathsGlTest, TranslucentQueuedWorkBlendsOverOpaqueWork)
{
    Material opaque;
    // Glass: a block that blends (which sorts the material) over pre-lit vertex colours on both sides.
    RenderState blended;
    // Culling is picked by separate flags, so setting the no-cull flag goes with clearing both
    // cull directions.
    blended.setMask |= RS_ALPHA | RS_CULLNONE;
    blended.clearMask = RS_LIGHTING | RS_CULLCW | RS_CULLCCW;
    Material glass;
    glass.renderState = &blended;
    Matrix nearer;
    nearer.SetIdentity();
    // Moves the glass from y = 10 to y = 8, in front of the opaque square.
    nearer.m[3][1] = -2.0f;
    BeginFrame();
    queue->Queue(Square(3.0f, kBlue), nullptr, &opaque, nullptr);
    // Alpha 0x80 is about 0.502. Red over blue gives 255 * 0.502 = 0x80 of red and leaves 255 *
    // 0.498 = 0x7F of blue, the colour expected at the centre.
    queue->Queue(Square(1.5f, 0x80FF0000), &nearer, &glass, nullptr);
    EndFrame();
    EXPECT_EQ(glass.pipeline, Material::kAlphaSort);
    const uint32_t centre = run.At(kSize / 2, kSize / 2);
    EXPECT_TRUE(testkit::Near(centre, 0xFF80007F, 4)) << std::hex << centre;
    // Seen from the camera, the glass reaches 1.5 / 8 = 0.19 to the side and the square 3 / 10 =
    // 0.3. Eight pixels from the centre falls between the two edges.
    EXPECT_TRUE(testkit::Near(run.At(kSize / 2 + 8, kSize / 2), kBlue)) << "opaque alone beside the glass";
    EXPECT_TRUE(testkit::Near(run.At(1, 1), RenderCore::kDefaultClearColor));
}

// The matrices live inside the owner, so the array given to AddInstance and the one
// GetSkinMatrices returns are the same address, as the batch requires.
struct TwoBones : SkinOwner {
    const Matrix* GetSkinMatrices() const override { return bones; }
    int32_t GetSkinBoneCount() const override { return 2; }
    Matrix bones[2];
};

TEST_F(DrawPathsGlTest, ATwoBoneSkinnedQuadCoversWhereItsReferenceProjects)
{
    // The quad's left corners follow bone 0 (moved 3 left), its right corners bone 1 (moved 2 up).
    TwoBones owner;
    owner.bones[0].SetIdentity();
    owner.bones[0].m[3][0] = -3.0f;
    owner.bones[1].SetIdentity();
    owner.bones[1].m[3][2] = 2.0f;
    auto* pool = static_cast<DeformVertexPool*>(VertexPool::Create(VertexFormat::kDeform));
    const float corners[4][2] = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
    for (int i = 0; i < 4; ++i) {
        DeformVertex v{};
        v.x = corners[i][0];
        v.y = 10.0f;
        v.z = corners[i][1];
        v.nz = 1.0f;
        // Each corner follows one bone: a weight of 1 leaves nothing for the second bone, whatever
        // its index.
        v.firstBone = corners[i][0] < 0 ? 0 : 1;
        v.secondBone = 0;
        v.weight = 1.0f;
        pool->AddVertex(v);
    }
    MeshSection& section = sections.emplace_back();
    section.vertexFormat = VertexFormat::kDeform;
    section.vertexCount = 4;
    section.vertexBytes = pool->Finalize(0, 0);
    section.vertexPool = pool;
    section.indices = kSquare;
    section.indexCount = 6;

    Material skin;
    BeginFrame();
    DynamicMeshUnlitVertex* batch = skin.GetDynamicBatch();
    ASSERT_NE(batch, nullptr);
    // The batch is added to now but drawn in EndFrame, so owner and section have to stay alive
    // until then.
    batch->AddInstance(owner.bones, &section, 1, nullptr, &owner);
    queue->RegisterDeformBatch(batch);
    EndFrame();

    // The reference: the quad's centre moves to (-1, 10, 1); its projection is covered, the unmoved
    // centre's right side is not.
    ProjectedPoint centre, right;
    bool visible = false;
    // Skinning takes the corners to (-4, 1), (1, 3), (-4, -1) and (1, 1) in x and z. At x = -1
    // this shape spans z from 0.2 to 2.2, so (-1, 1) is inside it, while x = 1.5 lies past its
    // right edge at x = 1.
    core->ProjectToScreen({-1, 10, 1}, centre, visible);
    core->ProjectToScreen({1.5f, 10, -1.5f}, right, visible);
    const uint32_t background = RenderCore::kDefaultClearColor;
    // The quad is given no colour here, so the check asks only that the pixel differs from the
    // clear colour. The casts cut the projected position down to the pixel holding it.
    EXPECT_FALSE(testkit::Near(run.At(uint32_t(centre.x), uint32_t(centre.y)), background));
    EXPECT_TRUE(testkit::Near(run.At(uint32_t(right.x), uint32_t(right.y)), background));
}

TEST_F(DrawPathsGlTest, DebugWiresLightTheirEdges)
{
    BeginFrame();
    core->AddWireTri({-3, 10, -3}, {3, 10, -3}, {0, 10, 3}, 0xFF00FF00, 0.0f);
    core->RenderDebugWire(0.016f);
    EndFrame();
    // The bottom edge runs along z = -3: one row of the screen, from x = -3 to 3.
    ProjectedPoint edge;
    bool visible = false;
    core->ProjectToScreen({0, 10, -3}, edge, visible);
    bool lit = false;
    // A line may be rasterised one row off the rounded position, so three rows are tried and one
    // lit row is enough. Adding -1 to an unsigned row wraps round to the row above, as intended.
    for (int dy = -1; dy <= 1; ++dy)
        lit = lit || testkit::Near(run.At(kSize / 2, uint32_t(std::lround(edge.y)) + dy), 0xFF00FF00, 8);
    EXPECT_TRUE(lit);
    // The screen centre lies inside the triangle, so a filled triangle would fail here.
    EXPECT_TRUE(testkit::Near(run.At(kSize / 2, kSize / 2), RenderCore::kDefaultClearColor)) << "wires only";
}

TEST_F(DrawPathsGlTest, AScreenQuadLandsOnExactPixels)
{
    EngineScreenPipeline screen;
    // The pipeline is a local object, so the previous one has to be put back before this test
    // returns.
    ScreenPipeline* previous = ScreenPipeline::Install(&screen);
    Material material;
    ScreenVertex quad[4];
    // Positions are in pixels. The square from (10, 20) to (30, 40) covers columns 10 to 29 and
    // rows 20 to 39: its right and bottom edges are left out.
    const float xy[4][2] = {{10, 20}, {30, 20}, {30, 40}, {10, 40}};
    for (int i = 0; i < 4; ++i) {
        quad[i].x = xy[i][0];
        quad[i].y = xy[i][1];
        quad[i].colour = kRed;
    }
    BeginFrame();
    screen.AddPolygon(&material, quad, 4);
    core->RenderPipelines();
    EndFrame();
    ScreenPipeline::Install(previous);
    // The four corner pixels inside the square, then one pixel beyond each side. A shift of a
    // single pixel in any direction breaks one of the two loops.
    for (uint32_t y : {20u, 39u})
        for (uint32_t x : {10u, 29u})
            EXPECT_TRUE(testkit::Near(run.At(x, y), kRed)) << x << "," << y;
    for (auto [x, y] : {std::pair{9u, 25u}, std::pair{30u, 25u}, std::pair{15u, 19u}, std::pair{15u, 40u}})
        EXPECT_TRUE(testkit::Near(run.At(x, y), RenderCore::kDefaultClearColor)) << x << "," << y;
}

TEST_F(DrawPathsGlTest, ATextureClearedByRenderingToItShowsItsColourWhenDrawn)
{
    platform::Texture* target = nullptr;
    ASSERT_EQ(device->CreateTexture(32, 32, 1, platform::kUsageRenderTarget, platform::Format::A8R8G8B8,
                                    platform::Pool::Default, &target),
              platform::kGfxOk);
    Texture texture;
    texture.high = target;
    texture.width = texture.height = 32;
    texture.flags = Texture::kLoadAttempted;

    EngineScreenPipeline screen;
    ScreenPipeline* previous = ScreenPipeline::Install(&screen);
    // Nothing is drawn between begin and end, so the clear alone gives the texture its colour. It
    // is done before BeginFrame, apart from the frame that shows the result.
    core->BeginRenderToTexture(&texture, 0xFF20C040);
    core->EndRenderToTexture();

    Material material;
    ScreenVertex quad[4];
    // Each row is x, y, u, v: the whole texture stretched over a square of 64 pixels.
    const float xyuv[4][4] = {{0, 0, 0, 0}, {64, 0, 1, 0}, {64, 64, 1, 1}, {0, 64, 0, 1}};
    for (int i = 0; i < 4; ++i) {
        quad[i].x = xyuv[i][0];
        quad[i].y = xyuv[i][1];
        quad[i].u = xyuv[i][2];
        quad[i].v = xyuv[i][3];
    }
    BeginFrame();
    // Set after BeginFrame, which has just chosen the vertex colour as the output; this switches
    // the first stage to the texture instead.
    run(device->SetTextureStageState(0, platform::StageStateId::ColorArg1, platform::kArgTexture));
    run(device->SetTexture(0, target));
    screen.AddPolygon(&material, quad, 4);
    core->RenderPipelines();
    EndFrame();
    ScreenPipeline::Install(previous);
    // The texture is unbound before the test gives up its reference, and the wrapper's pointer is
    // cleared so that it does not keep a released texture. The pixels were already read in
    // EndFrame, so the check below needs none of this.
    run(device->SetTexture(0, nullptr));
    texture.high = nullptr;
    target->Release();
    EXPECT_TRUE(testkit::Near(run.At(kSize / 2, kSize / 2), 0xFF20C040)) << std::hex << run.At(32, 32);
}

} // namespace
