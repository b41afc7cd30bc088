// The writer of 8-bit GIF images: one image behind a global palette of 256 colours.
#pragma once

#include <cstdint>

// Writes width x height palette indices (rows top-down) as a GIF87a file with the palette's 256 RGB triples
// (8-bit components); without a palette, entry i is the grey (i, i, i). False when the file can't be created
// or written.
bool WriteGifImage(const char* path, int32_t width, int32_t height, const uint8_t* pixels,
                   const uint8_t* palette);
