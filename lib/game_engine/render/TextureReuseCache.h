// Device textures by type: creation, and the process-wide cache that keeps released textures for reuse.
#pragma once

#include "platform/gfx/GfxResource.h"

#include <cstdint>
#include <vector>

// Released device textures wait here for the next texture of the same type, which then needs no device
// allocation. The cache is trimmed by the texture factory's budget pass: only while it holds more than
// 10,000,000 bytes of type sizes, one texture per trim, and only a texture cached more than 20 trims ago.
class TextureReuseCache {
public:
    static constexpr int64_t kTrimAbove = 10'000'000;
    static constexpr int32_t kTrimAge = 20;

    struct Entry {
        platform::Texture* texture;
        int32_t type;
        int32_t stamp; // the trim counter when it was cached
    };

    // The one cache of the process.
    static TextureReuseCache& Get();

    // The first cached texture of the type, taken out of the cache; null when there is none.
    platform::Texture* Take(int32_t type);
    // Keeps a texture of the type, stamped with the trim counter.
    void Put(platform::Texture* texture, int32_t type);
    // One trim step (see the class comment).
    void Trim();
    // Releases every cached texture and starts the trim counter again; before the device goes.
    void Clear();

    const std::vector<Entry>& GetEntries() const { return m_entries; }
    int64_t GetTotalBytes() const { return m_totalBytes; }
    int32_t GetTrimCounter() const { return m_trimCounter; }

private:
    void Remove(size_t index);

    std::vector<Entry> m_entries;
    int64_t m_totalBytes = 0;
    int32_t m_trimCounter = 0;
};

// A device texture of a type: with a mip chain the type's levels, else one. A mip-chained texture that is not
// a render target comes from the reuse cache when it holds one of the type. A render target is A8R8G8B8 in
// the default pool; any other texture has the family's format in the managed pool. Null for a type outside 1
// to 53, without a device, or when the device refuses.
platform::Texture* CreateTextureOfType(int32_t type, bool mipChain, bool renderTarget);

// Gives a device texture back: destroyed when asked, when the device cannot create DXT5 textures, when it is
// a cube map, or when it is not exactly what CreateTextureOfType makes for the type; kept in the reuse cache
// otherwise. Nothing for null.
void ReleaseDeviceTexture(platform::BaseTexture* texture, int32_t type, bool destroy);

// One trim step of the reuse cache.
void TrimTextureCache();
