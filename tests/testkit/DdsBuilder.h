// Builds DDS files in memory for tests: a header for a format and size, then levels filled with one block.
#pragma once

#include "platform/gfx/GfxTypes.h"

#include <cstdint>
#include <vector>

namespace testkit {

// The "DDS " tag and a 124-byte description for a format (DXT1/3/5 or one of the uncompressed formats),
// its size and mip count (written with the mip-count flag); a cube map lists all six faces.
std::vector<uint8_t> DdsHeader(platform::Format format, uint32_t width, uint32_t height, uint32_t mipCount,
                               bool cube = false);

// Appends one level of a width x height image, every 4x4 block (or every pixel, for uncompressed
// formats) a copy of `unit` (8 or 16 bytes for DXT, the pixel's bytes otherwise).
void AppendLevel(std::vector<uint8_t>& file, platform::Format format, uint32_t width, uint32_t height,
                 const uint8_t* unit);

// Appends `levels` levels from width x height down, each filled with `unit`.
void AppendMipChain(std::vector<uint8_t>& file, platform::Format format, uint32_t width, uint32_t height,
                    uint32_t levels, const uint8_t* unit);

// Overwrites a little-endian 32-bit field at an offset of the file (offsets count from the "DDS " tag).
void PatchDds32(std::vector<uint8_t>& file, size_t offset, uint32_t value);

} // namespace testkit
