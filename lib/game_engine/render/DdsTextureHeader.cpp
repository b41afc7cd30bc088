// The DDS header fields that decide a texture's format and type.
#include "game_engine/render/DdsTextureHeader.h"

#include "game_engine/render/TextureType.h"
#include "utils/ChunkCursor.h"
#include "utils/LittleEndian.h"

using platform::Format;

namespace {

// Reads the fixed-size start of a DDS file and turns its size and pixel-format fields into one of
// the engine's texture types. ParseDdsHeader consumes the bytes from the cursor and names the
// format. DdsTextureType builds on it, keeps the formats that have a type and uses SizePosition to
// index the size within the format's family.
constexpr uint32_t kDdsTag = 0x20534444; // "DDS "
constexpr uint32_t kDescriptionSize = 124;
constexpr uint32_t kRgbWithAlpha = 0x41;
constexpr uint32_t kPlainRgb = 0x40;

// Size positions of the sizes a DDS texture may have: square 4 to 512, then 1024x512; -1 for others.
int32_t SizePosition(uint32_t width, uint32_t height)
{
    if (width == 1024 && height == 512)
        return kTextureSize1024x512;
    if (width != height)
        return -1;
    // The position counts doublings from 4, so side 4 gives 0, 64 gives 4 and 512 gives 7. A side
    // that is not a power of two matches no step and falls through to -1.
    int32_t position = 0;
    for (uint32_t side = 4; side <= 512; side *= 2, ++position)
        if (side == width)
            return position;
    return -1;
}

} // namespace

Format ParseDdsHeader(ChunkCursor& cursor, uint32_t& width, uint32_t& height, uint32_t& levels)
{
    uint8_t header[4 + kDescriptionSize];
    if (!cursor.ReadBytes(header, sizeof(header)))
        return Format::Unknown;
    const uint8_t* description = header + 4;
    if (GetU32LE(header) != kDdsTag || GetU32LE(description) != kDescriptionSize)
        return Format::Unknown;
    height = GetU32LE(description + 8);
    width = GetU32LE(description + 12);
    levels = GetU32LE(description + 24) + 1;
    const uint32_t flags = GetU32LE(description + 76);
    const uint32_t fourCc = GetU32LE(description + 80);
    const uint32_t bits = GetU32LE(description + 84);
    const uint32_t greenMask = GetU32LE(description + 92);
    const uint32_t alphaMask = GetU32LE(description + 100);

    // The enumerators are compared as numbers with the file's code, so this works only while each
    // compressed Format value equals its FourCC.
    for (Format compressed : {Format::Dxt1, Format::Dxt2, Format::Dxt3, Format::Dxt4, Format::Dxt5})
        if (fourCc == static_cast<uint32_t>(compressed))
            return compressed;
    if (flags == kRgbWithAlpha) {
        if (bits == 32 && alphaMask == 0xFF000000u)
            return Format::A8R8G8B8;
        if (bits == 16 && alphaMask == 0x8000)
            return Format::A1R5G5B5;
        if (bits == 16 && alphaMask == 0xF000)
            return Format::A4R4G4B4;
    } else if (flags == kPlainRgb) {
        if (bits == 24)
            return Format::R8G8B8;
        if (bits == 16 && greenMask == 0x7E0)
            return Format::R5G6B5;
    }
    return Format::Unknown;
}

int32_t DdsTextureType(ChunkCursor& cursor)
{
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t levels = 0;
    const Format format = ParseDdsHeader(cursor, width, height, levels);
    // This size needs its own test before the general path, because SizePosition gives -1 for
    // 512x256.
    if (format == Format::A8R8G8B8 && width == 512 && height == 256)
        return TT_ARGB8_512X256;
    if (format != Format::Dxt1 && format != Format::Dxt5 && format != Format::Dxt3 &&
        format != Format::A8R8G8B8)
        return TT_NONE;
    return TextureTypeOf(format, SizePosition(width, height));
}
