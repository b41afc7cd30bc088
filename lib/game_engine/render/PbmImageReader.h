// The reader of IFF PBM images: a FORM of type "PBM " with the chunks BMHD, CMAP and BODY (plain or
// ByteRun1-packed rows of 8-bit palette indices).
#pragma once

#include "game_engine/render/ImageBytes.h"

#include <cstdint>

// Reads an IFF PBM file: with pixels null only the size and the palette, else also width x height palette
// indices into pixels. The palette (768 bytes, 6-bit components) is cleared and filled from CMAP. False for a
// file of another format, and (with a log line) for a FORM of 807 bytes or fewer or longer than the file, a
// chunk longer than the FORM, a BMHD that is not 20 bytes of 8 planes, a
// missing or second BMHD, a missing BODY, or a body cut
// short.
bool ReadPbmImage(const char* path, uint8_t* pixels, uint8_t* palette, int32_t& width, int32_t& height);
bool ReadPbmImage(const ImageBytes& file, uint8_t* pixels, uint8_t* palette, int32_t& width, int32_t& height);
