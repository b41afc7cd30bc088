// A paletted image: 256 colours and a chain of mip levels of palette indices, built from an image file by box
// filtering and nearest-colour quantising, or read from a ".zif" file.
#pragma once

#include <cstdint>
#include <memory>

class PalettedImage {
public:
    static constexpr int32_t kVersion = 1;
    static constexpr int kNameBytes = 64;
    static constexpr int kPaletteBytes = 768;
    // Bytes of the ".zif" header: version, name, last mip, total size, width, height and palette.
    static constexpr int kZifHeaderBytes = 4 + kNameBytes + 4 * 4 + kPaletteBytes;

    PalettedImage() { Reset(); }
    PalettedImage(const PalettedImage&) = delete;
    PalettedImage& operator=(const PalettedImage&) = delete;

    // Version 1, a zeroed name, no sizes, a palette of 0xFF bytes and no pixels.
    void Reset();
    // Loads an image file whose path is 5 to 63 characters and whose sides are powers of two up to 1,024,
    // and builds its mip levels. Prints the load and each level built to standard output. False (the image
    // empty) otherwise.
    bool LoadImage(const char* path);
    // Reads "<name>.zif" whole through the chunk readers' file source. False, the image empty and a log line,
    // unless it holds version 1, a name ending within its 64 bytes, sides that are powers of two up to 1,024,
    // their last mip and total size, and all the pixels.
    bool LoadZif(const char* name);
    // Writing ".zif" files is not supported: does nothing.
    bool SaveZif() { return false; }
    // Writes each level as "debug<n>.gif" (n from 0) in the working directory, printing each file saved.
    void SaveDebugGifs();
    // Fills a level of the given size: each pixel is the palette entry nearest to the mean colour of the
    // block of level-0 pixels it covers.
    void BuildMipLevel(int32_t levelWidth, int32_t levelHeight, uint8_t* destination);
    // The entry with the smallest sum of squared component differences; the lowest index wins ties.
    uint8_t NearestPaletteIndex(int r, int g, int b) const;
    // The index at (x, y) of level 0, and its colour; 0 and the colour of entry 0 without pixels or outside
    // the image.
    uint8_t GetPixel(int32_t x, int32_t y) const;
    void GetPixelColor(int32_t x, int32_t y, uint8_t& r, uint8_t& g, uint8_t& b) const;

    int32_t GetVersion() const { return m_version; }
    const char* GetName() const { return m_name; }
    int32_t GetLastMip() const { return m_lastMip; }
    int32_t GetTotalSize() const { return m_totalSize; }
    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    const uint8_t* GetPalette() const { return m_palette; }
    // All levels back to back, level 0 first; null when empty.
    const uint8_t* GetPixels() const { return m_pixels.get(); }
    // The first byte of level k (0 to the last mip), or null.
    const uint8_t* GetLevel(int32_t level) const;

private:
    int32_t m_version = kVersion;
    char m_name[kNameBytes] = {};
    int32_t m_lastMip = 0;
    int32_t m_totalSize = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;
    uint8_t m_palette[kPaletteBytes] = {};
    std::unique_ptr<uint8_t[]> m_pixels;
};
