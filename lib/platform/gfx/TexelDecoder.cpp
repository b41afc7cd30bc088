// DXT block decoding and conversion of packed pixel formats to A8R8G8B8.
#include "platform/gfx/TexelDecoder.h"

#include "platform/gfx/FormatInfo.h"

#include <cstring>

namespace platform {

namespace {

// Converts stored texels to 32-bit ARGB values. DecodeToArgb checks the arguments and source size,
// then takes one of two paths: compressed formats go block by block through a decoder chosen by
// format, others pixel by pixel through ReadPixel. The three block decoders share one colour
// routine, and the DXT3 and DXT5 ones then replace the alpha it wrote.
uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    return a << 24 | r << 16 | g << 8 | b;
}

// Widens an n-bit channel to 8 bits by repeating its high bits.
uint32_t Widen5(uint32_t v)
{
    // Full range maps to full range: 31 gives 248 | 7 = 255, and 16 gives 128 | 4 = 132. A plain
    // shift would stop at 248.
    return v << 3 | v >> 2;
}
uint32_t Widen6(uint32_t v)
{
    // 63 gives 252 | 3 = 255, and 32 gives 128 | 2 = 130.
    return v << 2 | v >> 4;
}
uint32_t Widen4(uint32_t v)
{
    return v << 4 | v;
}

uint32_t Read16(const uint8_t* p)
{
    // Assembled from bytes, so the result does not depend on the host's byte order or on the
    // alignment of p.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8;
}

// The colour half of a DXT block: four (or three plus transparent) colours and 2-bit indices.
void DecodeColorBlock(const uint8_t* block, bool allowTransparent, uint32_t texels[16])
{
    const uint32_t c0 = Read16(block), c1 = Read16(block + 2);
    uint32_t r[4], g[4], b[4], a[4] = {255, 255, 255, 255};
    r[0] = Widen5(c0 >> 11), g[0] = Widen6((c0 >> 5) & 63), b[0] = Widen5(c0 & 31);
    r[1] = Widen5(c1 >> 11), g[1] = Widen6((c1 >> 5) & 63), b[1] = Widen5(c1 & 31);
    // The raw 16-bit values are compared, not the widened colours. With reds 255 and 0,
    // four-colour mode adds 170 and 85; the other mode adds 127 and a fully transparent black.
    if (c0 > c1 || !allowTransparent) {
        r[2] = (2 * r[0] + r[1]) / 3, g[2] = (2 * g[0] + g[1]) / 3, b[2] = (2 * b[0] + b[1]) / 3;
        r[3] = (r[0] + 2 * r[1]) / 3, g[3] = (g[0] + 2 * g[1]) / 3, b[3] = (b[0] + 2 * b[1]) / 3;
    } else {
        r[2] = (r[0] + r[1]) / 2, g[2] = (g[0] + g[1]) / 2, b[2] = (b[0] + b[1]) / 2;
        r[3] = g[3] = b[3] = a[3] = 0;
    }
    uint32_t palette[4];
    for (int i = 0; i < 4; ++i)
        palette[i] = Argb(a[i], r[i], g[i], b[i]);
    for (int row = 0; row < 4; ++row) {
        // One byte per row, with the leftmost texel in the lowest two bits: 0xE4 picks colours 0,
        // 1, 2, 3 from left to right.
        const uint8_t bits = block[4 + row];
        for (int col = 0; col < 4; ++col)
            texels[row * 4 + col] = palette[(bits >> (2 * col)) & 3];
    }
}

void SetAlpha(uint32_t& texel, uint32_t alpha)
{
    texel = (texel & 0x00FFFFFFu) | alpha << 24;
}

// Reads one pixel of an uncompressed format as A8R8G8B8.
uint32_t ReadPixel(Format format, const uint8_t* p)
{
    switch (format) {
    case Format::A8R8G8B8:
        // Bytes lie in memory as blue, green, red, alpha, the reverse of the order in the format's
        // name.
        return Argb(p[3], p[2], p[1], p[0]);
    case Format::X8R8G8B8:
    case Format::R8G8B8:
        return Argb(255, p[2], p[1], p[0]);
    case Format::R5G6B5: {
        const uint32_t v = Read16(p);
        return Argb(255, Widen5(v >> 11), Widen6((v >> 5) & 63), Widen5(v & 31));
    }
    case Format::X1R5G5B5:
    case Format::A1R5G5B5: {
        const uint32_t v = Read16(p);
        // The top bit counts only for A1R5G5B5; in X1R5G5B5 it is ignored and the texel is opaque.
        const uint32_t alpha = format == Format::X1R5G5B5 || (v & 0x8000) ? 255 : 0;
        return Argb(alpha, Widen5((v >> 10) & 31), Widen5((v >> 5) & 31), Widen5(v & 31));
    }
    case Format::A4R4G4B4: {
        const uint32_t v = Read16(p);
        return Argb(Widen4(v >> 12), Widen4((v >> 8) & 15), Widen4((v >> 4) & 15), Widen4(v & 15));
    }
    default:
        return 0;
    }
}

} // namespace

void DecodeDxt1Block(const uint8_t* block, uint32_t texels[16])
{
    DecodeColorBlock(block, true, texels);
}

void DecodeDxt3Block(const uint8_t* block, uint32_t texels[16])
{
    // Alpha fills the first 8 bytes and colour the last 8. Colour has to be decoded first because
    // it writes whole texels, which would overwrite the alpha.
    DecodeColorBlock(block + 8, false, texels);
    // Two texels share a byte, low half first: texel 5 takes the high half of byte 2.
    for (int i = 0; i < 16; ++i)
        SetAlpha(texels[i], Widen4((block[i / 2] >> (4 * (i & 1))) & 15));
}

void DecodeDxt5Block(const uint8_t* block, uint32_t texels[16])
{
    DecodeColorBlock(block + 8, false, texels);
    const uint32_t a0 = block[0], a1 = block[1];
    uint32_t alpha[8] = {a0, a1};
    // The order of the two end values selects the mode. With 240 and 30, entries 2 to 7 become
    // 210, 180, 150, 120, 90 and 60.
    if (a0 > a1) {
        for (uint32_t i = 1; i < 7; ++i)
            alpha[i + 1] = ((7 - i) * a0 + i * a1) / 7;
    } else {
        // With 50 and 100, entries 2 to 5 become 60, 70, 80 and 90.
        for (uint32_t i = 1; i < 5; ++i)
            alpha[i + 1] = ((5 - i) * a0 + i * a1) / 5;
        alpha[6] = 0;
        alpha[7] = 255;
    }
    // The sixteen 3-bit indices cross byte borders (texel 2 uses bits 6 to 8), so all 48 bits are
    // gathered into one integer first.
    uint64_t bits = 0;
    for (int i = 0; i < 6; ++i)
        bits |= uint64_t(block[2 + i]) << (8 * i);
    for (int i = 0; i < 16; ++i)
        SetAlpha(texels[i], alpha[(bits >> (3 * i)) & 7]);
}

bool DecodeToArgb(Format format, const uint8_t* src, size_t srcBytes, uint32_t width, uint32_t height,
                  uint8_t* dst, size_t dstPitch)
{
    if (!src || !dst || width == 0 || height == 0 || dstPitch < size_t(width) * 4)
        return false;
    if (IsBlockCompressed(format)) {
        void (*decode)(const uint8_t*, uint32_t*) = nullptr;
        if (format == Format::Dxt1)
            decode = DecodeDxt1Block;
        else if (format == Format::Dxt3)
            decode = DecodeDxt3Block;
        else if (format == Format::Dxt5)
            decode = DecodeDxt5Block;
        if (!decode || srcBytes < LevelBytes(format, width, height))
            return false;
        const uint32_t blockBytes = FormatBlockBytes(format);
        // Part blocks count as whole ones: a width of 5 takes 2 blocks, and a 1x1 level still
        // takes one.
        const uint32_t blocksWide = (width + 3) / 4, blocksHigh = (height + 3) / 4;
        uint32_t texels[16];
        for (uint32_t by = 0; by < blocksHigh; ++by)
            for (uint32_t bx = 0; bx < blocksWide; ++bx) {
                // A decoder writes all 16 texels, so it works on a scratch array and only those
                // inside the level are copied out.
                decode(src + (size_t(by) * blocksWide + bx) * blockBytes, texels);
                // Blocks at the right and bottom edges of a level smaller than 4 texels are cut.
                for (uint32_t y = 0; y < 4 && by * 4 + y < height; ++y)
                    for (uint32_t x = 0; x < 4 && bx * 4 + x < width; ++x)
                        std::memcpy(dst + size_t(by * 4 + y) * dstPitch + size_t(bx * 4 + x) * 4,
                                    &texels[y * 4 + x], 4);
            }
        return true;
    }
    // Source rows are taken as packed with no padding between them, while destination rows are
    // dstPitch apart.
    const uint32_t bytesPerPixel = FormatBitsPerPixel(format) / 8;
    if (!IsColorFormat(format) || bytesPerPixel == 0 || srcBytes < LevelBytes(format, width, height))
        return false;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t texel = ReadPixel(format, src + (size_t(y) * width + x) * bytesPerPixel);
            // Copied as bytes, so dst needs no 4-byte alignment; on a little-endian host they land
            // as B, G, R, A.
            std::memcpy(dst + size_t(y) * dstPitch + size_t(x) * 4, &texel, 4);
        }
    return true;
}

} // namespace platform
