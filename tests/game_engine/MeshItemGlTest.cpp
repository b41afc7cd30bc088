// A mesh item drawn through its mesh state on the GL device and read back: it covers its pixels at its
// placement, and a surface effect that hides one material takes those pixels away.
#include "game_engine/core/EngineCommandParser.h"
#include "game_engine/core/EngineLog.h"
#include "game_engine/effects/EffectPackageFactory.h"
#include "game_engine/mesh/MeshAction.h"
#include "game_engine/mesh/MeshItem.h"
#include "game_engine/mesh/MeshState.h"
#include "game_engine/mesh/PortalSystemState.h"
#include "game_engine/render/EngineMeshRender.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/render/RenderState.h"

#include "platform/gfx/GfxResource.h"
#include "testkit/GlRenderCore.h"
#include "testkit/GlTestDevice.h"

#include "MeshTestKit.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace meshtest;

constexpr uint32_t kBlue = 0xFF0000FF;
constexpr uint32_t kRed = 0xFFFF0000;

class MeshItemGlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        device = testkit::MakeGlDevice();
        ASSERT_TRUE(device);
        core = testkit::MakeGlRenderCore(*device);
        previousQueue = MeshRender::Install(&queue);
        MeshSystem* built = world.Create("booth");
        AddSquare(*built, "Pane", "glass", -5.0f, 2.0f, kBlue);
        AddSquare(*built, "Frame", "steel", 5.0f, 2.0f, kRed);
        ASSERT_TRUE(built->Save(false));
        parser.ExecuteLines(
            "efp_begin booth\nefp_swap_begin bare\nefp_hidden steel\nefp_swap_end\nefp_end\n");
    }
    void TearDown() override
    {
        world.ReleaseAll();
        MeshRender::Install(previousQueue);
    }

    // Draws the item in a pass of its own with vertex colours straight through and reads the frame back.
    void Draw(MeshItem& item, PortalSystemState& block)
    {
        ++RenderCounters::frame;
        core->BeginScene();
        core->PushRenderState(RS_CULLNONE, RS_LIGHTING | RS_ZENABLE, 0xFFFFFFFF, 1024.0f, 0, 0.1f, 0.9f,
                              0xFFFFFFFF, 0, 5, 6);
        for (auto [state, value] :
             {std::pair{platform::StageStateId::ColorOp, uint32_t(platform::kOpSelectArg1)},
              std::pair{platform::StageStateId::ColorArg1, uint32_t(platform::kArgDiffuse)},
              std::pair{platform::StageStateId::AlphaOp, uint32_t(platform::kOpSelectArg1)},
              std::pair{platform::StageStateId::AlphaArg1, uint32_t(platform::kArgDiffuse)}})
            run(device->SetTextureStageState(0, state, value));
        Matrix view;
        view.SetIdentity();
        MeshItem::NextVisitStamp();
        item.Render(view, &block);
        core->EndScene();
        core->PopRenderState();
        testkit::ReadFront(*device, run);
        ASSERT_EQ(run.pixels.size(), size_t(testkit::kSize) * testkit::kSize);
    }
    uint32_t PixelAt(const Vector3d& point)
    {
        ProjectedPoint projected;
        bool visible = false;
        core->ProjectToScreen(point, projected, visible);
        return run.At(uint32_t(projected.x), uint32_t(projected.y));
    }

    MeshWorld world;
    EngineLog engineLog{"engine3d.txt"};
    EngineCommandParser parser;
    EffectPackageFactory packages;
    std::unique_ptr<platform::GlDevice> device;
    std::unique_ptr<RenderCore> core;
    EngineMeshRender queue;
    MeshRender* previousQueue = nullptr;
    testkit::Run run;
};

TEST_F(MeshItemGlTest, AnItemCoversItsPixelsAndASurfaceEffectHidesItsMaterial)
{
    MeshItem item;
    item.InitFromName("booth_1");
    item.baseName = InternedName("booth");
    item.matrix.m[3][2] = 1.5f;
    item.Resolve({});
    ASSERT_NE(item.meshSystem, nullptr);
    PortalSystemState block;
    ASSERT_TRUE(block.AllocateStates(1, 1));
    block.itemStates[0].Init(&item, nullptr);

    Draw(item, block);
    EXPECT_TRUE(testkit::Near(PixelAt({-5, 10, 3}), kBlue)) << "raised with the item";
    EXPECT_TRUE(testkit::Near(PixelAt({5, 10, 3}), kRed));
    EXPECT_TRUE(testkit::Near(PixelAt({5, 10, -1}), RenderCore::kDefaultClearColor));

    MeshState& state = block.itemStates[0];
    ASSERT_NE(state.EnsureAction(), nullptr);
    ASSERT_TRUE(item.ApplySurfaceEffect(state.action->customMaterial, InternedName("bare"), "bare", nullptr));
    Draw(item, block);
    EXPECT_TRUE(testkit::Near(PixelAt({-5, 10, 3}), kBlue));
    EXPECT_TRUE(testkit::Near(PixelAt({5, 10, 3}), RenderCore::kDefaultClearColor)) << "the frame hidden";
}

} // namespace
