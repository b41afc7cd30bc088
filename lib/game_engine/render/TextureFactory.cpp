// The texture table, texture packs and the search for texture files, the per-frame budget step, created
// textures, and the texture list and statistics.
#include "game_engine/render/TextureFactory.h"

#include "game_engine/core/EngineHost.h"
#include "game_engine/core/EngineLog.h"
#include "game_engine/core/MyMemPools.h"
#include "game_engine/effects/EffectFactory.h"
#include "game_engine/render/FlatFile.h"
#include "game_engine/render/MeshRender.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/render/Texture.h"
#include "game_engine/render/TextureFileLoader.h"
#include "game_engine/render/TextureReuseCache.h"
#include "game_engine/render/TextureType.h"
#include "platform/sys/FileSystem.h"
#include "utils/ChunkCursor.h"
#include "utils/LogSink.h"

#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Textures reach their factory through this pointer for budget, statistics and queue. The
// constructor sets it and Install can swap it.
TextureFactory* g_factory = nullptr;

// Texture flag bits of the factory's own: a created texture that is a render target, and a texture whose
// device textures a device reset took, to be made again.
constexpr int32_t kRenderTargetFlag = 0x8000;
// Both bits share the flags word with Texture::Flags, so a flag added there must not use 0x4000 or
// 0x8000.
constexpr int32_t kAwaitingRestoreFlag = 0x4000;

// The device texture itself is gone after a reset, so the record has to remember that it was a
// render target. A null from a failed creation passes through.
Texture* MarkRenderTarget(Texture* texture, bool renderTarget)
{
    if (texture && renderTarget)
        texture->flags |= kRenderTargetFlag;
    return texture;
}

// Ties a category bit to its index in m_packs and to its name in the texture list.
struct CategoryRow {
    int32_t bit;
    int32_t slot;     // -1: no slot of its own
    const char* name; // in the texture list; null: not listed
};

// The categories in the order of the texture list's naming.
constexpr CategoryRow kCategories[] = {
    {1, 0, "UI"},           {2, -1, "unkown"},          {4, 2, "weapons"},       {8, 3, "vehicles"},
    {16, 4, "objects"},     {32, 5, "soldiers"},        {64, 6, "textures"},     {128, 7, "lightmap"},
    {256, 8, "flora"},      {512, 9, "rocks"},          {1024, 10, "effects"},   {2048, 11, "samples"},
    {4096, 12, "loose"},    {0x2000, -1, "procedural"}, {0x4000, 14, "bridges"}, {0x8000, 16, nullptr},
    {0x10000, 15, nullptr},
};

// The name a category has in the texture list: of the last listed bit it holds; null when none.
const char* CategoryName(int32_t category)
{
    // Later rows overwrite earlier ones: a category of 1 | 8 is listed as "vehicles", not "UI".
    const char* name = nullptr;
    for (const CategoryRow& row : kCategories)
        if ((category & row.bit) && row.name)
            name = row.name;
    return name;
}

// Map pack files are named for the map's number, in the fourth and fifth characters (1 to 49).
bool HasMapNumber(const char* name)
{
    // The length is tested first, so that characters four and five exist before they are read.
    // "map07" gives 7 and passes; "map00" and "map50" are refused.
    if (std::strlen(name) < 5 || name[3] < '0' || name[3] > '9' || name[4] < '0' || name[4] > '9')
        return false;
    const int number = (name[3] - '0') * 10 + (name[4] - '0');
    return number >= 1 && number <= 49;
}

InternedName DdsName(const char* name)
{
    return InternedName((std::string(name) + ".dds").c_str());
}

void SetCursor(ChunkCursor& cursor, const uint8_t* data, int32_t length)
{
    // The cursor only reads texture data.
    cursor.Reset(const_cast<uint8_t*>(data), length > 0 ? static_cast<uint32_t>(length) : 0, false);
}

void DeleteFlatFile(FlatFile* file)
{
    if (MyMem* memory = MyMem::Get())
        memory->Delete(file);
}

} // namespace

TextureFactory::TextureFactory()
{
    // Later calls use MyMem::Get() without testing it, so the manager must outlast the factory's
    // use.
    assert(MyMem::Get() && "textures come from the memory manager's pool, which must exist");
    g_factory = this;
}

TextureFactory::~TextureFactory()
{
    // Textures go first, while Get() can still return this factory: Unregister uses it to leave
    // the pending queue and to take the bytes off. ReturnTexture does not touch m_textures, so the
    // loop's iterators stay valid.
    for (auto& [name, texture] : m_textures)
        ReturnTexture(texture);
    m_textures.clear();
    m_pending.clear();
    for (FlatFile*& pack : m_packs) {
        DeleteFlatFile(pack);
        pack = nullptr;
    }
    for (FlatFile* pack : m_extraPacks)
        DeleteFlatFile(pack);
    m_extraPacks.clear();
    // Device textures put into the reuse cache by earlier evictions or deletions belong to no
    // record any more, so they are dropped here.
    TextureReuseCache::Get().Clear();
    if (g_factory == this)
        g_factory = nullptr;
}

TextureFactory* TextureFactory::Get()
{
    return g_factory;
}

TextureFactory* TextureFactory::Install(TextureFactory* factory)
{
    TextureFactory* previous = g_factory;
    g_factory = factory;
    return previous;
}

int32_t TextureFactory::SlotOfCategory(int32_t category)
{
    // The comparison is exact, not a bit test: a combined category such as 1 | 8 matches no row
    // and gives -1.
    for (const CategoryRow& row : kCategories)
        if (row.bit == category)
            return row.slot;
    return -1;
}

Texture* TextureFactory::FindTexture(InternedName name) const
{
    const auto found = m_textures.find(name);
    return found != m_textures.end() ? found->second : nullptr;
}

Texture* TextureFactory::AddTexture(Texture* texture)
{
    // An existing record of the same name would be replaced without being returned to the pool, so
    // callers look the name up first.
    if (texture)
        m_textures[texture->name] = texture;
    return texture;
}

// Unregister must run before the memory goes back. The table entry is left alone; removing it is
// the caller's part.
void TextureFactory::ReturnTexture(Texture* texture)
{
    texture->Unregister();
    if (MyMem* memory = MyMem::Get())
        memory->Return(texture);
}

Texture* TextureFactory::GetTexture(InternedName name)
{
    Texture* texture = FindTexture(name);
    // A new record is empty: its image is read by the first EnsureLoaded, not here.
    if (!texture)
        texture = AddTexture(MyMem::Get()->Take<Texture>(name));
    if (texture)
        ++texture->referenceCount;
    return texture;
}

Texture* TextureFactory::CreateDynamicTexture(int32_t type, bool renderTarget)
{
    char text[32];
    // The counter is raised before use. A name already taken gives null, but the number is spent,
    // so the next call tries the following one.
    std::snprintf(text, sizeof(text), "dynamic%d", ++m_dynamicCounter);
    const InternedName name(text);
    if (FindTexture(name))
        return nullptr;
    return MarkRenderTarget(AddTexture(MyMem::Get()->Take<Texture>(name, type, renderTarget)), renderTarget);
}

Texture* TextureFactory::CreateSizedTexture(const char* prefix, int32_t width, int32_t height,
                                            bool renderTarget)
{
    // TT_NONE doubles as the mark for an unsupported size.
    int32_t type = TT_NONE;
    if (width == 512 && height == 256) {
        type = TT_ARGB8_512X256;
    } else if (width == height) {
        // Counts the doublings from 4, relying on the square ARGB8 types standing in ascending
        // order: 4 gives position 0, 64 gives 4 and 512 gives 7. Sizes that are no power of two
        // match nothing.
        for (int32_t position = 0, side = 4; side <= 512; side *= 2, ++position)
            if (side == width)
                type = TT_ARGB8_4X4 + position;
    }
    if (type == TT_NONE)
        return nullptr;
    char text[512];
    // The prefix "shadow" with the counter at 7 gives "shadow0007".
    std::snprintf(text, sizeof(text), "%s%04d", prefix ? prefix : "", m_sizedCounter++);
    const InternedName name(text);
    if (FindTexture(name))
        return nullptr;
    return MarkRenderTarget(AddTexture(MyMem::Get()->Take<Texture>(name, type, renderTarget)), renderTarget);
}

bool TextureFactory::ReleaseTexture(Texture* texture)
{
    if (!texture)
        return false;
    const auto found = m_textures.find(texture->name);
    // A matching name is not enough: the table may hold another record under it, and then nothing
    // is released. The reference count is not consulted.
    if (found == m_textures.end() || found->second != texture)
        return false;
    m_textures.erase(found);
    ReturnTexture(texture);
    return true;
}

bool TextureFactory::DeleteTexture(const char* name)
{
    const auto found = m_textures.find(InternedName(name));
    if (found == m_textures.end())
        return false;
    Texture* texture = found->second;
    // Released here as cacheable first, so the device textures can be reused. ReturnTexture
    // releases again as not cacheable, but by then nothing is left to release.
    texture->Release(true, true);
    m_textures.erase(found);
    ReturnTexture(texture);
    return true;
}

bool TextureFactory::PreloadTexture(const char* name)
{
    Texture* texture = GetTexture(InternedName(name));
    // GetTexture has also taken a reference. The result is true even when no image was found, as
    // EnsureLoaded fails only for cube maps.
    return texture && texture->EnsureLoaded();
}

bool TextureFactory::AddTexturePack(int32_t category, const char* path)
{
    const int32_t slot = SlotOfCategory(category);
    if (slot < 0)
        return false;
    // The old pack goes before the new one is opened, so a failed opening leaves the slot empty
    // rather than filled with the former pack.
    DeleteFlatFile(m_packs[slot]);
    m_packs[slot] = nullptr;
    FlatFile* pack = MyMem::Get()->New<FlatFile>(path);
    if (pack && pack->Open(FileMemory::kStreamed) > 0) {
        pack->SetCategory(category);
        m_packs[slot] = pack;
        return true;
    }
    DeleteFlatFile(pack);
    return false;
}

bool TextureFactory::AddFlatFilePack(const char* path, int32_t category, int32_t deferredMask, bool preload)
{
    const InternedName packName(path);
    for (auto pack = m_extraPacks.begin(); pack != m_extraPacks.end(); ++pack) {
        // Only one map pack is held at a time: a new one pushes out the old, even under the same
        // name. Packs of other categories are recognised by name and kept.
        if (category == kMapCategory) {
            if ((*pack)->GetCategory() == kMapCategory) {
                DeleteFlatFile(*pack);
                m_extraPacks.erase(pack);
                // The erase invalidates the loop's iterator, so the loop must end here.
                break;
            }
        } else if ((*pack)->GetName() == packName) {
            // True means the pack was already there; a pack added by this call returns false at
            // the end.
            return true;
        }
    }

    FlatFile* pack = MyMem::Get()->New<FlatFile>(path);
    if (!pack)
        return false;
    pack->Open(FileMemory::kMapped);
    pack->SetCategory(category);
    for (const auto& [entryName, entry] : pack->GetEntries()) {
        const size_t length = std::strlen(entryName.Text());
        // The last six characters of an entry name are not part of the texture name: an entry of
        // ten characters names a texture of four.
        if (length < 6) {
            LogWrite(LOG_ERROR, "TextureFactory", "AddFlatFilePack", "%s: entry \"%s\" names no texture",
                     path, entryName.Text());
            continue;
        }
        const InternedName textureName(std::string(entryName.Text(), length - 6).c_str());
        // A record made earlier by name is kept and gains a low texture here, so pointers already
        // handed out stay good.
        Texture* texture = FindTexture(textureName);
        if (!texture)
            texture = AddTexture(MyMem::Get()->Take<Texture>(textureName));
        if (!texture)
            continue;
        // Only a low texture already in memory counts as a duplicate and is kept. A record whose
        // low texture is still on demand takes the entry of the later pack.
        if (texture->low) {
            EngineLogPrintf(GetEngineLog(), "WARNING*** Texture(%s) is duplicated in FlatFile: %s\n",
                            textureName.Text(), path);
            continue;
        }
        int32_t dataLength = 0;
        const uint8_t* data = pack->LocateFlatFile(entryName, dataLength);
        // With preload the image is read now; otherwise LoadLowFromPacks finds it again through
        // the pack's category and the entry name, so the pack has to stay in m_extraPacks.
        texture->SetLowFromPack(entryName, data, dataLength, category, deferredMask, preload);
    }
    m_extraPacks.push_back(pack);
    return false;
}

bool TextureFactory::FindInPacks(InternedName fileName, ChunkCursor& cursor, int32_t category, bool packsOnly)
{
    int32_t length = 0;
    // The two kinds of pack are never mixed in one search: packsOnly looks in the extra packs of
    // exactly this category, otherwise the slots are searched.
    if (packsOnly) {
        for (FlatFile* pack : m_extraPacks)
            if (pack->GetCategory() == category)
                if (const uint8_t* data = pack->LocateFlatFile(fileName, length)) {
                    SetCursor(cursor, data, length);
                    return true;
                }
        return false;
    }
    const int32_t slot = SlotOfCategory(category);
    // A category with a slot searches that one alone: category 8 looks only at slot 3. A category
    // without one, such as 2, goes through all slots in order and takes the first hit.
    for (int32_t i = slot >= 0 ? slot : 0; i < (slot >= 0 ? slot + 1 : kSlotCount); ++i)
        if (m_packs[i])
            if (const uint8_t* data = m_packs[i]->LocateFlatFile(fileName, length)) {
                SetCursor(cursor, data, length);
                return true;
            }
    return false;
}

bool TextureFactory::FindTextureData(InternedName fileName, ChunkCursor& cursor, int32_t category,
                                     bool packsOnly)
{
    // Emptied first, so a failed search does not leave the cursor on old data.
    SetCursor(cursor, nullptr, 0);
    if (packsOnly)
        return FindInPacks(fileName, cursor, category, true);
    // Refused before any lookup, so such names cost no file access and leave no line in the log.
    if (category == kMapCategory && !HasMapNumber(fileName.Text()))
        return false;
    if (FindInPacks(fileName, cursor, category, false))
        return true;

    // For a loose file the cursor points into this buffer, so the data lasts only until the next
    // search that gets this far. Callers must finish with it before then.
    m_fallback.clear();
    EngineHost* host = GetEngineHost();
    // The cursor counts in 32 bits, so a larger file is treated as not found.
    if (!host || !host->ReadFile(fileName.Text(), m_fallback) || m_fallback.empty() ||
        m_fallback.size() > UINT32_MAX) {
        m_fallback.clear();
        EngineLogPrintf(GetEngineLog(), "TEXTURE FILE NOT FOUND: %s\n", fileName.Text());
        return false;
    }
    cursor.Reset(reinterpret_cast<uint8_t*>(m_fallback.data()), static_cast<uint32_t>(m_fallback.size()),
                 false);
    return true;
}

bool TextureFactory::TextureExists(const char* name)
{
    if (!name)
        return false;
    // A record is enough, whether or not its image was ever loaded. Entries of the extra packs are
    // found this way too, since AddFlatFilePack makes records for them.
    if (FindTexture(InternedName(name)))
        return true;
    const InternedName fileName = DdsName(name);
    int32_t length = 0;
    for (FlatFile* pack : m_packs)
        if (pack && pack->LocateFlatFile(fileName, length))
            return true;
    EngineHost* host = GetEngineHost();
    return host && host->FileExists(fileName.Text());
}

int32_t TextureFactory::GetTextureFileType(const char* name)
{
    return GetDdsFileType(name);
}

void TextureFactory::LoadLowFromPacks(Texture* texture)
{
    int32_t length = 0;
    for (FlatFile* pack : m_extraPacks) {
        // The entry name alone does not decide: only packs of the texture's own category are
        // asked, and the first that holds the entry ends the search.
        if (pack->GetCategory() != texture->category)
            continue;
        if (const uint8_t* data = pack->LocateFlatFile(texture->packEntryName, length)) {
            // After unusable data the flag is cleared, so EnsureLoaded does not decode the same
            // entry again. On success the caller charges the bytes.
            if (!texture->LoadLowFromData(texture->packEntryName, data, length))
                texture->flags &= ~Texture::kLowOnDemand;
            return;
        }
    }
    // No pack holds the entry. kLoadAttempted is untouched here, so EnsureLoaded can still go on
    // to the texture's own file.
    texture->flags &= ~Texture::kLowOnDemand;
}

void TextureFactory::RemovePending(Texture* texture)
{
    for (auto queued = m_pending.begin(); queued != m_pending.end(); ++queued)
        if (*queued == texture) {
            m_pending.erase(queued);
            // kPending keeps a texture from being queued twice, so the first match is the only
            // one; returning also avoids the iterator the erase invalidated.
            return;
        }
}

void TextureFactory::Update()
{
    const int32_t frame = RenderCounters::frame;
    // At most one deferred texture is loaded per step, oldest request first, with more than
    // kFrameSpacing frames between loads. This spreads the cost of reading files over many frames.
    if (!m_pending.empty() && frame - m_lastDeferredFrame > kFrameSpacing) {
        m_lastDeferredFrame = frame;
        Texture* texture = m_pending.front();
        m_pending.erase(m_pending.begin());
        texture->LoadDeferred();
    }
    if (frame - m_lastEvictionFrame > kFrameSpacing) {
        // The eviction keeps its own frame stamp, so it runs independently of the loads, and it
        // frees one texture per step until the used bytes are back within the budget.
        if (m_used > m_budget) {
            // The texture unused for the most frames, beyond the eviction age; the first found on ties.
            Texture* oldest = nullptr;
            int32_t oldestAge = kEvictionAge;
            for (const auto& [name, texture] : m_textures) {
                // Created textures and cube maps are never charged, so they are not candidates;
                // neither is a texture that holds only a low version.
                if (!(texture->flags & Texture::kCharged) || !texture->high)
                    continue;
                // In frame 1000, a texture last bound in frame 400 has an age of 600.
                const int32_t age = frame - texture->lastUsedFrame;
                if (age > oldestAge) {
                    oldest = texture;
                    oldestAge = age;
                }
            }
            // The low texture is given up only when a pack can supply it again. A preloaded one
            // stays and is drawn until the high texture returns.
            if (oldest)
                oldest->Release((oldest->flags & Texture::kLowOnDemand) != 0, true);
        }
        if (m_trimCache)
            TrimTextureCache();
        m_lastEvictionFrame = frame;
    }
}

void TextureFactory::ReleaseDeviceTextures()
{
    for (const auto& [name, texture] : m_textures) {
        // kNotReusable marks the created textures and the cube maps that were tried; all others
        // keep their device textures through the reset.
        if (!(texture->flags & Texture::kNotReusable))
            continue;
        // Must be read before Release, which sets low to null.
        const bool packLow = texture->low && !(texture->flags & Texture::kLowOnDemand);
        texture->Release(true, false);
        // A preloaded low texture becomes one on demand, so EnsureLoaded can read it again.
        // Setting the flag before Release would subtract bytes that were never added.
        if (packLow)
            texture->flags |= Texture::kLowOnDemand;
        texture->flags |= kAwaitingRestoreFlag;
    }
}

void TextureFactory::RestoreDeviceTextures()
{
    for (const auto& [name, texture] : m_textures) {
        if (!(texture->flags & kAwaitingRestoreFlag))
            continue;
        texture->flags &= ~kAwaitingRestoreFlag;
        // Created textures have no file behind them, so they are rebuilt from the stored type and
        // the render target flag instead of being loaded.
        if (texture->category == Texture::kCategoryCreated) {
            // A new, empty device texture of its type: what was drawn or written into it is gone.
            if (!texture->high)
                texture->high =
                    CreateTextureOfType(texture->highType, false, (texture->flags & kRenderTargetFlag) != 0);
            // Release cleared this flag. Without it the next bind would search for a file under
            // the created texture's name.
            texture->flags |= Texture::kLoadAttempted;
        } else {
            texture->EnsureLoaded();
        }
        if (!texture->high && !texture->low)
            LogWrite(LOG_ERROR, "TextureFactory", "RestoreDeviceTextures",
                     "The texture %s could not be made again after the device reset", texture->name.Text());
    }
}

int64_t TextureFactory::GetTextureMemory(int32_t categoryMask, int32_t& count) const
{
    int64_t total = 0;
    count = 0;
    for (const auto& [name, texture] : m_textures) {
        if (!(texture->category & categoryMask))
            continue;
        int64_t bytes = 0;
        // A texture with both versions counts its high one alone. A low one alone is scaled by its
        // format: a DXT1 type of 2,048 bytes adds 8 * 2,048 = 16,384. The range test relies on the
        // DXT1 types standing directly before the DXT5 types.
        if (texture->high)
            bytes = texture->highSize;
        else if (texture->low)
            bytes = int64_t(texture->lowType >= TT_DXT1_4X4 && texture->lowType < TT_DXT5_4X4 ? 8 : 4) *
                    texture->lowSize;
        // Records without a device texture, or with a size of 0, are not counted.
        if (bytes != 0)
            ++count;
        total += bytes;
    }
    return total;
}

void TextureFactory::SetDownsample(bool downsample)
{
    RenderCore* core = RenderCore::Get();
    // Without a render core the request is taken as it is. SetLowFromPack copies the setting into
    // each texture, so a change affects only entries taken afterwards.
    m_downsample = downsample && !(core && (core->passFlags & RenderCore::kNoDxt5));
}

void TextureFactory::WriteTextureList()
{
    std::string text = "Name,Category,SizeHigh,SizeLow,Format,Width,Height,RefCount,Pack,Len,Clen\n";
    EngineHost* host = GetEngineHost();
    for (const auto& [name, texture] : m_textures) {
        const char* categoryName = CategoryName(texture->category);
        // Map textures are left out even if another of their bits has a name.
        if ((texture->category & kMapCategory) || !categoryName)
            continue;
        // Judged by the low texture's type alone; the high type plays no part.
        const char* format = "unknown";
        if (texture->lowType >= TT_DXT1_4X4 && texture->lowType < TT_DXT5_4X4)
            format = "DXT1";
        else if (texture->lowType >= TT_DXT5_4X4 && texture->lowType < TT_ARGB8_4X4)
            format = "DXT5";
        std::string pack = "*NOT FOUND";
        uint32_t length = 0;
        uint32_t stored = 0;
        // The lookup may have filled some of the values before it failed, so all three are set
        // back.
        if (!host || !host->GetPackEntryInfo(texture->fileName.Text(), pack, length, stored)) {
            pack = "*NOT FOUND";
            length = stored = 0;
        }
        char line[2048];
        std::snprintf(line, sizeof(line), "%s,%s,%d,%d,%s,%d,%d,%d,%s,%d,%d\n", name.Text(), categoryName,
                      texture->highSize, texture->lowSize, format, texture->width, texture->height,
                      texture->referenceCount, pack.c_str(), static_cast<int32_t>(length),
                      static_cast<int32_t>(stored));
        text += line;
    }
    // The list is built completely in memory and written in one call.
    if (!platform::WriteFileReplacing(kTextureListFile, text.data(), text.size()))
        LogWrite(LOG_ERROR, "TextureFactory", "WriteTextureList", "%s can't be written", kTextureListFile);
}

// SetOnStage calls this at most once per texture and frame, so the numbers are of different
// textures, not of binds.
void TextureFactory::CountBound(bool high, int32_t bytes)
{
    ++m_boundTextures;
    ++(high ? m_boundHigh : m_boundLow);
    m_boundBytes += bytes;
}

void TextureFactory::FormatFrameStatistics(FrameStatisticsLines& out)
{
    constexpr uint32_t kNormal = 0xFFFFFF;
    constexpr uint32_t kWarning = 0xFF0000;
    const int kSize = FrameStatisticsLines::kLineSize;
    RenderCore* core = RenderCore::Get();
    MeshRender* queue = MeshRender::Get();
    // Without a render core or mesh queue the line shows zeros instead of being left out.
    const int screenWidth = core ? int(std::lround(core->GetScreenWidth())) : 0;
    const int screenHeight = core ? int(std::lround(core->GetScreenHeight())) : 0;
    const int frameRate = queue ? int(std::lround(queue->frameRate)) : 0;
    std::snprintf(out.text[0], kSize, "%ix%i Tris: %6d FR: %3d", screenWidth, screenHeight,
                  RenderCounters::primitives, frameRate);
    out.colour[0] = kNormal;
    // Megabytes are decimal here: 2,500,000 bytes are shown as 2.50.
    std::snprintf(out.text[1], kSize, "TexCount: %4d TexHigh: %4d TexLow: %4d TexSize: %0.2f MB",
                  m_boundTextures, m_boundHigh, m_boundLow, double(m_boundBytes) * 0.000001);
    out.colour[1] = kNormal;

    // Starts at zero, so without an effect factory the effect lines show 0 in the normal colour.
    int32_t counts[EffectFactory::kRunningLists] = {};
    int32_t effectBytes = 0;
    if (EffectFactory* effects = EffectFactory::Get()) {
        for (int list = 0; list < EffectFactory::kRunningLists; ++list)
            counts[list] = effects->GetRunningEffectCount(list);
        effectBytes = effects->GetEffectBytes();
    }
    const int32_t total = counts[0] + counts[1] + counts[2];
    // The lists are printed from the last to the first, after their sum.
    std::snprintf(out.text[2], kSize, "Effects: (%4d) (%3d,%3d,%3d)", total, counts[2], counts[1], counts[0]);
    // The limit itself is still normal: 200 effects keep the normal colour and 201 turn it to the
    // warning colour. The byte line below works the same way with 8,000.
    out.colour[2] = total > 200 ? kWarning : kNormal;
    std::snprintf(out.text[3], kSize, "EffectBytes: %4d", effectBytes);
    out.colour[3] = effectBytes > 8000 ? kWarning : kNormal;
    std::snprintf(out.text[4], kSize, "TotalOnDemand: %0.2f", double(m_used) * 0.000001);
    out.colour[4] = kNormal;

    // Reading the statistics also starts the next count, so this belongs once in each frame: a
    // second call would show no bound textures. m_used is a running total and is not reset.
    m_boundTextures = 0;
    m_boundHigh = 0;
    m_boundLow = 0;
    m_boundBytes = 0;
}
