// The state a device holds, with the values of a fresh device, and the records of state blocks.
#pragma once

#include "platform/gfx/GfxResource.h"
#include "platform/gfx/GfxTypes.h"

#include <cstdint>
#include <map>
#include <optional>
#include <utility>

namespace platform {

class Device;

// The value a render state has on a fresh (or reset) device; 0 for states without a listed default.
uint32_t DefaultRenderState(uint32_t state);
// The value a texture-stage state has on a fresh device.
uint32_t DefaultStageState(uint32_t stage, uint32_t state);

// Render and stage states, transforms, viewport, material, lights and vertex format as a device holds them.
class DeviceState {
public:
    DeviceState() { Reset(); }
    // Returns every value to its default.
    void Reset();

    // The transform slot an id names, or nullptr for an id outside the known slots.
    Matrix4* Transform(TransformId which);
    const Matrix4* Transform(TransformId which) const;

    struct LightSlot {
        Light light;
        bool enabled = false;
    };

    uint32_t renderStates[kRenderStateCount];
    uint32_t stageStates[kMaxTextureStages][kStageStateCount];
    Matrix4 view, projection, world;
    Matrix4 texture[8];
    Viewport viewport;
    Material material;
    std::map<uint32_t, LightSlot> lights; // only lights that were set or enabled
    uint32_t fvf = 0;
};

// The entries set while a state block was recorded, with their values. Textures are held with a reference.
class StateBlockRecord {
public:
    StateBlockRecord() = default;
    StateBlockRecord(const StateBlockRecord&) = delete;
    StateBlockRecord& operator=(const StateBlockRecord&) = delete;
    ~StateBlockRecord();

    void SetTexture(uint32_t stage, BaseTexture* texture);
    // Sends every recorded value to the device through its Set operations, in a fixed order: render
    // states, lights, material, transforms, viewport, vertex format, stage states, textures.
    void Apply(Device& device) const;
    // Replaces every recorded value with the device's current one.
    void Capture(const Device& device);

    std::map<uint32_t, uint32_t> renderStates;
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> stageStates;
    std::map<uint32_t, Matrix4> transforms;
    std::optional<Viewport> viewport;
    std::optional<Material> material;
    std::map<uint32_t, Light> lights;
    std::map<uint32_t, bool> lightEnables;
    std::optional<uint32_t> fvf;
    std::map<uint32_t, BaseTexture*> textures;
};

} // namespace platform
