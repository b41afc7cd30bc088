// What the engine's surface effects ask of the world: the effect family of the ground under a point.
#pragma once

#include <cstdint>

class SurfaceSource {
public:
    virtual ~SurfaceSource() = default;
    // The effect code of the ground at (x, y).
    virtual int32_t GetSurfaceEffectCode(float x, float y) = 0;
};
