// Decoding of DXT blocks and uncompressed pixel formats into 32-bit A8R8G8B8 texels.
#pragma once

#include "platform/gfx/GfxTypes.h"

#include <cstddef>
#include <cstdint>

namespace platform {

// Each block decoder writes the 16 texels of one 4x4 block, row by row from the top, as 0xAARRGGBB.
// DXT1: two 5:6:5 colours and 2-bit indices; when the first colour is not above the second, index 3 is
// transparent black. DXT3: 4-bit explicit alpha, then a colour block always in four-colour mode.
// DXT5: two alpha values with 3-bit indices (eight interpolated levels, or six plus 0 and 255), then a
// four-colour block.
void DecodeDxt1Block(const uint8_t* block, uint32_t texels[16]);
void DecodeDxt3Block(const uint8_t* block, uint32_t texels[16]);
void DecodeDxt5Block(const uint8_t* block, uint32_t texels[16]);

// Decodes one level of `format` into A8R8G8B8 rows of width texels, dstPitch bytes apart. The source holds
// the level as stored in a DDS file (rows of 4x4 blocks, or packed pixel rows). Formats without alpha come
// out opaque. Returns false, writing nothing, when the format is not decodable or srcBytes is smaller
// than the level.
bool DecodeToArgb(Format format, const uint8_t* src, size_t srcBytes, uint32_t width, uint32_t height,
                  uint8_t* dst, size_t dstPitch);

} // namespace platform
