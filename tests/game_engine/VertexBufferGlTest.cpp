// A mesh section packed into the renderer's shared vertex buffer, drawn on the GL device through its base
// vertex and read back, before and after a device reset.
#include "game_engine/core/MyMem.h"
#include "game_engine/mesh/MeshSection.h"
#include "game_engine/mesh/VertexBufferManager.h"
#include "game_engine/mesh/VertexPool.h"
#include "game_engine/render/IndexBuffer.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/render/VertexBuffer.h"

#include "testkit/GlTestDevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using testkit::kSize;

constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kGreen = 0xFF00FF00;
const uint16_t kQuad[6] = {0, 1, 2, 2, 1, 3};

class VertexBufferGlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        VertexBufferManager::Install(&manager);
        device = testkit::MakeGlDevice();
        ASSERT_TRUE(device);
        core = std::make_unique<RenderCore>();
        core->SetDevice(device.get());
        core->SetScreenWidth(float(kSize));
        core->SetScreenHeight(float(kSize));
        SetView();
    }
    // What the game sets at the start of a frame: looking along +y with z up from the origin, 90 degrees.
    void SetView()
    {
        core->SetViewport(0, 0, kSize - 1, kSize - 1);
        core->SetProjection(1.5707964f, 1.0f, 1.0f, 100.0f);
        core->SetCamera(0, 0, 0, 0, 10, 0, 0, 0, 1);
    }
    void TearDown() override
    {
        sections.clear();
        core.reset();
        device.reset();
        VertexBufferManager::Install(nullptr);
    }

    // A lit section: an upright square of the given colour ten units ahead, centred at x.
    MeshSection& Square(float x, uint32_t colour)
    {
        auto& section = sections.emplace_back(std::make_unique<MeshSection>());
        auto* pool = static_cast<LitVertexPool*>(VertexPool::Create(VertexFormat::kLit));
        const float corners[4][2] = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
        for (const auto& corner : corners)
            pool->AddVertex({x + corner[0], 10.0f, corner[1], colour, 0.0f, 0.0f});
        section->vertexFormat = VertexFormat::kLit;
        section->vertexCount = pool->GetStagedCount();
        section->vertexBytes = pool->Finalize(0, 0);
        section->vertexPool = pool;
        section->indices = kQuad;
        section->indexCount = 6;
        section->lastDrawnFrame = RenderCounters::frame;
        return *section;
    }

    // Draws a placed section the way the draw path does: upload when dirty, then an indexed draw from its
    // buffer with its start offset as the base vertex.
    void Draw(MeshSection& section)
    {
        core->BeginScene();
        core->PushRenderState(RS_CULLNONE, RS_LIGHTING, 0xFFFFFFFF, 1024.0f, 0, 0.1f, 0.9f, 0xFFFFFFFF, 0, 5,
                              6);
        run(device->SetTextureStageState(0, platform::StageStateId::ColorOp, platform::kOpSelectArg1));
        run(device->SetTextureStageState(0, platform::StageStateId::ColorArg1, platform::kArgDiffuse));
        core->SetWorldTransform(nullptr);
        VertexBuffer& buffer = *section.vertexBuffer;
        if (buffer.dirty)
            buffer.Upload();
        run(device->SetVertexFormat(buffer.fvf));
        run(device->SetStreamSource(0, buffer.device, uint32_t(buffer.stride)));
        run(device->SetIndices(section.indexBuffer->device, uint32_t(section.bufferStart)));
        run(device->DrawIndexedPrimitive(platform::PrimitiveType::TriangleList, 0,
                                         uint32_t(section.bufferCount), 0,
                                         uint32_t(section.indexBuffer->triangleCount)));
        core->PopRenderState();
        core->EndScene();
        testkit::ReadFront(*device, run);
    }

    uint32_t PixelAt(float x)
    {
        ProjectedPoint point;
        bool visible = false;
        core->ProjectToScreen({x, 10, 0}, point, visible);
        EXPECT_TRUE(visible);
        return run.At(uint32_t(std::lround(point.x)), uint32_t(std::lround(point.y)));
    }

    MyMem memory{8 << 20, {0, 0, 0, 0, 0, 0, 0, 0, 0}};
    VertexBufferManager manager;
    std::unique_ptr<platform::GlDevice> device;
    std::unique_ptr<RenderCore> core;
    std::vector<std::unique_ptr<MeshSection>> sections;
    testkit::Run run;
};

TEST_F(VertexBufferGlTest, ASectionDrawsThroughItsBaseVertexBeforeAndAfterAReset)
{
    MeshSection& left = Square(-5.0f, kRed);
    MeshSection& right = Square(5.0f, kGreen);
    VertexBufferMap& buffers = core->GetVertexBufferMap();
    ASSERT_TRUE(buffers.PlaceSection(left));
    ASSERT_TRUE(buffers.PlaceSection(right));
    ASSERT_EQ(left.vertexBuffer, right.vertexBuffer);

    Draw(right);
    ASSERT_EQ(run.pixels.size(), size_t(kSize) * kSize);
    EXPECT_EQ(right.bufferStart, 4);
    EXPECT_TRUE(testkit::Near(PixelAt(5.0f), kGreen)) << std::hex << PixelAt(5.0f);
    EXPECT_TRUE(testkit::Near(PixelAt(-5.0f), RenderCore::kDefaultClearColor)) << "only the right square";

    // The device is reset: its default-pool buffers go first, and come back afterwards.
    core->ReleaseDeviceResources();
    ASSERT_EQ(device->Reset(testkit::TestScreen()), platform::kGfxOk);
    core->RestoreDeviceResources();
    SetView();
    EXPECT_TRUE(right.vertexBuffer->dirty);
    run = {};
    Draw(right);
    ASSERT_EQ(run.pixels.size(), size_t(kSize) * kSize);
    EXPECT_TRUE(testkit::Near(PixelAt(5.0f), kGreen)) << std::hex << PixelAt(5.0f);
    EXPECT_TRUE(testkit::Near(PixelAt(-5.0f), RenderCore::kDefaultClearColor));
    for (platform::GfxResult result : run.results)
        EXPECT_EQ(result, platform::kGfxOk);
}

} // namespace
