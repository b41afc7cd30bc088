// Runs arbitrary bytes as a DDS file: header checks, level layout, texel decoding of every level, and
// texture and cube creation on the recording device (once in the file's format, once decoded).
#include "platform/gfx/DdsFile.h"
#include "platform/gfx/DdsTextureLoader.h"
#include "platform/gfx/RecordingDevice.h"
#include "platform/gfx/TexelDecoder.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace platform;
    DdsImage image;
    if (ParseDds(data, size, image) != kGfxOk)
        return 0;
    std::vector<uint8_t> argb;
    for (const DdsLevel& level : image.surfaces) {
        argb.assign(size_t(level.width) * level.height * 4, 0);
        DecodeToArgb(image.format, data + level.offset, level.bytes, level.width, level.height, argb.data(),
                     size_t(level.width) * 4);
    }
    for (bool refuse : {false, true}) {
        PresentParams tiny;
        tiny.backBufferWidth = tiny.backBufferHeight = 1;
        RecordingDevice device(tiny);
        if (refuse)
            device.RefuseFormat(image.format);
        platform::Texture* texture = nullptr; // the device's texture, not the engine's of the same name
        CubeTexture* cube = nullptr;
        if (CreateTextureFromDds(device, data, size, DdsLoadOptions{}, &texture) == kGfxOk)
            texture->Release();
        if (CreateCubeTextureFromDds(device, data, size, DdsLoadOptions{}, &cube) == kGfxOk)
            cube->Release();
    }
    return 0;
}
