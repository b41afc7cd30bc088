// A named light definition: a device-style light plus the fog that goes with it as the scene's global light,
// with its flicker and its light cycle.
#pragma once

#include "game_engine/core/EngineHandle.h"
#include "game_engine/core/Vector3d.h"
#include "utils/InternedName.h"

#include <cstdint>

struct LightModifier;

// A colour as four floats in 0..1.
struct Color4f {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;
};

// The record the light factory fills from the "light3d" list; the renderer uploads it (as it is at the
// moment, see GetCurrent) to device light slots. A light with a cycle fades to its target light and back
// over and over: it holds itself for hold1 seconds, fades for fade seconds, holds the target for hold2
// seconds and fades back, on the engine clock.
class Light {
public:
    enum Type : int32_t { kPoint = 1, kSpot = 2, kDirectional = 3 };
    enum Flags : uint32_t { kFlicker = 0x1, kCycle = 0x2 };

    Light() : handle{this, EHT_LIGHT} {}
    explicit Light(InternedName lightName) : Light() { name = lightName; }
    // Clears the handle, so that a handle kept afterwards reads as empty, and frees the cycle's light.
    ~Light();
    Light(const Light&) = delete;
    Light& operator=(const Light&) = delete;

    EngineHandle* GetHandle() { return &handle; }
    // True when the handle is a live light's own.
    static bool IsValidHandle(const EngineHandle* handle);

    // The light as it is now: itself, or with a cycle the blend of this moment on the renderer's engine
    // clock.
    const Light& GetCurrent() const;
    // A directional light gives its fog and true; other types false, leaving the outputs alone.
    bool GetFog(uint32_t& fogColor, float& yon, float& fogStart, float& fogEnd) const;
    // This light becomes the blend from a to b by t: flags and type are a's; colours, position, direction,
    // range, falloff, attenuations, yon and fog distances are a + (b - a) t; the fog colour blends per 8-bit
    // channel, rounded and kept within 0..255. Cone angles, flicker, range squared, intensity, the cycle and
    // the handle stay. a and b may be this light.
    void Interpolate(const Light& a, const Light& b, float t);
    // Changes every property as the modifier's mode for it says.
    void ApplyModifier(const LightModifier& modifier);
    // Fades to the target and back; a period (hold1 + 2 fade + hold2) not above 0 sets no cycle. A second
    // cycle replaces the first.
    void SetCycle(Light* target, float hold1, float fade, float hold2);

    InternedName name;
    uint32_t flags = 0;
    int32_t type = kDirectional;
    Color4f diffuse, specular, ambient;
    Vector3d position;
    Vector3d direction{0.0f, 0.0f, 1.0f};
    float range = 1.0f;
    float falloff = 1.0f;
    float attenuation0 = 1.0f;
    float attenuation1 = 0.0f;
    float attenuation2 = 0.0f;
    float theta = 3.14159274f; // inner cone, radians
    float phi = 1.57079637f;   // outer cone, radians
    uint32_t fogColor = 0x00808080;
    float yon = 600.0f;
    float fogStart = 0.2f; // fraction of yon
    float fogEnd = 0.8f;   // fraction of yon
    float flicker = 0.0f;
    float rangeSquared = 1.0f;
    float intensity = 1.0f; // colour scale when the light is placed as a dynamic light
    Light* cycleTarget = nullptr;
    Light* cycleLight = nullptr; // the blended state of the cycle, owned
    float cyclePeriod = 0.0f;
    float hold1 = 0.0f;
    float fade = 0.0f;
    float hold2 = 0.0f;
    EngineHandle handle;
};
