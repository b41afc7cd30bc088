// What the shader factory's programs and the engine's lights draw, read back from the GL device: a program
// fed the renderer's world, projection, light direction and time; a program that does not compile; and a
// dynamic point light on a lit square.
#include "game_engine/core/EngineCommandParser.h"
#include "game_engine/core/EngineSinTable.h"
#include "game_engine/core/Matrix.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/render/DynamicLightFactory.h"
#include "game_engine/render/LightFactory.h"
#include "game_engine/render/LightingProperties.h"
#include "game_engine/render/LightingPropertiesFactory.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/render/ShaderFactory.h"

#include "KeywordListFiles.h"
#include "RenderFakes.h"
#include "testkit/CapturingLogSink.h"
#include "testkit/GlRenderCore.h"
#include "testkit/GlTestDevice.h"
#include "testkit/RecordingEngineHost.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using testkit::kSize;

// The vertex of format type 1: position, normal, texture coordinate.
struct LitVertex {
    // The members follow the order the vertex format flags describe: three floats of position,
    // three of normal, two of texture coordinate. That makes 32 bytes, and both draws pass
    // sizeof(LitVertex) as the stride, so a member added or moved here would shift what the device
    // reads.
    float x, y, z, nx, ny, nz, u, v;
};

// The output colour is built so that one pixel shows several inputs at once: red and green hold
// the cosine between the world normal and LightDir, blue holds Time.x. The normal is multiplied
// with w = 0, so the translation in World does not bend it, and max() keeps a surface turned away
// from the light at 0.
const char* const kLitProgram = R"(#version 330
layout(location = 0) in vec3 position;
layout(location = 3) in vec3 normal;
layout(location = 7) in vec2 uv;
uniform mat4 World;
uniform mat4 WorldViewProj;
uniform vec4 LightDir;
uniform vec4 Time;
out vec4 vDiffuse;
void main()
{
    gl_Position = WorldViewProj * vec4(position, 1.0);
    vec3 n = normalize((World * vec4(normal, 0.0)).xyz);
    float k = max(dot(n, LightDir.xyz), 0.0);
    vDiffuse = vec4(k, k, Time.x, 1.0);
}
)";

// Fixture that puts a RenderCore on a GL device. A test draws through core and device, passing
// device results to run, then fills run with the picture through ReadFront and looks up world
// points with PixelAt.
class LightingGlTest : public ::testing::Test {
protected:
    // The device is made here and not in a constructor because ASSERT_TRUE needs a function it can
    // return from; when it fails in SetUp, the test body is skipped and no test touches a null
    // device.
    void SetUp() override
    {
        EngineSinTable::Build();
        queue.hardwareClass = 1;
        device = testkit::MakeGlDevice();
        ASSERT_TRUE(device);
        core = testkit::MakeGlRenderCore(*device);
    }

    // The pixel where a world point lands.
    uint32_t PixelAt(const Vector3d& point)
    {
        // The pixel is found with the renderer's own projection, so the tests hold no screen
        // coordinates. It reads run, so ReadFront must have filled the picture first. A point out
        // of view fails the expectation, but the read still happens.
        ProjectedPoint projected;
        bool visible = false;
        core->ProjectToScreen(point, projected, visible);
        EXPECT_TRUE(visible);
        return run.At(uint32_t(std::lround(projected.x)), uint32_t(std::lround(projected.y)));
    }

    testkit::CapturingLogSink log;
    MyMem memory{4 << 20, {0, 0, 0, 0, 0, 0, 0, 0, 0}};
    EngineCommandParser parser;
    testkit::KeywordListFiles files;
    testkit::RecordingEngineHost host;
    renderfakes::Journal journal;
    renderfakes::FakeMeshRender queue{journal};
    // Declared before core, so that core, which was made on this device, is destroyed first.
    std::unique_ptr<platform::GlDevice> device;
    std::unique_ptr<RenderCore> core;
    testkit::Run run;
};

TEST_F(LightingGlTest, AProgramLightsASquareByTheRenderersWorldLightDirectionAndTime)
{
    // The key has to equal the name passed to GetVertexShader, and the entry has to be there
    // before that call looks for the file.
    host.files["lit.cg"] = kLitProgram;
    ShaderFactory shaders;
    VertexShader* lit = shaders.GetVertexShader(InternedName("lit.cg"), CgBinding::kLitVertex);
    // Fatal, because the next line follows the program pointer; the compiler's listing is printed
    // to show why it is null.
    ASSERT_NE(lit->program, nullptr) << shaders.GetLastListing();
    // One bind for each uniform the program declares: World, WorldViewProj, LightDir and Time.
    EXPECT_EQ(lit->program->binds.size(), 4u);

    // A square about its own origin, facing the camera, with its normals pointing up (+z).
    const LitVertex square[4] = {{-1, 0, 1, 0, 0, 1, 0, 0},
                                 {1, 0, 1, 0, 0, 1, 1, 0},
                                 {-1, 0, -1, 0, 0, 1, 0, 1},
                                 {1, 0, -1, 0, 0, 1, 1, 1}};
    // Turned about the view axis, one way its normals point along +x, toward the light; the other way away.
    const float turns[3] = {0.0f, 1.5707964f, -1.5707964f};
    // The squares are 2 wide and 3 apart, so they do not overlap: they cover x from -4 to -2, -1
    // to 1 and 2 to 4.
    const float places[3] = {-3.0f, 0.0f, 3.0f};
    // Kept outside the loop because the checks after the draw compute the expected normals from
    // these same matrices.
    Matrix worlds[3];
    // This time comes back as the blue channel: 0.25 * 255 = 63.75, which rounds to 0x40.
    core->SetFrameTime(0.25f);
    core->BeginScene();
    // The first mask switches states on and the second switches them off. Fixed lighting is off
    // because the program computes the light itself, and without culling the winding of the
    // squares does not matter. The push is paired with the pop after the loop.
    core->PushRenderState(RS_CULLNONE, RS_LIGHTING, 0xFFFFFFFF, 1024.0f, 0, 0.1f, 0.9f, 0xFFFFFFFF, 0, 5, 6);
    for (int i = 0; i < 3; ++i) {
        // A turn about y, the view axis, keeps the square facing the camera while its normal
        // swings in the x-z plane. Row 3 then takes the translation, which moves the square from y
        // = 0 to y = 10.
        worlds[i].SetRotationFromRadians(0.0f, turns[i], 0.0f);
        worlds[i].m[3][0] = places[i];
        worlds[i].m[3][1] = 10.0f;
        core->SetWorldTransform(&worlds[i]);
        // Bound again for each square, after its world transform is set, so that the constants
        // match the matrix of the square about to be drawn.
        ASSERT_TRUE(lit->Bind(nullptr, nullptr));
        run(device->DrawPrimitiveUP(platform::PrimitiveType::TriangleStrip, 2, square, sizeof(LitVertex)));
    }
    core->PopRenderState();
    core->EndScene();
    testkit::ReadFront(*device, run);
    EXPECT_THAT(run.results, ::testing::Each(platform::kGfxOk));
    // Fatal, since PixelAt indexes into this picture.
    ASSERT_EQ(run.pixels.size(), size_t(kSize) * kSize);

    for (int i = 0; i < 3; ++i) {
        Vector3d normal;
        worlds[i].TransformNormal({0, 0, 1}, normal);
        // The light lies along +x, so the cosine is the x component of the turned normal. The
        // unturned square has x = 0 and expects 0xFF000040; the one turned toward the light has x
        // = 1 and expects 0xFFFFFF40; the one turned away is clamped to 0.
        const int light = int(std::lround(std::max(normal.x, 0.0f) * 255));
        const uint32_t expected = 0xFF000000u | uint32_t(light) << 16 | uint32_t(light) << 8 | 0x40u;
        const uint32_t pixel = PixelAt({places[i], 10.0f, 0.0f});
        EXPECT_TRUE(testkit::Near(pixel, expected)) << i << ": " << std::hex << pixel << " not " << expected;
    }
}

TEST_F(LightingGlTest, AProgramThatDoesNotCompileLeavesTheFixedPath)
{
    // The undeclared name makes the compile fail, and it is distinctive enough to be searched for
    // in the listing below.
    host.files["broken.cg"] = "#version 330\nvoid main() { gl_Position = nowhere; }\n";
    ShaderFactory shaders;
    VertexShader* broken = shaders.GetVertexShader(InternedName("broken.cg"), CgBinding::kLitVertex);
    // A failed compile still returns a shader object; what is null is its program. Callers can
    // therefore call Bind and take its false as the sign to use the fixed path.
    EXPECT_EQ(broken->program, nullptr);
    EXPECT_THAT(shaders.GetLastListing(), ::testing::HasSubstr("nowhere"));
    EXPECT_THAT(shaders.GetErrorText(), ::testing::StartsWith("Failed to load .Cg program file broken.cg."));
    EXPECT_FALSE(broken->Bind(nullptr, nullptr));

    // The draw takes the vertex format instead.
    const LitVertex square[4] = {{-1, 10, 1, 0, -1, 0, 0, 0},
                                 {1, 10, 1, 0, -1, 0, 1, 0},
                                 {-1, 10, -1, 0, -1, 0, 0, 1},
                                 {1, 10, -1, 0, -1, 0, 1, 1}};
    core->BeginScene();
    // Lighting is off and the texture factor is the colour to be drawn, so nothing but the factor
    // decides the result.
    core->PushRenderState(RS_CULLNONE | RS_TFACTOR, RS_LIGHTING, 0xFF30A050, 1024.0f, 0, 0.1f, 0.9f,
                          0xFFFFFFFF, 0, 5, 6);
    // The vertices are already in world coordinates, at y = 10, so the square has no matrix of its
    // own.
    core->SetWorldTransform(nullptr);
    // Stage 0 passes its first argument through, here the texture factor, so neither a texture nor
    // the vertex colour enters the picture.
    run(device->SetTextureStageState(0, platform::StageStateId::ColorOp, platform::kOpSelectArg1));
    run(device->SetTextureStageState(0, platform::StageStateId::ColorArg1, platform::kArgTFactor));
    // Describes LitVertex to the fixed path in place of the program's attribute locations:
    // position, normal and one texture coordinate pair.
    run(device->SetVertexFormat(platform::kFvfXyz | platform::kFvfNormal | platform::kFvfTex1));
    run(device->DrawPrimitiveUP(platform::PrimitiveType::TriangleStrip, 2, square, sizeof(LitVertex)));
    core->PopRenderState();
    core->EndScene();
    testkit::ReadFront(*device, run);
    EXPECT_THAT(run.results, ::testing::Each(platform::kGfxOk));
    EXPECT_TRUE(testkit::Near(PixelAt({0, 10, 0}), 0xFF30A050)) << std::hex << PixelAt({0, 10, 0});
}

TEST_F(LightingGlTest, ASquareIsBrighterNearADynamicPointLight)
{
    // White diffuse and black ambient leave the diffuse term as the light's whole contribution.
    // Both lists are compiled before the factories that serve them are made.
    files.Compile("light3d", "lc_begin",
                  "lc_begin bulb\nlc_type point\nlc_diffuse ffffffff\nlc_ambient 00000000\nlc_range 50\n"
                  "lc_attenuation1 0.5\nlc_end\n");
    // White diffuse with black ambient, specular and emissive: the wall shows the light's own
    // brightness, with nothing added.
    files.Compile("lprops", "lpc_begin", "lpc_begin matte\nlpc_set ffffffff 00000000 00000000 00000000 0\n");
    LightFactory lights;
    LightingPropertiesFactory properties;
    DynamicLightFactory dynamicLights;

    // The wall stands at y = 10, so the light hangs 2 units in front of it, near its left end at x
    // = -3.
    DynamicLight* bulb = dynamicLights.CreateDynamicLight(InternedName("bulb"), {-3.0f, 8.0f, 0.0f});
    ASSERT_NE(bulb, nullptr);
    // Posting comes before Update, which sends the posted lights; the count of 1 confirms that
    // this one reached the renderer.
    dynamicLights.PostDynamicLight(bulb);
    dynamicLights.Update(0.1f);
    ASSERT_EQ(dynamicLights.GetSentCount(), 1);

    struct NormalVertex {
        float x, y, z, nx, ny, nz;
    };
    const NormalVertex wall[4] = {
        {-4, 10, 4, 0, -1, 0}, {4, 10, 4, 0, -1, 0}, {-4, 10, -4, 0, -1, 0}, {4, 10, -4, 0, -1, 0}};
    core->BeginScene();
    // Lighting is switched on here, unlike in the other tests, because the fixed path itself has
    // to compute the light.
    core->PushRenderState(RS_CULLNONE | RS_LIGHTING, 0, 0xFFFFFFFF, 1024.0f, 0, 0.1f, 0.9f, 0xFFFFFFFF, 0, 5,
                          6);
    properties.GetLightingProperties(InternedName("matte"))->Apply(nullptr);
    core->SetWorldTransform(nullptr);
    run(device->SetTextureStageState(0, platform::StageStateId::ColorOp, platform::kOpSelectArg1));
    // The diffuse argument carries the lit vertex colour, passed through unchanged.
    run(device->SetTextureStageState(0, platform::StageStateId::ColorArg1, platform::kArgDiffuse));
    run(device->SetVertexFormat(platform::kFvfXyz | platform::kFvfNormal));
    run(device->DrawPrimitiveUP(platform::PrimitiveType::TriangleStrip, 2, wall, sizeof(NormalVertex)));
    core->PopRenderState();
    core->EndScene();
    testkit::ReadFront(*device, run);
    EXPECT_THAT(run.results, ::testing::Each(platform::kGfxOk));

    // Lit at the corners, 1 / (1 + 0.5 d) times the cosine toward the light, and blended across the wall.
    const auto corner = [](float x) {
        // The distance from the light to a corner: x + 3 across, 2 in depth and 4 up or down. For
        // x = -4 it is sqrt(21), about 4.58.
        const float d = std::sqrt((x + 3) * (x + 3) + 2 * 2 + 4 * 4);
        // The wall faces the camera, so the cosine is the depth over the distance, 2 / d. The
        // corners at x = -4 come to about 33.8 and those at x = 4 to about 11.9.
        return 255.0f * (2.0f / d) / (1.0f + 0.5f * d);
    };
    // Above any channel value, so the first comparison passes.
    int previous = 256;
    for (float x : {-3.0f, -1.0f, 1.0f, 3.0f}) {
        const int red = testkit::Channel(PixelAt({x, 10, 0}), 16);
        // Light is computed at the vertices, so the colour runs in a straight line between the
        // corners, from about 31 at x = -3 down to about 15 at x = 3. Light computed per pixel
        // would give about 127 straight in front of the bulb.
        const float expected = corner(-4) + (corner(4) - corner(-4)) * (x + 4) / 8;
        EXPECT_NEAR(red, expected, 3.0f) << x;
        EXPECT_LT(red, previous) << "brighter nearer the light, at " << x;
        previous = red;
    }
}

} // namespace
