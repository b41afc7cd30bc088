// The header of a 32-bit A8R8G8B8 DDS file of a square image with a mip chain, as the engine's texture loader
// reads it; the writers of generated pictures (map pictures, font atlases) share it.
#pragma once

#include <cstdint>
#include <vector>

namespace platform {

// Appends the magic, the 124-byte header and its pixel format for a square image of the side and mip levels;
// the caller appends the levels' pixels after it, largest first, four bytes each (B, G, R, A).
void AppendDdsArgbHeader(std::vector<uint8_t>& out, uint32_t side, uint32_t levels);

// Appends a value in the file's byte order (little-endian).
void AppendDdsU32(std::vector<uint8_t>& out, uint32_t value);

} // namespace platform
