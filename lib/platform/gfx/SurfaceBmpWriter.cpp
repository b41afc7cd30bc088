// BMP writing of surfaces: bottom-up 24-bit rows padded to four bytes, written to a temporary file first.
#include "platform/gfx/SurfaceBmpWriter.h"

#include "platform/gfx/FormatInfo.h"
#include "platform/gfx/TexelDecoder.h"

#include <cstdio>
#include <vector>

namespace platform {

namespace {

// Turns a surface into a complete BMP image in memory and then puts it on disk. The headers are
// built first with little-endian writers, then the surface is locked and its rows are decoded to
// 32-bit texels and appended without alpha. The disk is touched only after every row has decoded.
void Put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

} // namespace

GfxResult SaveSurfaceToBmp(Surface& surface, const std::string& path)
{
    const SurfaceDesc desc = surface.GetDesc();
    if (!IsColorFormat(desc.format) || IsBlockCompressed(desc.format) || desc.width == 0 || desc.height == 0)
        return kGfxInvalidCall;
    // Rounds up to a multiple of four: a row 5 pixels wide has 15 bytes and takes 16.
    const uint32_t rowBytes = (desc.width * 3 + 3) & ~3u;
    const uint32_t imageBytes = rowBytes * desc.height;
    std::vector<uint8_t> file;
    file.reserve(54 + size_t(imageBytes));
    file.push_back('B');
    file.push_back('M');
    Put32(file, 54 + imageBytes);
    Put32(file, 0);
    Put32(file, 54); // offset of the pixels
    Put32(file, 40); // size of the information header
    Put32(file, desc.width);
    Put32(file, desc.height); // positive: rows run bottom-up
    Put16(file, 1);
    Put16(file, 24);
    Put32(file, 0); // no compression
    Put32(file, imageBytes);
    Put32(file, 2835); // 72 dots per inch
    Put32(file, 2835);
    Put32(file, 0);
    Put32(file, 0);

    LockedRect rect;
    if (GfxResult r = surface.LockRect(rect, kLockReadOnly))
        return r;
    std::vector<uint8_t> argb(size_t(desc.width) * 4);
    const uint64_t sourceRow = LevelPitch(desc.format, desc.width);
    bool decoded = true;
    // The test comes before the decrement, so the unsigned y runs from height - 1 down to 0
    // without wrapping. A failed row ends the loop.
    for (uint32_t y = desc.height; y-- > 0 && decoded;) {
        const auto* row = static_cast<const uint8_t*>(rect.bits) + size_t(y) * size_t(rect.pitch);
        // Rows are found by the lock's pitch, which may exceed the bytes one row of pixels needs.
        decoded = DecodeToArgb(desc.format, row, size_t(sourceRow), desc.width, 1, argb.data(), argb.size());
        for (uint32_t x = 0; x < desc.width; ++x)
            file.insert(file.end(), &argb[size_t(x) * 4], &argb[size_t(x) * 4] + 3); // B, G, R
        file.resize(file.size() + (rowBytes - desc.width * 3), 0);
    }
    // Unlocks before looking at decoded, so both outcomes release the surface.
    surface.UnlockRect();
    if (!decoded)
        return kGfxInvalidCall;

    const std::string temporary = path + ".tmp";
    FILE* out = std::fopen(temporary.c_str(), "wb");
    if (!out)
        return kGfxFail;
    const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
    // The file is closed first, since buffered data may fail to reach the disk only then; the
    // rename happens only when both write and close succeeded.
    if (std::fclose(out) != 0 || !written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return kGfxFail;
    }
    return kGfxOk;
}

} // namespace platform
