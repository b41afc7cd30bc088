// A camera-space sprite vertex: position, diffuse colour and one texture pair.
#pragma once

#include "platform/gfx/GfxTypes.h"

#include <cstdint>

struct SpriteVertex {
    static constexpr uint32_t kFvf = platform::kFvfXyz | platform::kFvfDiffuse | platform::kFvfTex1;

    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    uint32_t colour = 0xFFFFFFFF; // ARGB
    float u = 0.0f;
    float v = 0.0f;
};
static_assert(sizeof(SpriteVertex) == 24, "sprite vertices are 24 bytes");
