// The single owner of all textures: the table by name, the texture packs, lazy loading within a byte budget,
// created textures, and the texture report and statistics.
#pragma once

#include "game_engine/core/MyMemKind.h"
#include "utils/InternedName.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class ChunkCursor;
class FlatFile;
class Texture;

// The five text lines of the frame statistics and their colours (0xRRGGBB).
struct FrameStatisticsLines {
    static constexpr int kLineCount = 5;
    static constexpr int kLineSize = 81; // 80 characters and the terminator
    char text[kLineCount][kLineSize] = {};
    uint32_t colour[kLineCount] = {};
};

// Every texture and every texture pack carries a category, a single bit. The fixed bits own one of 68 pack
// slots (start-up packs "dds_ui.fat" and the others, the map's "dds_<map>.fat" in slot 16); a category
// without a slot (2: textures made by name, 0x2000: created textures, and any other value) is searched in all
// slots in order. Flat-file packs added with a category (per-map "./maps/<map>_dxt1.fat" and the prefetch
// packs) give textures their low textures.
//
// Texture files come from the category's pack, then from the engine host's file database. The bytes found
// lie in the streaming window or in the fallback buffer, both valid only until the next search.
class TextureFactory {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Texturefactory;
    static constexpr int32_t kSlotCount = 68;
    static constexpr int32_t kDefaultBudget = 10'000'000;
    static constexpr int32_t kMapCategory = 0x8000;
    // Frames between two background loads, and between two budget passes, are more than this.
    static constexpr int32_t kFrameSpacing = 4;
    // A high texture is evicted only when unused for more than this many frames.
    static constexpr int32_t kEvictionAge = 200;
    static constexpr const char* kTextureListFile = "texture.txt";

    // Registers itself as the factory. The memory manager must exist: textures come from its pool.
    TextureFactory();
    // Returns every texture to the pool, frees the packs and clears the reuse cache.
    virtual ~TextureFactory();
    TextureFactory(const TextureFactory&) = delete;
    TextureFactory& operator=(const TextureFactory&) = delete;

    // The registered factory, or null.
    static TextureFactory* Get();
    // Registers a factory (null removes it); returns the previous one. Tests register stand-ins for the
    // per-frame step.
    static TextureFactory* Install(TextureFactory* factory);

    // The texture of that name, made (nothing loaded) when absent; its reference count grows either way.
    // Null only when the pool is exhausted.
    Texture* GetTexture(InternedName name);
    // "dynamic<n>" with a counter from 1; null when that name exists.
    Texture* CreateDynamicTexture(int32_t type, bool renderTarget);
    // "<prefix><nnnn>" with a counter from 0, of the ARGB8 type of the size (4 to 256 square, 512x512 or
    // 512x256); null for any other size, or when that name exists.
    Texture* CreateSizedTexture(const char* prefix, int32_t width, int32_t height, bool renderTarget);
    // Removes the texture's entry and returns it to the pool; false when its name has no entry or the entry
    // is another texture. The reference count is not consulted.
    bool ReleaseTexture(Texture* texture);
    // Releases the device textures into the reuse cache, returns the texture to the pool and removes its
    // entry; false when absent.
    bool DeleteTexture(const char* name);
    // GetTexture, then EnsureLoaded.
    bool PreloadTexture(const char* name);

    // Registers a streamed texture pack in a category's slot, replacing the one there; false for a category
    // without a slot of its own or a pack without entries (the slot is then empty).
    bool AddTexturePack(int32_t category, const char* path);
    // Registers a memory-mapped pack whose entries give textures their low textures (the texture name is the
    // entry name without its last six characters); a map pack (category 0x8000) replaces the previous one.
    // True only when a pack of that path is already registered.
    bool AddFlatFilePack(const char* path, int32_t category, int32_t deferredMask, bool preload);
    // Finds the bytes of a texture file and sets the cursor on them; false when not found.
    bool FindTextureData(InternedName fileName, ChunkCursor& cursor, int32_t category, bool packsOnly);
    // True when the name is in the table, when "<name>.dds" is a readable entry of a slot's pack, or when
    // the engine host knows that file.
    bool TextureExists(const char* name);
    // The texture type of "<name>.dds" found as for a texture made by name; 0 when not found.
    int32_t GetTextureFileType(const char* name);
    // Loads the texture's low texture from the flat-file packs of its category.
    void LoadLowFromPacks(Texture* texture);

    // The per-frame step: at most one background high-texture load and one budget pass every five frames.
    virtual void Update();
    // Before a device reset: created textures and cube maps give up their device textures.
    void ReleaseDeviceTextures();
    // After the reset: the textures the release dropped are made again, a created one empty, a cube map
    // from its file. Textures released by nothing else are left as they are.
    void RestoreDeviceTextures();

    // Bytes of device textures over the textures of the categories in the mask, and how many have any.
    int64_t GetTextureMemory(int32_t categoryMask, int32_t& count) const;
    void SetTextureBudget(int32_t bytes) { m_budget = bytes; }
    int32_t GetTextureBudget() const { return m_budget; }
    // A second limit the engine interface can set; nothing reads it.
    void SetTextureLimit(int32_t bytes) { m_limit = bytes; }
    int32_t GetTextureLimit() const { return m_limit; }
    // Stores the flag; always off while the device cannot create DXT5 textures.
    void SetDownsample(bool downsample);
    bool GetDownsample() const { return m_downsample; }
    void SetTrimCache(bool trim) { m_trimCache = trim; }
    bool GetTrimCache() const { return m_trimCache; }

    // Writes "texture.txt" (through a temporary file renamed over it): a header line, then a line per texture
    // of a named category.
    void WriteTextureList();

    void AddUsedBytes(int32_t bytes) { m_used += bytes; }
    void SubtractUsedBytes(int32_t bytes) { m_used -= bytes; }
    int64_t GetUsedBytes() const { return m_used; }
    void QueuePending(Texture* texture) { m_pending.push_back(texture); }
    void RemovePending(Texture* texture);
    const std::vector<Texture*>& GetPending() const { return m_pending; }

    // Counts a texture bound this frame: one of the texture counters and its bytes.
    void CountBound(bool high, int32_t bytes);
    // The five statistics lines; the four frame counters start again.
    void FormatFrameStatistics(FrameStatisticsLines& out);

    const std::map<InternedName, Texture*>& GetTextures() const { return m_textures; }
    Texture* FindTexture(InternedName name) const;
    FlatFile* GetPack(int32_t slot) const { return slot >= 0 && slot < kSlotCount ? m_packs[slot] : nullptr; }
    const std::vector<FlatFile*>& GetExtraPacks() const { return m_extraPacks; }
    // The slot a category owns, or -1 when it has none.
    static int32_t SlotOfCategory(int32_t category);

private:
    Texture* AddTexture(Texture* texture);
    void ReturnTexture(Texture* texture);
    bool FindInPacks(InternedName fileName, ChunkCursor& cursor, int32_t category, bool packsOnly);

    std::map<InternedName, Texture*> m_textures;
    int32_t m_budget = kDefaultBudget;
    int32_t m_limit = 32'000'000;
    int64_t m_used = 0;
    int32_t m_lastEvictionFrame = 0;
    FlatFile* m_packs[kSlotCount] = {};
    std::vector<char> m_fallback;
    int32_t m_lastDeferredFrame = 0;
    std::vector<Texture*> m_pending;
    bool m_downsample = false;
    std::vector<FlatFile*> m_extraPacks;
    bool m_trimCache = true;
    int32_t m_dynamicCounter = 0;
    int32_t m_sizedCounter = 0;

    // Frame statistics.
    int32_t m_boundTextures = 0;
    int32_t m_boundHigh = 0;
    int32_t m_boundLow = 0;
    int64_t m_boundBytes = 0;
};
