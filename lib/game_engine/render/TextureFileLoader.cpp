// DDS level copies into locked texture levels, and the texture loads built on them.
#include "game_engine/render/TextureFileLoader.h"

#include "game_engine/core/EngineLog.h"
#include "game_engine/core/PerformanceMonitor.h"
#include "game_engine/render/DdsTextureHeader.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/render/Texture.h"
#include "game_engine/render/TextureFactory.h"
#include "game_engine/render/TextureReuseCache.h"
#include "game_engine/render/TextureType.h"
#include "platform/gfx/DdsFile.h"
#include "platform/gfx/DdsTextureLoader.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/FormatInfo.h"
#include "platform/gfx/GfxErrors.h"
#include "platform/gfx/TexelDecoder.h"
#include "utils/ChunkCursor.h"
#include "utils/LogSink.h"

#include <string>

using platform::Format;
using platform::GfxResult;

namespace {

// Null while no render core is registered, so callers have to test the result before they use it.
platform::Device* CurrentDevice()
{
    RenderCore* core = RenderCore::Get();
    return core ? core->GetDevice() : nullptr;
}

// Without a render core the flags are 0, so neither DXT format counts as missing and LoadOfType
// takes the ordinary path.
uint32_t PassFlags()
{
    RenderCore* core = RenderCore::Get();
    return core ? core->passFlags : 0;
}

// Times a texture load with the performance monitor's texture-load timer.
class LoadTimer {
public:
    // The monitor is looked up once and kept, so the destructor stops the timer on the same object
    // that started it, or does nothing when there was none.
    LoadTimer() : m_monitor(PerformanceMonitor::Get())
    {
        if (m_monitor)
            m_monitor->StartTimer(PT_TEXTURE_LOAD);
    }
    // Runs on each return path of a load, so failed loads are timed as well.
    ~LoadTimer()
    {
        if (m_monitor)
            m_monitor->StopTimer(PT_TEXTURE_LOAD);
    }
    // A copy would stop the same timer a second time when destroyed.
    LoadTimer(const LoadTimer&) = delete;
    LoadTimer& operator=(const LoadTimer&) = delete;

private:
    PerformanceMonitor* m_monitor;
};

// Passes over count bytes; with fewer left the cursor is marked exhausted instead.
void SkipBytes(ChunkCursor& cursor, uint64_t count)
{
    // Asking for one byte more than is left is meant to make the read fail and mark the cursor
    // exhausted. This relies on ReadBytes refusing the request whole, because the target holds a
    // single byte.
    if (count > cursor.Remaining() || cursor.AtEnd()) {
        uint8_t unused;
        cursor.ReadBytes(&unused, cursor.Remaining() + 1u);
        return;
    }
    // Restarts the cursor count bytes further on over the same memory. The narrowing is lossless
    // because count is at most the 32-bit remainder here.
    cursor.Reset(const_cast<uint8_t*>(cursor.Cursor()) + count,
                 cursor.Remaining() - static_cast<uint32_t>(count), false);
}

// Bytes of one stored row of a level, and whether the level is copied whole (the DXT formats); 0 for a
// format the fill can't copy.
uint64_t RowBytes(Format format, uint32_t width, bool& whole)
{
    // Set before the format is judged, so the caller gets a value even when the result is 0.
    whole = platform::IsBlockCompressed(format);
    switch (format) {
    case Format::A8R8G8B8:
    case Format::R8G8B8:
    case Format::R5G6B5:
    case Format::A1R5G5B5:
    case Format::A4R4G4B4:
    case Format::Dxt1:
    case Format::Dxt2:
    case Format::Dxt3:
    case Format::Dxt4:
    case Format::Dxt5:
        // For DXT formats a stored row is a row of 4x4 blocks: a DXT1 level 64 wide has 16 blocks
        // of 8 bytes, 128 in all. An A8R8G8B8 level of that width has 256.
        return platform::LevelPitch(format, width);
    default:
        return 0;
    }
}

// Copies one locked level from the cursor; false (nothing copied from here on) when the data runs out.
void CopyLevel(ChunkCursor& cursor, uint8_t* bits, int32_t pitch, uint64_t rowBytes, uint32_t rows,
               bool whole)
{
    // A block-compressed level is copied completely or not at all. When it is short, the skip
    // exhausts the cursor, so the smaller levels after it can't pick up bytes that belong to this
    // one.
    if (whole && cursor.Remaining() < rowBytes * rows) {
        SkipBytes(cursor, rowBytes * rows);
        return;
    }
    // File rows are packed tightly while locked rows lie pitch bytes apart, so each row is copied
    // on its own. For uncompressed formats the rows copied before the data ran out stay in place.
    for (uint32_t row = 0; row < rows; ++row)
        if (!cursor.ReadBytes(bits + uint64_t(row) * uint32_t(pitch), static_cast<uint32_t>(rowBytes)))
            return;
}

// The texture of the ARGB8 type for a device without the file's DXT format: every level the file holds (up to
// the type's) decoded from the whole file, header included.
platform::Texture* DecodeWholeFile(const uint8_t* file, uint32_t size, int32_t argbType, const char* name)
{
    platform::DdsImage image;
    std::string error;
    if (platform::ParseDds(file, size, image, &error) != platform::kGfxOk || image.IsCube()) {
        // A cube map parses without an error text, so an empty text selects the fixed wording.
        LogWrite(LOG_ERROR, "Texture", "Load", "%s: can't be decoded: %s", name,
                 error.empty() ? "a cube map" : error.c_str());
        return nullptr;
    }
    platform::Texture* texture = CreateTextureOfType(argbType, true, false);
    if (!texture)
        return nullptr;
    // The smaller count wins: a file with 3 levels and a texture with 7 gives levels 0 to 2, and
    // the other four are not written.
    const uint32_t levels = image.levels < texture->GetLevelCount() ? image.levels : texture->GetLevelCount();
    for (uint32_t level = 0; level < levels; ++level) {
        const platform::DdsLevel& source = image.Level(0, level);
        platform::SurfaceDesc desc;
        platform::LockedRect rect;
        // The lock comes last in the chain, so a level of another size ends the loop with nothing
        // locked.
        if (texture->GetLevelDesc(level, desc) != platform::kGfxOk || desc.width != source.width ||
            desc.height != source.height || texture->LockRect(level, rect, 0) != platform::kGfxOk)
            break;
        const bool decoded =
            rect.pitch > 0 &&
            platform::DecodeToArgb(image.format, file + source.offset, source.bytes, source.width,
                                   source.height, static_cast<uint8_t*>(rect.bits), size_t(rect.pitch));
        // Unlocked before the result is tested, so a failed decode leaves no level locked. The
        // texture is still returned with the levels decoded up to then.
        texture->UnlockRect(level);
        if (!decoded)
            break;
    }
    return texture;
}

// The shared steps of the two loads: the decoder for a missing DXT format, else a texture of the type filled
// from the cursor.
platform::Texture* LoadOfType(InternedName name, const uint8_t* file, uint32_t size, ChunkCursor& cursor,
                              int32_t& type, int32_t fullType, bool skipTopLevel)
{
    const uint32_t passFlags = PassFlags();
    // The types of one format are consecutive by size; the test covers offsets 0 to 8 from the 4x4
    // type.
    const bool lacksDxt5 =
        (passFlags & RenderCore::kNoDxt5) && fullType >= TT_DXT5_4X4 && fullType < TT_DXT5_4X4 + 9;
    const bool lacksDxt1 =
        (passFlags & RenderCore::kNoDxt1) && fullType >= TT_DXT1_4X4 && fullType < TT_DXT1_4X4 + 9;
    // Judged by the file's own type, not the reduced one. This path ignores skipTopLevel and
    // overwrites type, so the caller reports the full size in ARGB8.
    if (lacksDxt5 || lacksDxt1) {
        // The decoder makes the texture from the whole file at its full size.
        type = TextureTypeOf(Format::A8R8G8B8, TextureTypeSizePosition(fullType));
        return DecodeWholeFile(file, size, type, name.Text());
    }
    if (type == TT_NONE)
        return nullptr;
    platform::Texture* texture = CreateTextureOfType(type, true, false);
    // The result of the fill is not used: once created, the texture is returned however many
    // levels were filled.
    if (texture)
        FillTextureFromDds(texture, kPlainTextureFace, cursor, skipTopLevel, TextureTypeLevels(type));
    return texture;
}

} // namespace

GfxResult FillTextureFromDds(platform::BaseTexture* texture, uint32_t face, ChunkCursor& cursor,
                             bool skipTopLevel, int32_t levels)
{
    if (!texture)
        return platform::kGfxInvalidCall;
    const bool cube = face != kPlainTextureFace;
    // The casts below depend on this match: a plain texture takes only kPlainTextureFace, a cube
    // only a real face index.
    if (cube != texture->IsCube() || (cube && face >= platform::kCubeFaceCount))
        return platform::kGfxInvalidCall;
    // A level count of zero or less skips the loop and returns success with nothing written.
    if (levels > int32_t(texture->GetLevelCount()))
        levels = int32_t(texture->GetLevelCount());
    for (int32_t level = 0; level < levels; ++level) {
        platform::Surface* surface = nullptr;
        const GfxResult got =
            cube ? static_cast<platform::CubeTexture*>(texture)->GetCubeMapSurface(
                       static_cast<platform::CubeFace>(face), uint32_t(level), &surface)
                 : static_cast<platform::Texture*>(texture)->GetSurfaceLevel(uint32_t(level), &surface);
        if (platform::GfxFailed(got) || !surface)
            return platform::GfxFailed(got) ? got : platform::kGfxFail;
        const platform::SurfaceDesc desc = surface->GetDesc();
        bool whole = false;
        const uint64_t rowBytes = RowBytes(desc.format, desc.width, whole);
        // The surface reference taken for this level has to be given back on each way out of the
        // loop body.
        if (rowBytes == 0) {
            surface->Release();
            return platform::kGfxFail;
        }
        const uint32_t rows = platform::LevelRows(desc.format, desc.height);
        platform::LockedRect rect;
        const GfxResult locked = surface->LockRect(rect, 0);
        // The pitch must hold a full row, otherwise copying a row would run into the next one or
        // past the level. A negative pitch counts as 0 and is refused.
        if (platform::GfxFailed(locked) || !rect.bits ||
            uint64_t(rect.pitch < 0 ? 0 : rect.pitch) < rowBytes) {
            char text[1024];
            platform::GetGfxErrorString(platform::GfxFailed(locked) ? locked : platform::kGfxFail, text,
                                        sizeof(text));
            LogWrite(LOG_ERROR, "Texture", "FillTextureFromDds", "level %d can't be locked: %s", level, text);
            // Only a lock that succeeded but gave unusable bits or pitch needs undoing.
            if (platform::GfxSucceeded(locked))
                surface->UnlockRect();
            surface->Release();
            return platform::GfxFailed(locked) ? locked : platform::kGfxFail;
        }
        // The file's top level holds four of this level.
        if (skipTopLevel && level == 0)
            SkipBytes(cursor, 4 * rowBytes * rows);
        CopyLevel(cursor, static_cast<uint8_t*>(rect.bits), rect.pitch, rowBytes, rows, whole);
        surface->UnlockRect();
        surface->Release();
    }
    return platform::kGfxOk;
}

platform::Texture* LoadTextureFile(InternedName fileName, int32_t& type, int32_t& width, int32_t& height,
                                   int32_t category, bool packsOnly)
{
    LoadTimer timer;
    TextureFactory* factory = TextureFactory::Get();
    ChunkCursor cursor;
    // On this path type, width and height keep the caller's values.
    if (!factory || !factory->FindTextureData(fileName, cursor, category, packsOnly)) {
        EngineLogPrintf(GetEngineLog(), "TEXTURE FILE: %s not found!!!\n", fileName.Text());
        return nullptr;
    }
    // Taken before DdsTextureType reads from the cursor, because the decoder needs the file from
    // its first header byte while the fill continues after the header.
    const uint8_t* file = cursor.Cursor();
    const uint32_t size = cursor.Remaining();
    const int32_t fileType = DdsTextureType(cursor);
    int32_t loadedType = fileType;
    platform::Texture* texture = LoadOfType(fileName, file, size, cursor, loadedType, fileType, false);
    // Read after LoadOfType, which may have changed the type to ARGB8. The three outputs are set
    // even when the texture is null.
    type = loadedType;
    width = TextureTypeWidth(loadedType);
    height = TextureTypeHeight(loadedType);
    return texture;
}

platform::Texture* LoadTextureFromPackData(InternedName entryName, ChunkCursor& cursor, int32_t& type,
                                           int32_t& width, int32_t& height, bool downsample)
{
    LoadTimer timer;
    const uint8_t* file = cursor.Cursor();
    const uint32_t size = cursor.Remaining();
    const int32_t fileType = DdsTextureType(cursor);
    const int32_t position = TextureTypeSizePosition(fileType);
    // Only the square sizes from 8x8 to 512x512 have a type one size smaller.
    const bool smaller = downsample && position >= 1 && position <= kTextureSize512;
    // One type lower is the same format at half the width and height: 8x8 at position 1 becomes
    // 4x4 at position 0. The file's top level is then skipped to match.
    int32_t loadedType = smaller ? fileType - 1 : fileType;
    platform::Texture* texture = LoadOfType(entryName, file, size, cursor, loadedType, fileType, smaller);
    type = loadedType;
    width = TextureTypeWidth(loadedType);
    height = TextureTypeHeight(loadedType);
    return texture;
}

platform::CubeTexture* LoadCubeTexture(InternedName fileName)
{
    TextureFactory* factory = TextureFactory::Get();
    platform::Device* device = CurrentDevice();
    ChunkCursor cursor;
    // The category for textures made by name has no slot of its own, so the packs of all slots are
    // searched in order, and the host's files after them.
    if (!factory || !device || !factory->FindTextureData(fileName, cursor, Texture::kCategoryByName, false))
        return nullptr;
    platform::CubeTexture* cube = nullptr;
    std::string error;
    // The cursor is still unread here, so the loader receives the whole file with its header.
    if (platform::CreateCubeTextureFromDds(*device, cursor.Cursor(), cursor.Remaining(),
                                           platform::DdsLoadOptions{}, &cube, &error) != platform::kGfxOk) {
        LogWrite(LOG_ERROR, "Texture", "LoadCubeTexture", "%s: %s", fileName.Text(), error.c_str());
        return nullptr;
    }
    return cube;
}

int32_t GetDdsFileType(const char* name)
{
    TextureFactory* factory = TextureFactory::Get();
    if (!factory || !name)
        return 0;
    // The null test has to come first, since a std::string can't be built from a null pointer.
    const InternedName fileName((std::string(name) + ".dds").c_str());
    ChunkCursor cursor;
    if (!factory->FindTextureData(fileName, cursor, Texture::kCategoryByName, false))
        return 0;
    return DdsTextureType(cursor);
}

// Locks the top level only. On failure the result is null and pitch is unchanged; after success
// the caller must call UnlockTextureLevel once done writing.
uint8_t* LockTextureLevel(platform::Texture* texture, int32_t& pitch)
{
    if (!texture)
        return nullptr;
    platform::LockedRect rect;
    if (platform::GfxFailed(texture->LockRect(0, rect, 0)))
        return nullptr;
    pitch = rect.pitch;
    return static_cast<uint8_t*>(rect.bits);
}

void UnlockTextureLevel(platform::Texture* texture)
{
    if (texture)
        texture->UnlockRect(0);
}

// Does nothing without a device; a null texture is still passed on to it.
void SetStageTexture(platform::Device* device, uint32_t stage, platform::BaseTexture* texture)
{
    if (device)
        device->SetTexture(stage, texture);
}
