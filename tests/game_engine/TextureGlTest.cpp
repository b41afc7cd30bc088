// What a texture from the texture factory draws on the GL device, read back: a DXT1 file held compressed
// and, with the renderer told the device lacks DXT1, decoded; both must show the same texels.
#include "game_engine/core/MyMemPools.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/render/Texture.h"
#include "game_engine/render/TextureFactory.h"
#include "game_engine/render/TextureReuseCache.h"

#include "testkit/DdsBuilder.h"
#include "testkit/GlTestDevice.h"
#include "testkit/RecordingEngineHost.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using platform::Format;
using testkit::kSize;

struct ScreenVertex {
    float x, y, z, rhw;
    uint32_t colour;
    float u, v;
};
constexpr uint32_t kScreenFvf = platform::kFvfXyzRhw | platform::kFvfDiffuse | platform::kFvfTex1;

constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kBlue = 0x0000FF;

// An 8x8 DXT1 file (three levels): texel (x, y) is red where x + y is even, blue elsewhere, in every block.
std::string CheckerFile()
{
    // Colour 0 pure red, colour 1 pure blue (5:6:5); index 0 picks red, 1 blue, two bits per texel.
    uint8_t block[8] = {0x00, 0xF8, 0x1F, 0x00};
    for (int row = 0; row < 4; ++row)
        block[4 + row] = row % 2 == 0 ? 0x44 : 0x11; // indices 0,1,0,1 or 1,0,1,0
    std::vector<uint8_t> file = testkit::DdsHeader(Format::Dxt1, 8, 8, 3);
    testkit::AppendMipChain(file, Format::Dxt1, 8, 8, 3, block);
    return std::string(file.begin(), file.end());
}

class TextureGlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        device = testkit::MakeGlDevice();
        ASSERT_TRUE(device);
        ASSERT_TRUE(device->HasS3tc()) << "Mesa holds DXT textures compressed";
        RenderCounters::frame = 0;
        core = std::make_unique<RenderCore>();
        core->SetDevice(device.get());
        factory = std::make_unique<TextureFactory>();
        host.files["checker.dds"] = CheckerFile();
    }
    void TearDown() override
    {
        factory.reset();
        TextureReuseCache::Get().Clear();
        core.reset();
    }

    // Draws the texture over the whole screen and reads the picture back.
    testkit::Run Draw(Texture* texture)
    {
        const auto s = float(kSize);
        const ScreenVertex quad[4] = {{0, 0, 0.5f, 1, 0xFFFFFFFF, 0, 0},
                                      {s, 0, 0.5f, 1, 0xFFFFFFFF, 1, 0},
                                      {0, s, 0.5f, 1, 0xFFFFFFFF, 0, 1},
                                      {s, s, 0.5f, 1, 0xFFFFFFFF, 1, 1}};
        testkit::Run run;
        run(device->SetVertexFormat(kScreenFvf));
        run(device->Clear(platform::kClearTarget, 0xFF00FF00, 1.0f, 0));
        run(device->BeginScene());
        texture->SetOnStage(device.get(), 0);
        run(device->DrawPrimitiveUP(platform::PrimitiveType::TriangleStrip, 2, quad, sizeof(ScreenVertex)));
        run(device->EndScene());
        testkit::ReadFront(*device, run);
        device->SetTexture(0, nullptr);
        return run;
    }

    // Every texel's centre on screen (eight pixels a texel) shows the checker.
    void ExpectChecker(const testkit::Run& run)
    {
        ASSERT_EQ(run.pixels.size(), size_t(kSize) * kSize);
        for (uint32_t y = 0; y < 8; ++y)
            for (uint32_t x = 0; x < 8; ++x) {
                const uint32_t pixel = run.At(x * 8 + 4, y * 8 + 4);
                EXPECT_TRUE(testkit::Near(pixel, (x + y) % 2 == 0 ? kRed : kBlue))
                    << "texel " << x << "," << y << ": " << std::hex << pixel;
            }
    }

    Format LevelFormat(Texture* texture)
    {
        platform::SurfaceDesc desc;
        texture->high->GetLevelDesc(0, desc);
        return desc.format;
    }

    MyMem memory{1 << 22, {0, 0, 0, 0, 0, 0, 16, 0, 0}};
    std::unique_ptr<platform::GlDevice> device;
    std::unique_ptr<RenderCore> core;
    testkit::RecordingEngineHost host;
    std::unique_ptr<TextureFactory> factory;
};

TEST_F(TextureGlTest, Dxt1TexturesDrawTheSameTexelsNativelyAndDecoded)
{
    ASSERT_EQ(core->passFlags & RenderCore::kNoDxt1, 0u);
    Texture* native = factory->GetTexture(InternedName("checker"));
    ExpectChecker(Draw(native));
    ASSERT_NE(native->high, nullptr);
    EXPECT_EQ(LevelFormat(native), Format::Dxt1);
    factory->DeleteTexture("checker");
    TextureReuseCache::Get().Clear();

    core->passFlags |= RenderCore::kNoDxt1;
    Texture* decoded = factory->GetTexture(InternedName("checker"));
    ExpectChecker(Draw(decoded));
    ASSERT_NE(decoded->high, nullptr);
    EXPECT_EQ(LevelFormat(decoded), Format::A8R8G8B8);
    EXPECT_EQ(decoded->highType, 20) << "the ARGB8 type of its size";
}

} // namespace
