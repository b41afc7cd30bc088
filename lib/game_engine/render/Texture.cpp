// A texture's loading, binding, locking and release of its device textures.
#include "game_engine/render/Texture.h"

#include "game_engine/render/DdsTextureHeader.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/render/TextureFactory.h"
#include "game_engine/render/TextureFileLoader.h"
#include "game_engine/render/TextureReuseCache.h"
#include "game_engine/render/TextureType.h"
#include "platform/gfx/Device.h"
#include "utils/ChunkCursor.h"

#include <cstring>
#include <string>

namespace {

// "rock" becomes "rock.dds".
InternedName FileNameOf(InternedName name)
{
    return InternedName((std::string(name.Text()) + ".dds").c_str());
}

TextureFactory* Factory()
{
    return TextureFactory::Get();
}

// Without a registered factory there is no budget to keep, so the charge is dropped; SubtractUsed
// does the same.
void AddUsed(int32_t bytes)
{
    if (TextureFactory* factory = Factory())
        factory->AddUsedBytes(bytes);
}

void SubtractUsed(int32_t bytes)
{
    if (TextureFactory* factory = Factory())
        factory->SubtractUsedBytes(bytes);
}

// Null data or a length of 0 or less gives an empty cursor, so a negative length is never
// converted to a huge unsigned one.
ChunkCursor CursorOn(const uint8_t* data, int32_t length)
{
    ChunkCursor cursor;
    // The cursor only reads texture data.
    cursor.Reset(const_cast<uint8_t*>(data), data && length > 0 ? static_cast<uint32_t>(length) : 0, false);
    return cursor;
}

} // namespace

Texture::Texture() : handle{this, EHT_TEXTURE}
{
}

Texture::Texture(InternedName textureName)
    : handle{this, EHT_TEXTURE}, name(textureName), fileName(FileNameOf(textureName)),
      category(kCategoryByName)
{
    if (std::strncmp(name.Text(), "cubemap", 7) == 0)
        flags |= kCubeMap;
}

// kLoadAttempted is set from the start so that EnsureLoaded never searches for a file of this
// name. The high texture is not charged, which also keeps it out of the factory's eviction.
Texture::Texture(InternedName textureName, int32_t type, bool renderTarget)
    : handle{this, EHT_TEXTURE}, name(textureName), fileName(FileNameOf(textureName)),
      category(kCategoryCreated), highType(type), width(TextureTypeWidth(type)),
      height(TextureTypeHeight(type)), highSize(TextureTypeSize(type)), flags(kLoadAttempted | kNotReusable)
{
    high = CreateTextureOfType(type, false, renderTarget);
}

bool Texture::EnsureLoaded()
{
    // Release does not clear this flag, so a cube map that failed once is not tried again.
    if (flags & kCubeMapFailed)
        return false;
    TextureFactory* factory = Factory();
    // The low texture comes first: a successful load sets kLoadAttempted, so the next branch is
    // taken and "<name>.dds" is not read in this call. Only a low texture that really resulted is
    // charged.
    if (!low && (flags & kLowOnDemand) && factory) {
        factory->LoadLowFromPacks(this);
        if (low)
            AddUsed(lowSize);
    }
    if (flags & kLoadAttempted) {
        // A missing high texture is queued only while the used bytes are within the budget, and
        // once at a time thanks to kPending. Until the factory gets to it, the low texture is
        // drawn.
        if (!high && factory && factory->GetUsedBytes() <= factory->GetTextureBudget() &&
            (flags & kDeferredHigh) && !(flags & kPending)) {
            flags |= kPending;
            factory->QueuePending(this);
        }
        return true;
    }
    // Set before the file is read, so a missing file is searched for once and not again on each
    // bind.
    flags |= kLoadAttempted;
    if (flags & kCubeMap) {
        flags |= kNotReusable;
        high = LoadCubeTexture(fileName);
        if (!high) {
            flags |= kCubeMapFailed;
            return false;
        }
        return true;
    }
    int32_t type = 0;
    high = LoadTextureFile(fileName, type, width, height, category, false);
    if (high) {
        highType = type;
        highSize = TextureTypeSize(type);
        // The flag and the charge go together: Release subtracts highSize only when it finds
        // kCharged.
        flags |= kCharged;
        AddUsed(highSize);
    }
    return true;
}

void Texture::SetOnStage(platform::Device* device, uint32_t stage)
{
    RenderCore* core = RenderCore::Get();
    // Returns before EnsureLoaded, so a texture hidden by the wireframe switch is neither loaded
    // nor marked as used.
    if (stage <= 1 && core && (core->renderFlags & RenderCore::kWireframeOverride)) {
        SetStageTexture(device, stage, nullptr);
        return;
    }
    EnsureLoaded();
    platform::BaseTexture* bound = high ? high : low;
    SetStageTexture(device, stage, bound);
    // The frame stamp does two jobs: it limits the statistics to one count per frame, and
    // TextureFactory::Update measures a texture's age from it.
    if (bound && lastUsedFrame != RenderCounters::frame) {
        lastUsedFrame = RenderCounters::frame;
        if (TextureFactory* factory = Factory())
            factory->CountBound(high != nullptr, high ? highSize : lowSize);
    }
}

uint8_t* Texture::Lock(int32_t& pitch)
{
    // The cast below holds only for a flat texture, so cube maps are refused. Nothing is loaded
    // here; the caller must have had the texture loaded before.
    if (!high || high->IsCube())
        return nullptr;
    uint8_t* bits = LockTextureLevel(static_cast<platform::Texture*>(high), pitch);
    if (bits)
        flags |= kLocked;
    return bits;
}

void Texture::Unlock()
{
    if ((flags & kLocked) && high && !high->IsCube())
        UnlockTextureLevel(static_cast<platform::Texture*>(high));
    // Cleared in any case, so a second Unlock does nothing.
    flags &= ~kLocked;
}

void Texture::GetSize(int32_t& outWidth, int32_t& outHeight)
{
    if (!(flags & kLoadAttempted)) {
        EnsureLoaded();
        if (!high) {
            width = kDefaultSize;
            height = kDefaultSize;
        }
    }
    outWidth = width;
    outHeight = height;
}

void Texture::Release(bool releaseLow, bool cacheable)
{
    if (flags & kNotReusable)
        cacheable = false;
    // Remembered before the flags are cleared, because the subtraction for the high texture comes
    // later. Clearing kLoadAttempted lets the next use load again.
    const bool charged = (flags & kCharged) != 0;
    flags &= ~(kLoadAttempted | kCharged);
    if (releaseLow) {
        if (low) {
            ReleaseDeviceTexture(low, lowType, !cacheable);
            // A preloaded low texture was never added to the used bytes, so only one loaded on
            // demand is taken off.
            if (flags & kLowOnDemand)
                SubtractUsed(lowSize);
            low = nullptr;
        }
    } else if (low) {
        // With a low texture still there, the record counts as loaded: the next EnsureLoaded can
        // queue the high one instead of reading its file at once.
        flags |= kLoadAttempted;
    }
    if (high) {
        Unlock();
        if (charged)
            SubtractUsed(highSize);
        ReleaseDeviceTexture(high, highType, !cacheable);
        high = nullptr;
    }
}

void Texture::Unregister()
{
    // The queue holds plain pointers, so the record must leave it before the pool can hand the
    // memory to another texture.
    if (flags & kPending) {
        if (TextureFactory* factory = Factory())
            factory->RemovePending(this);
        flags &= ~kPending;
    }
    handle.object = nullptr;
    Release(true, false);
}

void Texture::SetLowFromPack(InternedName entryName, const uint8_t* data, int32_t length,
                             int32_t packCategory, int32_t deferredMask, bool preload)
{
    category = packCategory;
    packEntryName = entryName;
    TextureFactory* factory = Factory();
    if (factory && factory->GetDownsample())
        flags |= kDownsampled;
    ChunkCursor cursor = CursorOn(data, length);
    if (preload) {
        low = LoadTextureFromPackData(entryName, cursor, lowType, width, height, (flags & kDownsampled) != 0);
    } else {
        // Only the header is read here, which is enough for the type and the sizes; kLowOnDemand
        // makes EnsureLoaded fetch the image later.
        lowType = DdsTextureType(cursor);
        width = TextureTypeWidth(lowType);
        height = TextureTypeHeight(lowType);
        flags |= kLowOnDemand;
    }
    // The reported size is twice the low texture's in each direction: a low texture of 128 x 128
    // reports 256 x 256. lowSize stays the low texture's own byte count.
    width *= 2;
    height *= 2;
    lowSize = TextureTypeSize(lowType);
    // After a failed preload neither this flag nor kLowOnDemand is set, so the first use tries the
    // texture's own file.
    if (low)
        flags |= kLoadAttempted;
    if (category & deferredMask)
        flags |= kDeferredHigh;
}

bool Texture::LoadLowFromData(InternedName entryName, const uint8_t* data, int32_t length)
{
    ChunkCursor cursor = CursorOn(data, length);
    low = LoadTextureFromPackData(entryName, cursor, lowType, width, height, (flags & kDownsampled) != 0);
    width *= 2;
    height *= 2;
    lowSize = TextureTypeSize(lowType);
    // Set even when the load failed, so EnsureLoaded does not go on to "<name>.dds" after broken
    // pack data.
    flags |= kLoadAttempted;
    return low != nullptr;
}

void Texture::LoadDeferred()
{
    if (!(flags & kPending))
        return;
    // Cleared before loading, so a failed load can be queued again by a later EnsureLoaded.
    flags &= ~kPending;
    // A downsampled texture asks for its high version under the same pack entry name as its low
    // one; the others use their own file.
    const bool fromPack = (flags & kDownsampled) != 0;
    int32_t type = 0;
    platform::Texture* loaded =
        LoadTextureFile(fromPack ? packEntryName : fileName, type, width, height, category, fromPack);
    if (!loaded)
        return;
    high = loaded;
    highType = type;
    highSize = TextureTypeSize(type);
    flags |= kCharged;
    AddUsed(highSize);
}
