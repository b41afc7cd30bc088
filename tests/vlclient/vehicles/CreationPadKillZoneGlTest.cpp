// The vehicle creation pad's kill zone in the skeleton debug display, drawn by the client object on the real
// engine over the GL device (Mesa) and read back from above: blue with the player inside it, red without.
#include "game_objects/definitions/ClientGameObjectProperties.h"
#include "game_objects/model/GameObject.h"
#include "testkit/UnlitVertexColourLists.h"
#include "testkit/vlclient/SmallWorldMap.h"
#include "vlclient/objects/ClientObjectEngine.h"
#include "vlclient/objects/RenderContext.h"
#include "vlclient/vehicles/ClientVehicleCreationPad.h"

#include "../objects/support/FakeClientObjectHost.h"
#include "support/DefinitionsFixture.h"
#include "support/TestObjectManager.h"
#include "utils/SinCosTables.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using testkit::kSize;

constexpr uint32_t kClearGrey = 0xFF303030;
constexpr uint32_t kDebugSkeletons = 0x40000;

class CreationPadKillZoneGlTest : public testing::Test {
protected:
    void SetUp() override
    {
        BuildSinCosTables();
        device = testkit::MakeGlDevice();
        ASSERT_TRUE(device);
        engine = std::make_unique<testkit::TestEngine>(nullptr, &testkit::TestEngine::kSmallPools);
        Engine3d& e = **engine;
        e.InitResources();
        e.SetScreenWidth(float(kSize));
        e.SetScreenHeight(float(kSize));
        e.SetDevice(device.get());
        e.SetViewport(0, 0, kSize - 1, kSize - 1);
        // From 30 above the pad, looking down on it, +y up the screen.
        e.SetCamera(0, 0, 30, 0, 0, 0, 0, 1, 0);
        e.SetProjection(1.2f, 1.0f, 0.1f, 100.0f);
        e.SetDebugFlag262144(true); // the skeleton debug display (its wires depth-tested)
        ASSERT_NE(e.GetDebugFlags() & kDebugSkeletons, 0u);
        host.engineInUse = &ClientObjectEngine::Live();

        definitions.Define("vehicle_pad")
            .Set("type", "vehicle_creation_pad")
            .Set("kill_extents_x", "16")
            .Set("kill_extents_y", "12")
            .Set("vehiclecreationzoffset", "0");
        definitions.Define("soldier").Set("type", "generic");
        objects = std::make_unique<testkit::TestObjectManager>(definitions.Database(), true);
        generic = objects->CreateGameObject(InternedName("vehicle_pad"), 1, 0);
        player = objects->CreateGameObject(InternedName("soldier"), 2, 0);
        ASSERT_NE(generic, nullptr);
        ASSERT_NE(player, nullptr);
        host.playerObject = player;
        record = definitions.Load<ClientGameObjectProperties>("vehicle_pad");
        pad = std::make_unique<ClientVehicleCreationPad>(generic, record.get());
        generic->mClientObject = pad.get();
        generic->mClientListener = pad.get();
        ASSERT_TRUE(pad->Initialize());
        generic->RaiseEvent(kEventStateReceivedChanged); // the state arrives: the zone is laid out
    }
    void TearDown() override
    {
        if (pad != nullptr) {
            generic->mClientObject = nullptr;
            generic->mClientListener = nullptr;
            pad.reset();
        }
        objects.reset();
        if (engine)
            (*engine)->SetDevice(nullptr);
    }

    // One frame: the pad drawn, then the frame's debug wires; read back.
    void Frame()
    {
        ++RenderCounters::frame;
        Engine3d& e = **engine;
        e.BeginScene();
        e.ClearTargetColor(kClearGrey);
        e.ClearDepth();
        pad->Render(RenderContext{});
        e.RenderDebugTris(0.016f);
        e.EndScene();
        testkit::ReadFront(*device, run);
        ASSERT_EQ(run.pixels.size(), size_t(kSize) * kSize);
    }
    size_t PixelsNear(uint32_t colour) const
    {
        size_t count = 0;
        for (uint32_t pixel : run.pixels)
            count += testkit::ColourNear(pixel, colour, 16) ? 1 : 0;
        return count;
    }

    testkit::FakeClientObjectHost host;
    std::unique_ptr<platform::GlDevice> device;
    std::unique_ptr<testkit::TestEngine> engine;
    testkit::DefinitionsFixture definitions;
    std::unique_ptr<testkit::TestObjectManager> objects;
    GameObject* generic = nullptr;
    GameObject* player = nullptr;
    std::unique_ptr<ClientGameObjectProperties> record;
    std::unique_ptr<ClientVehicleCreationPad> pad;
    testkit::Run run;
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
