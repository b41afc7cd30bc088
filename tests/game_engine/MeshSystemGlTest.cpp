// A mesh system built at run time, saved, loaded back and drawn through its meshes and the draw queue,
// read back from the GL device.
#include "game_engine/core/Matrix.h"
#include "game_engine/mesh/Mesh.h"
#include "game_engine/mesh/MeshSection.h"
#include "game_engine/render/EngineMeshRender.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/render/RenderState.h"

#include "platform/gfx/GfxResource.h"
#include "testkit/GlTestDevice.h"

#include "MeshTestKit.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace meshtest;
using testkit::kSize;

constexpr uint32_t kBlue = 0xFF0000FF;
constexpr uint32_t kRed = 0xFFFF0000;

// A square of the colour ten units ahead, half size, from two front-facing triangles.
void AddSquare(MeshSystem& system, const char* mesh, const char* material, float left, float half,
               uint32_t colour)
{
    const LitVertex a = Lit(left - half, 10, half, colour), b = Lit(left + half, 10, half, colour),
                    c = Lit(left - half, 10, -half, colour), d = Lit(left + half, 10, -half, colour);
    ASSERT_TRUE(system.AddTri(mesh, material, VertexFormat::kLit, &a, &c, &b));
    ASSERT_TRUE(system.AddTri(mesh, material, VertexFormat::kLit, &b, &c, &d));
}

TEST(MeshSystemGlTest, ALoadedSystemCoversWhereItsMeshesProject)
{
    MeshWorld world;
    std::unique_ptr<platform::GlDevice> device = testkit::MakeGlDevice();
    ASSERT_TRUE(device);
    RenderCore core;
    core.SetDevice(device.get());
    core.SetScreenWidth(float(kSize));
    core.SetScreenHeight(float(kSize));
    core.SetViewport(0, 0, kSize - 1, kSize - 1);
    // Looking along +y with z up from the origin, 90 degrees.
    core.SetProjection(1.5707964f, 1.0f, 1.0f, 100.0f);
    core.SetCamera(0, 0, 0, 0, 10, 0, 0, 0, 1);
    EngineMeshRender queue;
    MeshRender* previousQueue = MeshRender::Install(&queue);
    // The systems' sections leave the renderer's buffers before the renderer goes.
    struct Release {
        MeshWorld& world;
        ~Release() { world.ReleaseAll(); }
    } release{world};

    MeshSystem* built = world.Create("signs");
    AddSquare(*built, "Left", "Paint", -5.0f, 2.0f, kBlue);
    AddSquare(*built, "Right", "Paint", 5.0f, 2.0f, kRed);
    ASSERT_TRUE(built->Save(false));
    MeshSystem* loaded = world.Get("signs");
    ASSERT_NE(loaded, nullptr);

    testkit::Run run;
    core.BeginScene();
    core.PushRenderState(RS_CULLNONE, RS_LIGHTING | RS_ZENABLE, 0xFFFFFFFF, 1024.0f, 0, 0.1f, 0.9f,
                         0xFFFFFFFF, 0, 5, 6);
    for (auto [state, value] :
         {std::pair{platform::StageStateId::ColorOp, uint32_t(platform::kOpSelectArg1)},
          std::pair{platform::StageStateId::ColorArg1, uint32_t(platform::kArgDiffuse)},
          std::pair{platform::StageStateId::AlphaOp, uint32_t(platform::kOpSelectArg1)},
          std::pair{platform::StageStateId::AlphaArg1, uint32_t(platform::kArgDiffuse)}})
        run(device->SetTextureStageState(0, state, value));
    Matrix up;
    up.SetIdentity();
    up.m[3][2] = 3.0f;
    loaded->FindMesh(InternedName("left"))->Render(nullptr, nullptr);
    loaded->FindMesh(InternedName("right"))->Render(&up, nullptr);
    core.EndScene();
    core.PopRenderState();
    testkit::ReadFront(*device, run);
    ASSERT_EQ(run.pixels.size(), size_t(kSize) * kSize);

    ProjectedPoint left, right, unmoved, gap;
    bool visible = false;
    core.ProjectToScreen({-5, 10, 0}, left, visible);
    core.ProjectToScreen({5, 10, 3}, right, visible);
    core.ProjectToScreen({5, 10, -1.5f}, unmoved, visible);
    core.ProjectToScreen({0, 10, 0}, gap, visible);
    EXPECT_TRUE(testkit::Near(run.At(uint32_t(left.x), uint32_t(left.y)), kBlue));
    EXPECT_TRUE(testkit::Near(run.At(uint32_t(right.x), uint32_t(right.y)), kRed))
        << "drawn with its transform";
    EXPECT_TRUE(
        testkit::Near(run.At(uint32_t(unmoved.x), uint32_t(unmoved.y)), RenderCore::kDefaultClearColor));
    EXPECT_TRUE(testkit::Near(run.At(uint32_t(gap.x), uint32_t(gap.y)), RenderCore::kDefaultClearColor));
    MeshRender::Install(previousQueue);
}

} // namespace
