// Program creation, the bind-name tables, the parameter walk and the setting of parameters before a draw.
#include "game_engine/render/CgBinding.h"

#include "game_engine/core/EngineHost.h"
#include "game_engine/render/MeshRender.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/GfxResource.h"
#include "platform/gfx/ProgramFile.h"
#include "utils/AsciiCase.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// Compiles vertex and pixel program files on a device and matches their uniform parameters by name
// to numeric bind types, so that a derived class can supply the values at draw time. Creating a
// shader compiles the program, records it in m_programs, then walks its parameters and stores a
// CgBind for those to be set. For a draw, Bind selects the program and SetUniforms asks the owner
// for the value of each stored bind and passes it to the device. Shader records may be released
// one by one, while the programs stay held until the binding is destroyed. Failures are reported
// by the return value, with the text kept by SetError.
struct BindName {
    const char* name;
    int32_t type;
};

// Several spellings may share one type, and the number is what the owner sees in CanBind and
// GetVertexValue. LookUp ignores case and stops at the first match, so entries that differ only in
// case, such as "LightDir" and "lightdir", must carry the same type. Type 0 must stay unused
// because it means an unknown name.
constexpr BindName kVertexBindNames[] = {
    {"World", 1},
    {"worldMatrix", 1},
    {"object_matrix", 1},
    {"WorldIT", 2},
    {"worldInvTransMatrix", 2},
    {"WorldView", 3},
    {"ModelView", 3},
    {"modelview_matrix", 3},
    {"WorldViewIT", 4},
    {"ModelViewIT", 4},
    {"WorldViewProj", 5},
    {"ModelViewProj", 5},
    {"wvpMatrix", 5},
    {"mat", 5},
    {"modelViewProjection", 5},
    {"obj2proj", 5},
    {"objviewproj_matrix", 5},
    {"projection_matrix", 6},
    {"EyePosition", 7},
    {"EyePos", 7},
    {"eyePosition", 7},
    {"eyePoint", 7},
    {"ambientcolor", 8},
    {"LightColor", 9},
    {"lightcolor", 9},
    {"color", 9},
    {"LightPosition", 10},
    {"LightPos", 10},
    {"LightDir", 11},
    {"LightVec", 11},
    {"LightVector", 11},
    {"lightdir", 11},
    {"lightVector", 11},
    {"LightType", 12},
    {"textureoffset", 13},
    {"WavesH", 14},
    {"WavesX", 15},
    {"WavesY", 16},
    {"SinTime", 17},
    {"Time", 17},
    {"I", 18},
    {"IN", 18},
    {"Kd", 19},
    {"Bones", 20},
    {"BumpScale", 21},
    {"C_FOGPARAMS", 22},
    {"C_HEIGHT_FOG_PARAMS", 23},
    {"C_LIGHT_CONST", 24},
    {"C_LIGHT_POS_OSPACE", 25},
    {"C_ZEROONE", 26},
    {"clampZ", 27},
    {"Constants", 28},
    {"Consts_0512", 29},
    {"Displace", 30},
    {"Displacement", 30},
    {"Eta", 31},
    {"Factors", 32},
    {"Fatness", 33},
    {"freq_amp", 34},
    {"Fresnel", 35},
    {"FresnelConstants", 36},
    {"furHeightScale", 37},
    {"NoiseMatrix", 38},
    {"noiseMatrix", 38},
    {"ObjToCubeSpace", 39},
    {"pg", 40},
    {"PIs", 41},
    {"scaleStart", 42},
    {"ShadowExtrudeDist", 43},
    {"terrain_param", 44},
    {"tex_offset", 45},
    {"tex_scale", 46},
    {"TexTransform", 47},
    {"TextureMat", 47},
    {"TextureMatrix", 47},
    {"vA", 48},
    {"vCos", 49},
    {"vD", 50},
    {"VecCos", 51},
    {"VecSin", 52},
    {"vSin", 53},
    {"Wave1", 54},
    {"Wave1Origin", 55},
    {"Wave2", 56},
    {"Wave2Origin", 57},
    {"WVP_0", 58},
    {"WVP_1", 59},
    {"WVP_2", 60},
    {"WVP_3", 61},
};

// These numbers are separate from the vertex types: "I" is 1 here but 18 in the vertex table. The
// textures must keep the unbroken range 2 to 9, because SetPixelUniform tells samplers from float
// values by kFirstSampler and kLastSampler.
constexpr BindName kPixelBindNames[] = {
    {"I", 1},       {"IN", 1},           {"tex0", 2},         {"tex1", 3}, {"tex2", 4},
    {"tex3", 5},    {"tex4", 6},         {"tex5", 7},         {"tex6", 8}, {"tex7", 9},
    {"height", 10}, {"base_color0", 11}, {"base_color1", 12},
};

int32_t LookUp(const char* name, const BindName* table, size_t count)
{
    if (!name)
        return 0;
    // The scan is linear, which is acceptable because it runs when a shader is created and not for
    // each draw.
    for (size_t i = 0; i < count; ++i)
        if (AsciiEqualsNoCase(name, table[i].name))
            return table[i].type;
    return 0;
}

// The declarations of the three vertex format types, by attribute register.
const platform::VertexDeclaration kDeclarations[3] = {
    {{0, 0, platform::DeclType::Float3},
     {0, 3, platform::DeclType::Float3},
     {0, 7, platform::DeclType::Float2}},
    {{0, 0, platform::DeclType::Float3}},
    {{0, 0, platform::DeclType::Float3},
     {0, 7, platform::DeclType::Float2},
     {0, 5, platform::DeclType::Color}},
};

// The part of a parameter name after its last '.'.
const char* LeafName(const std::string& name)
{
    // "light.Kd" gives "Kd", a name without a dot is returned whole, and one ending in a dot gives
    // an empty string, which the parameter walks skip. The result points into the given string and
    // is valid only as long as that string is unchanged.
    const size_t dot = name.rfind('.');
    return name.c_str() + (dot == std::string::npos ? 0 : dot + 1);
}

bool IsCompiledClass(int32_t hardwareClass)
{
    // Any other class, 3 and 6 included, makes CreateVertexShader fail without reading the program
    // file.
    switch (hardwareClass) {
    case 1:
    case 2:
    case 4:
    case 5:
    case 7:
    case 8:
        return true;
    default:
        return false;
    }
}

} // namespace

bool CgBind::SetVertexUniform(CgBinding& binding, platform::Device& device, platform::Program& program,
                              Material* material, CustomMaterial* context) const
{
    // Starting at 0 means that an owner which returns a value but sets no count causes nothing to
    // be sent.
    uint32_t floats = 0;
    const float* value = binding.GetVertexValue(bindType, material, context, floats);
    if (!value)
        return false;
    // The program file declares the parameter's size; the owner's value may be shorter.
    const uint32_t count = std::min(program.Parameters()[parameter].floats, floats);
    // With a parameter of 16 floats and a value of 4, only 4 are sent. A count of 0 skips the
    // device call but still returns true, since the result tells only whether the owner had a
    // value.
    if (count > 0)
        device.SetProgramUniform(&program, parameter, value, count);
    return true;
}

void CgBind::SetPixelUniform(CgBinding& binding, platform::Device& device, platform::Program& program,
                             void* first, void* second) const
{
    uint32_t floats = 0;
    const void* value = binding.GetPixelValue(bindType, first, second, floats);
    const uint32_t count = std::min(program.Parameters()[parameter].floats, floats);
    // Samplers are handled before the test for null, so a missing texture still reaches the device
    // as null instead of leaving the previous one in place. The float count plays no part for
    // them. The owner's pointer must have been a BaseTexture pointer when it became void, because
    // the cast back can't adjust the address of a derived type.
    if (bindType >= CgBinding::kFirstSampler && bindType <= CgBinding::kLastSampler)
        device.SetProgramTexture(
            &program, parameter,
            const_cast<platform::BaseTexture*>(static_cast<const platform::BaseTexture*>(value)));
    else if (value && count > 0)
        device.SetProgramUniform(&program, parameter, static_cast<const float*>(value), count);
}

bool CgVertexShader::Bind()
{
    // Only the device is tested here, so a null program would be passed on to the vertex stage,
    // whereas the pixel version skips the call. Records made by CreateVertexShader have both set.
    if (device)
        device->SetProgram(platform::ProgramStage::Vertex, program);
    return true;
}

bool CgVertexShader::SetUniforms(CgBinding& binding, Material* material, CustomMaterial* context)
{
    // The result of each bind is ignored: a parameter without a value is left alone and the rest
    // of the list is still set.
    if (device && program)
        for (const CgBind& bind : binds)
            bind.SetVertexUniform(binding, *device, *program, material, context);
    return true;
}

bool CgPixelShader::Bind()
{
    if (device && program)
        device->SetProgram(platform::ProgramStage::Pixel, program);
    return true;
}

bool CgPixelShader::SetUniforms(CgBinding& binding, void* first, void* second)
{
    if (device && program)
        for (const CgBind& bind : binds)
            bind.SetPixelUniform(binding, *device, *program, first, second);
    return true;
}

CgBinding::CgBinding() : m_errorText("NO ERROR: CgBind Initialized")
{
}

CgBinding::~CgBinding()
{
    // The records are owned by the maps, so shader pointers handed to callers end here. They go
    // before the programs they point to.
    for (auto& [guid, shader] : m_vertexShaders)
        delete shader;
    for (auto& [guid, shader] : m_pixelShaders)
        delete shader;
    m_vertexShaders.clear();
    m_pixelShaders.clear();
    // There is one release for each program created, including those whose shader was released
    // earlier or rejected for an unknown bind name.
    for (platform::Program* program : m_programs)
        program->Release();
}

// Formats in two passes, first measuring and then writing, so a message is not cut to a fixed
// length. A later success doesn't reset the text, so callers must judge by the return value and
// not by the message.
void CgBinding::SetError(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    // The measuring pass uses up the list it is given, so it works on a copy and leaves the
    // original for the second pass.
    va_list copy;
    va_copy(copy, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    // The string is sized without the terminator: a message of 20 characters gets size 20, and the
    // second pass may write 21 bytes, the last landing on the string's own terminator. A negative
    // length, meaning a formatting error, leaves the text empty.
    m_errorText.assign(length > 0 ? size_t(length) : 0, '\0');
    if (length > 0)
        std::vsnprintf(m_errorText.data(), m_errorText.size() + 1, format, arguments);
    va_end(arguments);
}

bool CgBinding::EnsureContext(platform::Device* device)
{
    // The first device wins, and a different one passed later is ignored. The pointer is stored
    // without taking a reference here, so the device must outlive the use of the shaders.
    if (!m_context)
        m_context = device;
    if (m_context)
        return true;
    SetError("Unable to create context container.");
    return false;
}

int32_t CgBinding::GetVertexBindType(const char* name)
{
    return LookUp(name, kVertexBindNames, std::size(kVertexBindNames));
}

int32_t CgBinding::GetPixelBindType(const char* name)
{
    return LookUp(name, kPixelBindNames, std::size(kPixelBindNames));
}

const platform::VertexDeclaration* CgBinding::GetVertexDeclaration(int32_t vertexType)
{
    // Types 1 to 3 map to indices 0 to 2. The table is static, so the returned pointer stays
    // valid.
    return vertexType >= kLitVertex && vertexType <= kColourVertex ? &kDeclarations[vertexType - 1] : nullptr;
}

CgVertexShader* CgBinding::CreateVertexShader(const char* fileName, int32_t vertexType,
                                              platform::Device* device)
{
    if (!device || !EnsureContext(device))
        return nullptr;
    const char* name = fileName ? fileName : "";
    const platform::VertexDeclaration* declaration = GetVertexDeclaration(vertexType);
    if (!declaration) {
        SetError("Failed to resolve VertexFormat passed to CgBinding::CreateVertexShader. Type: %d FILE: %s "
                 "LINE: %d\n",
                 vertexType, __FILE__, 413);
        return nullptr;
    }

    // Stays null on each path that doesn't compile, so the single test further down covers a
    // projector name, an unsuitable hardware class, an unreadable file and a compile error alike.
    platform::Program* program = nullptr;
    const MeshRender* queue = MeshRender::Get();
    // The whole name is compared, so "Decal.cg" counts as a projector but "fx/decal.cg" does not.
    const bool projector =
        AsciiEqualsNoCase(name, "animated_decal.cg") || AsciiEqualsNoCase(name, "decal.cg");
    if (!projector && queue && IsCompiledClass(queue->hardwareClass)) {
        std::vector<char> text;
        EngineHost* host = GetEngineHost();
        if (host && host->ReadFile(name, text)) {
            m_listing.clear();
            if (m_context->CreateProgram(platform::ProgramStage::Vertex,
                                         std::string(text.begin(), text.end()), "main", declaration, &program,
                                         &m_listing) != platform::kGfxOk)
                program = nullptr;
        } else {
            // The error text set below sends the reader to the listing, so the reason for a failed
            // read is put there too.
            m_listing = std::string("cannot read the program file ") + name;
        }
    }
    if (!program) {
        SetError("Failed to load .Cg program file %s.  Examine listing file for more information.\n", name);
        return nullptr;
    }
    // Recorded before the parameter walk, so that the program still has an owner when an unknown
    // name rejects the shader below.
    m_programs.push_back(program);

    auto* shader = new CgVertexShader;
    // Numbers start at 1 and are shared with the pixel shaders, so no guid occurs in both maps. A
    // rejected shader uses up its number.
    shader->guid = ++m_shaderCounter;
    shader->program = program;
    shader->device = m_context;
    shader->vertexType = vertexType;
    const std::vector<platform::ProgramParameter>& parameters = program->Parameters();
    // The stored index counts all parameters, not just the bound ones. If parameter 0 is a vertex
    // input and parameter 1 is the uniform "WorldViewProj", the only bind is {5, 1}.
    for (uint32_t i = 0; i < parameters.size(); ++i) {
        const platform::ProgramParameter& parameter = parameters[i];
        if (!parameter.uniform || parameter.output)
            continue;
        const char* leaf = LeafName(parameter.name);
        if (!*leaf)
            continue;
        const int32_t type = GetVertexBindType(leaf);
        // An unknown name rejects the whole shader. A known name that the owner can't supply is
        // merely left out: the shader is still returned, with a warning in the error text.
        if (type == 0) {
            SetError("Encountered unknown bind name (%s).  Can't run this shader till you make a valid bind "
                     "format type for it.\n",
                     leaf);
            delete shader;
            return nullptr;
        }
        if (CanBind(type))
            shader->binds.push_back({type, i});
        else
            SetError("Warning: Application is unable to handle binding type (%s).  If you want to run this "
                     "shader you will need to provide an API hool for this bind name.\n",
                     leaf);
    }
    m_vertexShaders[shader->guid] = shader;
    return shader;
}

CgPixelShader* CgBinding::CreatePixelShader(const char* fileName, platform::Device* device)
{
    if (!EnsureContext(device))
        return nullptr;
    const char* name = fileName ? fileName : "";
    platform::Program* program = nullptr;
    m_listing.clear();
    // Unlike vertex programs, pixel programs are compiled without a hardware class test or a
    // vertex declaration.
    if (platform::CreateProgramFromFile(*m_context, platform::ProgramStage::Pixel, name, "main", nullptr,
                                        &program, &m_listing) != platform::kGfxOk)
        program = nullptr;
    if (!program) {
        SetError("Failed to load .Cg program file %s.  Examine listing file for more information.\n", name);
        return nullptr;
    }
    m_programs.push_back(program);

    auto* shader = new CgPixelShader;
    shader->guid = ++m_shaderCounter;
    shader->program = program;
    shader->device = m_context;
    const std::vector<platform::ProgramParameter>& parameters = program->Parameters();
    for (uint32_t i = 0; i < parameters.size(); ++i) {
        const platform::ProgramParameter& parameter = parameters[i];
        if (!parameter.uniform || parameter.output)
            continue;
        const char* leaf = LeafName(parameter.name);
        if (!*leaf)
            continue;
        const int32_t type = GetPixelBindType(leaf);
        if (type == 0) {
            SetError("Encountered unknown bind name (%s).  Can't run this shader till you make a valid bind "
                     "format type for it.\n",
                     leaf);
            delete shader;
            return nullptr;
        }
        // Every known type is bound without asking CanBindPixel, so the owner's GetPixelValue must
        // be ready for any type in the pixel table.
        shader->binds.push_back({type, i});
    }
    m_pixelShaders[shader->guid] = shader;
    return shader;
}

bool CgBinding::ReleaseVertexShader(CgVertexShader* shader)
{
    // Found by address: a record released before must not be read.
    auto found = m_vertexShaders.begin();
    // Only the pointers are compared, so a stale address is rejected without being read. The cost
    // is a walk through the whole map instead of a lookup by guid.
    while (found != m_vertexShaders.end() && found->second != shader)
        ++found;
    if (!shader || found == m_vertexShaders.end()) {
        SetError("Tried to release a VertexShader that has an invalid Guid.  Bad pointer??\n");
        return false;
    }
    // Only the record goes. Its program stays in m_programs until the binding is destroyed.
    m_vertexShaders.erase(found);
    delete shader;
    return true;
}

bool CgBinding::ReleasePixelShader(CgPixelShader* shader)
{
    // Found by address: a record released before must not be read.
    auto found = m_pixelShaders.begin();
    while (found != m_pixelShaders.end() && found->second != shader)
        ++found;
    if (!shader || found == m_pixelShaders.end()) {
        SetError("Tried to release a PixelShader that has an invalid Guid.  Bad pointer??\n");
        return false;
    }
    m_pixelShaders.erase(found);
    delete shader;
    return true;
}
