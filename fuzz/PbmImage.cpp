// Runs arbitrary bytes as an IFF PBM file: the FORM and its chunks, the palette and plain or ByteRun1 bodies.
#include "ImageReaderFuzz.h"

#include "game_engine/render/PbmImageReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ReadImageTwice([](const ImageBytes& file, uint8_t* pixels, uint8_t* palette, int32_t& width,
                      int32_t& height) { return ReadPbmImage(file, pixels, palette, width, height); },
                   data, size);
    return 0;
}
