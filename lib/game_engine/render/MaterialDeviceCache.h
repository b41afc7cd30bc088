// What material binding last put on the device: textures and texture-stage records per stage, and the
// lighting record. One per process.
#pragma once

#include <cstdint>

class LightingProperties;
class Texture;
struct TextureStage;

struct MaterialDeviceCache {
    static constexpr int kStages = 4;

    // Every entry none (the device was released).
    void Reset();
    // Textures and lighting "unknown", which equals no record and not none, so the next binding sends
    // everything; texture stages none (a device was set or restored).
    void Invalidate();
    // An entry that holds "unknown".
    static Texture* UnknownTexture();
    static LightingProperties* UnknownLighting();

    // Forgets the looked-up-once values (their factories are going).
    void ForgetLookups();

    Texture* textures[kStages] = {};
    TextureStage* textureStages[kStages] = {};
    LightingProperties* lighting = nullptr;
    // The device stages binding walks: 2 for hardware classes 0, 3 and 6, else 4.
    int32_t stagesInUse = kStages;

    // The texture stage "detail_fade" and the texture "warp_gradient", looked up on first need and kept,
    // also when the lookup found nothing.
    TextureStage* detailFade = nullptr;
    bool detailFadeLooked = false;
    Texture* warpGradient = nullptr;
    bool warpGradientLooked = false;
};

// The process's cache.
MaterialDeviceCache& GetMaterialDeviceCache();
