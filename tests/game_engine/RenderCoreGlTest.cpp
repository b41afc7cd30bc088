// What the renderer's camera, viewport, clears and render-state blocks draw, read back from the GL device.
#include "game_engine/render/RenderCore.h"

#include "testkit/GlRenderCore.h"
#include "testkit/GlTestDevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using testkit::kSize;

constexpr uint32_t kBlack = 0xFF000000;
constexpr uint32_t kWhite = 0xFFFFFFFF;

// Field order and packing must match kColourFvf, position first and then the diffuse colour as
// 0xAARRGGBB; the struct's size is the stride given to the draw call.
struct ColourVertex {
    float x, y, z;
    uint32_t colour;
};
constexpr uint32_t kColourFvf = platform::kFvfXyz | platform::kFvfDiffuse;

class RenderCoreGlTest : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so no test runs on a null device.
    void SetUp() override
    {
        device = testkit::MakeGlDevice();
        ASSERT_TRUE(device);
        core = testkit::MakeGlRenderCore(*device);
    }

    // An upright square of the given half size facing the camera, ten units ahead.
    void DrawSquare(float centreX, float half, uint32_t colour)
    {
        // Corners in strip order: top left, top right, bottom left, bottom right. y is the
        // distance ahead and z points up. The draw goes straight to the device, so the state block
        // and the world transform must be in force before it.
        const ColourVertex square[4] = {{centreX - half, 10, half, colour},
                                        {centreX + half, 10, half, colour},
                                        {centreX - half, 10, -half, colour},
                                        {centreX + half, 10, -half, colour}};
        run(device->SetVertexFormat(kColourFvf));
        run(device->DrawPrimitiveUP(platform::PrimitiveType::TriangleStrip, 2, square, sizeof(ColourVertex)));
    }

    // A block drawing unlit geometry on both sides.
    void PushUnlit(uint32_t setMask, uint32_t tFactor = 0xFFFFFFFF)
    {
        // RS_LIGHTING goes into the mask of states to switch off, and RS_CULLNONE keeps the square
        // visible whichever way its corners wind.
        core->PushRenderState(setMask | RS_CULLNONE, RS_LIGHTING, tFactor, 1024.0f, 0, 0.1f, 0.9f, 0xFFFFFFFF,
                              0, 5, 6);
    }

    // The core is declared after the device it draws on, and so is destroyed before it.
    std::unique_ptr<platform::GlDevice> device;
    std::unique_ptr<RenderCore> core;
    testkit::Run run;
};

TEST_F(RenderCoreGlTest, AQuadRightOfTheViewAxisLandsRightOfCentre)
{
    core->BeginScene();
    PushUnlit(0);
    core->SetWorldTransform(nullptr);
    DrawSquare(2.0f, 0.5f, kWhite);
    core->PopRenderState();
    core->EndScene();
    testkit::ReadFront(*device, run);
    ASSERT_EQ(run.pixels.size(), size_t(kSize) * kSize);

    // Where the renderer's own projection puts the square's centre is where the device drew it.
    ProjectedPoint centre;
    bool visible = false;
    core->ProjectToScreen({2, 10, 0}, centre, visible);
    ASSERT_TRUE(visible);
    EXPECT_GT(centre.x, kSize / 2.0f + 4.0f);
    const uint32_t x = uint32_t(std::lround(centre.x));
    const uint32_t y = uint32_t(std::lround(centre.y));
    EXPECT_TRUE(testkit::Near(run.At(x, y), kWhite)) << std::hex << run.At(x, y);
    // A mirrored picture would have the white square here. The offset of more than 4 pixels asked
    // for above keeps this sample apart from the first one.
    EXPECT_TRUE(testkit::Near(run.At(kSize - x, y), RenderCore::kDefaultClearColor)) << "not mirrored";
    EXPECT_TRUE(testkit::Near(run.At(kSize / 2, kSize / 2), RenderCore::kDefaultClearColor));
}

TEST_F(RenderCoreGlTest, ClearToFogFillsOnlyTheViewport)
{
    // Black has to cover the target before the viewport shrinks, since the later clear stays
    // within the viewport.
    core->ClearTarget(kBlack);
    // Both corners are inclusive: rows and columns 16 to 47 are filled, so 15 and 48 are the first
    // ones outside.
    core->SetViewport(16, 16, 47, 47);
    core->ClearToFog();
    testkit::ReadFront(*device, run);
    ASSERT_EQ(run.pixels.size(), size_t(kSize) * kSize);
    for (uint32_t inside : {16u, 32u, 47u})
        EXPECT_TRUE(testkit::Near(run.At(inside, inside), RenderCore::kDefaultClearColor)) << inside;
    for (uint32_t outside : {4u, 15u, 48u, 60u})
        EXPECT_TRUE(testkit::Near(run.At(outside, outside), kBlack)) << outside;
}

TEST_F(RenderCoreGlTest, APushedAlphaBlockBlendsByTheTextureFactorsAlpha)
{
    core->BeginScene();
    PushUnlit(RS_ALPHA | RS_TFACTOR, 0x80FFFFFF);
    // Colour comes from the vertices, alpha from the texture factor's 0x80. The vertices' own
    // alpha is 0xFF, so taking alpha from them would leave the square solid white.
    run(device->SetTextureStageState(0, platform::StageStateId::ColorOp, platform::kOpSelectArg1));
    run(device->SetTextureStageState(0, platform::StageStateId::ColorArg1, platform::kArgDiffuse));
    run(device->SetTextureStageState(0, platform::StageStateId::AlphaOp, platform::kOpSelectArg1));
    run(device->SetTextureStageState(0, platform::StageStateId::AlphaArg1, platform::kArgTFactor));
    core->SetWorldTransform(nullptr);
    DrawSquare(0.0f, 3.0f, kWhite);
    core->PopRenderState();
    core->EndScene();
    testkit::ReadFront(*device, run);
    ASSERT_EQ(run.pixels.size(), size_t(kSize) * kSize);

    // White at 128/255 over the clear colour 0x6574D5.
    const auto blend = [](int over, int under) {
        // For red, 255 over 0x65 (101) gives (255 * 128 + 101 * 127) / 255 = 178.3, rounded to
        // 178. All three channels together make 0xFFB2BAEA.
        return int(std::lround((over * 128 + under * 127) / 255.0));
    };
    const uint32_t expected = 0xFF000000 | uint32_t(blend(255, 0x65)) << 16 |
                              uint32_t(blend(255, 0x74)) << 8 | uint32_t(blend(255, 0xD5));
    EXPECT_TRUE(testkit::Near(run.At(kSize / 2, kSize / 2), expected, 3))
        << std::hex << run.At(kSize / 2, kSize / 2) << " " << expected;
    EXPECT_TRUE(testkit::Near(run.At(1, 1), RenderCore::kDefaultClearColor)) << "outside the square";
}

} // namespace
