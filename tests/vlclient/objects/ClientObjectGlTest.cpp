// A client object whose mesh was built and saved with the engine's own authoring members, loaded by the
// object's Initialize and drawn by the manager's RenderObjects on the real engine over the GL device (Mesa),
// then read back: opaque, the mesh covers its pixels; at opacity 128 it blends half over the clear colour.
#include "testkit/vlclient/GlObjectStage.h"
#include "testkit/vlclient/SmallWorldMap.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/objects/ClientGameObjectManager.h"

#include <gtest/gtest.h>

namespace {

using testkit::kSize;

constexpr uint32_t kRed = 0xFFE02020;
constexpr uint32_t kClearBlue = 0xFF2020E0;

class ClientObjectGlTest : public testkit::GlObjectStage {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartEngine("panel"));
        // A 10 x 10 square facing the camera 10 ahead of it along +y.
        testkit::EngineMeshWriter meshes(**engine, *lists);
        const Vector3d corners[4] = {{-5, 10, -5}, {5, 10, -5}, {5, 10, 5}, {-5, 10, 5}};
        const Vector3d reversed[4] = {corners[3], corners[2], corners[1], corners[0]};
        meshes.Quad("panel", "panel", corners, kRed);
        meshes.Quad("panel", "panel", reversed, kRed);
        ASSERT_TRUE(meshes.SaveAll());
        Aim({0, 0, 0}, {0, 10, 0}, {0, 0, 1});

        definitions.Define("panel").Set("type", "generic");
        ASSERT_NO_FATAL_FAILURE(CreateObject("panel"));
        Hang<ClientGameObject>();
        ASSERT_TRUE(client->Initialize());
        ASSERT_NE(client->GetMeshSequence(0), nullptr) << "the saved mesh loads by the class name";
        drawing.AddToVisibleList(*client);
    }
    void TearDown() override
    {
        if (client != nullptr)
            drawing.RemoveFromVisibleList(*client);
        GlObjectStage::TearDown();
    }

    // One view of the manager's visible list over the clear colour, read back.
    void Frame()
    {
        GlObjectStage::Frame(kClearBlue, [&](Engine3d&) {
            drawing.RenderObjects({0, 0, 0}, 0.016f, nullptr, false);
        });
    }

    ClientGameObjectManager drawing; // only its visible list and render pass are used
};

TEST_F(ClientObjectGlTest, TheObjectsMeshCoversItsPixelsAndBlendsHalfAtOpacity128)
{
    Frame();
    const uint32_t centre = run.At(kSize / 2, kSize / 2);
    const uint32_t corner = run.At(1, 1);
    EXPECT_TRUE(testkit::ColourNear(centre, kRed, 8)) << std::hex << centre;
    EXPECT_TRUE(testkit::ColourNear(corner, kClearBlue, 8))
        << "beside the square, the clear colour " << std::hex << corner;
    EXPECT_NE(client->GetClientFlags() & ClientGameObject::kFlagDrawn, 0u);

    client->SetOpacity(128, 0, 0, 1, true);
    Frame();
    const uint32_t blended = run.At(kSize / 2, kSize / 2);
    // Half of each: red 0.5 x e0 + 0.5 x 20, green 20, blue 0.5 x 20 + 0.5 x e0.
    EXPECT_TRUE(testkit::ColourNear(blended, 0xFF802080, 10)) << std::hex << blended;
    EXPECT_TRUE(testkit::ColourNear(run.At(1, 1), kClearBlue, 8));

    // Hidden, the object draws nothing.
    client->SetClientFlags(ClientGameObject::kFlagDraw, false);
    Frame();
    EXPECT_TRUE(testkit::ColourNear(run.At(kSize / 2, kSize / 2), kClearBlue, 8));
}

} // namespace
