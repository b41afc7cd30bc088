// An image file read into memory: palette indices and a palette of 256 colours with 8-bit components.
#pragma once

#include <cstdint>
#include <memory>

class ImageFile {
public:
    // Larger sides are refused before anything is allocated.
    static constexpr int32_t kMaxSide = 4096;

    // Frees the previous pixels and reads the file with the first image reader that accepts it. Returns the
    // width x height palette indices (owned by this object), or null (width and height 0) when no reader
    // accepts the file, a side is larger than kMaxSide or the pixels can't be read.
    uint8_t* Load(const char* path, int32_t& width, int32_t& height);

    const uint8_t* GetPalette() const { return m_palette; }
    const uint8_t* GetPixels() const { return m_pixels.get(); }
    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }

private:
    uint8_t m_palette[768] = {};
    int32_t m_width = 0;
    int32_t m_height = 0;
    std::unique_ptr<uint8_t[]> m_pixels;
};
