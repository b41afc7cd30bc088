// Tests of the shader factory: records by name that compile once, the renderer's uniform values, and a
// material's vertex shader bound for a draw on the recording device.
#include "game_engine/render/ShaderFactory.h"

#include "game_engine/core/Matrix.h"
#include "game_engine/render/Material.h"
#include "game_engine/render/RenderCore.h"

#include "RenderFakes.h"
#include "platform/gfx/RecordingDevice.h"
#include "testkit/RecordingEngineHost.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// The value the factory gives for a bind type, as many floats as it says it holds.
std::vector<float> Value(ShaderFactory& factory, int32_t type, Material* material = nullptr)
{
    // Starts at a count that no bind type returns, so a call that gives null without setting the
    // count fails the check below.
    uint32_t floats = 99;
    const float* value = factory.GetVertexValue(type, material, nullptr, floats);
    EXPECT_EQ(floats == 0, value == nullptr) << type;
    return value ? std::vector<float>(value, value + floats) : std::vector<float>();
}

// A material's owner that answers the material bind types with their own number.
class Projector final : public CgBinding {
public:
    // Accepts every type, so when a value is refused in these tests the refusal comes from the
    // factory and not from the owner.
    bool CanBind(int32_t) override { return true; }
    const float* GetVertexValue(int32_t type, Material*, CustomMaterial*, uint32_t& floats) override
    {
        value[0] = float(type);
        floats = 4;
        // Points into the member array, so the values outlive the call.
        return value;
    }
    bool CanBindPixel(int32_t) override { return false; }
    const void* GetPixelValue(int32_t, void*, void*, uint32_t& floats) override
    {
        floats = 0;
        return nullptr;
    }
    float value[4] = {};
};

class ShaderFactoryTest : public ::testing::Test {
protected:
    // Members are built in the order they are declared and destroyed in reverse. The journal
    // therefore has to come before the queue that takes it, and the device before the core that is
    // given its address.
    ShaderFactoryTest() : queue(journal)
    {
        queue.hardwareClass = 2;
        core.SetDevice(&device);
    }

    renderfakes::Journal journal;
    renderfakes::FakeMeshRender queue;
    testkit::RecordingEngineHost host;
    platform::RecordingDevice device;
    RenderCore core;
    ShaderFactory factory;
};

TEST_F(ShaderFactoryTest, ANameCompilesOnceAndAFailedOneStaysWithoutAProgram)
{
    // Constructing a factory is enough to make it the one that Get returns.
    EXPECT_EQ(ShaderFactory::Get(), &factory);
    host.files["glow.cg"] = "uniform mat4 WorldViewProj;\nuniform vec4 Time;\n";
    VertexShader* glow = factory.GetVertexShader(InternedName("glow.cg"), 1);
    ASSERT_NE(glow, nullptr);
    ASSERT_NE(glow->program, nullptr);
    EXPECT_EQ(glow->name, InternedName("glow.cg"));
    // The name alone identifies a record: a different second argument still returns the same
    // pointer.
    EXPECT_EQ(factory.GetVertexShader(InternedName("glow.cg"), 3), glow);

    VertexShader* missing = factory.GetVertexShader(InternedName("missing.cg"), 1);
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->program, nullptr);
    // The source now exists, but the failed record was kept under its name, so the later lookup
    // returns it without compiling.
    host.files["missing.cg"] = "uniform mat4 World;\n";
    EXPECT_EQ(factory.GetVertexShader(InternedName("missing.cg"), 1), missing);
    EXPECT_EQ(missing->program, nullptr) << "not tried again";
    // One program for the whole test so far: glow.cg compiled once over two lookups, and
    // missing.cg never reached the device.
    EXPECT_EQ(device.CallsStartingWith("CreateProgram").size(), 1u);
    // A record without a program can still be asked to bind; it answers false.
    EXPECT_FALSE(missing->Bind(nullptr, nullptr));

    PixelShader* pixel = factory.GetPixelShader(InternedName("nowhere.ps"));
    EXPECT_EQ(pixel->program, nullptr);
    EXPECT_EQ(factory.GetPixelShader(InternedName("nowhere.ps")), pixel);
}

TEST_F(ShaderFactoryTest, ValuesComeFromTheRenderer)
{
    Matrix world;
    world.SetIdentity();
    // The engine keeps the translation in row 3, as for row vectors.
    world.m[3][0] = 1.0f;
    world.m[3][1] = 2.0f;
    world.m[3][2] = 3.0f;
    core.SetWorldTransform(&world);
    // Matrices are transposed: the translation is the fourth column.
    EXPECT_THAT(Value(factory, 1), ElementsAreArray({1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 2.0f, 0.0f,
                                                     0.0f, 1.0f, 3.0f, 0.0f, 0.0f, 0.0f, 1.0f}));
    EXPECT_THAT(Value(factory, 2), ElementsAreArray({1.0f, 0.0f, 0.0f, -1.0f, 0.0f, 1.0f, 0.0f, -2.0f, 0.0f,
                                                     0.0f, 1.0f, -3.0f, 0.0f, 0.0f, 0.0f, 1.0f}));

    // A scaled and turned world: the inverse transpose carries normals, so W times its inverse is the
    // identity.
    Matrix turned;
    // Only row 0 is doubled below, so the scale is uneven. The inverse then differs from the plain
    // transpose, and a factory that sent the transpose would fail.
    turned.SetRotationFromRadians(0.3f, -0.7f, 1.1f);
    for (float& element : turned.m[0])
        element *= 2.0f;
    turned.m[3][0] = 5.0f;
    core.SetWorldTransform(&turned);
    const std::vector<float> inverseTransposed = Value(factory, 2);
    ASSERT_EQ(inverseTransposed.size(), 16u);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            // The value is sent transposed, so element j * 4 + k is row k, column j of the
            // inverse, and the sum is element (i, j) of world times inverse.
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += turned.m[i][k] * inverseTransposed[size_t(j * 4 + k)];
            EXPECT_NEAR(sum, i == j ? 1.0f : 0.0f, 1e-5f) << i << ", " << j;
        }
    // All zeros, so the determinant is 0. Value also checks that the null pointer comes with a
    // count of 0.
    Matrix flat{};
    core.SetWorldTransform(&flat);
    EXPECT_TRUE(Value(factory, 2).empty()) << "a singular world has no inverse";

    core.SetCamera(4, 5, 6, 4, 15, 6, 0, 0, 1);
    core.SetProjection(1.2f, 1.0f, 1.0f, 100.0f);
    core.SetWorldTransform(nullptr);
    const Matrix& wvp = *core.GetWorldViewProjection();
    const std::vector<float> sent = Value(factory, 5);
    // Compared exactly, because the factory only rearranges the renderer's own floats.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(sent[size_t(i * 4 + j)], wvp.m[j][i]);
    EXPECT_THAT(Value(factory, 7), ElementsAre(4.0f, 5.0f, 6.0f));
    EXPECT_THAT(Value(factory, 11), ElementsAre(1.0f, 0.0f, 0.0f, 0.0f));
    core.SetFrameTime(1.5f);
    // The frame time is repeated in all four components.
    EXPECT_THAT(Value(factory, 17), ElementsAre(1.5f, 1.5f, 1.5f, 1.5f));

    // The material types come from the material's owner, when it has one.
    Material material;
    // These three types need an owner; a material whose userData is unset yields nothing.
    for (int32_t type : {8, 13, 47})
        EXPECT_TRUE(Value(factory, type, &material).empty()) << type;
    Projector projector;
    material.userData = &projector;
    EXPECT_EQ(Value(factory, 13, &material), std::vector<float>({13.0f, 0.0f, 0.0f, 0.0f}));
    // The owner is reached through the material, so without a material the same type is empty
    // again.
    EXPECT_TRUE(Value(factory, 8).empty());

    // Sweeps the types to pin down the nine that are supplied. The material still has the
    // projector, which would answer any type, so an empty value shows that the factory does not
    // pass unsupported types on to it.
    for (int32_t type = 0; type < 64; ++type) {
        const bool supplied = type == 1 || type == 2 || type == 5 || type == 7 || type == 8 || type == 11 ||
                              type == 13 || type == 17 || type == 47;
        EXPECT_EQ(factory.CanBind(type), supplied) << type;
        if (!supplied) {
            EXPECT_TRUE(Value(factory, type, &material).empty()) << type;
        }
    }
    // Starts nonzero to show that the count is reset even though no pixel value exists.
    uint32_t floats = 5;
    EXPECT_EQ(factory.GetPixelValue(2, nullptr, nullptr, floats), nullptr);
    EXPECT_EQ(floats, 0u);
}

TEST_F(ShaderFactoryTest, BindingSetsTheProgramsValuesThenTheProgram)
{
    host.files["wave.cg"] = "in vec3 position;\n"
                            "uniform mat4 WorldViewProj;\n"
                            "uniform vec4 SinTime;\n"
                            "uniform vec4 LightColor;\n";
    VertexShader* wave = factory.GetVertexShader(InternedName("wave.cg"), 2);
    ASSERT_NE(wave->program, nullptr);
    // Only uniforms with a supplied type are bound: WorldViewProj and SinTime. The vertex input is
    // not a uniform.
    EXPECT_EQ(wave->program->binds.size(), 2u) << "LightColor is not supplied";
    core.SetFrameTime(0.25f);
    // Drops the calls made while the program was created, so that only those of Bind are counted.
    device.ClearCalls();
    EXPECT_TRUE(wave->Bind(nullptr, nullptr));
    const std::vector<std::string> calls = device.Calls();
    // Two uniforms and then the program itself, in that order. SinTime receives the plain frame
    // time, 0.25 four times, and not its sine.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_THAT(calls[0], ::testing::StartsWith("SetProgramUniform("));
    EXPECT_THAT(calls[1], ::testing::EndsWith(", 2, 0.25 0.25 0.25 0.25)"));
    EXPECT_THAT(calls[2], ::testing::StartsWith("SetProgram(vertex, "));
}

} // namespace
