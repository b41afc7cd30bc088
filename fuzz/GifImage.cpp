// Runs arbitrary bytes as a GIF file through the GIF reader and through the reader of any format, and as
// LZW image data of every minimum code size.
#include "ImageReaderFuzz.h"

#include "game_engine/render/GifImageReader.h"
#include "game_engine/render/GifLzw.h"

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ReadImageTwice([](const ImageBytes& file, uint8_t* pixels, uint8_t* palette, int32_t& width,
                      int32_t& height) { return ReadGifImage(file, pixels, palette, width, height); },
                   data, size);
    ReadImageTwice([](const ImageBytes& file, uint8_t* pixels, uint8_t* palette, int32_t& width,
                      int32_t& height) { return ReadImage(file, pixels, palette, width, height); },
                   data, size);
    if (size < 1)
        return 0;
    auto decoder = std::make_unique<GifLzwDecoder>();
    std::vector<uint8_t> out(257);
    size_t produced = 0;
    decoder->Decode(2 + data[0] % 8, data + 1, size - 1, out.data(), out.size(), produced);
    return 0;
}
