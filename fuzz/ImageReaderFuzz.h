// Shared step of the image-reader fuzz targets: the size and palette call, then the pixel call into a buffer
// of exactly the size given, so that any write past it is caught.
#pragma once

#include "game_engine/render/ReadImage.h"

#include <cstddef>
#include <cstdint>
#include <vector>

inline void ReadImageTwice(ImageReaderFunction reader, const uint8_t* data, size_t size)
{
    const ImageBytes file{data, size, "fuzz"};
    uint8_t palette[768];
    int32_t width = 0, height = 0;
    if (!reader(file, nullptr, palette, width, height))
        return;
    const size_t count = size_t(width) * size_t(height);
    if (count == 0 || count > (size_t(1) << 20))
        return;
    std::vector<uint8_t> pixels(count);
    reader(file, pixels.data(), palette, width, height);
}
