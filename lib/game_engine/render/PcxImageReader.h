// The reader of PCX images (version 5, run-length coded): 8-bit pixels with the 256-colour palette at the end
// of the file, or 1-bit planes with the 16 colours of the header.
#pragma once

#include "game_engine/render/ImageBytes.h"

#include <cstdint>

// Reads a PCX file: with pixels null only the size and the palette, else also width x height palette indices
// into pixels. Pixels of 8 bits in one plane take their palette (768 bytes, 6-bit components) from the last
// 768 bytes of the file; pixels of 1 bit in up to 8 planes OR each plane's bit into the index, and with 4
// planes take the 16 colours of the header. False for a file of another format, and (with a log line) for
// other depths, a palette asked of a depth without one, bad sides or line lengths, or rows cut short.
bool ReadPcxImage(const char* path, uint8_t* pixels, uint8_t* palette, int32_t& width, int32_t& height);
bool ReadPcxImage(const ImageBytes& file, uint8_t* pixels, uint8_t* palette, int32_t& width, int32_t& height);
