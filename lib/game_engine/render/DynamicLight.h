// A light definition placed in the world for a while: its position, its intensity and its life.
#pragma once

#include "game_engine/core/EngineHandle.h"
#include "game_engine/core/Matrix.h"
#include "game_engine/core/MyMemKind.h"

#include <cstdint>

class Light;

// Records live in the dynamic-light factory's two pools: persistent lights until they are released, timed
// lights until their age passes their lifetime. A record back in its pool has an empty handle and no light.
class DynamicLight {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Dynamiclight;
    static constexpr float kPersistentLifetime = 1.0e9f;
    enum State : uint32_t { kFadingOut = 0x1 };

    DynamicLight() { transform.SetIdentity(); }
    DynamicLight(const DynamicLight&) = delete;
    DynamicLight& operator=(const DynamicLight&) = delete;

    EngineHandle* GetHandle() { return &handle; }
    // The translation of its transform.
    void SetPosition(const Vector3d& position)
    {
        transform.m[3][0] = position.x;
        transform.m[3][1] = position.y;
        transform.m[3][2] = position.z;
    }
    Vector3d GetPosition() const { return {transform.m[3][0], transform.m[3][1], transform.m[3][2]}; }

    uint8_t persistent = 0; // 1 for the large pool, 0 for timed lights
    uint32_t state = 0;
    float age = 0.0f;      // seconds since creation
    float lifetime = 0.0f; // seconds
    float intensity = 1.0f;
    Matrix transform;
    uint32_t reserved = 0;
    Light* light = nullptr;
    EngineHandle handle{nullptr, EHT_DYNAMIC_LIGHT};
};
