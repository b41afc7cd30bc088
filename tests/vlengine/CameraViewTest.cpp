// The camera view on a recording engine: what it hands the engine with and without a jolt, and the far
// plane's limit.
#include "vlengine/CameraView.h"

#include "WorldLoadFakes.h"
#include "utils/SinCosTables.h"

#include <gtest/gtest.h>

using worldtest::FakeWorldEngine;
using worldtest::FakeWorldHost;
using worldtest::WorldLog;

namespace {

// Each test gets its own log, so the lines compared are those of its one camera.
class CameraViewTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { BuildSinCosTables(); }

    // Declared before the engine and host because both are built on it; members are destroyed in
    // reverse order, so it also outlives them.
    WorldLog log;
    FakeWorldEngine engine{log};
    FakeWorldHost host{log};
};

TEST_F(CameraViewTest, AppliesProjectionViewportAndLooksAtItsTarget)
{
    CameraView camera(&engine, &host);
    camera.position = {10, 20, 30};
    camera.UpdateLookAt();
    camera.Apply();
    // The target lies 100 units along +x from the eye: 10 + 100 = 110. The viewport's corners are
    // inclusive, so 0 to 639 is 640 pixels.
    EXPECT_EQ(log.lines,
              (std::vector<std::string>{"SetProjection 1.122 0.75 0.1 1024", "SetViewport 0 0 639 479",
                                        "SetCamera 10 20 30 -> 110 20 30 up 0 0 1"}));
}

TEST_F(CameraViewTest, AJoltMovesTheEyeAndTurnsTheView)
{
    BuildSinCosTables();
    CameraView camera(&engine, &host);
    camera.position = {0, 0, 0};
    camera.UpdateLookAt();
    engine.jolt = true;
    engine.joltOffset = {0, 0, 2};
    engine.joltAngles[2] = 4096; // a quarter turn of heading
    camera.UpdateJolt(0.016f, true);
    EXPECT_TRUE(camera.jolted);
    camera.Apply();
    EXPECT_NEAR(camera.AppliedEye().z, 2.0f, 1e-5f);
    EXPECT_NEAR(camera.AppliedTarget().x, 0.0f, 1e-3f);
    // The quarter turn carries the 100 units from x onto y; the sign is left open, so only the
    // length is checked.
    EXPECT_NEAR(std::fabs(camera.AppliedTarget().y), 100.0f, 1e-3f);
    camera.UpdateJolt(0.016f, false);
    EXPECT_FALSE(camera.jolted);
}

TEST_F(CameraViewTest, FarPlaneIsTheSmallerOfMaxYonAndWhatWasSet)
{
    CameraView camera(&engine, &host);
    host.maxYon = 400.0f;
    camera.farPlane = 8192.0f;
    camera.Apply();
    // Apply writes the limit back into farPlane, so the 8192 is lost and a caller must set it
    // again after maxYon grows.
    EXPECT_FLOAT_EQ(camera.farPlane, 400.0f);
    camera.farPlane = 300.0f;
    camera.Apply();
    EXPECT_FLOAT_EQ(camera.farPlane, 300.0f);
}

} // namespace
