// Light cycles, blends of two lights, fog and the modifier's edits.
#include "game_engine/render/Light.h"

#include "game_engine/render/LightModifier.h"
#include "game_engine/render/RenderCore.h"

#include <cmath>

namespace {

// Works out what a light looks like at a given moment and applies edits to it. SetCycle prepares a
// private copy of the light, and GetCurrent later returns the light itself, its target or that
// copy, refilled by Interpolate. The blend and modifier paths share PackChannel to bring fog
// channels back to bytes. The cycle target is only pointed to, so it must outlive the cycle, while
// the copy belongs to the light.
float Blend(float a, float b, float t)
{
    return a + (b - a) * t;
}

Color4f Blend(const Color4f& a, const Color4f& b, float t)
{
    return {Blend(a.r, b.r, t), Blend(a.g, b.g, t), Blend(a.b, b.b, t), Blend(a.a, b.a, t)};
}

// A channel value rounded to the nearest integer and kept within 0..255; a channel that falls below 0
// stays dark rather than wrapping round to full.
uint32_t PackChannel(float value)
{
    const float rounded = std::round(value);
    // Written as a negated test so that NaN also gives 0 instead of reaching the integer cast.
    if (!(rounded > 0.0f))
        return 0;
    return rounded >= 255.0f ? 255u : static_cast<uint32_t>(rounded);
}

void ModifyColour(Color4f& colour, const LightModifier::Colour& by, float weight)
{
    colour.r = LightModifier::Apply(by.mode, colour.r, by.r, weight);
    colour.g = LightModifier::Apply(by.mode, colour.g, by.g, weight);
    colour.b = LightModifier::Apply(by.mode, colour.b, by.b, weight);
    colour.a = LightModifier::Apply(by.mode, colour.a, by.a, weight);
}

void ModifyValue(float& value, const LightModifier::Value& by, float weight)
{
    value = LightModifier::Apply(by.mode, value, by.value, weight);
}

} // namespace

Light::~Light()
{
    delete cycleLight;
    handle.object = nullptr;
}

bool Light::IsValidHandle(const EngineHandle* handle)
{
    if (!handle || handle->type != EHT_LIGHT || !handle->object)
        return false;
    // A copied handle fails here, since its address isn't that of the light's own member.
    return &static_cast<const Light*>(handle->object)->handle == handle;
}

// With holds of 2 and 3 seconds and a fade of 1, the period is 7. At time 10, t is 3 and the
// target is returned; at 13.5, t is 6.5 and the light is halfway back. During a fade the result
// refers to cycleLight, which a later call overwrites, so callers shouldn't keep it.
const Light& Light::GetCurrent() const
{
    if (!(flags & kCycle) || !cycleTarget || !cycleLight)
        return *this;
    const RenderCore* core = RenderCore::Get();
    // fmod keeps the sign of the time, so a negative remainder is moved up into the period.
    float t = std::fmod(core ? core->GetEngineTime() : 0.0f, cyclePeriod);
    if (t < 0.0f)
        t += cyclePeriod;
    if (t < hold1)
        return *this;
    if (fade > 0.0f && t < hold1 + fade) {
        cycleLight->Interpolate(*this, *cycleTarget, (t - hold1) / fade);
        return *cycleLight;
    }
    // Without a fade the target holds for the rest of the period, and the division below is never
    // reached with 0.
    if (t < hold1 + fade + hold2 || !(fade > 0.0f))
        return *cycleTarget;
    cycleLight->Interpolate(*cycleTarget, *this, (t - hold1 - fade - hold2) / fade);
    return *cycleLight;
}

bool Light::GetFog(uint32_t& outColour, float& outYon, float& outStart, float& outEnd) const
{
    if (type != kDirectional)
        return false;
    outColour = fogColor;
    outYon = yon;
    outStart = fogStart;
    outEnd = fogEnd;
    return true;
}

void Light::Interpolate(const Light& a, const Light& b, float t)
{
    uint32_t fog = 0;
    // Each byte blends by itself so that no channel carries into its neighbour: 128 to 255 at t
    // 0.5 gives 191.5, packed as 192.
    for (int shift = 0; shift < 32; shift += 8) {
        const float from = float((a.fogColor >> shift) & 0xFF), to = float((b.fogColor >> shift) & 0xFF);
        fog |= PackChannel(Blend(from, to, t)) << shift;
    }
    flags = a.flags;
    type = a.type;
    diffuse = Blend(a.diffuse, b.diffuse, t);
    specular = Blend(a.specular, b.specular, t);
    ambient = Blend(a.ambient, b.ambient, t);
    position = {Blend(a.position.x, b.position.x, t), Blend(a.position.y, b.position.y, t),
                Blend(a.position.z, b.position.z, t)};
    direction = {Blend(a.direction.x, b.direction.x, t), Blend(a.direction.y, b.direction.y, t),
                 Blend(a.direction.z, b.direction.z, t)};
    range = Blend(a.range, b.range, t);
    falloff = Blend(a.falloff, b.falloff, t);
    attenuation0 = Blend(a.attenuation0, b.attenuation0, t);
    attenuation1 = Blend(a.attenuation1, b.attenuation1, t);
    attenuation2 = Blend(a.attenuation2, b.attenuation2, t);
    yon = Blend(a.yon, b.yon, t);
    fogStart = Blend(a.fogStart, b.fogStart, t);
    fogEnd = Blend(a.fogEnd, b.fogEnd, t);
    fogColor = fog;
}

void Light::ApplyModifier(const LightModifier& modifier)
{
    const float w = modifier.weight;
    ModifyColour(diffuse, modifier.diffuse, w);
    ModifyColour(specular, modifier.specular, w);
    ModifyColour(ambient, modifier.ambient, w);
    ModifyValue(range, modifier.range, w);
    ModifyValue(falloff, modifier.falloff, w);
    ModifyValue(attenuation0, modifier.attenuation0, w);
    ModifyValue(attenuation1, modifier.attenuation1, w);
    ModifyValue(attenuation2, modifier.attenuation2, w);
    // The fog colour is packed as alpha, red, green, blue from the top byte down. It is edited as
    // floats in 0..1 like the other colours, then packed again: a channel of 128 left unchanged
    // returns as 128.
    Color4f fog{float((fogColor >> 16) & 0xFF) / 255.0f, float((fogColor >> 8) & 0xFF) / 255.0f,
                float(fogColor & 0xFF) / 255.0f, float(fogColor >> 24) / 255.0f};
    ModifyColour(fog, modifier.fogColor, w);
    fogColor = PackChannel(fog.a * 255.0f) << 24 | PackChannel(fog.r * 255.0f) << 16 |
               PackChannel(fog.g * 255.0f) << 8 | PackChannel(fog.b * 255.0f);
    ModifyValue(yon, modifier.yon, w);
    ModifyValue(fogStart, modifier.fogStart, w);
    ModifyValue(fogEnd, modifier.fogEnd, w);
}

void Light::SetCycle(Light* target, float newHold1, float newFade, float newHold2)
{
    const float period = newHold1 + 2.0f * newFade + newHold2;
    // The negated test also turns away a NaN period, and a positive one keeps fmod in GetCurrent
    // from dividing by 0.
    if (!target || !(period > 0.0f))
        return;
    // Interpolate leaves the cone angles, flicker, rangeSquared and intensity alone, so the blend
    // keeps the values copied here; later changes to them on this light don't reach it. A new
    // field that Interpolate doesn't blend has to be copied here as well.
    auto* copy = new Light(name);
    copy->flags = flags & ~kCycle;
    copy->type = type;
    copy->diffuse = diffuse;
    copy->specular = specular;
    copy->ambient = ambient;
    copy->position = position;
    copy->direction = direction;
    copy->range = range;
    copy->falloff = falloff;
    copy->attenuation0 = attenuation0;
    copy->attenuation1 = attenuation1;
    copy->attenuation2 = attenuation2;
    copy->theta = theta;
    copy->phi = phi;
    copy->fogColor = fogColor;
    copy->yon = yon;
    copy->fogStart = fogStart;
    copy->fogEnd = fogEnd;
    copy->flicker = flicker;
    copy->rangeSquared = rangeSquared;
    copy->intensity = intensity;
    // The old copy is freed only after the new one is complete, so a repeated call replaces the
    // cycle without a leak.
    delete cycleLight;
    cycleLight = copy;
    cycleTarget = target;
    hold1 = newHold1;
    fade = newFade;
    hold2 = newHold2;
    cyclePeriod = period;
    flags |= kCycle;
}
