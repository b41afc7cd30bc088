// Reading of DDS image files held in memory: the header, the pixel format and where each level lies.
#pragma once

#include "platform/gfx/GfxTypes.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Bytes of the "DDS " tag and the surface description that follows it.
constexpr size_t kDdsHeaderBytes = 4 + 124;
// Largest side the reader accepts.
constexpr uint32_t kDdsMaxSide = 16384;

// One level of one face: its size and where its bytes lie in the file.
struct DdsLevel {
    uint32_t width = 0, height = 0;
    size_t offset = 0;
    size_t bytes = 0;
};

// A checked DDS file: every level it lists lies within the data.
struct DdsImage {
    Format format = Format::Unknown;
    uint32_t width = 0, height = 0;
    uint32_t levels = 0;            // per face
    uint32_t faces = 0;             // 1, or 6 for a cube map (+X, -X, +Y, -Y, +Z, -Z)
    std::vector<DdsLevel> surfaces; // face-major: surfaces[face * levels + level]

    const DdsLevel& Level(uint32_t face, uint32_t level) const
    {
        return surfaces[size_t(face) * levels + level];
    }
    bool IsCube() const { return faces == 6; }
};

// Reads the header and locates every level. Supported formats: DXT1, DXT3 and DXT5, and uncompressed
// A8R8G8B8, X8R8G8B8, R8G8B8, R5G6B5, X1R5G5B5, A1R5G5B5 and A4R4G4B4. A mip count larger than the
// full chain is cut to the chain. Fails with kGfxInvalidData and a reason when the tag, the description
// size, the sides, the format or the faces are wrong, or the data ends before the last listed level.
GfxResult ParseDds(const uint8_t* data, size_t size, DdsImage& out, std::string* error = nullptr);

} // namespace platform
