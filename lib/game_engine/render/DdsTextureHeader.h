// Reading the header of a DDS texture file: its format code, size and levels, and its texture type.
#pragma once

#include "platform/gfx/GfxTypes.h"

#include <cstdint>

class ChunkCursor;

// Reads the "DDS " tag and the 124-byte surface description (128 bytes) from the cursor and returns the
// format: DXT1 to DXT5 by their FourCC; A8R8G8B8 for RGB with alpha (pixel-format flags 0x41) of 32 bits and
// alpha mask 0xFF000000; A1R5G5B5 and A4R4G4B4 for 16-bit RGB with alpha and alpha mask 0x8000 or 0xF000;
// R8G8B8 for plain RGB (flags 0x40) of 24 bits; R5G6B5 for plain 16-bit RGB with green mask 0x7E0; Unknown
// otherwise, and when the tag, the description size (124) or the 128 bytes are missing. Levels is the file's
// mip count plus one.
platform::Format ParseDdsHeader(ChunkCursor& cursor, uint32_t& width, uint32_t& height, uint32_t& levels);

// The texture type of a DDS file from its header (the cursor is left after it): DXT1, DXT5 and DXT3 at the
// square sizes 4 to 512 and at 1024x512 give their family's type, A8R8G8B8 the ARGB8 type of those sizes and
// also 512x256 (type 28); everything else gives 0.
int32_t DdsTextureType(ChunkCursor& cursor);
