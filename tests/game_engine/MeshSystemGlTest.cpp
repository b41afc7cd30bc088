// A mesh system built at run time, saved, loaded back and drawn through its meshes and the draw queue,
// read back from the GL device.
#include "game_engine/core/Matrix.h"
#include "game_engine/mesh/Mesh.h"
#include "game_engine/mesh/MeshSection.h"
#include "game_engine/mesh/UberMesh.h"
#include "game_engine/render/EngineMeshRender.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/render/RenderState.h"

#include "platform/gfx/GfxResource.h"
#include "testkit/GlRenderCore.h"
#include "testkit/GlEngineFrame.h"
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
class MeshSystemGlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        device = testkit::MakeGlDevice();
        ASSERT_TRUE(device);
        core = testkit::MakeGlRenderCore(*device);
        previousQueue = MeshRender::Install(&queue);
        MeshSystem* built = world.Create("signs");
        AddSquare(*built, "Left", "Paint", -5.0f, 2.0f, kBlue);
        AddSquare(*built, "Right", "Paint", 5.0f, 2.0f, kRed);
        ASSERT_TRUE(built->Save(false));
    }
    void TearDown() override
    {
        // The systems' sections leave the renderer's buffers before the renderer goes.
        world.ReleaseAll();
        MeshRender::Install(previousQueue);
    }

    // Draws the left mesh in place and the right one raised by 3, with vertex colours straight through.
    void Draw(MeshSystem& system)
    {
        Matrix up;
        up.SetIdentity();
        up.m[3][2] = 3.0f;
        Draw(system, [&] {
            system.FindMesh(InternedName("left"))->Render(nullptr, nullptr);
            system.FindMesh(InternedName("right"))->Render(&up, nullptr);
        });
    }
    // Runs the draws in a scene with vertex colours straight through and reads the frame back.
    template <class F> void Draw(MeshSystem&, F&& draws)
    {
        core->BeginScene();
        testkit::PushVertexColourState(*core, *device, run);
        draws();
        core->EndScene();
        core->PopRenderState();
        testkit::ReadFront(*device, run);
        ASSERT_EQ(run.pixels.size(), size_t(kSize) * kSize);
    }
    uint32_t PixelAt(const Vector3d& point)
    {
        ProjectedPoint projected;
        bool visible = false;
        core->ProjectToScreen(point, projected, visible);
        return run.At(uint32_t(projected.x), uint32_t(projected.y));
    }

    MeshWorld world;
    std::unique_ptr<platform::GlDevice> device;
    std::unique_ptr<RenderCore> core;
    EngineMeshRender queue;
    MeshRender* previousQueue = nullptr;
    testkit::Run run;
};

TEST_F(MeshSystemGlTest, ALoadedSystemCoversWhereItsMeshesProject)
{
    MeshSystem* loaded = world.Get("signs");
    ASSERT_NE(loaded, nullptr);
    Draw(*loaded);
    EXPECT_TRUE(testkit::Near(PixelAt({-5, 10, 0}), kBlue));
    EXPECT_TRUE(testkit::Near(PixelAt({5, 10, 3}), kRed)) << "drawn with its transform";
    EXPECT_TRUE(testkit::Near(PixelAt({5, 10, -1.5f}), RenderCore::kDefaultClearColor));
    EXPECT_TRUE(testkit::Near(PixelAt({0, 10, 0}), RenderCore::kDefaultClearColor));
}

TEST_F(MeshSystemGlTest, ASystemFromTheUberFileDrawsTheSamePixels)
{
    MeshSystem* loaded = world.Get("signs");
    ASSERT_NE(loaded, nullptr);
    Draw(*loaded);
    const std::vector<uint32_t> fromFile = run.pixels;
    world.factory.DeleteMeshSystem(InternedName("signs"));
    {
        UberMesh writer(InternedName("street"));
        ASSERT_TRUE(writer.Add(InternedName("signs")));
        ASSERT_TRUE(writer.Save());
    }
    UberMesh reader(InternedName("street"));
    ASSERT_TRUE(reader.Load(true));
    MeshSystem* fromUber = world.Get("signs");
    ASSERT_NE(fromUber, nullptr);
    EXPECT_EQ(fromUber->kind, MeshSystem::kFromUber);
    run = testkit::Run();
    Draw(*fromUber);
    EXPECT_EQ(run.pixels, fromFile);
    world.ReleaseAll();
}

TEST_F(MeshSystemGlTest, ImmediateAndCulledDrawsReachThePixels)
{
    MeshSystem* loaded = world.Get("signs");
    ASSERT_NE(loaded, nullptr);
    Mesh* left = loaded->FindMesh(InternedName("left"));
    Mesh* right = loaded->FindMesh(InternedName("right"));
    // With no queue installed only what is drawn at once can show.
    MeshRender::Install(nullptr);
    Draw(*loaded, [&] { left->RenderImmediate(nullptr, nullptr); });
    MeshRender::Install(&queue);
    EXPECT_TRUE(testkit::Near(PixelAt({-5, 10, 0}), kBlue));
    EXPECT_TRUE(testkit::Near(PixelAt({5, 10, 0}), RenderCore::kDefaultClearColor));

    // Culled draws queue what the transformed box leaves in view: the right sign moved onto the left
    // draws there, moved far to the side it is left out.
    Matrix ontoLeft, aside;
    ontoLeft.SetIdentity();
    ontoLeft.m[3][0] = -10.0f;
    aside.SetIdentity();
    aside.m[3][0] = 40.0f;
    run = testkit::Run();
    Draw(*loaded, [&] {
        right->RenderCulled(&ontoLeft, nullptr);
        left->RenderCulled(&aside, nullptr);
    });
    EXPECT_TRUE(testkit::Near(PixelAt({-5, 10, 0}), kRed));
    EXPECT_TRUE(testkit::Near(PixelAt({5, 10, 0}), RenderCore::kDefaultClearColor));
}

} // namespace
