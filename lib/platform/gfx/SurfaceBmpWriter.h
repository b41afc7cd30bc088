// Saving the pixels of a surface as a BMP picture file (for screenshots).
#pragma once

#include "platform/gfx/GfxResource.h"

#include <string>

namespace platform {

// Writes the surface as an uncompressed 24-bit BMP file. The file is written under a temporary name in the
// same folder and renamed over `path`, so a failure never leaves half a picture. Surfaces in DXT formats
// are refused with kGfxInvalidCall; a lock failure returns the surface's error; a file error kGfxFail.
GfxResult SaveSurfaceToBmp(Surface& surface, const std::string& path);

} // namespace platform
