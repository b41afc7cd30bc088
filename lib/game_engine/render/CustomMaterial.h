// Per-object material overrides of a mesh and their colour, texture-coordinate and hide records.
#pragma once

#include "game_engine/core/MyMemKind.h"

#include <cstdint>

class Material;

// Only what the memory manager's pool and report and the renderer's binding use.

struct CustomUV {
    static constexpr MyMemKind kMyMemKind = MyMemKind::CustomUV;
    int32_t count = 0;
    int32_t value = 0;
};

struct CustomHide {
    static constexpr MyMemKind kMyMemKind = MyMemKind::CustomHide;
    int32_t count = 0;
};

// The values an override's masks take from it: RS_YON the far distance, RS_DESTBLEND and RS_SOURCEBLEND the
// blend factors, RS_TFACTOR the texture factor; the colour scales serve lighting modulation.
struct CustomColor {
    static constexpr MyMemKind kMyMemKind = MyMemKind::CustomColor;
    float yon = 1024.0f;
    float ambientScale[4] = {1.0f, 1.0f, 1.0f, 1.0f};  // a, r, g, b
    float diffuseScale[4] = {1.0f, 1.0f, 1.0f, 1.0f};  // a, r, g, b
    float specularScale[4] = {1.0f, 1.0f, 1.0f, 1.0f}; // a, r, g, b
    int32_t destBlend = 0;
    int32_t srcBlend = 0;
    Material* secondMaterial = nullptr;
    uint32_t tFactor = 0xFFFFFFFF;
};

// A per-instance override put on top of a material: render-state bits forced on and off (with the override
// bits RS_SWAP and RS_INTERIOR), material swaps and the value records. Pooled. Default construction clears
// it; its clean-up releases the records it holds through the memory manager.
class CustomMaterial {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Custommaterial;

    CustomMaterial() = default;
    ~CustomMaterial();
    CustomMaterial(const CustomMaterial&) = delete;
    CustomMaterial& operator=(const CustomMaterial&) = delete;

    static constexpr int kMaxSwaps = 16;

    uint32_t options = 0;
    uint32_t setMask = 0;
    uint32_t clearMask = 0;
    uint32_t spare = 0;
    int32_t swapCount = 0; // entries of the swap lists in use
    Material* swapFrom[kMaxSwaps] = {};
    Material* swapTo[kMaxSwaps] = {};
    const char* swapTag[kMaxSwaps] = {};
    CustomColor* customColor = nullptr;
    CustomUV* customUV = nullptr;
    CustomHide* customHide = nullptr;
};
