// The renderer's lights: the global light and its fog, and uploads to the device's light slots.
#include "game_engine/render/RenderCore.h"

#include "game_engine/render/DynamicLightFactory.h"
#include "game_engine/render/Light.h"
#include "game_engine/render/LightFactory.h"
#include "platform/gfx/Device.h"

namespace {

// A light's colour as the device gets it: under the view's tint, scaled.
platform::ColorValue ToDevice(const Color4f& light, float scale = 1.0f)
{
    const DynamicLightFactory* factory = DynamicLightFactory::Get();
    const Color4f colour = factory != nullptr ? factory->GetViewTint().Apply(light) : light;
    return {colour.r * scale, colour.g * scale, colour.b * scale, colour.a};
}

platform::GfxVector3 ToDevice(const Vector3d& v)
{
    return {v.x, v.y, v.z};
}

// The device light of a record, colours scaled, at a camera-relative position along a direction.
platform::Light DeviceLight(const Light& light, float colourScale, const Vector3d& position,
                            const Vector3d& direction)
{
    platform::Light out;
    out.type = static_cast<platform::LightType>(light.type);
    out.diffuse = ToDevice(light.diffuse, colourScale);
    out.specular = ToDevice(light.specular, colourScale);
    out.ambient = ToDevice(light.ambient, colourScale);
    out.position = ToDevice(position);
    out.direction = ToDevice(direction);
    out.range = light.range;
    out.falloff = light.falloff;
    out.attenuation0 = light.attenuation0;
    out.attenuation1 = light.attenuation1;
    out.attenuation2 = light.attenuation2;
    out.theta = light.theta;
    out.phi = light.phi;
    return out;
}

} // namespace

void RenderCore::SetGlobalLight(InternedName name)
{
    m_globalLightName = name;
    LightFactory* lights = LightFactory::Get();
    m_globalLight = lights ? lights->GetLight(name, true) : nullptr;
}

bool RenderCore::GetGlobalLightFog(uint32_t& fogColor, float& yon, float& fogStart, float& fogEnd) const
{
    if (!m_globalLight) {
        fogColor = 0xFFFFFFFF;
        yon = 8192.0f;
        fogStart = 0.1f;
        fogEnd = 1.0f;
        return false;
    }
    if (m_globalLight->type != Light::kDirectional)
        return false;
    fogColor = m_globalLight->fogColor;
    yon = m_globalLight->yon;
    fogStart = m_globalLight->fogStart;
    fogEnd = m_globalLight->fogEnd;
    return true;
}

void RenderCore::ApplyLightSet(uint32_t index, const Light* light, const Vector3d* offset)
{
    if (!light)
        return;
    const Light& current = light->GetCurrent();
    if (index == 0)
        m_sunDirection = current.direction;
    if (!m_device)
        return;
    Vector3d position = current.position - m_eye;
    if (offset)
        position = position + *offset;
    m_device->SetLight(index, DeviceLight(current, 1.0f, position, current.direction));
    m_device->LightEnable(index, true);
}

void RenderCore::SetLocalLight(uint32_t index, const Light* light, const Matrix& matrix)
{
    // Slot 0 belongs to the global light.
    if (index < 1 || !light || !m_device)
        return;
    // A cycling light is sent as it is now, scaled by the intensity its placement gave the record.
    const Light& current = light->GetCurrent();
    Vector3d position, direction;
    matrix.TransformPoint(current.position, position);
    matrix.TransformNormal(current.direction, direction);
    m_device->SetLight(index, DeviceLight(current, light->intensity, position - m_eye, direction));
    m_device->LightEnable(index, true);
}

void RenderCore::DisableLight(uint32_t index)
{
    if (index >= 1 && m_device)
        m_device->LightEnable(index, false);
}
