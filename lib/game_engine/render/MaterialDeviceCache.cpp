// The device cache of material binding.
#include "game_engine/render/MaterialDeviceCache.h"

namespace {

// Keeps the one process-wide cache and two marker addresses that mean "unknown". Reset describes
// an empty device, Invalidate one whose contents can't be relied on.
MaterialDeviceCache g_cache;
// Addresses no texture or lighting record can have.
char g_unknownTexture;
char g_unknownLighting;

} // namespace

MaterialDeviceCache& GetMaterialDeviceCache()
{
    return g_cache;
}

Texture* MaterialDeviceCache::UnknownTexture()
{
    return reinterpret_cast<Texture*>(&g_unknownTexture);
}

LightingProperties* MaterialDeviceCache::UnknownLighting()
{
    return reinterpret_cast<LightingProperties*>(&g_unknownLighting);
}

void MaterialDeviceCache::Reset()
{
    for (int i = 0; i < kStages; ++i) {
        textures[i] = nullptr;
        textureStages[i] = nullptr;
    }
    lighting = nullptr;
}

void MaterialDeviceCache::Invalidate()
{
    for (int i = 0; i < kStages; ++i) {
        textures[i] = UnknownTexture();
        // No marker here: Material::Apply hands this entry to the new record as the previous one,
        // so it must be a real record or null.
        textureStages[i] = nullptr;
    }
    lighting = UnknownLighting();
}

void MaterialDeviceCache::ForgetLookups()
{
    detailFade = nullptr;
    detailFadeLooked = false;
    warpGradient = nullptr;
    warpGradientLooked = false;
}
