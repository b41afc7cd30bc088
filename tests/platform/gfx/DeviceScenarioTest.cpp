// Drawing scenarios run against the recording device and the GL device: both must take the same calls
// with the same results, the recording device logs the expected draws and the GL picture is checked.
#include "platform/gfx/RecordingDevice.h"
#include "platform/gfx/gl/GlDevice.h"

#include "testkit/GlTestDevice.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace platform;
using testkit::kSize;
using testkit::Near;
using testkit::Run;

namespace {

// The field order has to match the vertex format constant that follows, as the device reads the
// raw bytes. The size, 20 bytes here, is passed as the stride and is the last number in the logged
// draw calls.
struct TexVertex {
    float x, y, z, u, v;
};
constexpr uint32_t kTexFvf = kFvfXyz | kFvfTex1;

// Positions are already in pixels and skip the transforms; rhw is the reciprocal of w and stays 1
// for flat drawing.
struct ScreenVertex {
    float x, y, z, rhw;
    uint32_t color;
};
constexpr uint32_t kScreenFvf = kFvfXyzRhw | kFvfDiffuse;

// Position and colour without a normal, 16 bytes in all. It is transformed like a model vertex,
// which the fog scenario needs to get an eye distance.
struct ColorVertex {
    float x, y, z;
    uint32_t color;
};
constexpr uint32_t kColorFvf = kFvfXyz | kFvfDiffuse;

struct NormalVertex {
    float x, y, z, nx, ny, nz;
};
constexpr uint32_t kNormalFvf = kFvfXyz | kFvfNormal;

// A quad over the whole viewport in clip space, clockwise on screen, with (0, 0) at the top left.
const TexVertex kFullQuad[4] = {
    {-1, 1, 0.5f, 0, 0}, {1, 1, 0.5f, 1, 0}, {-1, -1, 0.5f, 0, 1}, {1, -1, 0.5f, 1, 1}};

// Screen-space quad from (x0, y0) to (x1, y1), clockwise on screen.
void ScreenQuad(ScreenVertex out[4], float x0, float y0, float x1, float y1, uint32_t color)
{
    // Corners go top left, top right, bottom left, bottom right, the order in which a strip of two
    // triangles covers the rectangle.
    out[0] = {x0, y0, 0.5f, 1, color};
    out[1] = {x1, y0, 0.5f, 1, color};
    out[2] = {x0, y1, 0.5f, 1, color};
    out[3] = {x1, y1, 0.5f, 1, color};
}

// Left-handed perspective projection with a 60 degree field of view, square aspect, depth 0..1.
Matrix4 Perspective(float zn, float zf)
{
    Matrix4 m;
    // The cotangent of half the field of view, about 1.732. ExpectedSphereBrightness repeats this
    // value, so a change here has to be made there too.
    const float s = 1.0f / std::tan(3.14159265f / 6.0f);
    m.m[0][0] = s;
    m.m[1][1] = s;
    m.m[2][2] = zf / (zf - zn);
    m.m[2][3] = 1;
    // Vectors are rows, so this row is the translation. With the entries above it a point at zn
    // gets depth 0, and one at zf gets zf divided by w = zf, which is 1.
    m.m[3][2] = -zn * zf / (zf - zn);
    // Together with the 1 in m[2][3] this makes w the eye distance alone. Any other value here
    // would spoil the perspective divide.
    m.m[3][3] = 0;
    return m;
}

// A texture of w x h texels given row by row from the top.
Texture* MakeTexture(Device& d, Run& run, uint32_t w, uint32_t h, const std::vector<uint32_t>& texels)
{
    // Each device call goes through run, which keeps its result for comparison between the devices
    // and hands it back for the test here.
    Texture* texture = nullptr;
    if (run(d.CreateTexture(w, h, 1, 0, Format::A8R8G8B8, Pool::Managed, &texture)) != kGfxOk)
        return nullptr;
    LockedRect rect;
    if (run(texture->LockRect(0, rect, 0)) == kGfxOk) {
        // Rows are copied one at a time because the pitch of a locked texture may be larger than w
        // * 4. The list must hold at least w * h texels.
        for (uint32_t y = 0; y < h; ++y)
            std::memcpy(static_cast<uint8_t*>(rect.bits) + size_t(y) * rect.pitch, &texels[size_t(y) * w],
                        w * 4);
        run(texture->UnlockRect(0));
    }
    return texture;
}

void UnlitTexturedQuad(Device& d, Run& run)
{
    run(d.Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1, 0));
    Texture* texture = MakeTexture(d, run, 2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF});
    run(d.SetTexture(0, texture));
    // The vertices have neither normals nor colours, so lighting is switched off to let the texel
    // colours through unchanged.
    run(d.SetRenderState(RenderStateId::Lighting, 0));
    run(d.SetVertexFormat(kTexFvf));
    run(d.BeginScene());
    run(d.DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, kFullQuad, sizeof(TexVertex)));
    run(d.EndScene());
    // The texture is taken off the stage before its last reference goes. The test requires that no
    // managed or default resource is alive once a scenario returns.
    run(d.SetTexture(0, nullptr));
    texture->Release();
    // Fetches the finished picture into run, where the scenario's check reads it, so it has to
    // come after all drawing.
    testkit::ReadFront(d, run);
}

void VertexColouredLines(Device& d, Run& run)
{
    run(d.Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1, 0));
    // A red line along y = 10 from x = 5 to 50, and a green one down x = 40 from y = 20 to 50. The
    // check also looks at the pixels beside them, so neither may be more than one pixel wide.
    const ScreenVertex lines[4] = {{5, 10, 0.5f, 1, 0xFFFF0000},
                                   {50, 10, 0.5f, 1, 0xFFFF0000},
                                   {40, 20, 0.5f, 1, 0xFF00FF00},
                                   {40, 50, 0.5f, 1, 0xFF00FF00}};
    run(d.SetVertexFormat(kScreenFvf));
    run(d.BeginScene());
    run(d.DrawPrimitiveUP(PrimitiveType::LineList, 2, lines, sizeof(ScreenVertex)));
    run(d.EndScene());
    testkit::ReadFront(d, run);
}

void PretransformedQuad(Device& d, Run& run)
{
    run(d.Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1, 0));
    ScreenVertex quad[4];
    // The right and bottom edges are exclusive: 8 to 24 covers columns 8 to 23, and 8 to 16 covers
    // rows 8 to 15.
    ScreenQuad(quad, 8, 8, 24, 16, 0xFFFFFF00);
    run(d.SetVertexFormat(kScreenFvf));
    run(d.BeginScene());
    run(d.DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, quad, sizeof(ScreenVertex)));
    run(d.EndScene());
    testkit::ReadFront(d, run);
}

// The lit sphere's set-up, shared with the expected-value computation.
const GfxVector3 kLightPosition{3, 0, -3};
constexpr float kCameraZ = -3;
constexpr float kAttenuation0 = 0.5f, kAttenuation2 = 0.1f;

void LitSphere(Device& d, Run& run)
{
    // The grid has 33 by 33 = 1,089 vertices and 32 * 32 * 2 = 2,048 triangles, the numbers in the
    // expected draw call. Changing the constants means changing that text, and the vertex count
    // has to stay within 16-bit indices.
    constexpr int kRings = 32, kSegments = 32;
    std::vector<NormalVertex> vertices;
    std::vector<uint16_t> indices;
    // Both loops include their last value, so the seam where phi comes full circle has two sets of
    // vertices and the quads need no wrap-around.
    for (int r = 0; r <= kRings; ++r)
        for (int s = 0; s <= kSegments; ++s) {
            const float theta = 3.14159265f * float(r) / kRings, phi = 2 * 3.14159265f * float(s) / kSegments;
            const float x = std::sin(theta) * std::cos(phi), y = std::cos(theta),
                        z = std::sin(theta) * std::sin(phi);
            // On a unit sphere around the origin the position is also the normal, so the same
            // three numbers are used twice.
            vertices.push_back({x, y, z, x, y, z});
        }
    for (int r = 0; r < kRings; ++r)
        for (int s = 0; s < kSegments; ++s) {
            // a and b are corners at the same segment on neighbouring rings. Each grid cell
            // becomes two triangles that share the edge from a + 1 to b.
            const auto a = uint16_t(r * (kSegments + 1) + s), b = uint16_t(a + kSegments + 1);
            indices.insert(indices.end(), {a, uint16_t(a + 1), b, b, uint16_t(a + 1), uint16_t(b + 1)});
        }
    Matrix4 view;
    // Moves the world by +3 along z, which puts the camera at z = -3. The sphere then lies at eye
    // distances 2 to 4, well inside the projection's 1 to 10.
    view.m[3][2] = -kCameraZ;
    Light light;
    light.type = LightType::Point;
    light.diffuse = {1, 1, 1, 1};
    light.position = kLightPosition;
    // Far beyond any point of the sphere, so the range never cuts the light off and only the
    // attenuation weakens it.
    light.range = 100;
    light.attenuation0 = kAttenuation0;
    light.attenuation2 = kAttenuation2;
    Material material;
    material.diffuse = {1, 1, 1, 1};
    run(d.Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1, 0));
    run(d.SetTransform(TransformId::View, view));
    run(d.SetTransform(TransformId::Projection, Perspective(1, 10)));
    run(d.SetLight(0, light));
    run(d.LightEnable(0, true));
    run(d.SetMaterial(material));
    // With culling off the winding of the triangles does not matter, but the far half is drawn too
    // and the near half has to win by depth. Lighting is not switched on here, so the scenario
    // relies on it being on in a new device.
    run(d.SetRenderState(RenderStateId::CullMode, kCullNone));
    run(d.SetVertexFormat(kNormalFvf));
    run(d.BeginScene());
    run(d.DrawIndexedPrimitiveUP(PrimitiveType::TriangleList, 0, uint32_t(vertices.size()),
                                 uint32_t(indices.size() / 3), indices.data(), Format::Index16,
                                 vertices.data(), sizeof(NormalVertex)));
    run(d.EndScene());
    testkit::ReadFront(d, run);
}

// Brightness (0..255) the device's point-light formula gives at the sphere point seen through a pixel.
int ExpectedSphereBrightness(uint32_t px, uint32_t py)
{
    const float s = 1.0f / std::tan(3.14159265f / 6.0f);
    // Maps the pixel to clip space with no half-pixel offset, since pixel centres lie on integer
    // coordinates. The column at kSize / 2 gives 0, the middle of the view.
    const float nx = float(px) / (kSize / 2.0f) - 1, ny = 1 - float(py) / (kSize / 2.0f);
    float dir[3] = {nx / s, ny / s, 1};
    const float len = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + 1);
    for (float& c : dir)
        c /= len;
    // Ray from (0, 0, kCameraZ) against the unit sphere.
    const float b = dir[2] * kCameraZ, c = kCameraZ * kCameraZ - 1;
    // The smaller root is the hit nearest the camera. For the middle ray b = -3 and c = 8, so t =
    // 3 - 1 = 2 and the point is at z = -1. The pixel must lie on the sphere; for a ray that
    // misses, the root is taken of a negative number.
    const float t = -b - std::sqrt(b * b - c);
    const float p[3] = {dir[0] * t, dir[1] * t, kCameraZ + dir[2] * t};
    const float l[3] = {kLightPosition.x - p[0], kLightPosition.y - p[1], kLightPosition.z - p[2]};
    const float dist = std::sqrt(l[0] * l[0] + l[1] * l[1] + l[2] * l[2]);
    // The point p serves as its own unit normal. In the middle p is (0, 0, -1) and l is (3, 0,
    // -2), so this is 2 / sqrt(13), about 0.555.
    const float ndotl = (p[0] * l[0] + p[1] * l[1] + p[2] * l[2]) / dist;
    // The middle point has a squared distance of 13, giving 1 / (0.5 + 1.3), about 0.556.
    // Multiplied by the cosine and by 255 that makes a brightness of 79.
    const float attenuation = 1 / (kAttenuation0 + kAttenuation2 * dist * dist);
    return int(std::lround(std::clamp(ndotl * attenuation, 0.0f, 1.0f) * 255));
}

void LinearFog(Device& d, Run& run)
{
    // Clears the whole target before the loop narrows the viewport to one column at a time.
    run(d.Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1, 0));
    run(d.SetTransform(TransformId::Projection, Perspective(1, 10)));
    run(d.SetRenderState(RenderStateId::Lighting, 0));
    run(d.SetRenderState(RenderStateId::FogEnable, 1));
    run(d.SetRenderState(RenderStateId::FogTableMode, kFogLinear));
    run(d.SetRenderState(RenderStateId::FogColor, 0xFF0000FF));
    // Render states are plain 32-bit integers, so a float is passed as its bit pattern; a
    // converted 2 would be read as a tiny fraction.
    run(d.SetRenderState(RenderStateId::FogStart, FloatBits(2)));
    run(d.SetRenderState(RenderStateId::FogEnd, FloatBits(4)));
    run(d.SetVertexFormat(kColorFvf));
    run(d.BeginScene());
    // One quad per column, at eye distances 2 (fog start), 3 and 4 (fog end).
    for (uint32_t i = 0; i < 3; ++i) {
        // e is half the height of the view at distance z, so each quad exactly fills its viewport
        // whatever its distance, and the columns differ by fog alone.
        const float z = 2.0f + float(i), e = z * std::tan(3.14159265f / 6.0f);
        const ColorVertex quad[4] = {
            {-e, e, z, 0xFFFFFFFF}, {e, e, z, 0xFFFFFFFF}, {-e, -e, z, 0xFFFFFFFF}, {e, -e, z, 0xFFFFFFFF}};
        // The columns start at x = 0, 21 and 42, and the check reads near their middles at 10, 31
        // and 52.
        run(d.SetViewport(Viewport{i * 21, 0, 21, kSize, 0, 1}));
        run(d.DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, quad, sizeof(ColorVertex)));
    }
    run(d.EndScene());
    testkit::ReadFront(d, run);
}

void AlphaTestCutOut(Device& d, Run& run)
{
    run(d.Clear(kClearTarget | kClearZBuffer, 0xFFFF0000, 1, 0));
    // The alphas lie on either side of the reference 0x80. The left texel, 0x40, fails the
    // greater-than test and leaves the red background; the right one, 0xC0, passes and is written
    // as plain white, because blending is not switched on.
    Texture* texture = MakeTexture(d, run, 2, 1, {0x40FFFFFF, 0xC0FFFFFF});
    run(d.SetTexture(0, texture));
    run(d.SetRenderState(RenderStateId::Lighting, 0));
    run(d.SetRenderState(RenderStateId::AlphaTestEnable, 1));
    run(d.SetRenderState(RenderStateId::AlphaFunc, kCmpGreater));
    run(d.SetRenderState(RenderStateId::AlphaRef, 0x80));
    run(d.SetVertexFormat(kTexFvf));
    run(d.BeginScene());
    run(d.DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, kFullQuad, sizeof(TexVertex)));
    run(d.EndScene());
    run(d.SetTexture(0, nullptr));
    texture->Release();
    testkit::ReadFront(d, run);
}

void RenderToTexture(Device& d, Run& run)
{
    Texture* target = nullptr;
    Surface *level = nullptr, *back = nullptr, *depth = nullptr;
    run(d.CreateTexture(32, 32, 1, kUsageRenderTarget, Format::A8R8G8B8, Pool::Default, &target));
    run(target->GetSurfaceLevel(0, &level));
    // The old target and depth buffer are fetched before the switch so they can be put back. Both
    // calls hand out references, which are released at the end.
    run(d.GetRenderTarget(&back));
    run(d.GetDepthStencilSurface(&depth));
    // No depth buffer is bound for the small target, which is why the clear that follows names the
    // colour target only.
    run(d.SetRenderTarget(level, nullptr));
    run(d.Clear(kClearTarget, 0xFF00FF00, 1, 0));
    ScreenVertex quad[4];
    // Covers the top left quarter of the 32 by 32 texture in red; the rest stays green from the
    // clear.
    ScreenQuad(quad, 0, 0, 16, 16, 0xFFFF0000);
    run(d.SetVertexFormat(kScreenFvf));
    run(d.BeginScene());
    run(d.DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, quad, sizeof(ScreenVertex)));
    run(d.EndScene());
    run(d.SetRenderTarget(back, depth));
    run(d.Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1, 0));
    // The texture is bound for reading only after the back buffer has been restored, so it is
    // never source and target of the same draw.
    run(d.SetTexture(0, target));
    run(d.SetRenderState(RenderStateId::Lighting, 0));
    run(d.SetVertexFormat(kTexFvf));
    run(d.BeginScene());
    run(d.DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, kFullQuad, sizeof(TexVertex)));
    run(d.EndScene());
    run(d.SetTexture(0, nullptr));
    // The surface came with its own reference, so releasing the texture alone would leave a
    // resource alive and fail the count in the test.
    level->Release();
    back->Release();
    depth->Release();
    target->Release();
    testkit::ReadFront(d, run);
}

// One row of the table. draw runs on both devices and must not depend on which one it gets, as the
// two lists of results are compared. check sees the GL run only, since that is the one with a real
// picture.
struct Scenario {
    const char* name;
    std::function<void(Device&, Run&)> draw;
    std::vector<std::string> draws; // the draw calls the recording device logs
    std::function<void(const Run&)> check;
};

const std::vector<Scenario>& Scenarios()
{
    // Built on first use and kept for the whole run, so the references handed out stay valid, also
    // when the test names are made before any test starts. The first two numbers in a plain draw
    // text are the primitive type and count.
    static const std::vector<Scenario> scenarios = {
        {"UnlitTexturedQuad",
         UnlitTexturedQuad,
         {"DrawPrimitiveUP(5, 2, 20)"},
         [](const Run& r) {
             // Texel rows come from the top, and the quad keeps them there.
             EXPECT_TRUE(Near(r.At(16, 16), 0xFF0000)) << std::hex << r.At(16, 16);
             // The four probes sit in the middle of the quarters, away from the texel borders.
             EXPECT_TRUE(Near(r.At(48, 16), 0x00FF00)) << std::hex << r.At(48, 16);
             EXPECT_TRUE(Near(r.At(16, 48), 0x0000FF)) << std::hex << r.At(16, 48);
             EXPECT_TRUE(Near(r.At(48, 48), 0xFFFFFF)) << std::hex << r.At(48, 48);
         }},
        {"VertexColouredLines",
         VertexColouredLines,
         {"DrawPrimitiveUP(2, 2, 20)"},
         [](const Run& r) {
             EXPECT_TRUE(Near(r.At(20, 10), 0xFF0000)) << std::hex << r.At(20, 10);
             EXPECT_TRUE(Near(r.At(40, 30), 0x00FF00)) << std::hex << r.At(40, 30);
             EXPECT_TRUE(Near(r.At(20, 9), 0) && Near(r.At(20, 11), 0) && Near(r.At(39, 30), 0));
         }},
        {"PretransformedQuad",
         PretransformedQuad,
         {"DrawPrimitiveUP(5, 2, 20)"},
         [](const Run& r) {
             // Pixels 8..23 by 8..15 and not one more: pixel centres lie on integer coordinates.
             int wrong = 0;
             for (uint32_t y = 0; y < kSize; ++y)
                 for (uint32_t x = 0; x < kSize; ++x) {
                     const bool inside = x >= 8 && x < 24 && y >= 8 && y < 16;
                     // Counts the wrong pixels and reports them once, instead of one failure for
                     // each. The tolerance is 0, so even a slightly blended edge counts.
                     wrong += !Near(r.At(x, y), inside ? 0xFFFF00 : 0, 0);
                 }
             EXPECT_EQ(wrong, 0);
             EXPECT_TRUE(Near(r.At(8, 8), 0xFFFF00, 0) && Near(r.At(23, 15), 0xFFFF00, 0));
             EXPECT_TRUE(Near(r.At(7, 8), 0, 0) && Near(r.At(24, 8), 0, 0) && Near(r.At(8, 16), 0, 0));
         }},
        {"LitSphere",
         LitSphere,
         {"DrawIndexedPrimitiveUP(4, 0, 1089, 2048, INDEX16, 24)"},
         [](const Run& r) {
             const uint32_t xs[] = {24, 32, 38, 44};
             // Below any brightness, so the first column passes the rising test.
             int previous = -1;
             for (uint32_t x : xs) {
                 // Lit from the right: brightness rises to the right as the formula says.
                 const int expected = ExpectedSphereBrightness(x, 32);
                 // Light and material are both white, so the sphere is grey and one colour channel
                 // is enough.
                 const int actual = testkit::Channel(r.At(x, 32), 8);
                 EXPECT_NEAR(actual, expected, 10) << "pixel " << x;
                 EXPECT_GT(actual, previous) << "pixel " << x;
                 previous = actual;
             }
             EXPECT_TRUE(Near(r.At(2, 2), 0)) << "outside the sphere";
         }},
        {"LinearFog",
         LinearFog,
         {"DrawPrimitiveUP(5, 2, 16)", "DrawPrimitiveUP(5, 2, 16)", "DrawPrimitiveUP(5, 2, 16)"},
         [](const Run& r) {
             EXPECT_TRUE(Near(r.At(10, 32), 0xFFFFFF, 3)) << "at the start: " << std::hex << r.At(10, 32);
             // Fog runs from 2 to 4, so at distance 3 half of the white is left: red and green
             // drop to about 0x80 while blue stays full in both colours.
             EXPECT_TRUE(Near(r.At(31, 32), 0x8080FF, 4)) << "half way: " << std::hex << r.At(31, 32);
             EXPECT_TRUE(Near(r.At(52, 32), 0x0000FF, 3)) << "at the end: " << std::hex << r.At(52, 32);
         }},
        {"AlphaTestCutOut",
         AlphaTestCutOut,
         {"DrawPrimitiveUP(5, 2, 20)"},
         [](const Run& r) {
             // The tolerance is 0 because a texel is either dropped or written whole, never mixed
             // with the background.
             EXPECT_TRUE(Near(r.At(16, 32), 0xFF0000, 0)) << std::hex << r.At(16, 32);
             EXPECT_TRUE(Near(r.At(48, 32), 0xFFFFFF, 0)) << std::hex << r.At(48, 32);
         }},
        {"RenderToTexture",
         RenderToTexture,
         {"DrawPrimitiveUP(5, 2, 20)", "DrawPrimitiveUP(5, 2, 20)"},
         [](const Run& r) {
             EXPECT_TRUE(Near(r.At(16, 16), 0xFF0000)) << std::hex << r.At(16, 16);
             EXPECT_TRUE(Near(r.At(48, 16), 0x00FF00)) << std::hex << r.At(48, 16);
             // Green here and red at the top show that the rendered texture is not upside down
             // when it is sampled.
             EXPECT_TRUE(Near(r.At(16, 48), 0x00FF00)) << std::hex << r.At(16, 48);
         }},
    };
    return scenarios;
}

// The parameter is an index into Scenarios().
class DeviceScenario : public ::testing::TestWithParam<size_t> {};

TEST_P(DeviceScenario, BothDevicesTakeTheSameCallsAndTheGlPictureIsRight)
{
    const Scenario& scenario = Scenarios()[GetParam()];
    // The recording device runs first and gives the results that the GL device has to match.
    RecordingDevice recording(testkit::TestScreen());
    testkit::Run recorded;
    scenario.draw(recording, recorded);
    EXPECT_THAT(recording.CallsStartingWith("Draw"), ::testing::ElementsAreArray(scenario.draws));
    EXPECT_THAT(recording.CallsStartingWith("Draw"),
                ::testing::Not(::testing::Contains(::testing::HasSubstr("error"))));
    // Everything a scenario created must be released by now. A reference missed in a draw function
    // shows up here.
    EXPECT_EQ(recording.LiveResourceCount(Pool::Managed) + recording.LiveResourceCount(Pool::Default), 0u);

    auto gl = testkit::MakeGlDevice();
    ASSERT_TRUE(gl);
    testkit::Run drawn;
    scenario.draw(*gl, drawn);
    EXPECT_EQ(drawn.results, recorded.results);
    // Equal lists are not enough, since both devices could fail in the same way, so each call must
    // also have succeeded.
    EXPECT_THAT(drawn.results, ::testing::Each(kGfxOk));
    EXPECT_EQ(gl->Diagnostics(), std::vector<std::string>());
    // Checked before the pixels are read by position, so a failed read-back stops the test here.
    ASSERT_EQ(drawn.pixels.size(), size_t(kSize) * kSize);
    scenario.check(drawn);
}

// The end of the range is exclusive, so indices 0 to 6 cover the seven scenarios. A new row in the
// table is not run until this number is raised.
INSTANTIATE_TEST_SUITE_P(Gfx, DeviceScenario, ::testing::Range<size_t>(0, 7),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             // The name becomes part of the test's name, so it has to be unique
                             // and made of letters, digits and underscores.
                             return Scenarios()[info.param].name;
                         });

} // namespace
