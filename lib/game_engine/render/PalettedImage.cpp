// Paletted images and their mip levels.
#include "game_engine/render/PalettedImage.h"

#include "game_engine/render/GifImageWriter.h"
#include "game_engine/render/ImageFile.h"
#include "game_engine/render/MipChain.h"
#include "utils/ChunkReader.h"
#include "utils/LittleEndian.h"
#include "utils/LogSink.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// Keeps a 256-colour image as one block of palette indices, level 0 first and each smaller level
// right behind it. LoadImage and LoadZif both start from a reset object, check the sides with the
// mip-chain functions and fill the same fields; the first computes the smaller levels from level
// 0, the second reads them ready-made. Level lookups add up the sizes of the levels before the
// wanted one, so the sides and the pixel block have to change together.
void PalettedImage::Reset()
{
    m_version = kVersion;
    std::memset(m_name, 0, sizeof(m_name));
    m_lastMip = m_totalSize = m_width = m_height = 0;
    std::memset(m_palette, 0xFF, sizeof(m_palette));
    m_pixels.reset();
}

bool PalettedImage::LoadImage(const char* path)
{
    Reset();
    const size_t length = std::strlen(path);
    if (length <= 4 || length >= kNameBytes)
        return false;
    // The last four characters are dropped as the extension, whatever they are. Reset zeroed the
    // buffer, so the name stays terminated: the longest path, 63 characters, copies 59.
    std::memcpy(m_name, path, length - 4);

    ImageFile file;
    int32_t width = 0, height = 0;
    const uint8_t* indices = file.Load(path, width, height);
    // Only the name has been set so far, so clearing it is enough to leave the image empty. The
    // side limit also keeps the total size small: 1024 x 1024 with its levels takes 1,398,101
    // bytes.
    if (indices == nullptr || !IsImageSide(width) || !IsImageSide(height)) {
        std::memset(m_name, 0, sizeof(m_name));
        return false;
    }
    std::memcpy(m_palette, file.GetPalette(), sizeof(m_palette));
    m_width = width;
    m_height = height;
    m_lastMip = MipLevelCount(width, height);
    m_totalSize = static_cast<int32_t>(MipChainBytes(width, height));
    m_pixels = std::make_unique<uint8_t[]>(size_t(m_totalSize));
    std::memcpy(m_pixels.get(), indices, size_t(width) * size_t(height));
    std::printf("Loaded Image: %s Wid: %d Hit: %d Mips: %d Size: %d\n", m_name, m_width, m_height, m_lastMip,
                m_totalSize);

    uint8_t* level = m_pixels.get() + size_t(width) * size_t(height);
    // Stops when the shorter side reaches 0, as MipChainBytes does, so the levels exactly fill the
    // block. An 8 x 2 image has 16 bytes of level 0 and 4 bytes of a 4 x 1 level, 20 in all.
    for (int32_t k = 1; (width >> k) > 0 && (height >> k) > 0; ++k) {
        std::printf("Generating MipMap: %d of %d\n", k, m_lastMip);
        // Reads the member sides, palette and level 0, so those have to be set before this loop.
        BuildMipLevel(width >> k, height >> k, level);
        level += size_t(width >> k) * size_t(height >> k);
    }
    return m_pixels != nullptr;
}

bool PalettedImage::LoadZif(const char* name)
{
    Reset();
    const std::string fileName = std::string(name) + ".zif";
    ChunkReader reader(InternedName(fileName.c_str()), false);
    auto refuse = [&](const char* reason) {
        LogWrite(LOG_ERROR, "PalettedImage", "LoadZif", "%s: %s", fileName.c_str(), reason);
        Reset();
        return false;
    };
    if (reader.Data() == nullptr)
        return refuse("can't be read");

    uint8_t header[kZifHeaderBytes];
    if (!reader.ReadBytes(header, sizeof(header)))
        return refuse("the header is cut short");
    const auto field = [&](size_t offset) { return static_cast<int32_t>(GetU32LE(header + offset)); };
    if (field(0) != kVersion)
        return refuse("not version 1");
    const uint8_t* nameBytes = header + 4;
    // GetName hands the name out as a C string, so a zero byte has to lie within the field.
    if (std::memchr(nameBytes, 0, kNameBytes) == nullptr)
        return refuse("the name is not terminated");
    const int32_t lastMip = field(4 + kNameBytes);
    const int32_t totalSize = field(8 + kNameBytes);
    const int32_t width = field(12 + kNameBytes);
    const int32_t height = field(16 + kNameBytes);
    if (!IsImageSide(width) || !IsImageSide(height))
        return refuse("the sides are not powers of two up to 1024");
    // GetLevel trusts these two values for its range and offsets, so they must equal what the
    // sides give.
    if (lastMip != MipLevelCount(width, height) || totalSize != MipChainBytes(width, height))
        return refuse("the last mip or the total size does not match the sides");

    // The pixels go into a local block first; the members change only once everything has been
    // read.
    auto pixels = std::make_unique<uint8_t[]>(size_t(totalSize));
    if (!reader.ReadBytes(pixels.get(), uint32_t(totalSize)))
        return refuse("the pixels are cut short");
    std::memcpy(m_name, nameBytes, kNameBytes);
    m_lastMip = lastMip;
    m_totalSize = totalSize;
    m_width = width;
    m_height = height;
    // The palette follows 20 bytes of numbers and the 64-byte name, so it starts at byte 84 and
    // ends at 852, the header's size.
    std::memcpy(m_palette, header + 20 + kNameBytes, kPaletteBytes);
    m_pixels = std::move(pixels);
    return true;
}

void PalettedImage::SaveDebugGifs()
{
    if (m_pixels == nullptr)
        return;
    const uint8_t* level = m_pixels.get();
    int counter = 0;
    for (int32_t w = m_width, h = m_height; w > 0 && h > 0; w >>= 1, h >>= 1) {
        char fileName[32];
        std::snprintf(fileName, sizeof(fileName), "debug%d.gif", counter++);
        std::printf("Saving %s Wid: %d Hit: %d\n", fileName, w, h);
        WriteGifImage(fileName, w, h, level, m_palette);
        level += size_t(w) * size_t(h);
    }
}

void PalettedImage::BuildMipLevel(int32_t levelWidth, int32_t levelHeight, uint8_t* destination)
{
    if (m_pixels == nullptr || levelWidth <= 0 || levelHeight <= 0)
        return;
    // For a 64 x 16 image and a 16 x 4 level, each block is 4 x 4 pixels.
    const int32_t blockWidth = m_width / levelWidth;
    const int32_t blockHeight = m_height / levelHeight;
    const int32_t blockPixels = blockWidth * blockHeight;
    // A level larger than the image on either side gives an empty block; leaving here avoids
    // dividing by zero below.
    if (blockPixels <= 0)
        return;
    // Mean colours repeat across a level: remember the nearest entry of recent ones.
    struct Nearest {
        // Real colours use 24 bits, so this start value never matches one and a fresh slot always
        // misses.
        uint32_t colour = 0xFFFFFFFF;
        uint8_t index = 0;
    };
    std::vector<Nearest> cache(4096);
    const uint8_t* source = m_pixels.get();
    for (int32_t y = 0; y < levelHeight; ++y) {
        for (int32_t x = 0; x < levelWidth; ++x) {
            int32_t sum[3] = {0, 0, 0};
            for (int32_t by = 0; by < blockHeight; ++by) {
                const uint8_t* row =
                    source + size_t(y * blockHeight + by) * size_t(m_width) + size_t(x) * blockWidth;
                for (int32_t bx = 0; bx < blockWidth; ++bx) {
                    const uint8_t* rgb = m_palette + row[bx] * 3;
                    sum[0] += rgb[0];
                    sum[1] += rgb[1];
                    sum[2] += rgb[2];
                }
            }
            const int r = sum[0] / blockPixels, g = sum[1] / blockPixels, b = sum[2] / blockPixels;
            const uint32_t colour = uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
            // Folds the upper 12 bits onto the lower 12: 0x123456 gives 0x456 ^ 0x123 = 0x575. Two
            // colours sharing a slot replace each other, which costs another palette search but
            // never gives a wrong index.
            Nearest& slot = cache[(colour ^ colour >> 12) & 4095];
            if (slot.colour != colour)
                slot = Nearest{colour, NearestPaletteIndex(r, g, b)};
            destination[size_t(y) * size_t(levelWidth) + size_t(x)] = slot.index;
        }
    }
}

uint8_t PalettedImage::NearestPaletteIndex(int r, int g, int b) const
{
    int best = 0;
    int bestDistance = 0x7FFFFFFF;
    for (int i = 0; i < 256; ++i) {
        const int dr = m_palette[i * 3] - r, dg = m_palette[i * 3 + 1] - g, db = m_palette[i * 3 + 2] - b;
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return static_cast<uint8_t>(best);
}

uint8_t PalettedImage::GetPixel(int32_t x, int32_t y) const
{
    if (m_pixels == nullptr || x < 0 || y < 0 || x >= m_width || y >= m_height)
        return 0;
    return m_pixels[size_t(y) * size_t(m_width) + size_t(x)];
}

void PalettedImage::GetPixelColor(int32_t x, int32_t y, uint8_t& r, uint8_t& g, uint8_t& b) const
{
    const uint8_t* rgb = m_palette + GetPixel(x, y) * 3;
    r = rgb[0];
    g = rgb[1];
    b = rgb[2];
}

const uint8_t* PalettedImage::GetLevel(int32_t level) const
{
    if (m_pixels == nullptr || level < 0 || level > m_lastMip)
        return nullptr;
    size_t offset = 0;
    // Level 2 of a 64 x 32 image starts at 2048 + 512 = 2560.
    for (int32_t k = 0; k < level; ++k)
        offset += size_t(m_width >> k) * size_t(m_height >> k);
    return m_pixels.get() + offset;
}
