// The reader of GIF images: the global palette and the first image, decoded from its LZW data.
#pragma once

#include "game_engine/render/ImageBytes.h"

#include <cstdint>

// Reads a GIF file (any version): with pixels null only the size and the palette, else also width x height
// palette indices into pixels. The palette (768 bytes, 6-bit components) is cleared and filled from the
// global palette. Extension blocks before the image are skipped. False for a file of another format, and
// (with a log line) for a GIF without a global palette, with a local palette or interlacing, or whose image
// data is bad or cut short.
bool ReadGifImage(const char* path, uint8_t* pixels, uint8_t* palette, int32_t& width, int32_t& height);
bool ReadGifImage(const ImageBytes& file, uint8_t* pixels, uint8_t* palette, int32_t& width, int32_t& height);
