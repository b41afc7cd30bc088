// The detail flora drawn through the engine seam on the GL device (Mesa offscreen) and read back: a filled
// cell's tufts cover the ground in front of the camera and leave the sky clear.
#include "FloraTestKit.h"
#include "game_engine/KeywordListFiles.h"
#include "game_engine/core/Engine3d.h"
#include "game_engine/render/RenderCore.h"
#include "testkit/GlTestDevice.h"
#include "testkit/RecordingWorldEngine.h"
#include "testkit/TestEngine.h"
#include "vlengine/DetailObjects.h"
#include "vlengine/Engine3dWorldEngine.h"
#include "vlengine/GroundCover.h"
#include "vlengine/MapQuery.h"
#include "vlengine/WarpgateDecals.h"

#include <gtest/gtest.h>

namespace {

using testkit::kSize;
using Triangle = testkit::RecordingWorldEngine::Triangle;

TEST(DetailObjectsGlTest, FilledCellsTuftsCoverTheGroundInFrontOfTheCamera)
{
    std::unique_ptr<platform::GlDevice> device = testkit::MakeGlDevice();
    ASSERT_TRUE(device);
    floratest::SurfaceMap surfaces({"grass"}, 1, 0x7FFF);
    testkit::KeywordListFiles files;
    files.Compile("materials", "mat_begin", "mat_begin jgrass18\nmat_none1\nmat_end\n");
    testkit::RecordingWorldEngine terrainEngine;
    EngineHandle* terrain = terrainEngine.NewHandle();
    // Two triangles make a flat square at height 20. They only answer the map query and are not
    // drawn, so whatever shows below the horizon comes from the tufts.
    terrainEngine.SetTriangles(terrain, {{{0, 0, 20}, {1000, 0, 20}, {1000, 1000, 20}},
                                         {{0, 0, 20}, {1000, 1000, 20}, {0, 1000, 20}}});
    MapQuery query(&terrainEngine);
    query.SetTerrainAndWaterTrees(terrain, nullptr);
    WarpgateDecals gates(nullptr, nullptr);
    testkit::Run run;
    {
        // The inner scope ends the engine and everything built on it before the device goes, while
        // the pixels in run stay for the checks.
        testkit::TestEngine engine(nullptr, &testkit::TestEngine::kSmallPools);
        engine->SetScreenWidth(float(kSize));
        engine->SetScreenHeight(float(kSize));
        engine->SetDevice(device.get());
        engine->SetViewport(0, 0, kSize - 1, kSize - 1);
        engine->SetProjection(1.5707964f, 1.0f, 0.1f, 100.0f);
        // Looking north along the ground from one unit above it.
        engine->SetCamera(105, 105, 21, 105, 125, 21, 0, 0, 1);
        Engine3dWorldEngine world(*engine);
        GroundCover cover(&world);
        cover.CommandCallback(GroundCover::kBegin, {"df_begin", "grass"});
        cover.CommandCallback(GroundCover::kFlora, {"df_flora", "jgrass18", "1"});
        cover.CommandCallback(GroundCover::kEnd, {"df_end"});
        // Declared last and so destroyed first, as it was given pointers to the world, the cover
        // and the gates.
        DetailObjects detail(&world, query, &cover, &gates);

        EXPECT_TRUE(engine->BeginScene());
        // One step of two seconds completes the fade-in, so the tufts are drawn at full strength
        // in this single frame. The ground at 20 is well above the water height of 8.
        detail.Update({105, 105, 21}, 2.0f, 192, 8.0f);
        EXPECT_TRUE(engine->EndScene());
        testkit::ReadFront(*device, run);
        // Seven by seven cells around the camera's own.
        EXPECT_EQ(detail.ActiveCount(), 49);
        engine->SetDevice(nullptr);
    }
    ASSERT_EQ(run.pixels.size(), size_t(kSize) * kSize);
    int covered = 0;
    // The camera looks level, so the horizon is the middle row; four rows lower the view meets the
    // ground, and more than half the columns must show a tuft.
    for (uint32_t x = 0; x < kSize; ++x)
        covered += !testkit::Near(run.At(x, kSize / 2 + 4), RenderCore::kDefaultClearColor);
    EXPECT_GT(covered, int(kSize) / 2) << std::hex << run.At(kSize / 2, kSize / 2 + 4);
    EXPECT_TRUE(testkit::Near(run.At(kSize / 2, 2), RenderCore::kDefaultClearColor))
        << std::hex << run.At(kSize / 2, 2);
}

} // namespace
