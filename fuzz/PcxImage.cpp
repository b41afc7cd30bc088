// Runs arbitrary bytes as a PCX file: header checks, palettes and run-length rows of 8-bit and 1-bit pixels.
#include "ImageReaderFuzz.h"

#include "game_engine/render/PcxImageReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ReadImageTwice([](const ImageBytes& file, uint8_t* pixels, uint8_t* palette, int32_t& width,
                      int32_t& height) { return ReadPcxImage(file, pixels, palette, width, height); },
                   data, size);
    return 0;
}
