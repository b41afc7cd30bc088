// What the engine's frame and screen drawing members draw, read back from the GL device.
#include "game_engine/core/Engine3d.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/render/ScreenVertex.h"

#include "testkit/GlTestDevice.h"
#include "testkit/TestEngine.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using testkit::kSize;

constexpr uint32_t kWhite = 0xFFFFFFFF;

TEST(Engine3dGlTest, ALineStripDrawnInTheSceneLandsOnItsRowOverTheClearColour)
{
    std::unique_ptr<platform::GlDevice> device = testkit::MakeGlDevice();
    ASSERT_TRUE(device);
    testkit::Run run;
    {
        // The device is made outside this block, so the engine is gone before it.
        testkit::TestEngine engine;
        engine->SetScreenWidth(float(kSize));
        engine->SetScreenHeight(float(kSize));
        engine->SetDevice(device.get());
        // The right and bottom edges are inclusive, hence one less than the size.
        engine->SetViewport(0, 0, kSize - 1, kSize - 1);

        EXPECT_TRUE(engine->BeginScene());
        engine->PushRenderState(RS_CULLNONE, RS_LIGHTING | RS_ZENABLE);
        // Takes the vertex colour alone as the result, so no texture can alter the white that is
        // read back.
        run(device->SetTextureStageState(0, platform::StageStateId::ColorOp, platform::kOpSelectArg1));
        run(device->SetTextureStageState(0, platform::StageStateId::ColorArg1, platform::kArgDiffuse));
        ScreenVertex line[3];
        for (int i = 0; i < 3; ++i) {
            // Gives x of 4, 32 and 60 for the three points.
            line[i].x = 4.0f + 28.0f * i;
            // The half puts the line through the centre of pixel row 20, so rounding cannot move
            // it to a neighbouring row.
            line[i].y = 20.5f;
            line[i].colour = kWhite;
        }
        engine->DrawScreenLineStrip(3, line);
        engine->PopRenderState();
        EXPECT_TRUE(engine->EndScene());
        testkit::ReadFront(*device, run);
        engine->SetDevice(nullptr);
    }
    ASSERT_EQ(run.pixels.size(), size_t(kSize) * kSize);
    // Samples a pixel near each end and one at the middle point, so a missing segment would be
    // noticed.
    for (uint32_t x : {8u, 32u, 56u})
        EXPECT_TRUE(testkit::Near(run.At(x, 20), kWhite)) << x << " " << std::hex << run.At(x, 20);
    // Far below the line, where only the clear from BeginScene should show.
    EXPECT_TRUE(testkit::Near(run.At(32, 40), RenderCore::kDefaultClearColor)) << std::hex << run.At(32, 40);
    EXPECT_TRUE(testkit::Near(run.At(62, 20), RenderCore::kDefaultClearColor)) << "the strip ends at x = 60";
}

} // namespace
