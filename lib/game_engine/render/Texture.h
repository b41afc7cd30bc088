// The engine's named image resource: up to two device textures, a low one from a pack and a high one from
// its own file, loaded when first needed.
#pragma once

#include "game_engine/core/EngineHandle.h"
#include "game_engine/core/MyMemKind.h"
#include "utils/InternedName.h"

#include <cstdint>

namespace platform {
class BaseTexture;
class Device;
} // namespace platform

// Textures live in the memory manager's pool of 9,000 and in the texture factory's table. A texture made by
// name loads nothing until it is first bound, sized or preloaded; then it takes its low texture from its pack
// when it has one, else its high texture from "<name>.dds". The factory's used bytes count the high textures
// charged (flag kCharged) and the low textures loaded on demand.
class Texture {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Texture;

    // Flag bits.
    enum Flags : int32_t {
        kLocked = 0x1,
        kLoadAttempted = 0x2,
        kNotReusable = 0x4,
        kCubeMap = 0x10,
        kCubeMapFailed = 0x20,
        kDeferredHigh = 0x40,
        kPending = 0x100,
        kCharged = 0x200,
        kLowOnDemand = 0x800,
        kDownsampled = 0x1000,
    };

    // Categories of textures made by name, and of created ones.
    static constexpr int32_t kCategoryByName = 2;
    static constexpr int32_t kCategoryCreated = 0x2000;
    // The size a texture without a high texture reports once it was first loaded.
    static constexpr int32_t kDefaultSize = 256;

    // A free record of the pool: named "null".
    Texture();
    // A texture made by name: file name "<name>.dds", category 2; a name beginning with "cubemap" makes its
    // high texture a cube map.
    explicit Texture(InternedName name);
    // A created texture of a type: category 0x2000, never reused, its one-level high texture created at once.
    Texture(InternedName name, int32_t type, bool renderTarget);
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    EngineHandle* GetHandle() { return &handle; }

    // Loads what the texture needs now; false only for a cube map that failed.
    bool EnsureLoaded();
    // Binds the texture (high, else low, else none) to a stage, and counts it once per frame in the factory's
    // statistics. With the renderer's wireframe switch on, stages 0 and 1 get no texture.
    void SetOnStage(platform::Device* device, uint32_t stage);
    // Locks level 0 of the high texture; null when there is none or the lock fails.
    uint8_t* Lock(int32_t& pitch);
    void Unlock();
    // The reported size; the first query loads, and a texture that then has no high texture reports 256.
    void GetSize(int32_t& width, int32_t& height);
    // Releases the device textures: the low one only when asked; into the reuse cache when cacheable.
    void Release(bool releaseLow, bool cacheable);
    // Before the record goes back to the pool: leaves the pending queue, empties the handle, releases all.
    void Unregister();
    // Takes its low texture from a pack entry: now (preload), or its header only and the rest on first need.
    void SetLowFromPack(InternedName entryName, const uint8_t* data, int32_t length, int32_t category,
                        int32_t deferredMask, bool preload);
    // The high texture of a deferred texture, from the pending queue.
    void LoadDeferred();
    // Loads the low texture from pack data at hand; true when a low texture resulted.
    bool LoadLowFromData(InternedName entryName, const uint8_t* data, int32_t length);

    EngineHandle handle;
    InternedName name;
    InternedName fileName;
    InternedName packEntryName;
    int32_t category = 0;
    int32_t highType = 0;
    int32_t lowType = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t highSize = 0;
    int32_t lowSize = 0;
    platform::BaseTexture* high = nullptr;
    platform::BaseTexture* low = nullptr;
    int32_t referenceCount = 0;
    int32_t flags = 0;
    int32_t lastUsedFrame = 0;
};
