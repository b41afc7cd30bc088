// Reading and checking of DDS headers and level layout.
#include "platform/gfx/DdsFile.h"

#include "platform/gfx/FormatInfo.h"

#include <cstring>

namespace platform {

namespace {

// Offsets within the file (the 4-byte tag first, then the 124-byte description).
constexpr size_t kSizeField = 4;
// Each offset counts from the start of the file, so it is 4 more than the same field's place in
// the description that follows the tag.
constexpr size_t kFlags = 8;
constexpr size_t kHeight = 12;
constexpr size_t kWidth = 16;
constexpr size_t kMipCount = 28;
constexpr size_t kPixelFlags = 80;
constexpr size_t kFourCc = 84;
constexpr size_t kBitCount = 88;
constexpr size_t kRedMask = 92;
constexpr size_t kGreenMask = 96;
constexpr size_t kBlueMask = 100;
constexpr size_t kAlphaMask = 104;
constexpr size_t kCaps2 = 112;

constexpr uint32_t kFlagMipCount = 0x20000;
constexpr uint32_t kPixelAlpha = 0x1;
constexpr uint32_t kPixelFourCc = 0x4;
constexpr uint32_t kPixelRgb = 0x40;
constexpr uint32_t kCaps2Cube = 0x200;
constexpr uint32_t kCaps2AllFaces = 0xFC00;
constexpr uint32_t kCaps2Volume = 0x200000;

// Builds the value byte by byte, so neither the alignment of data nor the host's byte order
// matters: bytes 7C 00 00 00 give 124. There is no bounds check here; ParseDds must first have
// made sure that the whole 128-byte header is present.
uint32_t Read32(const uint8_t* data, size_t offset)
{
    return uint32_t(data[offset]) | uint32_t(data[offset + 1]) << 8 | uint32_t(data[offset + 2]) << 16 |
           uint32_t(data[offset + 3]) << 24;
}

GfxResult Refuse(std::string* error, const char* reason)
{
    if (error)
        *error = reason;
    return kGfxInvalidData;
}

// The format a pixel-format block describes, or Unknown.
Format PixelFormatOf(const uint8_t* data)
{
    const uint32_t flags = Read32(data, kPixelFlags);
    // A FourCC decides alone: when its flag is set, the masks and the bit count are not looked at,
    // and an unlisted code is Unknown even if the masks would match.
    if (flags & kPixelFourCc) {
        switch (Read32(data, kFourCc)) {
        case FourCc('D', 'X', 'T', '1'):
            return Format::Dxt1;
        case FourCc('D', 'X', 'T', '3'):
            return Format::Dxt3;
        case FourCc('D', 'X', 'T', '5'):
            return Format::Dxt5;
        default:
            return Format::Unknown;
        }
    }
    if (!(flags & kPixelRgb))
        return Format::Unknown;
    const bool alpha = (flags & kPixelAlpha) != 0;
    const uint32_t bits = Read32(data, kBitCount);
    const uint32_t r = Read32(data, kRedMask), g = Read32(data, kGreenMask), b = Read32(data, kBlueMask);
    // The alpha mask counts only when the alpha flag is set. A 32-bit file with mask 0xFF000000
    // but no flag therefore reads as X8R8G8B8, not A8R8G8B8.
    const uint32_t a = alpha ? Read32(data, kAlphaMask) : 0;
    if (bits == 32 && r == 0xFF0000 && g == 0xFF00 && b == 0xFF)
        return a == 0xFF000000u ? Format::A8R8G8B8 : (a == 0 ? Format::X8R8G8B8 : Format::Unknown);
    if (bits == 24 && r == 0xFF0000 && g == 0xFF00 && b == 0xFF && a == 0)
        return Format::R8G8B8;
    if (bits == 16) {
        if (r == 0xF800 && g == 0x7E0 && b == 0x1F && a == 0)
            return Format::R5G6B5;
        if (r == 0x7C00 && g == 0x3E0 && b == 0x1F)
            return a == 0x8000 ? Format::A1R5G5B5 : (a == 0 ? Format::X1R5G5B5 : Format::Unknown);
        // Unlike the 5-5-5 layout above, 4-4-4 has no variant without alpha, so a missing alpha
        // flag ends in Unknown.
        if (r == 0xF00 && g == 0xF0 && b == 0xF && a == 0xF000)
            return Format::A4R4G4B4;
    }
    return Format::Unknown;
}

} // namespace

GfxResult ParseDds(const uint8_t* data, size_t size, DdsImage& out, std::string* error)
{
    // Clearing first, and filling in the summary fields only after the last check, means that a
    // refused file leaves an image with no format, sides or surfaces.
    out = DdsImage{};
    if (!data || size < kDdsHeaderBytes)
        return Refuse(error, "too short for a DDS header");
    if (std::memcmp(data, "DDS ", 4) != 0)
        return Refuse(error, "no \"DDS \" tag");
    if (Read32(data, kSizeField) != 124)
        return Refuse(error, "the surface description size is not 124");
    const uint32_t width = Read32(data, kWidth), height = Read32(data, kHeight);
    if (width == 0 || height == 0 || width > kDdsMaxSide || height > kDdsMaxSide)
        return Refuse(error, "width or height is 0 or too large");
    const Format format = PixelFormatOf(data);
    if (format == Format::Unknown)
        return Refuse(error, "unsupported pixel format");

    const uint32_t caps2 = Read32(data, kCaps2);
    if (caps2 & kCaps2Volume)
        return Refuse(error, "volume textures are not supported");
    uint32_t faces = 1;
    if (caps2 & kCaps2Cube) {
        if ((caps2 & kCaps2AllFaces) != kCaps2AllFaces)
            return Refuse(error, "cube map without all six faces");
        if (width != height)
            return Refuse(error, "cube map faces are not square");
        faces = 6;
    }

    const uint32_t mipCount = Read32(data, kMipCount);
    // The count is used when its flag is set or when it exceeds 1 without the flag. A count of 0
    // with the flag set still comes through as 0, which the next check turns into one level.
    uint32_t levels = (Read32(data, kFlags) & kFlagMipCount) || mipCount > 1 ? mipCount : 1;
    const uint32_t chain = MipChainLength(width, height);
    if (levels == 0)
        levels = 1;
    // Halving ends at 1x1, so a 4x4 image has three levels (4, 2, 1) and a claimed count of 10
    // becomes 3.
    if (levels > chain)
        levels = chain;

    size_t offset = kDdsHeaderBytes;
    out.surfaces.reserve(size_t(faces) * levels);
    // Faces form the outer loop because the file stores one face's whole chain before the next;
    // DdsImage::Level indexes the list in this same order.
    for (uint32_t face = 0; face < faces; ++face)
        for (uint32_t level = 0; level < levels; ++level) {
            DdsLevel l;
            l.width = MipDimension(width, level);
            l.height = MipDimension(height, level);
            l.offset = offset;
            l.bytes = size_t(LevelBytes(format, l.width, l.height));
            // Comparing with the remaining bytes avoids a sum that could wrap. The subtraction
            // cannot go below zero, since offset starts at 128, which size has been checked to
            // reach, and grows only by levels that fitted. A 4x4 A8R8G8B8 image with three levels
            // puts 64, 16 and 4 bytes at 128, 192 and 208, so it needs 212 bytes.
            if (l.bytes > size - offset) {
                out.surfaces.clear();
                return Refuse(error, "the data ends before the last level");
            }
            offset += l.bytes;
            out.surfaces.push_back(l);
        }
    out.format = format;
    out.width = width;
    out.height = height;
    out.levels = levels;
    out.faces = faces;
    return kGfxOk;
}

} // namespace platform
