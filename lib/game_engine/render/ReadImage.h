// Reading an image of any of the four formats: GIF, then PCX, then IFF PBM, then TGA.
#pragma once

#include "game_engine/render/ImageBytes.h"

#include <cstdint>

// One image reader over a file in memory (the readers' common form).
using ImageReaderFunction = bool (*)(const ImageBytes& file, uint8_t* pixels, uint8_t* palette,
                                     int32_t& width, int32_t& height);

// The readers in the order they are tried.
constexpr int kImageReaderCount = 4;
extern const ImageReaderFunction kImageReaders[kImageReaderCount];

// The first reader, in order, that accepts the file's size (and palette, when one is asked for), with that
// size; -1 when none does.
int FindImageReader(const ImageBytes& file, uint8_t* palette, int32_t& width, int32_t& height);

// Reads the file with the first reader that accepts it: with pixels null only the size and the palette.
// Pixels are read only by the reader that gave the size, so a buffer of the size a first call gave is never
// overrun.
bool ReadImage(const char* path, uint8_t* pixels, uint8_t* palette, int32_t& width, int32_t& height);
bool ReadImage(const ImageBytes& file, uint8_t* pixels, uint8_t* palette, int32_t& width, int32_t& height);
