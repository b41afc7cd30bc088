// Runs arbitrary bytes as a TGA file: the footer, the header, colour maps of every entry size, and plain or
// run-length coded rows.
#include "ImageReaderFuzz.h"

#include "game_engine/render/TgaImageReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ReadImageTwice([](const ImageBytes& file, uint8_t* pixels, uint8_t* palette, int32_t& width,
                      int32_t& height) { return ReadTgaImage(file, pixels, palette, width, height); },
                   data, size);
    return 0;
}
