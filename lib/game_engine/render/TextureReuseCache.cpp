// Creating device textures of a type, and keeping released ones for reuse.
#include "game_engine/render/TextureReuseCache.h"

#include "game_engine/core/PerformanceMonitor.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/render/TextureType.h"
#include "platform/gfx/Device.h"

namespace {

// Null when there is no RenderCore; CreateTextureOfType turns that into a null texture.
platform::Device* CurrentDevice()
{
    RenderCore* core = RenderCore::Get();
    return core ? core->GetDevice() : nullptr;
}

bool DeviceLacksDxt5()
{
    RenderCore* core = RenderCore::Get();
    return core && (core->passFlags & RenderCore::kNoDxt5);
}

// True when the texture is what CreateTextureOfType makes for the type with a mip chain.
bool MatchesType(platform::BaseTexture* texture, int32_t type)
{
    platform::SurfaceDesc desc;
    // Cube maps are rejected first, which is what lets ReleaseDeviceTexture cast a matching
    // texture to platform::Texture.
    if (texture->IsCube() || texture->GetLevelDesc(0, desc) != platform::kGfxOk)
        return false;
    // A render target fails on pool and usage, and a texture made with one level fails on the
    // level count unless its type has just one.
    return desc.format == TextureTypeFormat(type) && desc.pool == platform::Pool::Managed &&
           desc.usage == 0 && int32_t(desc.width) == TextureTypeWidth(type) &&
           int32_t(desc.height) == TextureTypeHeight(type) &&
           int32_t(texture->GetLevelCount()) == TextureTypeLevels(type);
}

} // namespace

TextureReuseCache& TextureReuseCache::Get()
{
    static TextureReuseCache cache;
    return cache;
}

// Ownership passes to the caller: the entry is removed but the texture is not released.
platform::Texture* TextureReuseCache::Take(int32_t type)
{
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].type == type) {
            platform::Texture* texture = m_entries[i].texture;
            Remove(i);
            return texture;
        }
    return nullptr;
}

// Takes over the caller's reference. Several textures of one type may wait side by side.
void TextureReuseCache::Put(platform::Texture* texture, int32_t type)
{
    m_entries.push_back({texture, type, m_trimCounter});
    m_totalBytes += TextureTypeSize(type);
}

// Only drops the bookkeeping; releasing or handing on the texture is up to the caller, which must
// read the pointer before calling.
void TextureReuseCache::Remove(size_t index)
{
    // The size has to be subtracted while the entry still exists, with the same type that Put
    // added.
    m_totalBytes -= TextureTypeSize(m_entries[index].type);
    m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(index));
}

void TextureReuseCache::Trim()
{
    // Counts every call, also those that free nothing, so an entry's age is measured in trims and
    // not in time.
    ++m_trimCounter;
    if (m_entries.empty() || m_totalBytes <= kTrimAbove)
        return;
    size_t oldest = 0;
    for (size_t i = 1; i < m_entries.size(); ++i)
        if (m_entries[i].stamp < m_entries[oldest].stamp)
            oldest = i;
    // A texture stamped 5 stays while the counter is at most 25 (25 - 5 = 20) and can go at 26.
    if (m_trimCounter - m_entries[oldest].stamp <= kTrimAge)
        return;
    platform::Texture* texture = m_entries[oldest].texture;
    Remove(oldest);
    texture->Release();
}

void TextureReuseCache::Clear()
{
    for (const Entry& entry : m_entries)
        entry.texture->Release();
    m_entries.clear();
    m_totalBytes = 0;
    m_trimCounter = 0;
}

platform::Texture* CreateTextureOfType(int32_t type, bool mipChain, bool renderTarget)
{
    const uint32_t levels = mipChain ? uint32_t(TextureTypeLevels(type)) : 1;
    // Only this combination can be served from the cache, because MatchesType lets in nothing but
    // managed textures with the full level count.
    if (mipChain && !renderTarget)
        if (platform::Texture* reused = TextureReuseCache::Get().Take(type))
            return reused;
    platform::Device* device = CurrentDevice();
    if (type < 1 || type >= TT_COUNT || !device)
        return nullptr;
    platform::Texture* texture = nullptr;
    const uint32_t width = uint32_t(TextureTypeWidth(type));
    const uint32_t height = uint32_t(TextureTypeHeight(type));
    const platform::GfxResult result =
        renderTarget ? device->CreateTexture(width, height, levels, platform::kUsageRenderTarget,
                                             platform::Format::A8R8G8B8, platform::Pool::Default, &texture)
                     : device->CreateTexture(width, height, levels, 0, TextureTypeFormat(type),
                                             platform::Pool::Managed, &texture);
    return platform::GfxSucceeded(result) ? texture : nullptr;
}

void ReleaseDeviceTexture(platform::BaseTexture* texture, int32_t type, bool destroy)
{
    if (!texture)
        return;
    PerformanceMonitor* monitor = PerformanceMonitor::Get();
    if (monitor)
        monitor->StartTimer(PT_TEXTURE_RELEASE);
    // The destroy request and the device check come first, so the texture is queried only when it
    // could be kept.
    if (destroy || DeviceLacksDxt5() || !MatchesType(texture, type))
        texture->Release();
    else
        TextureReuseCache::Get().Put(static_cast<platform::Texture*>(texture), type);
    if (monitor)
        monitor->StopTimer(PT_TEXTURE_RELEASE);
}

void TrimTextureCache()
{
    TextureReuseCache::Get().Trim();
}
