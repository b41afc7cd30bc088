// Clouds: storm coverage over the dome, its recompute threshold, the haze band, colour, drift easing and the
// three draws on the recording device, with and without textures.
#include "vlengine/CloudLayer.h"

#include "WeatherTestKit.h"
#include "platform/gfx/RecordingDevice.h"
#include "vlengine/CloudDome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// The vertex of the dome straight over the eye.
const ShapeVertex& Zenith(const CloudDome& dome)
{
    // The reference points into the dome's own mesh, so it lasts no longer than the dome. The
    // upload test subtracts the array's start from its address to get the vertex's index.
    const ShapeMesh& mesh = dome.GetDomeMesh();
    return *std::max_element(mesh.vertices.get(), mesh.vertices.get() + mesh.vertexCount,
                             [](const ShapeVertex& a, const ShapeVertex& b) { return a.z < b.z; });
}

uint32_t Alpha(const ShapeVertex& v)
{
    return v.colour >> 24;
}

// One storm in the middle of the zone (4096, 4096).
std::vector<ZoneStorm> MiddleStorm(uint8_t radius)
{
    // Positions are fractions of the zone: 0.5 becomes 4096, so a full side is 8192 units.
    return {ZoneStorm{0.5f, 0.5f, 255, radius}};
}

// Layers are locals of the tests, so they are gone before the device and the texture files they
// were set up with.
struct CloudFixture : ::testing::Test {
    CloudFixture()
    {
        files.files["full.dds"] = weathertest::SolidDds(0xFFFFFFFF);
        files.files["partly.dds"] = weathertest::SolidDds(0x80FFFFFF);
        device.BeginScene();
    }
    weathertest::TextureFiles files;
    platform::RecordingDevice device;
};

TEST(CloudDomeTest, ARadiusByteOfZeroCoversTwoHundredUnitsAndFadesOverSixHundred)
{
    CloudDome dome;
    ASSERT_EQ(dome.BuildShapes(), 0);
    dome.SetStormsFromList(MiddleStorm(0));
    ASSERT_EQ(dome.GetStormCount(), 1);
    EXPECT_FLOAT_EQ(dome.GetStorms()[0].radius, 200.0f);
    EXPECT_FLOAT_EQ(dome.GetStorms()[0].x, 4096.0f);

    // Past the radius of 200 the alpha falls in a straight line to 0 at 800. At 500 it is 255 x
    // 300 / 600 = 127.5, rounded to 128; at 700 it is 42.5, rounded to 43; at 799.5 about 0.2,
    // which is already 0.
    const struct {
        float distance;
        uint32_t alpha;
    } cases[] = {{0, 255}, {199, 255}, {500, 128}, {700, 43}, {799.5f, 0}, {801, 0}, {5000, 0}};
    for (const auto& c : cases) {
        // The zenith is straight over the eye, so moving the eye along x sets the zenith's
        // distance from the storm's centre directly.
        dome.ComputeCoverage({4096.0f + c.distance, 4096.0f, 0.0f});
        EXPECT_EQ(Alpha(Zenith(dome)), c.alpha) << c.distance;
    }
}

TEST(CloudDomeTest, StormsOnlyDirtyTheCoverageWhenTheyChange)
{
    CloudDome dome;
    ASSERT_EQ(dome.BuildShapes(), 0);
    dome.SetStormsFromList(MiddleStorm(10));
    dome.ComputeCoverage({0, 0, 0});
    // The computation above cleared the flag, and an equal list must leave it clear; a radius byte
    // of 11 instead of 10 is enough to set it again.
    dome.SetStormsFromList(MiddleStorm(10));
    EXPECT_FALSE(dome.IsCoverageDirty());
    dome.SetStormsFromList(MiddleStorm(11));
    EXPECT_TRUE(dome.IsCoverageDirty());
    dome.ComputeCoverage({0, 0, 0});
    // Going from one storm to none is a change too, and a count of zero goes with a null list.
    dome.SetStorms(0, nullptr);
    EXPECT_TRUE(dome.IsCoverageDirty());
    EXPECT_EQ(dome.GetStormCount(), 0);
}

TEST(CloudDomeTest, HazeIsOpaqueAtTheHorizonAndClearAtTheTop)
{
    CloudDome dome;
    ASSERT_EQ(dome.BuildShapes(), 0);
    const ShapeMesh& haze = dome.GetHazeMesh();
    float top = 0.0f, bottom = 1e9f;
    // Vertex 0 is left out here and in the loop below, so the test says nothing about its place or
    // colour.
    for (uint32_t i = 1; i < haze.vertexCount; ++i) {
        top = std::max(top, haze.vertices[i].z);
        bottom = std::min(bottom, haze.vertices[i].z);
    }
    EXPECT_NEAR(bottom, -0.1f, 1e-4f); // the horizon ring sits a little under the plane
    // 200 x cos(61.875 degrees) is about 94.3, the height of the highest ring.
    EXPECT_NEAR(top, 200.0f * std::cos(61.875f * 3.14159265f / 180.0f), 0.5f);
    int horizon = 0, summit = 0;
    for (uint32_t i = 1; i < haze.vertexCount; ++i) {
        const ShapeVertex& v = haze.vertices[i];
        EXPECT_EQ(v.colour & 0xFFFFFFu, 0xFFFFFFu);
        // Comparing floats exactly works because top and bottom were copied from these same
        // vertices.
        if (v.z == bottom) {
            EXPECT_EQ(Alpha(v), 255u);
            ++horizon;
        }
        if (v.z == top) {
            EXPECT_EQ(Alpha(v), 0u);
            ++summit;
        }
    }
    EXPECT_EQ(horizon, 64);
    EXPECT_EQ(summit, 64);
}

TEST(CloudDomeTest, AColourChangeKeepsTheCoverageAlpha)
{
    CloudDome dome;
    ASSERT_EQ(dome.BuildShapes(), 0);
    dome.SetStormsFromList(MiddleStorm(255));
    dome.ComputeCoverage({4096.0f + 3000.0f, 4096.0f, 0.0f}); // the rim reaches 560 units either side
    std::vector<uint32_t> alphas;
    for (uint32_t i = 0; i < dome.GetDomeMesh().vertexCount; ++i)
        alphas.push_back(Alpha(dome.GetDomeMesh().vertices[i]));
    // Both extremes must be present, or a dome with one alpha throughout could pass the comparison
    // below without showing that each vertex keeps its own.
    ASSERT_TRUE(std::count(alphas.begin(), alphas.end(), 255u) > 0);
    ASSERT_TRUE(std::count(alphas.begin(), alphas.end(), 0u) > 0);

    // No time passes and the vector is zero, so the colour is the only thing that should change;
    // the alphas must still be those computed 3000 units off the centre.
    dome.Update(0.0f, {0, 0, 0}, 0xFF123456);
    for (uint32_t i = 0; i < dome.GetDomeMesh().vertexCount; ++i)
        EXPECT_EQ(dome.GetDomeMesh().vertices[i].colour, (alphas[i] << 24) | 0x123456u) << i;
    EXPECT_EQ(dome.GetHazeMesh().vertices[dome.GetHazeMesh().vertexCount - 1].colour, 0xFF123456u);
}

TEST(CloudDomeTest, TexturesScrollWithTheCameraAndTheWindWithinOneTurn)
{
    CloudDome dome;
    ASSERT_EQ(dome.BuildShapes(), 0);
    const float drift[2] = {2.0f, -4.0f};
    dome.SetDrift(drift, 0.5f);
    dome.Update(2.0f, {3.0f, 1.0f, 0.0f}, 0);
    // u: 2 x 3 x 0.05 - 2 x 0.00625 x 2 x 0.5; v: -2 x 1 x 0.05 + 4 x 0.00625 x 2 x 0.5
    EXPECT_NEAR(dome.GetScrollU(), 0.3f - 0.0125f, 1e-6f);
    EXPECT_NEAR(dome.GetScrollV(), -0.1f + 0.025f, 1e-6f);
    // The scroll sits in the matrix's third row, which acts as the translation for two-dimensional
    // texture coordinates.
    EXPECT_EQ(dome.GetTextureMatrix().m[2][0], dome.GetScrollU());
    EXPECT_EQ(dome.GetTextureMatrix().m[2][1], dome.GetScrollV());
    // Each step adds 2 x 300 x 0.05 = 30 turns to u, less 0.00625 for the wind. Without wrapping,
    // u would be near 3000 after the loop and lose precision.
    for (int i = 0; i < 100; ++i)
        dome.Update(1.0f, {300.0f, -700.0f, 0.0f}, 0);
    EXPECT_LT(std::fabs(dome.GetScrollU()), 1.0f);
    EXPECT_LT(std::fabs(dome.GetScrollV()), 1.0f);
}

TEST_F(CloudFixture, NoStormsDrawNothingNotEvenTheHaze)
{
    CloudLayer layer;
    ASSERT_EQ(layer.Initialize(&device), 0);
    // Having nothing to draw counts as success, so the result is 0 as it is for a full draw.
    EXPECT_EQ(layer.Render(device, {0, 0, 0}, 0xFFFFFFFF), 0);
    EXPECT_TRUE(device.Draws().empty());
}

TEST_F(CloudFixture, TheDomeDrawsTwiceAndTheHazeOnceInTheirStates)
{
    CloudLayer layer;
    ASSERT_EQ(layer.Initialize(&device), 0);
    layer.SetStorms(MiddleStorm(100));
    layer.Update(0.1f, {0, 0, 0}, 0xFF808080);
    // Fog is switched on beforehand so that the check at the end can tell restored state from
    // state merely left off.
    device.SetRenderState(platform::RenderStateId::FogEnable, 1);
    device.ClearCalls();
    ASSERT_EQ(layer.Render(device, {4096, 4096, 0}, 0), 0);

    const CloudDome& dome = *layer.GetDome();
    ASSERT_EQ(device.Draws().size(), 3u);
    EXPECT_EQ(device.Draws()[0].primCount, dome.GetDomeMesh().triangleCount);
    EXPECT_EQ(device.Draws()[1].primCount, dome.GetDomeMesh().triangleCount);
    EXPECT_EQ(device.Draws()[2].primCount, dome.GetHazeMesh().triangleCount);
    for (const platform::DrawRecord& draw : device.Draws()) {
        // 24 bytes are 12 of position, 4 of diffuse colour and 8 for one pair of texture
        // coordinates.
        EXPECT_EQ(draw.stride, 24u);
        EXPECT_EQ(draw.fvf, platform::kFvfXyz | platform::kFvfDiffuse | platform::kFvfTex1);
    }
    // The uploaded zenith vertex is opaque over the storm, in the sky colour.
    ShapeVertex first;
    // The recorded draw is plain bytes, so the vertex is copied out at its index times 24. Its
    // grey comes from Update's colour; Render's last argument is 0 here.
    std::memcpy(&first,
                device.Draws()[0].vertices.data() + 24 * (&Zenith(dome) - dome.GetDomeMesh().vertices.get()),
                24);
    EXPECT_EQ(first.colour, 0xFF808080u);
    // The world is spread (2, 2, 1) and lowered 50; the device's own states come back afterwards.
    platform::Matrix4 world;
    device.GetTransform(platform::TransformId::World, world);
    EXPECT_EQ(world.m[0][0], 2.0f);
    EXPECT_EQ(world.m[2][2], 1.0f);
    EXPECT_EQ(world.m[3][2], -50.0f);
    uint32_t fog = 0;
    device.GetRenderState(platform::RenderStateId::FogEnable, fog);
    EXPECT_EQ(fog, 1u);

    // A second frame at the same place uploads nothing.
    device.ClearCalls();
    // The eye has not moved and no colour was set since, so no buffer needs locking.
    layer.Render(device, {4096, 4096, 0}, 0);
    EXPECT_TRUE(device.CallsStartingWith("Lock(").empty());
}

TEST_F(CloudFixture, TwentyUnitsOfEyeMovementKeepTheCoverageAndTwentyAndAHalfRecomputeIt)
{
    CloudLayer layer;
    ASSERT_EQ(layer.Initialize(&device), 0);
    layer.SetStorms(MiddleStorm(0)); // zenith alpha fades between 200 and 800 units off the centre
    CloudDome& dome = *layer.GetDome();
    layer.Render(device, {4596, 4096, 0}, 0);
    const uint32_t at500 = Alpha(Zenith(dome));
    EXPECT_EQ(at500, 128u);
    // Both axes move by 20, about 28 units along the diagonal, and the coverage stays: the limit
    // applies to each axis and not to the straight distance.
    layer.Render(device, {4616, 4076, 0}, 0);
    EXPECT_EQ(Alpha(Zenith(dome)), at500);
    // This is only half a unit in x from the frame before but 20.5 from 4596, so movement is
    // measured from where the coverage was last computed. Slow movement therefore still adds up to
    // a recompute.
    layer.Render(device, {4616.5f, 4096, 0}, 0);
    EXPECT_NE(Alpha(Zenith(dome)), at500);
}

TEST_F(CloudFixture, DriftJumpsWhenImmediateAndReachesTheMidpointHalfWay)
{
    CloudLayer layer;
    ASSERT_EQ(layer.Initialize(&device), 0);
    const float first[2] = {0.2f, -0.4f};
    // With the immediate flag set, the ten seconds are ignored and no easing starts.
    layer.SetDrift(first, true, 10.0f);
    EXPECT_EQ(layer.GetDrift()[0], 0.2f);
    EXPECT_EQ(layer.GetDrift()[1], -0.4f);
    EXPECT_FALSE(layer.IsDriftChanging());

    const float second[2] = {0.6f, 0.4f};
    layer.SetDrift(second, false, 10.0f);
    EXPECT_EQ(layer.GetDrift()[0], 0.2f);
    // Half of the ten seconds gives 0.2 + 0.4 / 2 = 0.4 and -0.4 + 0.8 / 2 = 0.
    layer.Update(5.0f, {0, 0, 0}, 0);
    EXPECT_NEAR(layer.GetDrift()[0], 0.4f, 1e-6f);
    EXPECT_NEAR(layer.GetDrift()[1], 0.0f, 1e-6f);
    EXPECT_TRUE(layer.IsDriftChanging());
    // Eleven seconds in total pass the end; the drift stops exactly on its target instead of
    // overshooting.
    layer.Update(6.0f, {0, 0, 0}, 0);
    EXPECT_EQ(layer.GetDrift()[0], 0.6f);
    EXPECT_FALSE(layer.IsDriftChanging());
}

TEST_F(CloudFixture, WithoutTexturesNothingIsRecordedOrDrawnAndARestoreTriesAgain)
{
    // The files must go before Initialize, which is what loads them; it then reports 1, while
    // Render still returns 0 and skips the draws.
    files.files.clear();
    CloudLayer layer;
    EXPECT_EQ(layer.Initialize(&device), 1);
    layer.SetStorms(MiddleStorm(100));
    EXPECT_EQ(layer.Render(device, {4096, 4096, 0}, 0), 0);
    EXPECT_TRUE(device.Draws().empty());

    // The restore looks for the files on disk; there are none here.
    EXPECT_EQ(layer.GetDome()->RestoreDevice(&device), 1);
    EXPECT_TRUE(device.CallsStartingWith("EndStateBlock").empty());
    EXPECT_EQ(layer.Render(device, {4096, 4096, 0}, 0), 0);
    EXPECT_TRUE(device.Draws().empty());
    layer.InvalidateDevice();
    EXPECT_EQ(device.LiveResourceCount(platform::Pool::Default), 0u);
}

TEST_F(CloudFixture, AResetReleasesEveryBufferAndBlockAndRestoresTheSameDraws)
{
    CloudLayer layer;
    ASSERT_EQ(layer.Initialize(&device), 0);
    layer.SetStorms(MiddleStorm(100));
    layer.InvalidateDevice();
    // Direct3D refuses to reset a device while default-pool resources are alive, so the count has
    // to reach zero.
    EXPECT_EQ(device.LiveResourceCount(platform::Pool::Default), 0u);
    device.ClearDraws();
    ASSERT_EQ(layer.RestoreDevice(&device), 0);
    // The storms are not set again: they survive the reset, and the coverage is uploaded into the
    // new buffers.
    EXPECT_EQ(layer.Render(device, {4096, 4096, 0}, 0), 0);
    EXPECT_EQ(device.Draws().size(), 3u);
}

} // namespace
