// Tests of the program binding on the recording device: which programs are compiled, how parameters bind by
// name, the failure messages, pixel programs read by path and the setting of parameters before a draw.
#include "game_engine/render/CgBinding.h"

#include "RenderFakes.h"
#include "platform/gfx/RecordingDevice.h"
#include "testkit/RecordingEngineHost.h"
#include "testkit/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

const char* const kLoadFailure =
    "Failed to load .Cg program file %s.  Examine listing file for more information.\n";

// Text beyond 255 characters would be cut by snprintf, so expected messages must stay shorter than
// that.
std::string LoadFailure(const std::string& name)
{
    char text[256];
    std::snprintf(text, sizeof text, kLoadFailure, name.c_str());
    return text;
}

// An owner that supplies the bind types it is told to, with fixed values.
class Owner final : public CgBinding {
public:
    // A type known to the table but absent from accepted leaves the parameter unbound with a
    // warning; it does not fail the program.
    bool CanBind(int32_t type) override { return accepted.count(type) != 0; }
    // A type without a value yields null and a count of 0. Otherwise the pointer leads into the
    // vector in the map, so it holds only until that entry is changed.
    const float* GetVertexValue(int32_t type, Material*, CustomMaterial*, uint32_t& floats) override
    {
        const auto found = vertexValues.find(type);
        floats = found == vertexValues.end() ? 0 : uint32_t(found->second.size());
        return found == vertexValues.end() ? nullptr : found->second.data();
    }
    // Refuses every type, yet the pixel test expects all four parameters bound, so pixel binding
    // must not depend on this answer.
    bool CanBindPixel(int32_t) override { return false; }
    const void* GetPixelValue(int32_t type, void*, void*, uint32_t& floats) override
    {
        const auto found = pixelValues.find(type);
        floats = found == pixelValues.end() ? 0 : uint32_t(found->second.size());
        return found == pixelValues.end() ? nullptr : found->second.data();
    }

    std::set<int32_t> accepted;
    std::map<int32_t, std::vector<float>> vertexValues;
    std::map<int32_t, std::vector<float>> pixelValues;
};

class CgBindingTest : public ::testing::Test {
protected:
    // The old working directory is saved in the initializer list, before the body moves into the
    // temporary folder. Pixel programs are found relative to that folder. Class 1 is one on which
    // vertex programs are compiled.
    CgBindingTest() : queue(journal), previousDirectory(std::filesystem::current_path())
    {
        queue.hardwareClass = 1;
        std::filesystem::current_path(folder.Path());
    }
    // The body runs before the members are destroyed, so the process has left the temporary folder
    // by the time its TempDir goes.
    ~CgBindingTest() override { std::filesystem::current_path(previousDirectory); }

    // Vertex programs are read through the host, so the text goes into its file table, not onto
    // disk as for pixel programs.
    CgVertexShader* Vertex(const std::string& name, const std::string& text, int32_t type = 1)
    {
        host.files[name] = text;
        return owner.CreateVertexShader(name.c_str(), type, &device);
    }

    renderfakes::Journal journal;
    renderfakes::FakeMeshRender queue;
    testkit::RecordingEngineHost host;
    testkit::TempDir folder;
    std::filesystem::path previousDirectory;
    platform::RecordingDevice device;
    // Declared last and so destroyed first, while the device and the host it worked with still
    // exist.
    Owner owner;
};

TEST_F(CgBindingTest, StartsWithItsInitialTextAndKnowsTheTables)
{
    EXPECT_EQ(owner.GetErrorText(), "NO ERROR: CgBind Initialized");
    const struct {
        const char* name;
        int32_t vertex, pixel;
    } names[] = {{"World", 1, 0},         {"WORLDVIEWPROJ", 5, 0},
                 {"obj2proj", 5, 0},      {"lightVector", 11, 0},
                 {"Time", 17, 0},         {"IN", 18, 1},
                 {"Kd", 19, 0},           {"WVP_3", 61, 0},
                 {"tex0", 0, 2},          {"TEX7", 0, 9},
                 {"height", 0, 10},       {"base_color1", 0, 12},
                 {"worldMatrixes", 0, 0}, {"", 0, 0}};
    // A 0 means the name is not in that table. Case is ignored, several names may share a type
    // (obj2proj and WORLDVIEWPROJ are both 5), and a longer name such as worldMatrixes does not
    // match by its beginning.
    for (const auto& n : names) {
        EXPECT_EQ(CgBinding::GetVertexBindType(n.name), n.vertex) << n.name;
        EXPECT_EQ(CgBinding::GetPixelBindType(n.name), n.pixel) << n.name;
    }
    const struct {
        int32_t type;
        uint32_t stride;
    } formats[] = {{1, 32}, {2, 12}, {3, 24}};
    for (const auto& f : formats) {
        ASSERT_NE(CgBinding::GetVertexDeclaration(f.type), nullptr);
        EXPECT_EQ(platform::DeclarationStride(*CgBinding::GetVertexDeclaration(f.type)), f.stride);
    }
    // Formats run from 1 to 3; the neighbours on both sides give null.
    EXPECT_EQ(CgBinding::GetVertexDeclaration(0), nullptr);
    EXPECT_EQ(CgBinding::GetVertexDeclaration(4), nullptr);
}

TEST_F(CgBindingTest, VertexProgramsAreCompiledOnlyWhereTheyMayRun)
{
    const std::string text = "uniform mat4 World;\n";
    const struct {
        const char* name;
        int32_t hardwareClass;
        bool made;
    } cases[] = {
        {"glow.cg", 1, true},     {"glow.cg", 2, true},   {"glow.cg", 4, true},
        {"glow.cg", 5, true},     {"glow.cg", 7, true},   {"glow.cg", 8, true},
        {"glow.cg", 0, false},    {"glow.cg", 3, false},  {"glow.cg", 6, false},
        {"decal.cg", 1, false},   {"Decal.CG", 2, false}, {"animated_decal.cg", 5, false},
        {"missing.cg", 1, false},
    };
    // The decal cases use classes on which glow.cg is made, so the name alone refuses them,
    // wherever the word stands and in any case. The last case leaves the class at 1, so the checks
    // after the loop are not refused for the hardware.
    for (const auto& c : cases) {
        queue.hardwareClass = c.hardwareClass;
        // Clearing the log makes the CreateProgram check below speak for this case alone.
        device.ClearCalls();
        if (std::string(c.name) != "missing.cg")
            host.files[c.name] = text;
        CgVertexShader* shader = owner.CreateVertexShader(c.name, 1, &device);
        EXPECT_EQ(shader != nullptr, c.made) << c.name << " on class " << c.hardwareClass;
        if (!c.made) {
            EXPECT_EQ(owner.GetErrorText(), LoadFailure(c.name));
            EXPECT_THAT(device.CallsStartingWith("CreateProgram"), IsEmpty()) << c.name;
        }
    }
    // Six cases succeed with the same file name, and each gets a record of its own: nothing is
    // shared by name.
    EXPECT_EQ(owner.VertexShaderCount(), 6u);

    EXPECT_EQ(owner.CreateVertexShader("glow.cg", 4, &device), nullptr);
    EXPECT_THAT(owner.GetErrorText(), ::testing::StartsWith("Failed to resolve VertexFormat passed to "
                                                            "CgBinding::CreateVertexShader. Type: 4 FILE: "));
    EXPECT_THAT(owner.GetErrorText(), ::testing::EndsWith(" LINE: 413\n"));
    EXPECT_EQ(owner.CreateVertexShader("glow.cg", 1, nullptr), nullptr) << "no device";

    // A program the device does not compile keeps its listing.
    EXPECT_EQ(Vertex("broken.cg", "uniform mat4 World;\n#error not a program\n"), nullptr);
    EXPECT_EQ(owner.GetErrorText(), LoadFailure("broken.cg"));
    EXPECT_EQ(owner.GetLastListing(), "line 2: #error not a program");
}

TEST_F(CgBindingTest, ParametersBindByTheirLastNameAndOnlyWhereTheOwnerSuppliesThem)
{
    // These types cover worldMatrix, lightdir and Time. Kd is in the table as type 19 but is left
    // out, to bring up the warning.
    owner.accepted = {1, 11, 17};
    CgVertexShader* shader = Vertex("lit.cg", "in vec3 position;\n"
                                              "uniform mat4 IN.worldMatrix[4];\n"
                                              "uniform vec4 Kd;\n"
                                              "uniform float4 lightdir;\n"
                                              "uniform float Time;\n"
                                              "out vec4 colour;\n");
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(shader->guid, 1);
    EXPECT_EQ(shader->vertexType, 1);
    ASSERT_EQ(shader->binds.size(), 3u);
    EXPECT_EQ(shader->binds[0].bindType, 1);
    // Parameters are counted with the inputs: position is 0, so the matrix is 1, lightdir 3 and
    // Time 4. The prefix IN. and the suffix [4] are dropped before the name is looked up.
    EXPECT_EQ(shader->binds[0].parameter, 1u);
    EXPECT_EQ(shader->binds[1].bindType, 11);
    EXPECT_EQ(shader->binds[2].bindType, 17);
    EXPECT_EQ(owner.GetErrorText(),
              "Warning: Application is unable to handle binding type (Kd).  If you want to "
              "run this shader you will need to provide an API hool for this bind name.\n");

    // Values go to the device as the parameter takes them, never more than the owner gives (the array of
    // four matrices gets the one matrix there is); a bind type without a value is left alone.
    std::vector<float> world(16);
    for (int i = 0; i < 16; ++i)
        world[size_t(i)] = float(i);
    owner.vertexValues[1] = world;
    // The owner offers four floats, but Time is a single float, so one 2.5 is expected on the
    // device.
    owner.vertexValues[17] = {2.5f, 2.5f, 2.5f, 2.5f};
    device.ClearCalls();
    // Null materials will do because this owner ignores both arguments.
    EXPECT_TRUE(shader->SetUniforms(owner, nullptr, nullptr));
    EXPECT_TRUE(shader->Bind());
    EXPECT_EQ(device.ProgramUniform(shader->program, 1), world);
    EXPECT_THAT(device.ProgramUniform(shader->program, 4), ElementsAre(2.5f));
    EXPECT_THAT(device.ProgramUniform(shader->program, 3), IsEmpty());
    // Three parameters are bound but only two are set, since the owner has no value for type 11.
    EXPECT_EQ(device.CallsStartingWith("SetProgramUniform").size(), 2u);
    EXPECT_THAT(device.CallsStartingWith("SetProgram("),
                ElementsAre("SetProgram(vertex, " + device.NameOf(shader->program) + ")"));

    // A name in neither table fails the program.
    EXPECT_EQ(Vertex("odd.cg", "uniform mat4 World;\nuniform vec4 IN.Wobble;\n"), nullptr);
    EXPECT_EQ(owner.GetErrorText(), "Encountered unknown bind name (Wobble).  Can't run this shader till you "
                                    "make a valid bind format type for it.\n");
    EXPECT_EQ(owner.VertexShaderCount(), 1u);
}

TEST_F(CgBindingTest, PixelProgramsAreReadByPathAndSetEverySampler)
{
    folder.Write("shaders/water.ps", "uniform sampler2D tex2;\n"
                                     "uniform sampler2D IN.tex3;\n"
                                     "uniform vec4 height;\n"
                                     "uniform vec4 base_color0;\n");
    // Only base_color0, type 11, gets a value; the two samplers and height, type 10, have none.
    owner.pixelValues[11] = {0.25f, 0.5f, 0.75f, 1.0f};
    CgPixelShader* shader = owner.CreatePixelShader("shaders/water.ps", &device);
    ASSERT_NE(shader, nullptr);
    ASSERT_EQ(shader->binds.size(), 4u);
    EXPECT_EQ(shader->binds[1].bindType, 5);

    device.ClearCalls();
    EXPECT_TRUE(shader->SetUniforms(owner, nullptr, nullptr));
    EXPECT_TRUE(shader->Bind());
    const std::string name = device.NameOf(shader->program);
    // The whole log is compared, so height must cause no call. Samplers without a value are set to
    // null instead of being skipped, which keeps a texture from an earlier draw from staying
    // bound.
    EXPECT_THAT(device.Calls(), ElementsAre("SetProgramTexture(" + name + ", 0, null)",
                                            "SetProgramTexture(" + name + ", 1, null)",
                                            "SetProgramUniform(" + name + ", 3, 0.25 0.5 0.75 1)",
                                            "SetProgram(pixel, " + name + ")"));

    // Paths that leave the working folder are refused; a name outside the table fails the program.
    for (const char* path : {"/etc/passwd", "../water.ps", "shaders/../../water.ps", "C:\\water.ps", ""}) {
        EXPECT_EQ(owner.CreatePixelShader(path, &device), nullptr) << path;
        EXPECT_EQ(owner.GetErrorText(), LoadFailure(path));
        // The error text is the same as for other load failures, so the listing must carry the
        // reason.
        EXPECT_FALSE(owner.GetLastListing().empty()) << path;
    }
    folder.Write("odd.ps", "uniform vec4 glow;\n");
    EXPECT_EQ(owner.CreatePixelShader("odd.ps", &device), nullptr);
    EXPECT_EQ(owner.GetErrorText(), "Encountered unknown bind name (glow).  Can't run this shader till you "
                                    "make a valid bind format type for it.\n");
    EXPECT_EQ(owner.PixelShaderCount(), 1u);
}

TEST_F(CgBindingTest, TheContextIsTheFirstDeviceAndReleasesCheckTheRecord)
{
    // A new owner has no device yet, so the first call with null must fail. Once a call has
    // brought a device, a later null falls back on it.
    Owner fresh;
    folder.Write("plain.ps", "uniform vec4 base_color1;\n");
    EXPECT_EQ(fresh.CreatePixelShader("plain.ps", nullptr), nullptr);
    EXPECT_EQ(fresh.GetErrorText(), "Unable to create context container.");
    CgPixelShader* pixel = fresh.CreatePixelShader("plain.ps", &device);
    ASSERT_NE(pixel, nullptr);
    EXPECT_NE(fresh.CreatePixelShader("plain.ps", nullptr), nullptr) << "the context keeps the device";

    CgVertexShader* vertex = Vertex("plain.cg", "uniform mat4 World;\n", 2);
    ASSERT_NE(vertex, nullptr);
    EXPECT_TRUE(owner.ReleaseVertexShader(vertex));
    // The second release passes the same pointer again; it must be refused by the check of the
    // record and reported.
    EXPECT_FALSE(owner.ReleaseVertexShader(vertex));
    EXPECT_EQ(owner.GetErrorText(),
              "Tried to release a VertexShader that has an invalid Guid.  Bad pointer??\n");
    EXPECT_TRUE(fresh.ReleasePixelShader(pixel));
    EXPECT_FALSE(fresh.ReleasePixelShader(pixel));
    EXPECT_EQ(fresh.GetErrorText(),
              "Tried to release a PixelShader that has an invalid Guid.  Bad pointer??\n");
    // Two pixel shaders were made, one with the device and one with null after it, and one was
    // released. The failed first call and the refused release change nothing.
    EXPECT_EQ(fresh.PixelShaderCount(), 1u);
}

} // namespace
