// A named light definition: a device-style light plus the fog that goes with it as the scene's global light.
#pragma once

#include "game_engine/core/EngineHandle.h"
#include "game_engine/core/Vector3d.h"
#include "utils/InternedName.h"

#include <cstdint>

// A colour as four floats in 0..1.
struct Color4f {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;
};

// The record the light factory fills from the "light3d" list; the renderer uploads it to device light slots.
// The light factory owns the keywords, the light cycles and the flicker that change it over time.
class Light {
public:
    enum Type : int32_t { kPoint = 1, kSpot = 2, kDirectional = 3 };

    Light() : handle{this, EHT_LIGHT} {}
    explicit Light(InternedName lightName) : Light() { name = lightName; }
    Light(const Light&) = delete;
    Light& operator=(const Light&) = delete;

    EngineHandle* GetHandle() { return &handle; }

    InternedName name;
    uint32_t flags = 0; // 0x1 flicker set, 0x2 light cycle set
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
    EngineHandle handle;
};
