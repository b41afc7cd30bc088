// Lighting-properties records and their application to the device.
#include "game_engine/render/LightingProperties.h"

#include "game_engine/render/CustomMaterial.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/render/RenderState.h"
#include "platform/gfx/Device.h"

namespace {

// A colour of a, r, g, b floats as the device takes it, each channel scaled by a, r, g, b factors.
platform::ColorValue DeviceColour(const float argb[4], const float* scale = nullptr)
{
    // Without a scale each factor is 1. The factors use the same a, r, g, b order as the colour,
    // so one index serves both.
    const float s[4] = {scale ? scale[0] : 1.0f, scale ? scale[1] : 1.0f, scale ? scale[2] : 1.0f,
                        scale ? scale[3] : 1.0f};
    // Alpha moves from the first place to the last: {0.5, 1, 0, 0} unscaled becomes red 1, green
    // 0, blue 0, alpha 0.5.
    return {argb[1] * s[1], argb[2] * s[2], argb[3] * s[3], argb[0] * s[0]};
}

} // namespace

LightingProperties::LightingProperties(InternedName recordName) : name(recordName)
{
    for (int i = 0; i < kColourCount; ++i) {
        // The packed and float forms describe the same colour and must agree; all bits set is 1.0
        // in each channel.
        packed[i] = 0xFFFFFFFF;
        for (float& channel : colours[i])
            channel = 1.0f;
    }
}

void LightingProperties::SetColour(int which, uint32_t value)
{
    packed[which] = value;
    // For 0x80FF0000 the floats become 128/255, 1, 0, 0.
    colours[which][0] = float(value >> 24) / 255.0f;
    colours[which][1] = float((value >> 16) & 0xFF) / 255.0f;
    colours[which][2] = float((value >> 8) & 0xFF) / 255.0f;
    colours[which][3] = float(value & 0xFF) / 255.0f;
}

void LightingProperties::Apply(CustomMaterial* override) const
{
    const CustomColor* scales = nullptr;
    // Without the modulation bit the override's colours are not requested, and the record is sent
    // unscaled.
    if (override && (override->setMask & RS_LIGHT_MODULATION))
        scales = override->EnsureColor();
    platform::Material material;
    material.diffuse = DeviceColour(colours[kDiffuse], scales ? scales->diffuseScale : nullptr);
    material.ambient = DeviceColour(colours[kAmbient], scales ? scales->ambientScale : nullptr);
    material.specular = DeviceColour(colours[kSpecular], scales ? scales->specularScale : nullptr);
    // Emissive takes no scale, even with an override.
    material.emissive = DeviceColour(colours[kEmissive]);
    material.power = power;
    RenderCore* core = RenderCore::Get();
    platform::Device* device = core ? core->GetDevice() : nullptr;
    if (!device)
        return;
    device->SetMaterial(material);
    device->SetRenderState(platform::RenderStateId::SpecularEnable, power != 0.0f ? 1 : 0);
}
