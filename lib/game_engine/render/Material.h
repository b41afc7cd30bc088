// A material of the renderer, as the game, the memory manager and the renderer's binding see it.
#pragma once

#include "game_engine/core/EngineHandle.h"
#include "game_engine/core/MyMemKind.h"

#include <cstdint>

namespace platform {
class Device;
}
class CgBinding;
class CustomMaterial;
class Light;
struct RenderState;

// Only what the memory pool, the material report and the renderer's binding use: the name, the flags that
// steer the light choice, the hardware variant, the material's own light and its render-state block.
class Material {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Material;

    // Flag bits the renderer reads.
    enum Flags : uint32_t {
        kGlobalLight = 0x20000,   // lit by the global light set, not the interior one
        kExplicitLight = 0x40000, // has a light of its own
    };

    Material() : handle{this, EHT_MATERIAL} {}
    Material(const Material&) = delete;
    Material& operator=(const Material&) = delete;

    EngineHandle* GetHandle() { return &handle; }

    // Prepares the device for drawing with this material and returns its render-state block (null for none).
    // Binding the textures and stages belongs to the material binding; here the block is handed back.
    RenderState* Apply(platform::Device* device, CustomMaterial* override);
    // The material's own light, or null.
    Light* GetExplicitLight() const { return explicitLight; }
    // The size of the texture on a stage (0 x 0 without one); true.
    bool GetMaterialSize(int32_t stage, int32_t& width, int32_t& height) const;
    // The surface type number (0 unknown).
    int32_t GetSurfaceType() const { return surfaceType; }

    EngineHandle handle;
    const char* name = "null";
    uint32_t flags = 0;
    RenderState* renderState = nullptr;
    Material* variant = nullptr; // stands in for this material when it is drawn; null for none
    Light* explicitLight = nullptr;
    // The owner of a cloned material (a projector), which answers the shader values a material supplies.
    CgBinding* userData = nullptr;
    int32_t surfaceType = 0;
    // The size of the first stage's texture, set by whoever gives the material its texture.
    int32_t textureWidth = 0;
    int32_t textureHeight = 0;
};
