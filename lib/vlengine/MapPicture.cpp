// Drawing a map picture and writing it as a DDS file.
#include "vlengine/MapPicture.h"

#include "platform/gfx/DdsHeaderWriter.h"

#include <algorithm>
#include <cmath>
#include <fstream>

namespace {

// The average of four ARGB colours, channel by channel.
uint32_t Average(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t sum =
            ((a >> shift) & 0xFF) + ((b >> shift) & 0xFF) + ((c >> shift) & 0xFF) + ((d >> shift) & 0xFF);
        // Adding 2 rounds to nearest: a sum of 6 gives 2, not 1. The average never exceeds 255, so
        // no channel spills into the next.
        out |= ((sum + 2) / 4) << shift;
    }
    return out;
}

} // namespace

// The picture starts opaque black, and worldSize must not be 0 because the scale divides by it.
MapPicture::MapPicture(uint32_t side, float worldSize)
    : m_side(side), m_pixelsPerUnit(float(side) / worldSize), m_pixels(size_t(side) * side, 0xFF000000u)
{
}

void MapPicture::Fill(float x0, float y0, float x1, float y1, uint32_t colour, bool southUp)
{
    const auto column = [this](float x) {
        // Rounding both edges the same way lets adjoining rectangles meet without gap or overlap.
        // With 256 pixels over 1024 units, x from 100 to 200 fills columns 25 to 49. Clamping cuts
        // off what lies outside the picture.
        return uint32_t(std::clamp(std::lround(x * m_pixelsPerUnit), 0L, long(m_side)));
    };
    const uint32_t left = column(x0), right = column(x1);
    const uint32_t south = column(y0), north = column(y1);
    for (uint32_t row = south; row < north; ++row) {
        const uint32_t y = southUp ? row : m_side - 1 - row;
        for (uint32_t x = left; x < right; ++x)
            m_pixels[size_t(y) * m_side + x] = colour;
    }
}

std::vector<uint8_t> MapPicture::DdsBytes() const
{
    uint32_t levels = 0;
    // The count must equal the number of levels written below; a side of 256 gives 9, from 256
    // down to 1.
    for (uint32_t s = m_side; s >= 1; s /= 2)
        ++levels;
    std::vector<uint8_t> out;
    platform::AppendDdsArgbHeader(out, m_side, levels);
    std::vector<uint32_t> level = m_pixels;
    for (uint32_t s = m_side; s >= 1; s /= 2) {
        for (uint32_t pixel : level)
            platform::AppendDdsU32(out, pixel);
        if (s == 1)
            break;
        const uint32_t half = s / 2;
        std::vector<uint32_t> smaller(size_t(half) * half);
        for (uint32_t y = 0; y < half; ++y)
            for (uint32_t x = 0; x < half; ++x) {
                const auto at = [&](uint32_t dx, uint32_t dy) {
                    // Each smaller pixel covers a 2 x 2 block: pixel (3, 1) averages columns 6 and
                    // 7 of rows 2 and 3.
                    return level[size_t(2 * y + dy) * s + 2 * x + dx];
                };
                smaller[size_t(y) * half + x] = Average(at(0, 0), at(1, 0), at(0, 1), at(1, 1));
            }
        level = std::move(smaller);
    }
    return out;
}

bool MapPicture::Write(const std::string& path) const
{
    const std::vector<uint8_t> bytes = DdsBytes();
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // A failed open leaves the stream in a failed state, so the write does nothing and the result
    // is false.
    return bool(file);
}
