// Per-object material overrides of a mesh and their colour, texture-coordinate and hide records.
#pragma once

#include "game_engine/core/MyMemKind.h"

#include <cstdint>

// Placeholder until the renderer lands: only what the memory manager's pool and report use.

struct CustomUV {
    static constexpr MyMemKind kMyMemKind = MyMemKind::CustomUV;
    int32_t count = 0;
    int32_t value = 0;
};

struct CustomHide {
    static constexpr MyMemKind kMyMemKind = MyMemKind::CustomHide;
    int32_t count = 0;
};

struct CustomColor {
    static constexpr MyMemKind kMyMemKind = MyMemKind::CustomColor;
    float scale = 1024.0f;
    float components[12] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    int32_t value = 0;
    int32_t index = -1;
};

// Pooled. Default construction clears it; its clean-up releases the records it holds through the memory
// manager.
class CustomMaterial {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Custommaterial;

    CustomMaterial() = default;
    ~CustomMaterial();
    CustomMaterial(const CustomMaterial&) = delete;
    CustomMaterial& operator=(const CustomMaterial&) = delete;

    int32_t swapCount = 0;
    CustomColor* customColor = nullptr;
    CustomUV* customUV = nullptr;
    CustomHide* customHide = nullptr;
};
