// The vehicle creation pad's kill zone in the skeleton debug display, drawn by the client object on the real
// engine over the GL device (Mesa) and read back from above: blue with the player inside it, red without.
#include "testkit/vlclient/GlObjectStage.h"
#include "vlclient/objects/ClientObjectEngine.h"
#include "vlclient/objects/RenderContext.h"
#include "vlclient/vehicles/ClientVehicleCreationPad.h"

#include "../objects/support/FakeClientObjectHost.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using testkit::kSize;

constexpr uint32_t kClearGrey = 0xFF303030;
constexpr uint32_t kDebugSkeletons = 0x40000;

class CreationPadKillZoneGlTest : public testkit::GlObjectStage {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartEngine());
        // From 30 above the pad, looking down on it, +y up the screen.
        Aim({0, 0, 30}, {0, 0, 0}, {0, 1, 0});
        Engine3d& e = **engine;
        e.SetDebugFlag262144(true); // the skeleton debug display (its wires depth-tested)
        ASSERT_NE(e.GetDebugFlags() & kDebugSkeletons, 0u);
        host.engineInUse = &ClientObjectEngine::Live();

        definitions.Define("vehicle_pad")
            .Set("type", "vehicle_creation_pad")
            .Set("kill_extents_x", "16")
            .Set("kill_extents_y", "12")
            .Set("vehiclecreationzoffset", "0");
        definitions.Define("soldier").Set("type", "generic");
        ASSERT_NO_FATAL_FAILURE(CreateObject("vehicle_pad"));
        player = objects->CreateGameObject(InternedName("soldier"), 2, 0);
        ASSERT_NE(player, nullptr);
        host.playerObject = player;
        pad = Hang<ClientVehicleCreationPad>();
        ASSERT_TRUE(pad->Initialize());
        generic->RaiseEvent(kEventStateReceivedChanged); // the state arrives: the zone is laid out
    }

    // One frame: the pad drawn, then the frame's debug wires; read back.
    void Frame()
    {
        GlObjectStage::Frame(kClearGrey, [&](Engine3d& e) {
            pad->Render(RenderContext{});
            e.RenderDebugTris(0.016f);
        });
    }
    size_t PixelsNear(uint32_t colour) const
    {
        size_t count = 0;
        for (uint32_t pixel : run.pixels)
            count += testkit::ColourNear(pixel, colour, 16) ? 1 : 0;
        return count;
    }

    testkit::FakeClientObjectHost host;
    GameObject* player = nullptr;
    ClientVehicleCreationPad* pad = nullptr;
};

TEST_F(CreationPadKillZoneGlTest, TheZoneReadsBackBlueWithThePlayerInsideElseRed)
{
    struct Case {
        Vector3d at;
        uint32_t shown;
        uint32_t absent;
    };
    const Case cases[] = {
        {{1.0f, -1.0f, 0.5f},
         ClientVehicleCreationPad::kKillZoneOccupied,
         ClientVehicleCreationPad::kKillZoneClear},
        {{40.0f, 0.0f, 0.5f},
         ClientVehicleCreationPad::kKillZoneClear,
         ClientVehicleCreationPad::kKillZoneOccupied},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        player->SetPosition(c.at);
        Frame();
        EXPECT_GT(PixelsNear(c.shown), size_t(kSize)) << "the zone's edges are drawn in its colour";
        EXPECT_EQ(PixelsNear(c.absent), 0u);
        EXPECT_GT(PixelsNear(kClearGrey), size_t(kSize) * kSize / 2) << "wires only";
    }
}

} // namespace
