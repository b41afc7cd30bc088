// Texture and cube-texture creation from DDS data: format choice, level copy and decode fallback.
#include "platform/gfx/DdsTextureLoader.h"

#include "platform/gfx/DdsFile.h"
#include "platform/gfx/FormatInfo.h"
#include "platform/gfx/GfxErrors.h"
#include "platform/gfx/TexelDecoder.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace platform {

namespace {

// Turns DDS data into a device texture or cube texture. ParseDds checks the data and locates the
// levels, CreateInSomeFormat settles on a format the device accepts, and FillAll locks each level
// in turn so that FillLevel can copy or decode it. The plain and cube paths share these steps and
// differ only in the callbacks they pass. The caller's pointer stays null until every level is
// filled, and a texture that fails halfway is released. Loading from a path reads the whole file
// into memory and then takes the plain path.
GfxResult Fail(std::string* error, GfxResult result, const std::string& reason)
{
    if (error)
        *error = reason.empty() ? GfxErrorString(result) : reason;
    return result;
}

// Copies one level into a locked rectangle, decoding it when the texture's format differs from the file's.
bool FillLevel(const DdsImage& image, const uint8_t* data, const DdsLevel& level, Format target,
               const LockedRect& rect)
{
    // The offset is only meaningful in the same buffer that ParseDds checked, so data must be that
    // buffer.
    const uint8_t* src = data + level.offset;
    auto* dst = static_cast<uint8_t*>(rect.bits);
    if (!dst || rect.pitch <= 0)
        return false;
    // The formats differ only after the fallback in CreateInSomeFormat, so the target here is
    // A8R8G8B8, the layout DecodeToArgb writes.
    if (target != image.format)
        return DecodeToArgb(image.format, src, level.bytes, level.width, level.height, dst,
                            size_t(rect.pitch));
    // For the DXT formats a row is a row of 4x4 blocks: an 8x8 DXT1 level is 2 rows of 16 bytes,
    // not 8 rows of pixels.
    const size_t rowBytes = size_t(LevelPitch(image.format, level.width));
    const uint32_t rows = LevelRows(image.format, level.height);
    if (size_t(rect.pitch) < rowBytes || size_t(rows) * rowBytes > level.bytes)
        return false;
    // Rows lie packed in the file, while the locked rectangle may pad them, so one copy of the
    // whole level would skew the picture. With 16-byte rows and a pitch of 64, row 1 goes from
    // source byte 16 to destination byte 64.
    for (uint32_t row = 0; row < rows; ++row)
        std::memcpy(dst + size_t(row) * size_t(rect.pitch), src + size_t(row) * rowBytes, rowBytes);
    return true;
}

using LockLevel = std::function<GfxResult(uint32_t face, uint32_t level, LockedRect& rect)>;
using UnlockLevel = std::function<GfxResult(uint32_t face, uint32_t level)>;

// Stops at the first failure and leaves the levels filled so far in place; releasing the
// half-filled texture is up to the caller.
GfxResult FillAll(const DdsImage& image, const uint8_t* data, Format target, uint32_t levels,
                  const LockLevel& lock, const UnlockLevel& unlock, std::string* error)
{
    for (uint32_t face = 0; face < image.faces; ++face)
        for (uint32_t level = 0; level < levels; ++level) {
            LockedRect rect;
            if (GfxResult r = lock(face, level, rect))
                return Fail(error, r, "");
            // The result is kept until after the unlock, so that a failed fill does not leave the
            // level locked.
            const bool filled = FillLevel(image, data, image.Level(face, level), target, rect);
            unlock(face, level);
            if (!filled)
                return Fail(error, kGfxFail, "a texture level does not match the file's level");
        }
    return kGfxOk;
}

// A limit of 3 on a file with 9 levels gives 3, and a limit of 12 gives 9. The result is at least
// 1, because ParseDds lists at least one level; a 0 would ask the device for a full chain.
uint32_t LevelsToLoad(const DdsImage& image, const DdsLoadOptions& options)
{
    return options.maxLevels != 0 && options.maxLevels < image.levels ? options.maxLevels : image.levels;
}

// Runs `create` in the file's format, and once more in A8R8G8B8 when the device refuses that format.
GfxResult CreateInSomeFormat(const DdsImage& image, const std::function<GfxResult(Format)>& create,
                             Format& chosen, std::string* error)
{
    chosen = image.format;
    GfxResult r = create(chosen);
    // Only a refused format earns a second try; any other error would not be cured by changing the
    // format. chosen ends as the format last tried, which FillAll needs to know whether to decode.
    if (r == kGfxNotAvailable && chosen != Format::A8R8G8B8) {
        chosen = Format::A8R8G8B8;
        r = create(chosen);
    }
    return r ? Fail(error, r, "the device cannot create the texture: " + GfxErrorString(r)) : kGfxOk;
}

} // namespace

GfxResult CreateTextureFromDds(Device& device, const uint8_t* data, size_t size,
                               const DdsLoadOptions& options, Texture** out, std::string* error)
{
    if (!out)
        return Fail(error, kGfxInvalidCall, "");
    *out = nullptr;
    DdsImage image;
    // ParseDds has already written its reason, so the result is passed on without going through
    // Fail.
    if (GfxResult r = ParseDds(data, size, image, error))
        return r;
    if (image.IsCube())
        return Fail(error, kGfxInvalidData, "a cube map is not a plain texture");
    const uint32_t levels = LevelsToLoad(image, options);
    Texture* texture = nullptr;
    Format chosen;
    if (GfxResult r = CreateInSomeFormat(
            image,
            [&](Format f) {
                return device.CreateTexture(image.width, image.height, levels, options.usage, f, options.pool,
                                            &texture);
            },
            chosen, error))
        return r;
    // The smaller of the two counts is used, so no level is locked that the texture lacks. A plain
    // image has one face, which is why the callbacks ignore that argument.
    const GfxResult r = FillAll(
        image, data, chosen, levels < texture->GetLevelCount() ? levels : texture->GetLevelCount(),
        [&](uint32_t, uint32_t level, LockedRect& rect) { return texture->LockRect(level, rect, 0); },
        [&](uint32_t, uint32_t level) { return texture->UnlockRect(level); }, error);
    // This drops the reference that creation gave; on success the same reference passes to the
    // caller instead.
    if (r) {
        texture->Release();
        return r;
    }
    *out = texture;
    return kGfxOk;
}

GfxResult CreateCubeTextureFromDds(Device& device, const uint8_t* data, size_t size,
                                   const DdsLoadOptions& options, CubeTexture** out, std::string* error)
{
    if (!out)
        return Fail(error, kGfxInvalidCall, "");
    *out = nullptr;
    DdsImage image;
    if (GfxResult r = ParseDds(data, size, image, error))
        return r;
    if (!image.IsCube())
        return Fail(error, kGfxInvalidData, "not a cube map");
    const uint32_t levels = LevelsToLoad(image, options);
    CubeTexture* cube = nullptr;
    Format chosen;
    if (GfxResult r = CreateInSomeFormat(
            image,
            [&](Format f) {
                // The width alone serves as the edge, since ParseDds refuses cube maps whose sides
                // differ.
                return device.CreateCubeTexture(image.width, levels, options.usage, f, options.pool, &cube);
            },
            chosen, error))
        return r;
    const GfxResult r = FillAll(
        image, data, chosen, levels < cube->GetLevelCount() ? levels : cube->GetLevelCount(),
        [&](uint32_t face, uint32_t level, LockedRect& rect) {
            // The cast relies on CubeFace numbering the faces from 0 in the order the file stores
            // them.
            return cube->LockRect(static_cast<CubeFace>(face), level, rect, 0);
        },
        [&](uint32_t face, uint32_t level) { return cube->UnlockRect(static_cast<CubeFace>(face), level); },
        error);
    if (r) {
        cube->Release();
        return r;
    }
    *out = cube;
    return kGfxOk;
}

GfxResult CreateTextureFromDdsFile(Device& device, const std::string& path, const DdsLoadOptions& options,
                                   Texture** out, std::string* error)
{
    // Cleared here as well, because a file that cannot be opened or read returns before
    // CreateTextureFromDds would clear it.
    if (out)
        *out = nullptr;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return Fail(error, kGfxFail, "cannot open " + path);
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + n);
    // A read of 0 bytes means either the end or an error, and the stream can only be asked which
    // before it is closed.
    const bool readError = std::ferror(file) != 0;
    std::fclose(file);
    if (readError)
        return Fail(error, kGfxFail, "cannot read " + path);
    return CreateTextureFromDds(device, bytes.data(), bytes.size(), options, out, error);
}

} // namespace platform
