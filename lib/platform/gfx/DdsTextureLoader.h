// Creation of device textures and cube textures from DDS files, decoding when the device lacks the format.
#pragma once

#include "platform/gfx/Device.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

struct DdsLoadOptions {
    uint32_t maxLevels = 0; // at most this many levels from the file; 0 takes all it holds
    uint32_t usage = 0;
    Pool pool = Pool::Managed;
};

// Creates a texture in the file's format with the file's levels (no levels are generated) and copies the
// pixels in. When the device refuses the file's format (for example DXT on a device without S3TC) the
// levels are decoded to A8R8G8B8 instead. Fails with kGfxInvalidData for a damaged or unsupported file,
// or with the device's error; `error` then says why.
GfxResult CreateTextureFromDds(Device& device, const uint8_t* data, size_t size,
                               const DdsLoadOptions& options, Texture** out, std::string* error = nullptr);

// The same for a cube map file; a file without all six faces is refused.
GfxResult CreateCubeTextureFromDds(Device& device, const uint8_t* data, size_t size,
                                   const DdsLoadOptions& options, CubeTexture** out,
                                   std::string* error = nullptr);

// Reads a whole DDS file from a path and creates a texture from it.
GfxResult CreateTextureFromDdsFile(Device& device, const std::string& path, const DdsLoadOptions& options,
                                   Texture** out, std::string* error = nullptr);

} // namespace platform
