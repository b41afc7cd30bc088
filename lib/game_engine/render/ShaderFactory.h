// The vertex and pixel shaders that materials name, loaded once each, and the uniform values the renderer
// supplies to them.
#pragma once

#include "game_engine/core/MyMemKind.h"
#include "game_engine/render/CgBinding.h"
#include "utils/InternedName.h"

#include <map>

class ShaderFactory;

// A vertex program by file name; without a program (it failed to load) it never binds.
class VertexShader {
public:
    // Sets the program's uniforms for a draw with the material and its override, then binds it; false
    // without a program, so that the draw takes the fixed-function path.
    bool Bind(Material* material, CustomMaterial* override);

    InternedName name;
    ShaderFactory* factory = nullptr;
    CgVertexShader* program = nullptr;
};

class PixelShader {
public:
    InternedName name;
    ShaderFactory* factory = nullptr;
    CgPixelShader* program = nullptr;
};

// Made with the material factory, one per engine. A name is loaded on its first request and its record kept
// whether or not the program loaded, so a failed program is not tried again. Records and programs survive a
// device reset. The uniform values it gives are the renderer's: the world matrix, its inverse transpose,
// world x view x projection, the eye position, a light direction, the engine time, and the values a
// material's owner supplies.
class ShaderFactory : public CgBinding {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Shaderfactory;

    ShaderFactory();
    ~ShaderFactory() override;

    // The factory, or null.
    static ShaderFactory* Get();

    // The record of the program file for the vertex format type (see CgBinding); never null.
    VertexShader* GetVertexShader(InternedName fileName, int32_t vertexType);
    PixelShader* GetPixelShader(InternedName fileName);
    // Called when the device is released: the programs stay.
    void ReleaseDeviceObjects() {}

    bool CanBind(int32_t bindType) override;
    const float* GetVertexValue(int32_t bindType, Material* material, CustomMaterial* context,
                                uint32_t& floats) override;
    bool CanBindPixel(int32_t) override { return false; }
    const void* GetPixelValue(int32_t, void*, void*, uint32_t& floats) override
    {
        floats = 0;
        return nullptr;
    }

private:
    std::map<InternedName, VertexShader*> m_vertexShaders;
    std::map<InternedName, PixelShader*> m_pixelShaders;
    // One buffer per bind type; a value stays valid until its type is asked again.
    float m_world[16] = {};
    float m_worldInverseTranspose[16] = {};
    float m_worldViewProjection[16] = {};
    float m_eye[3] = {};
    float m_time[4] = {};
};
