// The portal walk drawing an authored building on the GL device, read back: from inside a room, the room
// behind an open door is drawn and the one behind a closed door is not.
#include "game_engine/core/EngineLog.h"
#include "game_engine/mesh/LodCurveFactory.h"
#include "game_engine/mesh/MeshState.h"
#include "game_engine/mesh/PortalSystemState.h"
#include "game_engine/render/EngineMeshRender.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/render/RenderState.h"
#include "game_engine/spatial/PortalSystem.h"
#include "game_engine/spatial/VisiblePortalCodes.h"

#include "platform/gfx/GfxResource.h"
#include "testkit/GlRenderCore.h"
#include "testkit/GlEngineFrame.h"
#include "testkit/GlTestDevice.h"

#include "PortalTestKit.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace portaltest;

// Builds, saves and reloads the hall, then draws it through a real queue on a GL device.
// DrawFromRoom leaves the frame's pixels in run, so PixelAt has a meaning only after it.
class PortalWalkGlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        device = testkit::MakeGlDevice();
        ASSERT_TRUE(device);
        core = testkit::MakeGlRenderCore(*device);
        // Above the building, looking down on both floors.
        core->SetCamera(10, -12, 25, 10, 5, 0, 0, 0, 1);
        // The previous queue is kept so that TearDown can restore it for tests that run later in
        // the same process.
        previousQueue = MeshRender::Install(&queue);
        ASSERT_TRUE(BuildHall(world)->Save(false));
        MeshSystem* hall = world.Get("hall");
        ASSERT_NE(hall, nullptr);
        portals = hall->portalSystem;
        ASSERT_NE(portals, nullptr);
        ASSERT_TRUE(block.AllocateStates(portals->GetMeshItemCount(), portals->GetRegionStateCount()));
        portals->InitItemStates(block, nullptr);
        portals->InitRegionStates(block, 1, nullptr);
    }
    void TearDown() override
    {
        // The world is declared before the device and so outlives it. Releasing its systems here
        // lets them go while the device and the render core still exist.
        world.ReleaseAll();
        MeshRender::Install(previousQueue);
    }

    // One frame rendered from inside room 101, read back.
    bool DrawFromRoom()
    {
        // Stamps such as an item's lastDrawn are compared with this counter, so without the step a
        // second draw would pass for the same frame.
        ++RenderCounters::frame;
        core->BeginScene();
        testkit::PushVertexColourState(*core, *device, run);
        Matrix placed;
        placed.SetIdentity();
        const bool outside =
            portals->RenderFromRegion(*portals->FindRegion(101), {5, 5, 2}, placed, 1, &block);
        core->EndScene();
        // Takes off the state pushed above; without it each frame would leave one more on the
        // stack.
        core->PopRenderState();
        testkit::ReadFront(*device, run);
        return outside;
    }
    uint32_t PixelAt(const Vector3d& point)
    {
        // The world point goes through the core's current camera, so the camera must not move
        // between the draw and this lookup.
        ProjectedPoint projected;
        bool visible = false;
        core->ProjectToScreen(point, projected, visible);
        EXPECT_TRUE(visible);
        return run.At(uint32_t(projected.x), uint32_t(projected.y));
    }

    meshtest::MeshWorld world;
    EngineLog engineLog{"engine3d.txt"};
    LodCurveFactory curves;
    std::unique_ptr<platform::GlDevice> device;
    std::unique_ptr<RenderCore> core;
    EngineMeshRender queue;
    MeshRender* previousQueue = nullptr;
    testkit::Run run;
    PortalSystem* portals = nullptr;
    PortalSystemState block;
};

TEST_F(PortalWalkGlTest, TheRoomBehindADoorIsDrawnOnlyWhileTheDoorIsOpen)
{
    EXPECT_TRUE(DrawFromRoom()) << "the way out shows the outside";
    EXPECT_TRUE(VisiblePortalCodes::Get().Contains(14));
    // The two sampled points lie five units either side of the camera's x = 10, so they mirror
    // each other and their colours can be compared once the door is open.
    const uint32_t floorA = PixelAt({5, 5, 0});
    EXPECT_NE(floorA, RenderCore::kDefaultClearColor) << "the viewer's own room";
    EXPECT_TRUE(testkit::Near(PixelAt({15, 5, 0}), RenderCore::kDefaultClearColor))
        << "behind the closed door";

    // Only the door's state changes between the two frames, so the difference at the second point
    // comes from the walk.
    block.itemStates[0].OpenMeshState();
    DrawFromRoom();
    EXPECT_TRUE(testkit::Near(PixelAt({15, 5, 0}), floorA)) << "behind the open door";
}

} // namespace
