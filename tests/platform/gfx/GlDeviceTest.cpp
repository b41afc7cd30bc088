// The GL device's fixed-function details: culling, stage combiners, coordinate transforms, lights,
// buffers, resets, formats and what it reports it cannot do.
#include "platform/gfx/gl/GlDevice.h"
#include "platform/gfx/gl/GlSystem.h"

#include "testkit/GlTestDevice.h"
#include "testkit/OffscreenDisplay.h"

#include <SDL2/SDL.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

using namespace platform;
using testkit::kSize;
using testkit::Near;

namespace {

// Draws small shapes on a GL device, reads the front image back and compares chosen pixels with
// colours worked out by hand. The fixture gives each test a new, cleared device set up for
// screen-space vertices. A test then changes states, draws through `DrawScreen` or its own scene,
// and looks at the result with `Picture` or `Centre`. States stay set between draws, so tests that
// loop over cases set again or clear whatever the last case touched. The closing tests create
// their devices through `GlSystem` instead, once without a window and once with an SDL window.
struct ScreenVertex {
    float x, y, z, rhw;
    uint32_t color;
    float u, v;
};
// Must describe `ScreenVertex` field by field, because draws hand the raw memory to the device:
// four position floats, a colour and one (u, v) pair, 28 bytes in all. Positions that carry rhw
// are already in pixels, so matrices and lighting do not touch them.
constexpr uint32_t kScreenFvf = kFvfXyzRhw | kFvfDiffuse | kFvfTex1;

// Vertex for tests that need the transform and lighting stages. With the matrices left at their
// defaults, x and y from -1 to 1 span the screen with y pointing up, the opposite of
// `ScreenVertex`, whose y grows downwards.
struct NormalVertex {
    float x, y, z, nx, ny, nz;
    uint32_t color;
};
// Follows the field order of `NormalVertex`: position, normal, then colour. It has no texture
// coordinates, so a test that samples a texture with it must have them generated.
constexpr uint32_t kNormalFvf = kFvfXyz | kFvfNormal | kFvfDiffuse;

// The whole screen as two triangles, clockwise on screen, texture (0, 0) at the top left.
void FullScreen(ScreenVertex out[4], uint32_t color)
{
    const auto s = float(kSize);
    // The order suits a two-triangle strip: 0, 1, 2 and then the triangle on 1, 2, 3. Depth 0.5
    // lies in front of the cleared depth of 1, and an rhw of 1 at every corner keeps interpolation
    // free of perspective.
    out[0] = {0, 0, 0.5f, 1, color, 0, 0};
    out[1] = {s, 0, 0.5f, 1, color, 1, 0};
    out[2] = {0, s, 0.5f, 1, color, 0, 1};
    out[3] = {s, s, 0.5f, 1, color, 1, 1};
}

// Fixture that googletest builds anew for each test, so neither device states nor resources carry
// over from one test to the next.
class GlDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        device_ = testkit::MakeGlDevice();
        // A fatal failure here makes googletest skip the test body, so no test goes on to use a
        // null device.
        ASSERT_TRUE(device_);
        d().Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1, 0);
        d().SetVertexFormat(kScreenFvf);
    }
    // Runs while `device_` is still alive, since the members are destroyed only after it, so
    // resources are let go before the device that made them.
    void TearDown() override
    {
        for (GfxResource* r : owned_)
            r->Release();
        owned_.clear();
    }
    GlDevice& d() { return *device_; }

    // Makes a one-level managed texture from `texels`, which must hold at least w * h entries, row
    // by row from the top. The reference goes into `owned_`, so callers use the returned pointer
    // without releasing it.
    Texture* MakeTexture(uint32_t w, uint32_t h, const std::vector<uint32_t>& texels)
    {
        Texture* texture = nullptr;
        EXPECT_EQ(d().CreateTexture(w, h, 1, 0, Format::A8R8G8B8, Pool::Managed, &texture), kGfxOk);
        LockedRect rect;
        EXPECT_EQ(texture->LockRect(0, rect, 0), kGfxOk);
        // Rows are copied one at a time because the locked pitch is the device's choice and may be
        // larger than the w * 4 bytes of a row.
        for (uint32_t y = 0; y < h; ++y)
            std::memcpy(static_cast<uint8_t*>(rect.bits) + size_t(y) * rect.pitch, &texels[size_t(y) * w],
                        w * 4);
        texture->UnlockRect(0);
        owned_.push_back(texture);
        return texture;
    }
    // Opens and closes a scene of its own and needs `kScreenFvf` as the current vertex format.
    // `SetUp` selects it, but a test that has changed the format or reset the device must select
    // it again first. With the default white, modulating by the diffuse colour leaves a texture's
    // colours as they are.
    void DrawScreen(uint32_t color = 0xFFFFFFFF)
    {
        ScreenVertex quad[4];
        FullScreen(quad, color);
        d().BeginScene();
        EXPECT_EQ(d().DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, quad, sizeof(ScreenVertex)), kGfxOk);
        d().EndScene();
    }
    // Reads the whole front image back. Each call is a new readback, so tests that check several
    // pixels keep the result in a variable.
    testkit::Run Picture()
    {
        testkit::Run run;
        testkit::ReadFront(d(), run);
        EXPECT_EQ(run.pixels.size(), size_t(kSize) * kSize);
        if (run.pixels.empty())
            run.pixels.assign(size_t(kSize) * kSize, 0);
        return run;
    }
    // Drops the alpha byte, so expected values are plain 0xRRGGBB.
    uint32_t Centre() { return Picture().At(kSize / 2, kSize / 2) & 0xFFFFFF; }

    std::unique_ptr<GlDevice> device_;
    // One reference per entry, released in `TearDown`. A resource that a test releases itself must
    // stay out of this list, or it would be released twice.
    std::vector<GfxResource*> owned_;
};

TEST_F(GlDeviceTest, CullModesFollowTheWindingSeenOnScreen)
{
    // From the top left to the top right to the bottom left is clockwise when y grows downwards.
    // The triangle covers the upper left half of the screen, which includes the tested pixel (10,
    // 10).
    const ScreenVertex clockwise[3] = {{0, 0, 0.5f, 1, 0xFFFFFFFF, 0, 0},
                                       {64, 0, 0.5f, 1, 0xFFFFFFFF, 0, 0},
                                       {0, 64, 0.5f, 1, 0xFFFFFFFF, 0, 0}};
    // Swapping the last two corners reverses the winding but covers the same pixels, so only
    // culling can make the results differ.
    const ScreenVertex counter[3] = {clockwise[0], clockwise[2], clockwise[1]};
    struct Case {
        uint32_t cull;
        const ScreenVertex* triangle;
        bool drawn;
    } cases[] = {{kCullCounterClockwise, clockwise, true},
                 {kCullCounterClockwise, counter, false},
                 {kCullClockwise, clockwise, false},
                 {kCullClockwise, counter, true},
                 {kCullNone, counter, true}};
    for (const Case& c : cases) {
        // Without this, the white left by a drawn case would still be there when a culled case is
        // checked.
        d().Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1, 0);
        d().SetRenderState(RenderStateId::CullMode, c.cull);
        d().BeginScene();
        d().DrawPrimitiveUP(PrimitiveType::TriangleList, 1, c.triangle, sizeof(ScreenVertex));
        d().EndScene();
        EXPECT_EQ(Picture().At(10, 10) & 0xFFFFFF, c.drawn ? 0xFFFFFFu : 0u) << "cull " << c.cull;
    }
}

// Diffuse 0x804020 (alpha 0xFF), texture 0x4080C0 (alpha 0x40), factor 0xC0C0C0 (alpha 0x80).
TEST_F(GlDeviceTest, StageOperationsCombineTheirArguments)
{
    // A single texel gives the same colour at every coordinate, so the filter and the exact
    // sampling position cannot affect the result.
    Texture* texture = MakeTexture(1, 1, {0x404080C0});
    // Expected values are worked out per channel on a 0 to 255 scale. Red under modulate is 0x40 *
    // 0x80 / 255 = 0x20, and under subtract 0x40 - 0x80 stops at 0. Blending by a factor alpha of
    // about one half gives (0x40 + 0x80) / 2 = 0x60. Multiply-add is Arg0 + Arg1 * Arg2, so 0xC0 +
    // 0x20 = 0xE0. Lerp weighs Arg1 against Arg2 by Arg0: 0.25 * 0xC0 + 0.75 * 0x80 = 0x90.
    struct Case {
        const char* name;
        std::function<void(Device&)> setUp;
        uint32_t expected;
    } cases[] = {
        {"modulate texture by diffuse", [](Device&) {}, 0x202018},
        {"add", [](Device& d) { d.SetTextureStageState(0, StageStateId::ColorOp, kOpAdd); }, 0xC0C0E0},
        {"subtract", [](Device& d) { d.SetTextureStageState(0, StageStateId::ColorOp, kOpSubtract); },
         0x0040A0},
        {"modulate 2x", [](Device& d) { d.SetTextureStageState(0, StageStateId::ColorOp, kOpModulate2x); },
         0x404030},
        {"factor",
         [](Device& d) {
             d.SetTextureStageState(0, StageStateId::ColorOp, kOpSelectArg1);
             d.SetTextureStageState(0, StageStateId::ColorArg1, kArgTFactor);
         },
         0xC0C0C0},
        {"complement",
         [](Device& d) {
             d.SetTextureStageState(0, StageStateId::ColorOp, kOpSelectArg1);
             d.SetTextureStageState(0, StageStateId::ColorArg1, kArgTexture | kArgComplement);
         },
         0xBF7F3F},
        {"alpha replicate",
         [](Device& d) {
             d.SetTextureStageState(0, StageStateId::ColorOp, kOpSelectArg1);
             d.SetTextureStageState(0, StageStateId::ColorArg1, kArgTexture | kArgAlphaReplicate);
         },
         0x404040},
        {"blend by factor alpha",
         [](Device& d) { d.SetTextureStageState(0, StageStateId::ColorOp, kOpBlendFactorAlpha); }, 0x606070},
        {"multiply-add",
         [](Device& d) {
             d.SetTextureStageState(0, StageStateId::ColorOp, kOpMultiplyAdd);
             d.SetTextureStageState(0, StageStateId::ColorArg0, kArgTFactor);
         },
         0xE0E0D8},
        {"lerp by texture",
         [](Device& d) {
             d.SetTextureStageState(0, StageStateId::ColorOp, kOpLerp);
             d.SetTextureStageState(0, StageStateId::ColorArg0, kArgTexture);
             d.SetTextureStageState(0, StageStateId::ColorArg1, kArgTFactor);
         },
         0x908098},
        {"temporary register feeds the next stage",
         [](Device& d) {
             d.SetTextureStageState(0, StageStateId::ColorOp, kOpSelectArg1);
             d.SetTextureStageState(0, StageStateId::ColorArg1, kArgTFactor);
             // Stage 0 writes the factor to the temporary register, so the current colour is still
             // the diffuse when stage 1 starts. Stage 1 multiplies the two: 0xC0 * 0x80 / 255 =
             // 0x60 in red. Had stage 0 overwritten the current colour, the product would be the
             // factor squared.
             d.SetTextureStageState(0, StageStateId::ResultArg, kArgTemp);
             d.SetTextureStageState(1, StageStateId::ColorOp, kOpModulate);
             d.SetTextureStageState(1, StageStateId::ColorArg1, kArgTemp);
             d.SetTextureStageState(1, StageStateId::ColorArg2, kArgCurrent);
             d.SetTextureStageState(1, StageStateId::AlphaOp, kOpSelectArg1);
             d.SetTextureStageState(1, StageStateId::AlphaArg1, kArgCurrent);
         },
         0x603018},
    };
    d().SetRenderState(RenderStateId::TextureFactor, 0x80C0C0C0);
    for (const Case& c : cases) {
        d().SetTexture(0, texture);
        // Puts both stages that the cases use back to their defaults before the case applies its
        // own settings. Otherwise stage 1, switched on by the temporary register case, would stay
        // on for any case added after it.
        for (uint32_t stage = 0; stage < 2; ++stage)
            for (uint32_t s = 1; s < kStageStateCount; ++s)
                d().SetTextureStageState(stage, static_cast<StageStateId>(s), DefaultStageState(stage, s));
        c.setUp(d());
        DrawScreen(0xFF804020);
        // Read once and kept, so the failure message prints the very value that was compared.
        const uint32_t actual = Centre();
        EXPECT_TRUE(Near(actual, c.expected)) << c.name << ": " << std::hex << actual;
    }
}

TEST_F(GlDeviceTest, UnsupportedOperationDrawsItsNearestFormAndIsReportedOnce)
{
    std::vector<std::string> lines;
    d().SetDiagnosticHandler([&](const std::string& line) { lines.push_back(line); });
    d().SetTextureStageState(0, StageStateId::ColorOp, kOpBumpEnvMap);
    // Two identical draws, because the report must come once for the operation and not once per
    // draw. The colour is checked too: no texture is bound, and what reaches the screen is the
    // diffuse colour.
    DrawScreen(0xFF336699);
    DrawScreen(0xFF336699);
    EXPECT_TRUE(Near(Centre(), 0x336699)) << "the current colour passes on";
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_THAT(lines[0], ::testing::HasSubstr("bump"));
}

TEST_F(GlDeviceTest, TwoCoordinateTransformTakesTheTranslationFromTheThirdRow)
{
    Texture* texture = MakeTexture(2, 1, {0xFFFF0000, 0xFF00FF00});
    d().SetTexture(0, texture);
    d().SetTextureStageState(0, StageStateId::ColorOp, kOpSelectArg1);
    Matrix4 shift;
    // At column 16, u is about 0.25 and becomes 0.75, the green second texel. At column 48, u is
    // about 0.75 and becomes 1.25, which wraps round to 0.25 and the red first texel. Both land
    // close to a texel's centre, so filtering hardly mixes the two colours. Without the shift the
    // colours would be the other way round.
    shift.m[2][0] = 0.5f; // (u, v, 1) picks up the third row
    d().SetTransform(TransformId::Texture0, shift);
    d().SetTextureStageState(0, StageStateId::TextureTransformFlags, kTexTransformCount2);
    DrawScreen();
    const testkit::Run run = Picture();
    EXPECT_TRUE(Near(run.At(16, 32), 0x00FF00)) << std::hex << run.At(16, 32);
    EXPECT_TRUE(Near(run.At(48, 32), 0xFF0000)) << std::hex << run.At(48, 32);
}

TEST_F(GlDeviceTest, CameraSpaceNormalGeneratesCoordinates)
{
    // The normal (0.75, 0, 0) becomes coordinates (0.75, 0): the second texel, where set 0 would give u = 0.
    Texture* texture = MakeTexture(2, 1, {0xFFFF0000, 0xFF00FF00});
    d().SetTexture(0, texture);
    d().SetTextureStageState(0, StageStateId::ColorOp, kOpSelectArg1);
    d().SetTextureStageState(0, StageStateId::TexCoordIndex, kTexGenCameraSpaceNormal);
    // Clamping keeps a generated coordinate at or beyond 1 on the last texel instead of letting it
    // wrap round to the first.
    d().SetTextureStageState(0, StageStateId::AddressU, kAddressClamp);
    // The normal serves only as the source of coordinates here. Without lighting, the white vertex
    // colour goes straight to the stage.
    d().SetRenderState(RenderStateId::Lighting, 0);
    d().SetVertexFormat(kNormalFvf);
    const NormalVertex quad[4] = {{-1, 1, 0.5f, 0.75f, 0, 0, 0xFFFFFFFF},
                                  {1, 1, 0.5f, 0.75f, 0, 0, 0xFFFFFFFF},
                                  {-1, -1, 0.5f, 0.75f, 0, 0, 0xFFFFFFFF},
                                  {1, -1, 0.5f, 0.75f, 0, 0, 0xFFFFFFFF}};
    d().BeginScene();
    d().DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, quad, sizeof(NormalVertex));
    d().EndScene();
    const testkit::Run run = Picture();
    EXPECT_TRUE(Near(run.At(16, 32), 0x00FF00)) << std::hex << run.At(16, 32);
}

// A quad facing the camera at depth 0.5, lit by a spot light 1 unit in front of it.
uint32_t SpotLitPixel(GlDevice& d, uint32_t x, float theta, float phi, float falloff)
{
    Light spot;
    spot.type = LightType::Spot;
    spot.diffuse = {1, 1, 1, 1};
    spot.position = {0, 0, -0.5f};
    spot.direction = {0, 0, 1};
    // The quad's far corners are less than 2 units away, well inside the range, and the constant
    // attenuation of 1 removes any fading with distance. Only the cone and the angle of the
    // surface shape the brightness.
    spot.range = 10;
    spot.attenuation0 = 1;
    spot.theta = theta;
    spot.phi = phi;
    spot.falloff = falloff;
    Material material;
    material.diffuse = {1, 1, 1, 1};
    d.SetLight(0, spot);
    d.LightEnable(0, true);
    d.SetMaterial(material);
    // Makes the white material the diffuse source instead of the vertex colours.
    d.SetRenderState(RenderStateId::ColorVertex, 0);
    d.SetVertexFormat(kNormalFvf);
    d.Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1, 0);
    // 32 x 32 grid so that per-vertex lighting follows the cone closely.
    std::vector<NormalVertex> v;
    constexpr int n = 32;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            for (auto [di, dj] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 0}, {1, 1}, {0, 1}}) {
                const float px = -1 + 2.0f * float(i + di) / n, py = 1 - 2.0f * float(j + dj) / n;
                v.push_back({px, py, 0.5f, 0, 0, -1, 0xFFFFFFFF});
            }
    d.BeginScene();
    d.DrawPrimitiveUP(PrimitiveType::TriangleList, uint32_t(v.size() / 3), v.data(), sizeof(NormalVertex));
    d.EndScene();
    testkit::Run run;
    testkit::ReadFront(d, run);
    return run.pixels.empty() ? 0 : run.At(x, kSize / 2);
}

TEST_F(GlDeviceTest, SpotLightConeAndFalloff)
{
    // Pixel x sees the quad point (x / 32 - 1, 0, 1): cone angles from the light are atan of that.
    const float inner = 2 * std::atan(0.3f), outer = 2 * std::atan(0.7f);
    EXPECT_EQ(testkit::Channel(SpotLitPixel(d(), 32, inner, outer, 1), 0), 255) << "inside the inner cone";
    EXPECT_EQ(testkit::Channel(SpotLitPixel(d(), 60, inner, outer, 1), 0), 0) << "outside the outer cone";
    // Half way between the cones (x = 0.5): factor ((rho - cos(phi/2)) / (cos(theta/2) - cos(phi/2)))^falloff
    // times N.L = rho.
    const float rho = 1 / std::sqrt(1.25f);
    const float cosInner = std::cos(inner / 2), cosOuter = std::cos(outer / 2);
    for (float falloff : {1.0f, 2.0f}) {
        // With rho = 0.894, cosInner = 0.958 and cosOuter = 0.819 the cone factor is about 0.543.
        // That gives about 124 for falloff 1 and about 67 for falloff 2, far enough apart for the
        // tolerance of 6 to tell them apart.
        const float expected = std::pow((rho - cosOuter) / (cosInner - cosOuter), falloff) * rho * 255;
        EXPECT_NEAR(testkit::Channel(SpotLitPixel(d(), 48, inner, outer, falloff), 0), expected, 6)
            << "falloff " << falloff;
    }
}

TEST_F(GlDeviceTest, LightingWithoutLightsGivesMaterialAmbientTimesGlobalAmbient)
{
    Material material;
    // The values are 0x8C, 0x66 and 0x35 as fractions of 255. With a white global ambient they
    // come back unchanged, which is the colour expected at the end.
    material.ambient = {140 / 255.0f, 102 / 255.0f, 53 / 255.0f, 1};
    material.diffuse = {0, 0, 0, 1};
    d().SetMaterial(material);
    d().SetRenderState(RenderStateId::Ambient, 0xFFFFFFFF);
    d().SetRenderState(RenderStateId::ColorVertex, 0);
    // Neither a normal nor a colour is in this format: the ambient term needs no normal, and the
    // colour has to come from the material. Each vertex is five floats, hence the stride of 20
    // bytes below.
    d().SetVertexFormat(kFvfXyz | kFvfTex1);
    const float quad[4][5] = {
        {-1, 1, 0.5f, 0, 0}, {1, 1, 0.5f, 1, 0}, {-1, -1, 0.5f, 0, 1}, {1, -1, 0.5f, 1, 1}};
    d().BeginScene();
    d().DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, quad, 20);
    d().EndScene();
    EXPECT_TRUE(Near(Centre(), 0x8C6635)) << std::hex << Centre();
}

TEST_F(GlDeviceTest, VertexColourIsTheMaterialWhenColourVertexIsOn)
{
    Light light; // directional, straight into the quad
    light.diffuse = {1, 1, 1, 1};
    d().SetLight(0, light);
    d().LightEnable(0, true);
    d().SetVertexFormat(kNormalFvf);
    // The normals point straight back at the light, so N.L is 1 and the vertex colour should
    // arrive undimmed.
    const NormalVertex quad[4] = {{-1, 1, 0.5f, 0, 0, -1, 0xFF2080C0},
                                  {1, 1, 0.5f, 0, 0, -1, 0xFF2080C0},
                                  {-1, -1, 0.5f, 0, 0, -1, 0xFF2080C0},
                                  {1, -1, 0.5f, 0, 0, -1, 0xFF2080C0}};
    d().BeginScene();
    d().DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, quad, sizeof(NormalVertex));
    d().EndScene();
    EXPECT_TRUE(Near(Centre(), 0x2080C0)) << std::hex << Centre();
    d().SetRenderState(RenderStateId::ColorVertex, 0); // material diffuse is black
    // There is no clear in between, so the black result also shows that the second quad, at the
    // same depth, replaced the first.
    d().BeginScene();
    d().DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, quad, sizeof(NormalVertex));
    d().EndScene();
    EXPECT_TRUE(Near(Centre(), 0)) << std::hex << Centre();
}

TEST_F(GlDeviceTest, SpecularAndNormalisationFollowTheirStates)
{
    // A directional light straight into a quad whose normals are half length; black diffuse material
    // unless a case gives it white.
    Light light;
    light.diffuse = light.specular = {1, 1, 1, 1};
    d().SetLight(0, light);
    d().LightEnable(0, true);
    d().SetRenderState(RenderStateId::ColorVertex, 0);
    d().SetVertexFormat(kNormalFvf);
    // The zero vertex colour must have no effect, since `ColorVertex` is off and the material
    // supplies diffuse and specular.
    const NormalVertex quad[4] = {{-1, 1, 0.5f, 0, 0, -0.5f, 0},
                                  {1, 1, 0.5f, 0, 0, -0.5f, 0},
                                  {-1, -1, 0.5f, 0, 0, -0.5f, 0},
                                  {1, -1, 0.5f, 0, 0, -0.5f, 0}};
    struct Case {
        const char* name;
        bool diffuse, specular, normalize, localViewer;
        // Light and normal are in line, so a half-length normal gives N.L = 0.5 and a diffuse of
        // 128. With power 2 its highlight is 0.5 * 0.5 = 0.25, or 64. For the local viewer, take
        // corner (1, 1, 0.5): the eye direction is (-2/3, -2/3, -1/3), and adding the light's (0,
        // 0, -1) and normalising gives N.H = 0.816, whose square times 255 is 170. The four
        // corners are symmetrical, so the centre has the same value.
        int expected;
    } cases[] = {{"diffuse with short normals", true, false, false, false, 128},
                 {"diffuse with normalised normals", true, false, true, false, 255},
                 {"specular off", false, false, true, false, 0},
                 {"specular on", false, true, true, false, 255},
                 {"specular power of a short normal", false, true, false, false, 64},
                 // Seen from the origin, each corner's halfway vector leans away: (N.H)^2 = 2/3.
                 {"specular with a local viewer", false, true, true, true, 170}};
    for (const Case& c : cases) {
        Material material;
        material.diffuse = c.diffuse ? ColorValue{1, 1, 1, 1} : ColorValue{0, 0, 0, 1};
        material.specular = {1, 1, 1, 1};
        material.power = 2;
        d().SetMaterial(material);
        d().SetRenderState(RenderStateId::SpecularEnable, c.specular);
        d().SetRenderState(RenderStateId::NormalizeNormals, c.normalize);
        d().SetRenderState(RenderStateId::LocalViewer, c.localViewer);
        d().Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1, 0);
        d().BeginScene();
        d().DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, quad, sizeof(NormalVertex));
        d().EndScene();
        EXPECT_NEAR(testkit::Channel(Centre(), 8), c.expected, 2) << c.name;
    }
}

TEST_F(GlDeviceTest, DiscardingLockLeavesEarlierDrawsIntact)
{
    VertexBuffer* vb = nullptr;
    ASSERT_EQ(d().CreateVertexBuffer(4 * sizeof(ScreenVertex), kUsageDynamic | kUsageWriteOnly, kScreenFvf,
                                     Pool::Default, &vb),
              kGfxOk);
    owned_.push_back(vb);
    // Both fills and both draws share one scene, so the first draw may still be waiting when the
    // buffer is locked again. If the second fill reached the memory that draw reads, the red left
    // half would be lost.
    d().BeginScene();
    for (uint32_t i = 0; i < 2; ++i) {
        void* p = nullptr;
        ASSERT_EQ(vb->Lock(0, 0, &p, kLockDiscard), kGfxOk);
        auto* quad = static_cast<ScreenVertex*>(p);
        FullScreen(quad, i == 0 ? 0xFFFF0000 : 0xFF0000FF);
        // Squeezes the quad to half width and moves the second one right by half the screen: red
        // fills the left half, blue the right.
        for (int k = 0; k < 4; ++k)
            quad[k].x = quad[k].x / 2 + float(i * kSize / 2);
        vb->Unlock();
        d().SetStreamSource(0, vb, sizeof(ScreenVertex));
        EXPECT_EQ(d().DrawPrimitive(PrimitiveType::TriangleStrip, 0, 2), kGfxOk);
    }
    d().EndScene();
    const testkit::Run run = Picture();
    EXPECT_TRUE(Near(run.At(16, 32), 0xFF0000)) << std::hex << run.At(16, 32);
    EXPECT_TRUE(Near(run.At(48, 32), 0x0000FF)) << std::hex << run.At(48, 32);
}

TEST_F(GlDeviceTest, IndexedDrawsCheckTheirIndicesAndUseTheBaseVertex)
{
    VertexBuffer* vb = nullptr;
    IndexBuffer* ib = nullptr;
    ASSERT_EQ(
        d().CreateVertexBuffer(8 * sizeof(ScreenVertex), kUsageWriteOnly, kScreenFvf, Pool::Default, &vb),
        kGfxOk);
    ASSERT_EQ(d().CreateIndexBuffer(6 * 2, kUsageWriteOnly, Format::Index16, Pool::Managed, &ib), kGfxOk);
    owned_.push_back(vb);
    owned_.push_back(ib);
    void* p = nullptr;
    vb->Lock(0, 0, &p, 0);
    // Vertices 0 to 3 form a red quad and 4 to 7 a green one in the same place, so the colour
    // shows which base vertex a draw used.
    FullScreen(static_cast<ScreenVertex*>(p), 0xFFFF0000);
    FullScreen(static_cast<ScreenVertex*>(p) + 4, 0xFF00FF00);
    vb->Unlock();
    ib->Lock(0, 0, &p, 0);
    const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    std::memcpy(p, indices, sizeof indices);
    ib->Unlock();
    d().SetStreamSource(0, vb, sizeof(ScreenVertex));
    // The base is added to each index, so indices 0 to 3 fetch vertices 4 to 7, the green quad.
    d().SetIndices(ib, 4);
    d().BeginScene();
    EXPECT_EQ(d().DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 4, 0, 2), kGfxOk);
    EXPECT_EQ(d().DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 3, 0, 2), kGfxInvalidCall)
        << "index 3 lies outside the declared range";
    // With base 5 the four declared vertices would be 5 to 8, but the buffer ends at 7.
    d().SetIndices(ib, 5);
    EXPECT_EQ(d().DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 4, 0, 2), kGfxInvalidCall)
        << "the range runs past the buffer";
    d().EndScene();
    EXPECT_TRUE(Near(Centre(), 0x00FF00)) << std::hex << Centre();
}

// Draws from one bound buffer send only what changed between them: a new world matrix must still move the
// second draw, and indices filled into another buffer in between must not replace the bound ones.
TEST_F(GlDeviceTest, DrawsFromOneBufferFollowWhatChangedBetweenThem)
{
    struct WorldVertex {
        float x, y, z;
        uint32_t color;
    };
    const WorldVertex left[4] = {{-1, 1, 0.5f, 0xFFFF0000},
                                 {0, 1, 0.5f, 0xFFFF0000},
                                 {-1, -1, 0.5f, 0xFFFF0000},
                                 {0, -1, 0.5f, 0xFFFF0000}};
    // Six zero indices make triangles without area. If the second draw picked them up by mistake,
    // it would draw nothing and the right half would stay black.
    const uint16_t quad[6] = {0, 1, 2, 2, 1, 3}, degenerate[6] = {};
    VertexBuffer* vb = nullptr;
    IndexBuffer* bound = nullptr;
    IndexBuffer* other = nullptr;
    ASSERT_EQ(d().CreateVertexBuffer(sizeof left, kUsageWriteOnly, kFvfXyz | kFvfDiffuse, Pool::Managed, &vb),
              kGfxOk);
    ASSERT_EQ(d().CreateIndexBuffer(sizeof quad, kUsageWriteOnly, Format::Index16, Pool::Managed, &bound),
              kGfxOk);
    ASSERT_EQ(d().CreateIndexBuffer(sizeof quad, kUsageWriteOnly, Format::Index16, Pool::Managed, &other),
              kGfxOk);
    owned_.insert(owned_.end(), {vb, bound, other});
    void* p = nullptr;
    vb->Lock(0, 0, &p, 0);
    std::memcpy(p, left, sizeof left);
    vb->Unlock();
    bound->Lock(0, 0, &p, 0);
    std::memcpy(p, quad, sizeof quad);
    bound->Unlock();
    d().SetRenderState(RenderStateId::Lighting, 0);
    d().SetRenderState(RenderStateId::CullMode, kCullNone);
    d().SetVertexFormat(kFvfXyz | kFvfDiffuse);
    d().SetStreamSource(0, vb, sizeof(WorldVertex));
    d().SetIndices(bound, 0);
    d().BeginScene();
    EXPECT_EQ(d().DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 4, 0, 2), kGfxOk);
    // Filling `other` between the draws without binding it is the point of the test: `bound` must
    // still supply the second draw's indices.
    other->Lock(0, 0, &p, 0);
    std::memcpy(p, degenerate, sizeof degenerate);
    other->Unlock();
    Matrix4 moved;
    // Vectors are rows here, so the translation sits in the fourth row. The quad's x range of -1
    // to 0 becomes 0 to 1, the right half.
    moved.m[3][0] = 1; // one half-screen to the right
    d().SetTransform(TransformId::World, moved);
    EXPECT_EQ(d().DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 4, 0, 2), kGfxOk);
    d().EndScene();
    const testkit::Run run = Picture();
    // Red on the left shows that the first draw kept the old matrix, and red on the right that the
    // second used the new one.
    EXPECT_TRUE(Near(run.At(16, 32), 0xFF0000)) << std::hex << run.At(16, 32);
    EXPECT_TRUE(Near(run.At(48, 32), 0xFF0000)) << std::hex << run.At(48, 32);
}

TEST_F(GlDeviceTest, ResetNeedsDefaultResourcesGoneAndKeepsManagedOnes)
{
    Texture* managed = MakeTexture(1, 1, {0xFF00FFFF});
    VertexBuffer* vb = nullptr;
    ASSERT_EQ(d().CreateVertexBuffer(64, 0, 0, Pool::Default, &vb), kGfxOk);
    PresentParams params = testkit::TestScreen();
    EXPECT_EQ(d().Reset(params), kGfxInvalidCall);
    // Released here and not through `owned_`, because the reset can only succeed once the buffer
    // is gone.
    vb->Release();
    ASSERT_EQ(d().Reset(params), kGfxOk);
    // Starts at 0, so a query that wrote nothing could not pass for the expected 1.
    uint32_t lighting = 0;
    d().GetRenderState(RenderStateId::Lighting, lighting);
    EXPECT_EQ(lighting, 1u) << "states return to their defaults";
    // The reset undid what `SetUp` prepared, so the vertex format and the clear are needed again
    // before drawing. The texture is not filled again: its texel must have survived.
    d().SetVertexFormat(kScreenFvf);
    d().Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1, 0);
    d().SetTexture(0, managed);
    DrawScreen();
    EXPECT_TRUE(Near(Centre(), 0x00FFFF)) << std::hex << Centre();
    d().SetTexture(0, nullptr);
}

TEST_F(GlDeviceTest, Dxt1TexturesAreHeldCompressed)
{
    ASSERT_TRUE(d().HasS3tc()) << "Mesa offers S3TC";
    Texture* texture = nullptr;
    ASSERT_EQ(d().CreateTexture(4, 4, 1, 0, Format::Dxt1, Pool::Managed, &texture), kGfxOk);
    owned_.push_back(texture);
    LockedRect rect;
    ASSERT_EQ(texture->LockRect(0, rect, 0), kGfxOk);
    // A compressed row is a row of 4 x 4 blocks, and a DXT1 block takes 8 bytes. Four unpacked
    // 32-bit texels would give 16 instead.
    EXPECT_EQ(rect.pitch, 8);
    // Both colours pure red (5:6:5 0xF800), every index 0.
    const uint8_t block[8] = {0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0};
    std::memcpy(rect.bits, block, 8);
    texture->UnlockRect(0);
    d().SetTexture(0, texture);
    DrawScreen();
    EXPECT_TRUE(Near(Centre(), 0xFF0000)) << std::hex << Centre();
    d().SetTexture(0, nullptr);
}

TEST_F(GlDeviceTest, PackedFormatsUploadInTheirChannelOrder)
{
    struct Case {
        Format format;
        uint16_t texel;
        uint32_t expected;
    } cases[] = {{Format::R5G6B5, 0xF800, 0xFF0000},
                 {Format::A1R5G5B5, 0x83E0, 0x00FF00},
                 {Format::A4R4G4B4, 0xF00F, 0x0000FF}};
    for (const Case& c : cases) {
        Texture* texture = nullptr;
        ASSERT_EQ(d().CreateTexture(1, 1, 1, 0, c.format, Pool::Managed, &texture), kGfxOk);
        LockedRect rect;
        texture->LockRect(0, rect, 0);
        std::memcpy(rect.bits, &c.texel, 2);
        texture->UnlockRect(0);
        d().SetTexture(0, texture);
        DrawScreen();
        EXPECT_TRUE(Near(Centre(), c.expected, 4)) << FormatName(c.format) << ": " << std::hex << Centre();
        // Unbound before its release, so the device is not left with this texture on stage 0 when
        // the next case begins.
        d().SetTexture(0, nullptr);
        texture->Release();
    }
}

TEST_F(GlDeviceTest, StateBlocksRecordWithoutApplyingAndReplay)
{
    StateBlockHandle block = 0;
    d().BeginStateBlock();
    d().SetRenderState(RenderStateId::TextureFactor, 0xFF123456);
    d().SetTextureStageState(0, StageStateId::ColorArg1, kArgTFactor);
    d().SetTextureStageState(0, StageStateId::ColorOp, kOpSelectArg1);
    ASSERT_EQ(d().EndStateBlock(&block), kGfxOk);
    // Recording has ended but nothing has been applied, so the stage still passes the green
    // diffuse colour. The same draw after `ApplyStateBlock` shows the recorded factor instead.
    DrawScreen(0xFF00FF00);
    EXPECT_TRUE(Near(Centre(), 0x00FF00)) << "recording applies nothing";
    d().ApplyStateBlock(block);
    DrawScreen(0xFF00FF00);
    EXPECT_TRUE(Near(Centre(), 0x123456)) << std::hex << Centre();
    EXPECT_EQ(d().DeleteStateBlock(block), kGfxOk);
    EXPECT_EQ(d().ApplyStateBlock(block), kGfxInvalidCall);
}

TEST_F(GlDeviceTest, HeadlessDeviceRefusesGammaAndOffersPrograms)
{
    GammaRamp ramp;
    // A feature the device lacks gives `kGfxNotAvailable`, distinct from the `kGfxInvalidCall`
    // that other tests expect for wrong calls.
    EXPECT_EQ(d().SetGammaRamp(kGammaNoCalibration, ramp), kGfxNotAvailable);
    EXPECT_EQ(d().GetCaps().vertexShaderVersion, 0x101u);
    EXPECT_EQ(d().GetCaps().pixelShaderVersion, 0x104u);
}

TEST_F(GlDeviceTest, DrawsOutsideAScenesOrWithAWrongStrideAreRefused)
{
    ScreenVertex quad[4];
    FullScreen(quad, 0xFFFFFFFF);
    EXPECT_EQ(d().DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, quad, sizeof(ScreenVertex)),
              kGfxInvalidCall);
    d().BeginScene();
    // The current format needs 28 bytes per vertex, so a stride of 20 cannot hold one. This call
    // is inside a scene, which leaves the stride as the only reason to refuse it.
    EXPECT_EQ(d().DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, quad, 20), kGfxInvalidCall);
    d().EndScene();
    // Refused draws must not be counted as submitted.
    EXPECT_EQ(d().PrimitivesSubmitted(), 0u);
}

TEST(GlSystem, OffersOneHardwareAdapterAndMakesOffscreenDevices)
{
    GlSystem system;
    ASSERT_EQ(system.AdapterCount(), 1u) << system.ProbeError();
    DeviceCaps caps;
    EXPECT_EQ(system.GetDeviceCaps(0, DeviceKind::Reference, caps), kGfxNotAvailable);
    // The same format is asked about twice: it can be sampled as a texture but cannot serve as a
    // render target.
    EXPECT_EQ(system.CheckDeviceFormat(0, DeviceKind::Hardware, Format::X8R8G8B8, 0, ResourceKind::Texture,
                                       Format::Dxt5),
              kGfxOk);
    EXPECT_EQ(system.CheckDeviceFormat(0, DeviceKind::Hardware, Format::X8R8G8B8, kUsageRenderTarget,
                                       ResourceKind::Texture, Format::Dxt5),
              kGfxNotAvailable);
    Device* device = nullptr;
    ASSERT_EQ(system.CreateDevice(0, DeviceKind::Hardware, nullptr, kCreateHardwareVertexProcessing,
                                  testkit::TestScreen(), &device),
              kGfxOk)
        << system.LastError();
    Surface* back = nullptr;
    ASSERT_EQ(device->GetRenderTarget(&back), kGfxOk);
    EXPECT_EQ(back->GetDesc().width, kSize);
    // `GetRenderTarget` hands out a reference, which is given back before the device goes. The
    // device itself belongs to the caller and is deleted, not released.
    back->Release();
    delete device;
}

TEST(GlSystem, DrawsIntoAnSdlWindowAndPresentsIt)
{
    // SDL's offscreen video driver gives windows with GL contexts and no display.
    testkit::OffscreenVideo offscreen;
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("gl", 0, 0, kSize, kSize, SDL_WINDOW_OPENGL);
    ASSERT_TRUE(window) << SDL_GetError();
    {
        // The inner scope makes the system end before the window is destroyed, and the device is
        // deleted earlier still, so nothing that uses the window outlives it.
        GlSystem system;
        PresentParams params = testkit::TestScreen();
        params.window = window;
        Device* device = nullptr;
        ASSERT_EQ(system.CreateDevice(0, DeviceKind::Hardware, window, 0, params, &device), kGfxOk)
            << system.LastError();
        EXPECT_EQ(device->Clear(kClearTarget, 0xFF2040A0, 1, 0), kGfxOk);
        testkit::Run run;
        testkit::ReadFront(*device, run);
        EXPECT_THAT(run.results, ::testing::Each(kGfxOk));
        ASSERT_FALSE(run.pixels.empty());
        // Compared exactly and with alpha, unlike the drawn pictures, as a clear involves no
        // blending or interpolation.
        EXPECT_EQ(run.At(5, 60), 0xFF2040A0u);
        delete device;
    }
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

} // namespace
