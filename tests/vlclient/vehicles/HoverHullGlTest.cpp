// The hover vehicle's hull drawn by the client object manager on the real engine over the GL device (Mesa)
// and read back from the side: at rest it covers its rows; with a rider queued it is drawn as far lower as
// the hull has sunk, all the way down by the class's offset when the rider is let on, and at rest again
// after.
#include "testkit/vlclient/GlObjectStage.h"
#include "testkit/vlclient/SmallWorldMap.h"
#include "vlclient/objects/ClientAvatar.h"
#include "vlclient/objects/ClientObjectEngine.h"
#include "vlclient/vehicles/ClientHoverVehicle.h"

#include "support/VehicleFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

using testkit::kSize;

constexpr uint32_t kRed = 0xFFE02020;
constexpr uint32_t kClearBlue = 0xFF2020E0;
// The hull's face: 4 wide and 4 high, 6 ahead of the eye.
constexpr float kHullHeight = 4.0f;
constexpr float kDepth = 1.0f;

class HoverHullGlTest : public testkit::GlObjectStage {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartEngine("hull"));
        testkit::EngineMeshWriter meshes(**engine, *lists);
        const Vector3d corners[4] = {{-2, 6, -2}, {2, 6, -2}, {2, 6, 2}, {-2, 6, 2}};
        const Vector3d reversed[4] = {corners[3], corners[2], corners[1], corners[0]};
        meshes.Quad("skimmer", "hull", corners, kRed);
        meshes.Quad("skimmer", "hull", reversed, kRed);
        ASSERT_TRUE(meshes.SaveAll());
        Aim({0, 0, 0}, {0, 6, 0}, {0, 0, 1});

        vehicles = std::make_unique<testkit::VehicleFixture>();
        vehicles->host.engineInUse = &ClientObjectEngine::Live();
        vehicles->definitions.Define("skimmer")
            .Set("type", "hovervehicle")
            .Set("mountpoint1_name", "driver")
            .Set("mountpoint1_isdriver", "true")
            .Set("hover_animzoffset", "-1")
            .Set("hover_animzoffsettime", "1");
        vehicles->definitions.Define("rider").Set("type", "avatar");
        ASSERT_NO_FATAL_FAILURE(vehicles->Start());
        GameObject* made = vehicles->Create("skimmer");
        ASSERT_NE(made, nullptr);
        hover = dynamic_cast<ClientHoverVehicle*>(made->mClientObject);
        ASSERT_NE(hover, nullptr);
        ASSERT_NE(hover->GetMeshSequence(1), nullptr) << "the model at rest and its lowered copy";
        GameObject* riding = vehicles->Create("rider");
        ASSERT_NE(riding, nullptr);
        rider = dynamic_cast<ClientAvatar*>(riding->mClientObject);
        ASSERT_NE(rider, nullptr);
        vehicles->manager->AddToVisibleList(*hover);
    }
    void TearDown() override
    {
        if (vehicles != nullptr && hover != nullptr)
            vehicles->manager->RemoveFromVisibleList(*hover);
        vehicles.reset();
        GlObjectStage::TearDown();
    }

    // One view of the manager's visible list, read back: the rows the hull covers in the middle column,
    // top (lowest row index) and bottom.
    struct Rows {
        int top = -1;
        int bottom = -1;
        int Height() const { return bottom - top + 1; }
    };
    Rows Frame()
    {
        GlObjectStage::Frame(kClearBlue, [&](Engine3d&) {
            vehicles->manager->RenderObjects({0, 0, 0}, 0.016f, nullptr, false);
        });
        Rows rows;
        for (int row = 0; row < int(kSize); ++row) {
            if (!testkit::ColourNear(run.At(kSize / 2, uint32_t(row)), kRed, 8))
                continue;
            if (rows.top < 0)
                rows.top = row;
            rows.bottom = row;
        }
        return rows;
    }

    std::unique_ptr<testkit::VehicleFixture> vehicles;
    ClientHoverVehicle* hover = nullptr;
    ClientAvatar* rider = nullptr;
};

TEST_F(HoverHullGlTest, WithARiderQueuedTheHullIsDrawnAsLowAsItHasSunk)
{
    const Rows rest = Frame();
    ASSERT_GT(rest.Height(), 10) << "the hull at rest is in view";
    const float rowsPerMetre = static_cast<float>(rest.Height()) / kHullHeight;
    // Which way is down on the read-back image: the same move measured both ways gives the sign.
    const auto lowered = [&](const Rows& rows) {
        const int moved = rows.bottom - rest.bottom;
        return static_cast<float>(moved < 0 ? -moved : moved) / rowsPerMetre;
    };

    hover->QueueRiderEntry(rider, 0);
    hover->UpdateHoverOffset(0.5f);
    ASSERT_EQ(hover->GetQueuedRiderCount(), 1u);
    ASSERT_FLOAT_EQ(hover->GetCameraHeightOffset(), -0.5f);
    const Rows half = Frame();
    EXPECT_EQ(half.Height(), rest.Height());
    EXPECT_NEAR(lowered(half), 0.5f, 1.5f / rowsPerMetre);

    // Down by the whole offset: the rider is let on, and the hull stays down for this frame.
    hover->UpdateHoverOffset(0.5f);
    ASSERT_EQ(hover->GetQueuedRiderCount(), 0u);
    ASSERT_FLOAT_EQ(hover->GetCameraHeightOffset(), -kDepth);
    const Rows down = Frame();
    EXPECT_NEAR(lowered(down), kDepth, 1.5f / rowsPerMetre);
    EXPECT_EQ((down.bottom - rest.bottom > 0), (half.bottom - rest.bottom > 0)) << "both the same way";
    EXPECT_GT(std::abs(down.bottom - rest.bottom), std::abs(half.bottom - rest.bottom));

    // Risen back to rest, it is drawn where it was, and the copy at rest was left where it stands.
    for (int i = 0; i < 4 && hover->GetCameraHeightOffset() < 0.0f; ++i)
        hover->UpdateHoverOffset(0.5f);
    ASSERT_EQ(hover->GetCameraHeightOffset(), 0.0f);
    const Rows again = Frame();
    EXPECT_EQ(again.top, rest.top);
    EXPECT_EQ(again.bottom, rest.bottom);
}

} // namespace
