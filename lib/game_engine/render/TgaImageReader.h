// The reader of colour-mapped TGA images (plain or run-length coded, 8 bits per pixel); only files with the
// TGA 2.0 footer are recognised.
#pragma once

#include "game_engine/render/ImageBytes.h"

#include <cstdint>

// Reads a TGA file: with pixels null only the size and the palette, else also width x height palette indices
// into pixels (rows top-down; the file's rows are bottom-up unless its descriptor says top-down). The palette
// (768 bytes, 6-bit components) takes up to 256 entries of the colour map. False for a file without the
// footer, and (with a log line) for a palette asked of a file without colour map, entries of other than 15,
// 16, 24 or 32 bits, pixels asked of other than 8-bit colour-mapped images, or data cut short.
bool ReadTgaImage(const char* path, uint8_t* pixels, uint8_t* palette, int32_t& width, int32_t& height);
bool ReadTgaImage(const ImageBytes& file, uint8_t* pixels, uint8_t* palette, int32_t& width, int32_t& height);
