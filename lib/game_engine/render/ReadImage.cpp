// Reading images of any format.
#include "game_engine/render/ReadImage.h"

#include "game_engine/render/GifImageReader.h"
#include "game_engine/render/PbmImageReader.h"
#include "game_engine/render/PcxImageReader.h"
#include "game_engine/render/TgaImageReader.h"

#include <vector>

// Finds which of the format readers accepts an image held in memory and reads it with that one.
// The path overload loads the file's bytes and passes them to the in-memory overload, which first
// probes through FindImageReader with null pixels for the size and palette, then calls the same
// reader again for the pixels. The order of this table is the order of trial, and the index
// FindImageReader returns is an index into it.
const ImageReaderFunction kImageReaders[kImageReaderCount] = {
    [](const ImageBytes& file, uint8_t* pixels, uint8_t* palette, int32_t& width, int32_t& height) {
        return ReadGifImage(file, pixels, palette, width, height);
    },
    [](const ImageBytes& file, uint8_t* pixels, uint8_t* palette, int32_t& width, int32_t& height) {
        return ReadPcxImage(file, pixels, palette, width, height);
    },
    [](const ImageBytes& file, uint8_t* pixels, uint8_t* palette, int32_t& width, int32_t& height) {
        return ReadPbmImage(file, pixels, palette, width, height);
    },
    [](const ImageBytes& file, uint8_t* pixels, uint8_t* palette, int32_t& width, int32_t& height) {
        return ReadTgaImage(file, pixels, palette, width, height);
    },
};

int FindImageReader(const ImageBytes& file, uint8_t* palette, int32_t& width, int32_t& height)
{
    for (int i = 0; i < kImageReaderCount; ++i)
        if (kImageReaders[i](file, nullptr, palette, width, height))
            return i;
    return -1;
}

bool ReadImage(const char* path, uint8_t* pixels, uint8_t* palette, int32_t& width, int32_t& height)
{
    std::vector<uint8_t> bytes;
    // A file that cannot be loaded returns here, before the palette, width or height is touched.
    if (!ReadImageFileBytes(path, bytes))
        return false;
    return ReadImage(ImageBytes{bytes.data(), bytes.size(), path}, pixels, palette, width, height);
}

bool ReadImage(const ImageBytes& file, uint8_t* pixels, uint8_t* palette, int32_t& width, int32_t& height)
{
    const int reader = FindImageReader(file, palette, width, height);
    if (reader < 0)
        return false;
    // With null pixels the probe has done all the work. Otherwise the second call decides the
    // result, so a file the probe accepted can still give false.
    return pixels == nullptr || kImageReaders[reader](file, pixels, palette, width, height);
}
