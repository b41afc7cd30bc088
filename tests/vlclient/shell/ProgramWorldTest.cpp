// The program's world: the world controller over the live engine through the seam, with the client's
// options answering the world's questions.
#include "vlclient/shell/ProgramWorld.h"

#include "game_engine/core/Engine3d.h"
#include "testkit/TestEngine.h"
#include "vlclient/frontend/ClientOptionFlags.h"
#include "vlclient/frontend/ClientOptions.h"
#include "vlengine/CameraView.h"
#include "vlengine/WorldHost.h"

#include <gtest/gtest.h>

namespace {

// The far distance is set once, as 400 in the options, and read back at two ends: from the
// engine's projection after Apply, and from camera.farPlane after a Render and an Update.
TEST(ProgramWorldTest, TheCameraReachesTheEngineWithTheClientsFarDistance)
{
    testkit::TestEngine rig;
    ClientOptions options;
    options.maxYon = 400;
    // The world gets a bare engine pointer and works on the caller's options, so rig and options
    // are declared first and outlive it.
    ProgramWorld world(rig.engine.get(), options);
    ASSERT_NE(world.GetWorldEngine(), nullptr);
    ASSERT_NE(world.GetWorldHost(), nullptr);
    CameraView camera(world.GetWorldEngine(), world.GetWorldHost());
    camera.position = {10, 20, 30};
    camera.UpdateLookAt();
    camera.Apply();
    float fov = 0.0f, aspect = 0.0f, nearZ = 0.0f, farZ = 0.0f;
    rig.engine->GetProjection(fov, aspect, nearZ, farZ);
    EXPECT_FLOAT_EQ(farZ, 400.0f);
    Vector3d eye;
    rig.engine->GetCameraPosition(eye);
    EXPECT_FLOAT_EQ(eye.y, 20.0f);
    // No map is loaded: the frame draws nothing and leaves the camera where it is.
    world.Render(camera, 0.02f);
    world.Update(0.02f, nullptr);
    EXPECT_FLOAT_EQ(camera.farPlane, 400.0f);
}

TEST(ProgramWorldTest, TheHostAnswersFromTheClientOptions)
{
    ClientOptions options;
    options.renderFlags = 0x40;
    options.diagnosticFlags = kDiagnosticWorkingSetAnalysis;
    options.fullResFlags = 0x3;
    options.prefetchLevel = 3;
    ProgramWorld world(nullptr, options);
    // A null engine is a valid argument: the seam is then null too, but the host still exists and
    // is dereferenced next.
    EXPECT_EQ(world.GetWorldEngine(), nullptr) << "no engine, no seam";
    WorldHost& host = *world.GetWorldHost();
    EXPECT_EQ(host.GetRenderFlags(), 0x40u);
    EXPECT_EQ(host.GetDebugFlags(), kDiagnosticWorkingSetAnalysis);
    EXPECT_EQ(host.GetFullResTextureFlags(), 0x3u);
    EXPECT_EQ(host.GetPrefetchLevel(), 3);
    // The setter writes through to the caller's options object, so the world does not work on a
    // copy.
    host.SetPrefetchLevel(1);
    EXPECT_EQ(options.prefetchLevel, 1);
    // Changed after the world was made and still seen, so the host reads the options when asked.
    // 0x4 & 0x200 is 0, hence the false below.
    options.featureFlags = 0x4;
    EXPECT_TRUE(host.IsEngineFeatureEnabled(0x4));
    EXPECT_FALSE(host.IsEngineFeatureEnabled(0x200));
}

} // namespace
