// Sizes of pixel formats: bytes per pixel, compressed block sizes, mip level dimensions, pitches and bytes.
#pragma once

#include "platform/gfx/GfxTypes.h"

#include <cstdint>

namespace platform {

// Bits per pixel of an uncompressed colour, depth or index format; 0 for compressed and unknown formats.
uint32_t FormatBitsPerPixel(Format format);

// True for the DXT family, which stores 4x4 texel blocks.
bool IsBlockCompressed(Format format);

// Bytes of one 4x4 block: 8 for DXT1, 16 for DXT2 to DXT5, 0 otherwise.
uint32_t FormatBlockBytes(Format format);

// True for the colour formats a texture or surface may have (uncompressed or DXT).
bool IsColorFormat(Format format);

// Side of mip level `level` of a side `size`: halved per level, never below 1.
uint32_t MipDimension(uint32_t size, uint32_t level);

// Number of levels of a full mip chain for the given size (1 for 1x1).
uint32_t MipChainLength(uint32_t width, uint32_t height);

// Bytes from one row to the next within a level: a row of pixels, or a row of 4x4 blocks for DXT.
uint64_t LevelPitch(Format format, uint32_t width);

// Rows a level is stored in: its height, or its height in 4x4 blocks for DXT.
uint32_t LevelRows(Format format, uint32_t height);

// Bytes of a whole level (pitch times rows); 0 for formats without a size.
uint64_t LevelBytes(Format format, uint32_t width, uint32_t height);

} // namespace platform
