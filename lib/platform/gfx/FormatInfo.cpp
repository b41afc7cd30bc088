// Sizes of pixel formats and mip levels.
#include "platform/gfx/FormatInfo.h"

namespace platform {

// Answers size questions from two switch tables: bits per pixel for uncompressed formats and bytes
// per 4x4 block for DXT. No format has a non-zero entry in both, so a non-zero block size doubles
// as the test for compression. Pitch and row count use that test to work in blocks or pixels, and
// a level's size is their product.
uint32_t FormatBitsPerPixel(Format format)
{
    switch (format) {
    case Format::A8R8G8B8:
    case Format::X8R8G8B8:
    case Format::D32:
    case Format::D24S8:
    case Format::D24X8:
    case Format::D24X4S4:
    case Format::Index32:
        return 32;
    case Format::R8G8B8:
        return 24;
    case Format::R5G6B5:
    case Format::X1R5G5B5:
    case Format::A1R5G5B5:
    case Format::A4R4G4B4:
    case Format::D16Lockable:
    case Format::D15S1:
    case Format::D16:
    case Format::Index16:
        return 16;
    default:
        return 0;
    }
}

bool IsBlockCompressed(Format format)
{
    return FormatBlockBytes(format) != 0;
}

uint32_t FormatBlockBytes(Format format)
{
    switch (format) {
    case Format::Dxt1:
        return 8;
    case Format::Dxt2:
    case Format::Dxt3:
    case Format::Dxt4:
    case Format::Dxt5:
        return 16;
    default:
        return 0;
    }
}

bool IsColorFormat(Format format)
{
    switch (format) {
    case Format::R8G8B8:
    case Format::A8R8G8B8:
    case Format::X8R8G8B8:
    case Format::R5G6B5:
    case Format::X1R5G5B5:
    case Format::A1R5G5B5:
    case Format::A4R4G4B4:
        return true;
    default:
        return IsBlockCompressed(format);
    }
}

uint32_t MipDimension(uint32_t size, uint32_t level)
{
    // Shifting a 32-bit value by 32 or more is undefined, so such levels are answered before the
    // shift.
    if (level >= 32)
        return 1;
    const uint32_t d = size >> level;
    return d == 0 ? 1 : d;
}

uint32_t MipChainLength(uint32_t width, uint32_t height)
{
    uint32_t largest = width > height ? width : height;
    uint32_t levels = 1;
    // Only the longer side decides: 256x64 takes eight halvings, giving 9 levels.
    while (largest > 1) {
        largest >>= 1;
        ++levels;
    }
    return levels;
}

uint64_t LevelPitch(Format format, uint32_t width)
{
    // Partial blocks count as whole ones: a DXT1 row 5 texels wide takes 2 blocks, 16 bytes.
    // Widening to 64 bits first keeps the + 3 from wrapping.
    if (const uint32_t block = FormatBlockBytes(format))
        return (uint64_t(width) + 3) / 4 * block;
    return uint64_t(width) * FormatBitsPerPixel(format) / 8;
}

uint32_t LevelRows(Format format, uint32_t height)
{
    if (IsBlockCompressed(format))
        return uint32_t((uint64_t(height) + 3) / 4);
    return height;
}

uint64_t LevelBytes(Format format, uint32_t width, uint32_t height)
{
    return LevelPitch(format, width) * LevelRows(format, height);
}

} // namespace platform
