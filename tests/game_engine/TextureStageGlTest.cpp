// What a texture-stage record from the compiled list draws, read back from the GL device.
#include "game_engine/core/EngineCommandParser.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/render/TextureStage.h"
#include "game_engine/render/TextureStageFactory.h"

#include "KeywordListFiles.h"
#include "testkit/GlTestDevice.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using testkit::kSize;

// The fields lie in the order kScreenFvf names them: position with rhw, diffuse colour, one pair
// of texture coordinates. The draw passes sizeof(ScreenVertex) as its stride, so a field added or
// moved here must be matched in the format.
struct ScreenVertex {
    float x, y, z, rhw;
    uint32_t colour;
    float u, v;
};
constexpr uint32_t kScreenFvf = platform::kFvfXyzRhw | platform::kFvfDiffuse | platform::kFvfTex1;

TEST(TextureStageGlTest, AScrolledTextureModulatedByTheComplementShowsThePredictedColours)
{
    // Locals are destroyed in reverse order, so the memory manager outlives the parser, the list
    // files and the factory declared after it.
    MyMem memory{1 << 20, {0, 0, 0, 0, 0, 0, 0, 0, 0}};
    EngineCommandParser parser;
    testkit::KeywordListFiles files;
    files.Compile("stages", "sc_begin",
                  "sc_begin tinted\n"
                  "sc_colorop modulate\nsc_colorarg1 texture\nsc_colorarg2 complement\n"
                  "sc_alphaop selectarg1\nsc_alphaarg1 tfactor\n"
                  "sc_magfilter point\nsc_minfilter point\nsc_mipfilter none\n"
                  "sc_texturetransformflags count2\nsc_texgen 0.5 0 0 0 0 0\n"
                  "sc_end\n");
    TextureStageFactory factory;
    TextureStage* stage = factory.GetStage(InternedName("tinted"));
    ASSERT_NE(stage, nullptr);

    auto device = testkit::MakeGlDevice();
    ASSERT_TRUE(device);
    // Run serves twice: each device call's result passes through it, and at the end ReadFront
    // stores the pixels in it.
    testkit::Run run;
    RenderCore core;
    core.SetDevice(device.get());

    // Two texels side by side: red-ish on the left, blue-ish on the right.
    constexpr uint32_t kLeft = 0xFFF08020;
    constexpr uint32_t kRight = 0xFF2080F0;
    platform::Texture* texture = nullptr;
    ASSERT_EQ(
        run(device->CreateTexture(2, 1, 1, 0, platform::Format::A8R8G8B8, platform::Pool::Managed, &texture)),
        platform::kGfxOk);
    platform::LockedRect rect;
    ASSERT_EQ(run(texture->LockRect(0, rect, 0)), platform::kGfxOk);
    const uint32_t texels[2] = {kLeft, kRight};
    std::memcpy(rect.bits, texels, sizeof(texels));
    run(texture->UnlockRect(0));

    // One second at half a texture per second: the texels trade places.
    ++RenderCounters::frame;
    // 0.5 textures per second for 1 second moves u by 0.5, one whole texel of the two. The left
    // half's u of 0.25 then reads 0.75, the right texel; the right half's 0.75 becomes 1.25 and
    // wraps to 0.25, the left texel.
    core.SetFrameTime(1.0f);
    run(device->SetRenderState(platform::RenderStateId::Lighting, 0));
    run(device->SetRenderState(platform::RenderStateId::CullMode, platform::kCullNone));
    run(device->SetRenderState(platform::RenderStateId::ZEnable, 0));
    run(device->SetTexture(0, texture));
    // With no previous record every state is sent, and with no material or instance overrides the
    // result must be exact.
    EXPECT_TRUE(stage->Apply(device.get(), 0, nullptr, nullptr, nullptr, 0));
    // Stage 1 is switched off so that the output of stage 0 is the final colour.
    run(device->SetTextureStageState(1, platform::StageStateId::ColorOp, platform::kOpDisable));

    constexpr uint32_t kDiffuse = 0xFF406080; // its complement is (0xBF, 0x9F, 0x7F)
    const auto s = float(kSize);
    // Strip order: top left, top right, bottom left, bottom right, so two triangles cover the
    // whole target.
    const ScreenVertex quad[4] = {{0, 0, 0.5f, 1, kDiffuse, 0, 0},
                                  {s, 0, 0.5f, 1, kDiffuse, 1, 0},
                                  {0, s, 0.5f, 1, kDiffuse, 0, 1},
                                  {s, s, 0.5f, 1, kDiffuse, 1, 1}};
    run(device->BeginScene());
    run(device->SetVertexFormat(kScreenFvf));
    run(device->DrawPrimitiveUP(platform::PrimitiveType::TriangleStrip, 2, quad, sizeof(ScreenVertex)));
    run(device->EndScene());
    testkit::ReadFront(*device, run);
    ASSERT_EQ(run.pixels.size(), size_t(kSize) * kSize);

    // Predicts texel times complement for each colour channel, with alpha fixed at 0xFF. For
    // kLeft, red is 240 * 191 / 255 = 180, green 128 * 159 / 255 = 80 and blue 32 * 127 / 255 =
    // 16, giving 0xFFB45010.
    const auto modulated = [](uint32_t texel) {
        uint32_t out = 0xFF000000;
        for (int shift : {0, 8, 16}) {
            const uint32_t complement = 255 - ((kDiffuse >> shift) & 0xFF);
            out |= uint32_t(std::lround(((texel >> shift) & 0xFF) * complement / 255.0)) << shift;
        }
        return out;
    };
    // The samples sit in the middle of each half, far from the edge where the two texels meet.
    const uint32_t left = run.At(kSize / 4, kSize / 2);
    const uint32_t right = run.At(3 * kSize / 4, kSize / 2);
    EXPECT_TRUE(testkit::Near(left, modulated(kRight), 3)) << std::hex << left << " " << modulated(kRight);
    EXPECT_TRUE(testkit::Near(right, modulated(kLeft), 3)) << std::hex << right << " " << modulated(kLeft);
    // The stage lets go of the texture before the test drops its own reference.
    run(device->SetTexture(0, nullptr));
    texture->Release();
}

} // namespace
