// A square top-down picture of a map, drawn in world units and written as the 32-bit DDS file (with its mip
// chain) that the overhead map and the radar draw under their markers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class MapPicture {
public:
    // A picture of side x side pixels (a power of two, 4 to 512) over a map of worldSize x worldSize units.
    MapPicture(uint32_t side, float worldSize);

    uint32_t GetSide() const { return m_side; }
    // The colour (ARGB) of the pixel in column x, row y; row 0 is the top row of the file.
    uint32_t At(uint32_t x, uint32_t y) const { return m_pixels[size_t(y) * m_side + x]; }

    // Fills the world rectangle [x0, x1) x [y0, y1) with the colour. The picture's top row is the map's
    // southern edge when southUp is set, its northern edge otherwise.
    void Fill(float x0, float y0, float x1, float y1, uint32_t colour, bool southUp);

    // The DDS file's bytes: the picture and its smaller levels, each the box filter of the one above.
    std::vector<uint8_t> DdsBytes() const;
    bool Write(const std::string& path) const;

private:
    uint32_t m_side;
    float m_pixelsPerUnit;
    std::vector<uint32_t> m_pixels;
};
