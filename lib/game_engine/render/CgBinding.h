// Vertex and pixel programs: compiling them on the device, finding their parameters by name and setting
// them before a draw from values their owner supplies.
#pragma once

#include "platform/gfx/GfxTypes.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace platform {
class Device;
class Program;
} // namespace platform
class CgBinding;
class CustomMaterial;
class Material;

// One parameter of a program that its owner supplies: the bind type its name maps to and the parameter's
// index in the program's parameter list.
struct CgBind {
    int32_t bindType = 0;
    uint32_t parameter = 0;

    // Sets the parameter from the owner's vertex value; false when the owner has none.
    bool SetVertexUniform(CgBinding& binding, platform::Device& device, platform::Program& program,
                          Material* material, CustomMaterial* context) const;
    // Sets the parameter from the owner's pixel value: a sampler takes the texture (none when the value is
    // null), any other parameter only a value that is there.
    void SetPixelUniform(CgBinding& binding, platform::Device& device, platform::Program& program,
                         void* first, void* second) const;
};

class CgVertexShader {
public:
    // Binds the program to the device's vertex stage; true.
    bool Bind();
    // Sets every bound parameter for which the owner has a value, in list order; true.
    bool SetUniforms(CgBinding& binding, Material* material, CustomMaterial* context);

    int32_t guid = 0;
    platform::Program* program = nullptr; // belongs to the binding's context
    platform::Device* device = nullptr;
    int32_t vertexType = 0; // 1..3, see CgBinding::GetVertexDeclaration
    std::vector<CgBind> binds;
};

class CgPixelShader {
public:
    // Binds the program to the device's pixel stage when there is one; true.
    bool Bind();
    // Sets every bound parameter in list order, samplers also without a texture; true.
    bool SetUniforms(CgBinding& binding, void* first, void* second);

    int32_t guid = 0;
    platform::Program* program = nullptr;
    platform::Device* device = nullptr;
    std::vector<CgBind> binds;
};

// The parameters of a program are recognised by name (the part after the last '.', so members of input
// structures count by their own name): fixed tables map well-known names to bind types, and the owner, a
// class derived from this one, says which vertex bind types it supplies and gives their values at draw
// time. Program files hold source text for the device's compiler: vertex programs are read through the
// engine host's file access, pixel programs by their path relative to the working folder.
//
// The context is the device of the first program made, kept for every later one; every program made lives
// in it until the binding is destroyed, also after its shader record is released. Failures give null or
// false and leave their message in the error text; nothing is thrown or logged.
class CgBinding {
public:
    // Vertex format types and the programs' inputs they declare (stream 0): attribute register 0 the
    // position, 3 the normal, 5 the colour, 7 the texture coordinate.
    enum VertexType : int32_t {
        kLitVertex = 1,    // position, normal, texture coordinate (32 bytes)
        kPlainVertex = 2,  // position (12 bytes)
        kColourVertex = 3, // position, texture coordinate, colour (24 bytes)
    };
    // Pixel bind types with a meaning to the binding itself.
    static constexpr int32_t kFirstSampler = 2; // "tex0"; "tex7" is 9
    static constexpr int32_t kLastSampler = 9;

    CgBinding();
    virtual ~CgBinding();
    CgBinding(const CgBinding&) = delete;
    CgBinding& operator=(const CgBinding&) = delete;

    // What the owner supplies.

    // True when the owner gives values for the vertex bind type.
    virtual bool CanBind(int32_t bindType) = 0;
    // The value of a vertex bind type for a draw with the material and its per-instance override (either may
    // be null), matrices row by row, with the number of floats it holds; a parameter takes no more than
    // that, whatever size its program declares. Null leaves the parameter as it is. The pointer need only
    // stay valid until the same bind type is asked again.
    virtual const float* GetVertexValue(int32_t bindType, Material* material, CustomMaterial* context,
                                        uint32_t& floats) = 0;
    // True when the owner gives values for the pixel bind type; the binding itself does not ask.
    virtual bool CanBindPixel(int32_t bindType) = 0;
    // The value of a pixel bind type for a draw; the two arguments are the caller's. For the sampler types
    // it is a platform::BaseTexture, otherwise floats as for vertex values.
    virtual const void* GetPixelValue(int32_t bindType, void* first, void* second, uint32_t& floats) = 0;

    // A vertex program for the vertex format type; null on failure. Programs are compiled only on hardware
    // classes 1, 2, 4, 5, 7 and 8, and never the projector programs "decal.cg" and "animated_decal.cg".
    CgVertexShader* CreateVertexShader(const char* fileName, int32_t vertexType, platform::Device* device);
    // A pixel program; null on failure.
    CgPixelShader* CreatePixelShader(const char* fileName, platform::Device* device);
    // Remove the record by its guid and delete it; false for a record this binding does not hold.
    bool ReleaseVertexShader(CgVertexShader* shader);
    bool ReleasePixelShader(CgPixelShader* shader);

    // The bind type of a parameter name (case ignored), 0 when unknown.
    static int32_t GetVertexBindType(const char* name);
    static int32_t GetPixelBindType(const char* name);
    // The inputs of a vertex format type, or null for another type.
    static const platform::VertexDeclaration* GetVertexDeclaration(int32_t vertexType);

    // The compiler listing of the last program that failed, or empty.
    const std::string& GetLastListing() const { return m_listing; }
    // The last failure message, or the text the binding starts with.
    const std::string& GetErrorText() const { return m_errorText; }
    size_t VertexShaderCount() const { return m_vertexShaders.size(); }
    size_t PixelShaderCount() const { return m_pixelShaders.size(); }

private:
    // The context for a program: created with the first device given; false (with the message) without one.
    bool EnsureContext(platform::Device* device);
    void SetError(const char* format, ...) __attribute__((format(printf, 2, 3)));

    int32_t m_shaderCounter = 0;
    platform::Device* m_context = nullptr;
    std::vector<platform::Program*> m_programs; // every program of the context, held
    std::map<int32_t, CgVertexShader*> m_vertexShaders;
    std::map<int32_t, CgPixelShader*> m_pixelShaders;
    std::string m_errorText;
    std::string m_listing;
};
