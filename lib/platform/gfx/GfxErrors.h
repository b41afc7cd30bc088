// Readable texts for graphics result codes.
#pragma once

#include "platform/gfx/GfxTypes.h"

#include <cstddef>
#include <string>

namespace platform {

// The text of a result code; unknown codes read as "unknown error 0x........".
std::string GfxErrorString(GfxResult result);

// Copies the text into a caller's buffer of `size` bytes, cut to fit and always terminated.
void GetGfxErrorString(GfxResult result, char* buffer, size_t size);

} // namespace platform
