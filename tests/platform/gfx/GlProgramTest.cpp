// Programs on the GL device, read back from the picture: vertex programs beside the fixed-function fragment
// stage, pixel programs beside the fixed-function vertex stage, the two together, their parameters and
// values, samplers, and programs that do not compile.
#include "platform/gfx/gl/GlDevice.h"

#include "testkit/GlTestDevice.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace platform;
using testkit::kSize;
using testkit::Near;

namespace {

// Each test compiles small GLSL programs on a GL device, draws rectangles with them and reads the
// picture back to compare single pixels. The fixture makes the device, keeps the created resources
// until teardown and gathers the result codes of device calls in run, which tests check together
// at the end. A draw runs through the same steps: bind programs and set their values, clear, open
// a scene, draw, close it, then read the front picture. Calls that should be refused are checked
// directly, because a failing code in run would break the shared check.
constexpr uint32_t kClear = 0xFF000000;

// Position and normal, as register 0 and register 3 read them.
struct LitVertex {
    float x, y, z, nx, ny, nz;
};
// The second number of an entry is the register, which matches layout(location = N) in the
// program. No offsets are given, so elements pack in order: the normal starts at byte 12 and the
// stride is 24, the size of LitVertex.
const VertexDeclaration kLitDeclaration = {{0, 0, DeclType::Float3}, {0, 3, DeclType::Float3}};

// The field order has to match kScreenFvf: position with rhw, then colour, then one pair of
// texture coordinates, 28 bytes in all.
struct ScreenVertex {
    float x, y, z, rhw;
    uint32_t color;
    float u, v;
};
constexpr uint32_t kScreenFvf = kFvfXyzRhw | kFvfDiffuse | kFvfTex1;

// Lights a vertex by LightDir and writes Time to blue; positions are in clip space.
const char* const kLightProgram = R"(#version 330
layout(location = 0) in vec3 position;
layout(location = 3) in vec3 normal;
uniform mat4 WorldViewProj;
uniform vec4 LightDir;
uniform float Time;
out vec4 vDiffuse;
void main()
{
    gl_Position = WorldViewProj * vec4(position, 1.0);
    float k = max(dot(normal, LightDir.xyz), 0.0);
    vDiffuse = vec4(k, k, Time, 1.0);
}
)";

class GlProgramTest : public ::testing::Test {
protected:
    // A failed ASSERT here makes gtest skip the test body but still run TearDown, so TearDown has
    // to cope with a null device_.
    void SetUp() override
    {
        device_ = testkit::MakeGlDevice();
        ASSERT_TRUE(device_);
    }
    void TearDown() override
    {
        if (device_) {
            // Both stages are unbound before the owned references are dropped, so the device no
            // longer draws with programs that are about to be released.
            d().SetProgram(ProgramStage::Vertex, nullptr);
            d().SetProgram(ProgramStage::Pixel, nullptr);
        }
        // This runs while device_ still exists; the fixture destroys the device after TearDown.
        for (GfxResource* r : owned_)
            r->Release();
    }
    GlDevice& d() { return *device_; }

    // Returns null when creation fails, with the compile log in the failure message. It uses
    // EXPECT because ASSERT cannot be used in a function that returns a value, so callers assert
    // the pointer themselves. The reference goes to owned_, and tests must not release it.
    Program* Make(ProgramStage stage, const std::string& source, const VertexDeclaration* declaration)
    {
        Program* program = nullptr;
        std::string listing;
        EXPECT_EQ(d().CreateProgram(stage, source, "main", declaration, &program, &listing), kGfxOk)
            << listing;
        if (program)
            owned_.push_back(program);
        return program;
    }

    // The parameter's index by name.
    static uint32_t Index(const Program& program, const std::string& name)
    {
        const auto& parameters = program.Parameters();
        for (uint32_t i = 0; i < parameters.size(); ++i)
            if (parameters[i].name == name)
                return i;
        // A missing name fails the test but does not stop it; the ~0u that follows is past the end
        // of any real parameter list.
        ADD_FAILURE() << "no parameter " << name;
        return ~0u;
    }

    // A rectangle of clip space from (x0, y0) to (x1, y1), facing +x with its normal.
    void DrawClipRect(float x0, float y0, float x1, float y1)
    {
        const LitVertex quad[4] = {{x0, y1, 0.5f, 1, 0, 0},
                                   {x1, y1, 0.5f, 1, 0, 0},
                                   {x0, y0, 0.5f, 1, 0, 0},
                                   {x1, y0, 0.5f, 1, 0, 0}};
        run(d().DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, quad, sizeof(LitVertex)));
    }

    // Covers the whole picture in pixel coordinates, y downwards, with texture coordinates from 0
    // to 1. It sets the vertex format itself, so it also works right after a program was unbound.
    void DrawScreen(uint32_t color)
    {
        const auto s = float(kSize);
        const ScreenVertex quad[4] = {{0, 0, 0.5f, 1, color, 0, 0},
                                      {s, 0, 0.5f, 1, color, 1, 0},
                                      {0, s, 0.5f, 1, color, 0, 1},
                                      {s, s, 0.5f, 1, color, 1, 1}};
        run(d().SetVertexFormat(kScreenFvf));
        run(d().DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, quad, sizeof(ScreenVertex)));
    }

    // The number of values given is passed on as the float count: 16 for a mat4, 4 for a vec4, 1
    // for a float.
    void SetFloats(Program* program, const std::string& name, std::vector<float> values)
    {
        run(d().SetProgramUniform(program, Index(*program, name), values.data(), uint32_t(values.size())));
    }

    std::unique_ptr<GlDevice> device_;
    // Holds one reference per resource, released in TearDown.
    std::vector<GfxResource*> owned_;
    testkit::Run run;
};

TEST_F(GlProgramTest, AVertexProgramLightsByItsUniformsAndKeepsTheDevicesClipSpace)
{
    Program* program = Make(ProgramStage::Vertex, kLightProgram, &kLitDeclaration);
    ASSERT_TRUE(program);
    const std::vector<float> identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // The normal is +x, so the dot product is just LightDir.x: 1 gives FF in red and green, 0
    // gives 00 and 0.5 gives 80. Time is 0.5 in all three cases, hence blue 80.
    const struct {
        std::vector<float> light;
        uint32_t expected;
    } cases[] = {{{1, 0, 0, 0}, 0xFFFFFF80}, {{0, 1, 0, 0}, 0xFF000080}, {{0.5f, 0, 0, 0}, 0xFF808080}};
    for (const auto& c : cases) {
        // Results of the previous case are dropped so that each case is judged by its own calls.
        run.results.clear();
        run(d().Clear(kClearTarget | kClearZBuffer, kClear, 1, 0));
        run(d().SetProgram(ProgramStage::Vertex, program));
        SetFloats(program, "WorldViewProj", identity);
        SetFloats(program, "LightDir", c.light);
        SetFloats(program, "Time", {0.5f});
        run(d().BeginScene());
        // The upper half of clip space is the top of the picture.
        DrawClipRect(-1, 0, 1, 1);
        run(d().EndScene());
        testkit::ReadFront(d(), run);
        EXPECT_THAT(run.results, ::testing::Each(kGfxOk));
        // The picture size is asserted before At reads from it, since a failed read-back would
        // leave nothing to index.
        ASSERT_EQ(run.pixels.size(), size_t(kSize) * kSize);
        EXPECT_TRUE(Near(run.At(kSize / 2, kSize / 4), c.expected))
            << std::hex << run.At(kSize / 2, kSize / 4);
        EXPECT_TRUE(Near(run.At(kSize / 2, kSize * 3 / 4), kClear)) << std::hex << run.At(kSize / 2, 48);
    }

    // Matrices come row by row: a translation in the fourth column moves the rectangle right.
    SetFloats(program, "WorldViewProj", {1, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    run(d().Clear(kClearTarget | kClearZBuffer, kClear, 1, 0));
    run(d().BeginScene());
    // The rectangle spans x from -1 to 0, and the translation by 1 puts it at 0 to 1, so the right
    // half is lit and the left stays clear. The program, LightDir 0.5 and Time 0.5 are still set
    // from the last case, which gives the grey 80 in all three channels.
    DrawClipRect(-1, -1, 0, 1);
    run(d().EndScene());
    testkit::ReadFront(d(), run);
    EXPECT_TRUE(Near(run.At(kSize * 3 / 4, kSize / 2), 0xFF808080)) << std::hex << run.At(48, 32);
    EXPECT_TRUE(Near(run.At(kSize / 4, kSize / 2), kClear));

    // Without the program the fixed path draws again, by the vertex format.
    run(d().SetProgram(ProgramStage::Vertex, nullptr));
    run(d().Clear(kClearTarget | kClearZBuffer, kClear, 1, 0));
    run(d().BeginScene());
    DrawScreen(0xFF00FF00);
    run(d().EndScene());
    testkit::ReadFront(d(), run);
    EXPECT_TRUE(Near(run.At(kSize / 2, kSize / 2), 0xFF00FF00));
}

TEST_F(GlProgramTest, WhatAVertexProgramDoesNotWriteReadsAsWhite)
{
    Program* program = Make(ProgramStage::Vertex,
                            "#version 330\nlayout(location = 0) in vec3 position;\n"
                            "void main() { gl_Position = vec4(position, 1.0); }\n",
                            &kLitDeclaration);
    ASSERT_TRUE(program);
    run(d().SetProgram(ProgramStage::Vertex, program));
    run(d().SetRenderState(RenderStateId::TextureFactor, 0xFF4080C0));
    // Stage 0 multiplies diffuse by the texture factor. The program writes no diffuse, so if that
    // reads as white the result is the factor itself, 0xFF4080C0; any darker value would show up
    // in the pixel.
    run(d().SetTextureStageState(0, StageStateId::ColorOp, kOpModulate));
    run(d().SetTextureStageState(0, StageStateId::ColorArg1, kArgDiffuse));
    run(d().SetTextureStageState(0, StageStateId::ColorArg2, kArgTFactor));
    run(d().Clear(kClearTarget | kClearZBuffer, kClear, 1, 0));
    run(d().BeginScene());
    DrawClipRect(-1, -1, 1, 1);
    run(d().EndScene());
    testkit::ReadFront(d(), run);
    EXPECT_THAT(run.results, ::testing::Each(kGfxOk));
    EXPECT_TRUE(Near(run.At(kSize / 2, kSize / 2), 0xFF4080C0)) << std::hex << run.At(32, 32);

    // A vertex buffer shorter than the declaration's stride is refused.
    run(d().BeginScene());
    // Twelve floats are enough for three vertices of 12 bytes, so no data is missing; the call
    // fails because the declaration needs 24 bytes per vertex.
    const float tight[12] = {};
    EXPECT_EQ(d().DrawPrimitiveUP(PrimitiveType::TriangleList, 1, tight, 12), kGfxInvalidCall);
    run(d().EndScene());
}

TEST_F(GlProgramTest, APixelProgramSamplesItsBoundStageAndTakesTheFixedVertexStagesValues)
{
    Program* pixel = Make(ProgramStage::Pixel, R"(#version 420
in vec4 vDiffuse;
in vec4 vTex0;
layout(binding = 1) uniform sampler2D tex1;
uniform vec4 base_color0;
out vec4 colour;
void main() { colour = texture(tex1, vTex0.xy) * base_color0 * vDiffuse; }
)",
                          nullptr);
    ASSERT_TRUE(pixel);
    const uint32_t sampler = Index(*pixel, "tex1");
    // A sampler counts as a uniform but takes no floats, which is how a caller can tell it from a
    // value such as base_color0.
    EXPECT_TRUE(pixel->Parameters()[sampler].uniform);
    EXPECT_EQ(pixel->Parameters()[sampler].floats, 0u);
    EXPECT_EQ(pixel->Parameters()[Index(*pixel, "base_color0")].floats, 4u);

    // Left half red, right half blue.
    Texture* texture = nullptr;
    ASSERT_EQ(d().CreateTexture(2, 1, 1, 0, Format::A8R8G8B8, Pool::Managed, &texture), kGfxOk);
    owned_.push_back(texture);
    LockedRect rect;
    ASSERT_EQ(texture->LockRect(0, rect, 0), kGfxOk);
    const uint32_t texels[2] = {0xFFFF0000, 0xFF0000FF};
    // The texture has a single row, so the copy can ignore the pitch.
    std::memcpy(rect.bits, texels, sizeof texels);
    texture->UnlockRect(0);

    run(d().SetProgram(ProgramStage::Pixel, pixel));
    run(d().SetProgramTexture(pixel, sampler, texture));
    // The program declares tex1 with binding = 1, so the texture lands on stage 1 although it was
    // set by parameter index.
    EXPECT_EQ(d().GetTexture(1), texture) << "a sampler's texture goes to its stage";
    SetFloats(pixel, "base_color0", {1.0f, 1.0f, 1.0f, 1.0f});
    // With point filtering both halves keep their pure colour; linear filtering would blend red
    // and blue across the two texels.
    run(d().SetTextureStageState(1, StageStateId::MagFilter, kFilterPoint));
    run(d().SetTextureStageState(1, StageStateId::MinFilter, kFilterPoint));
    run(d().Clear(kClearTarget | kClearZBuffer, kClear, 1, 0));
    run(d().BeginScene());
    // Diffuse 80 halves the texel and base_color0 is all ones, so red FF becomes 80 on the left
    // and blue FF becomes 80 on the right.
    DrawScreen(0xFF808080);
    run(d().EndScene());
    testkit::ReadFront(d(), run);
    EXPECT_THAT(run.results, ::testing::Each(kGfxOk));
    EXPECT_TRUE(Near(run.At(8, 32), 0xFF800000)) << std::hex << run.At(8, 32);
    EXPECT_TRUE(Near(run.At(56, 32), 0xFF000080)) << std::hex << run.At(56, 32);

    // Three mismatches are refused: a texture for a plain value, floats for a sampler, and a pixel
    // program on the vertex stage.
    EXPECT_EQ(d().SetProgramTexture(pixel, Index(*pixel, "base_color0"), texture), kGfxInvalidCall);
    const float four[4] = {};
    EXPECT_EQ(d().SetProgramUniform(pixel, sampler, four, 4), kGfxInvalidCall);
    EXPECT_EQ(d().SetProgram(ProgramStage::Vertex, pixel), kGfxInvalidCall);
}

TEST_F(GlProgramTest, TwoProgramsDrawTogether)
{
    Program* vertex = Make(ProgramStage::Vertex, R"(#version 330
layout(location = 0) in vec3 position;
out vec2 place;
void main() { gl_Position = vec4(position, 1.0); place = position.xy; }
)",
                           &kLitDeclaration);
    Program* pixel = Make(ProgramStage::Pixel, R"(#version 330
in vec2 place;
out vec4 colour;
void main() { colour = vec4(place.x > 0.0 ? 1.0 : 0.0, 0.0, 1.0, 1.0); }
)",
                          nullptr);
    ASSERT_TRUE(vertex && pixel);
    run(d().SetProgram(ProgramStage::Vertex, vertex));
    run(d().SetProgram(ProgramStage::Pixel, pixel));
    run(d().Clear(kClearTarget | kClearZBuffer, kClear, 1, 0));
    run(d().BeginScene());
    // The programs share the varying named place, which carries clip x from -1 to 1. Column 8 lies
    // left of the centre and gets no red; column 56 lies right of it and gets full red.
    DrawClipRect(-1, -1, 1, 1);
    run(d().EndScene());
    testkit::ReadFront(d(), run);
    EXPECT_THAT(run.results, ::testing::Each(kGfxOk));
    EXPECT_TRUE(Near(run.At(8, 32), 0xFF0000FF)) << std::hex << run.At(8, 32);
    EXPECT_TRUE(Near(run.At(56, 32), 0xFFFF00FF)) << std::hex << run.At(56, 32);
}

TEST_F(GlProgramTest, ParametersAreListedWithTheirSizes)
{
    // A GL compiler may drop inputs and uniforms that do not affect the output, so main uses all
    // of them. Reading Consts_0512[3], the last element, keeps the array at its full length of 4.
    // The uv input is listed even though kLitDeclaration has no register 7.
    Program* program = Make(ProgramStage::Vertex, R"(#version 330
layout(location = 0) in vec3 position;
layout(location = 7) in vec2 uv;
struct Inputs { mat4 worldMatrix; vec3 eye; };
uniform Inputs IN;
uniform float Consts_0512[4];
uniform mat3 NoiseMatrix;
out vec4 vTex0;
void main()
{
    gl_Position = IN.worldMatrix * vec4(position, 1.0);
    vTex0 = vec4(NoiseMatrix * IN.eye * Consts_0512[3], uv.x);
}
)",
                            &kLitDeclaration);
    ASSERT_TRUE(program);
    const auto& parameters = program->Parameters();
    const struct {
        const char* name;
        bool uniform, output;
        uint32_t floats;
    } expected[] = {
        {"position", false, false, 0}, {"uv", false, false, 0},         {"IN.worldMatrix", true, false, 16},
        {"IN.eye", true, false, 3},    {"Consts_0512", true, false, 4}, {"NoiseMatrix", true, false, 9},
        {"vTex0", false, true, 0}};
    for (const auto& e : expected) {
        const uint32_t i = Index(*program, e.name);
        ASSERT_LT(i, parameters.size()) << e.name;
        EXPECT_EQ(parameters[i].uniform, e.uniform) << e.name;
        EXPECT_EQ(parameters[i].output, e.output) << e.name;
        EXPECT_EQ(parameters[i].floats, e.floats) << e.name;
    }
    // The loop finds missing names; the count finds extra ones.
    EXPECT_EQ(parameters.size(), std::size(expected)) << "the device's own names are not listed";
}

TEST_F(GlProgramTest, ProgramsThatDoNotCompileGiveTheirLogAndNothingElse)
{
    // The pointer starts as a non-null dummy, so the null check below proves that a failed
    // creation overwrites it.
    Program* program = reinterpret_cast<Program*>(1);
    std::string listing;
    EXPECT_EQ(d().CreateProgram(ProgramStage::Vertex, "#version 330\nvoid main() { undeclared = 1.0; }\n",
                                "main", &kLitDeclaration, &program, &listing),
              kGfxFail);
    EXPECT_EQ(program, nullptr);
    EXPECT_THAT(listing, ::testing::HasSubstr("undeclared"));
    EXPECT_EQ(d().CreateProgram(ProgramStage::Pixel, "#version 330\nout vec4 c;\nvoid main() { c = 1; }\n",
                                "main", nullptr, &program, &listing),
              kGfxFail);
    EXPECT_FALSE(listing.empty());
    // The source is sound except that it has no function called start, so the entry point name
    // alone makes this fail.
    EXPECT_EQ(d().CreateProgram(ProgramStage::Pixel, "void main() {}", "start", nullptr, &program, &listing),
              kGfxFail);
    // The same source compiles in other tests. Here the missing declaration, and next a
    // declaration that names register 16, give kGfxInvalidCall, where faulty source gives
    // kGfxFail.
    EXPECT_EQ(d().CreateProgram(ProgramStage::Vertex, kLightProgram, "main", nullptr, &program, &listing),
              kGfxInvalidCall);
    const VertexDeclaration farRegister = {{0, 16, DeclType::Float3}};
    EXPECT_EQ(
        d().CreateProgram(ProgramStage::Vertex, kLightProgram, "main", &farRegister, &program, &listing),
        kGfxInvalidCall);
}

TEST_F(GlProgramTest, ProgramsOutliveAResetUnbound)
{
    Program* program = Make(ProgramStage::Vertex, kLightProgram, &kLitDeclaration);
    ASSERT_TRUE(program);
    run(d().SetProgram(ProgramStage::Vertex, program));
    ASSERT_EQ(d().Reset(testkit::TestScreen()), kGfxOk);
    // Unbound: the fixed path draws by the vertex format.
    run(d().Clear(kClearTarget | kClearZBuffer, kClear, 1, 0));
    run(d().BeginScene());
    DrawScreen(0xFFFFFFFF);
    run(d().EndScene());
    // The same object is bound again without being created anew, and its uniforms are set afresh
    // before the draw.
    run(d().SetProgram(ProgramStage::Vertex, program));
    SetFloats(program, "WorldViewProj", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    SetFloats(program, "LightDir", {0, 1, 0, 0});
    SetFloats(program, "Time", {0});
    run(d().BeginScene());
    // The light is at right angles to the normal and Time is 0, so the program paints the left
    // half black over the white rectangle, with no clear in between. One read-back thus shows both
    // draws: black at column 16 and white at column 48.
    DrawClipRect(-1, -1, 0, 1);
    run(d().EndScene());
    testkit::ReadFront(d(), run);
    EXPECT_THAT(run.results, ::testing::Each(kGfxOk));
    EXPECT_TRUE(Near(run.At(16, 32), kClear)) << std::hex << run.At(16, 32);
    EXPECT_TRUE(Near(run.At(48, 32), 0xFFFFFFFF));
}

} // namespace
