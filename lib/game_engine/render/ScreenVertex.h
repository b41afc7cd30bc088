// A vertex already in screen space: pixel position, depth, reciprocal w, colour and one texture pair.
#pragma once

#include "platform/gfx/GfxTypes.h"

#include <cstdint>

struct ScreenVertex {
    // Position with reciprocal w, diffuse colour and one texture pair.
    static constexpr uint32_t kFvf = platform::kFvfXyzRhw | platform::kFvfDiffuse | platform::kFvfTex1;

    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float rhw = 1.0f;
    uint32_t colour = 0xFFFFFFFF; // ARGB
    float u = 0.0f;
    float v = 0.0f;
};
static_assert(sizeof(ScreenVertex) == 28, "screen vertices are 28 bytes");
