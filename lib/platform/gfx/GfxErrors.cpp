// Texts of graphics result codes.
#include "platform/gfx/GfxErrors.h"

#include <cstdio>
#include <cstring>

namespace platform {

// Turns result codes into fixed English texts, with the buffer version copying what the string
// version returns so that both give the same wording.
std::string GfxErrorString(GfxResult result)
{
    switch (result) {
    case kGfxOk:
        return "no error";
    case kGfxFail:
        return "the operation failed";
    case kGfxNotImplemented:
        return "the operation is not implemented";
    case kGfxOutOfMemory:
        return "out of memory";
    case kGfxInvalidArgument:
        return "an argument is invalid";
    case kGfxInvalidCall:
        return "invalid call: the arguments or the device state do not allow it";
    case kGfxNotAvailable:
        return "the device does not support this format or feature";
    case kGfxOutOfVideoMemory:
        return "out of video memory";
    case kGfxDeviceLost:
        return "the device is lost and cannot be reset yet";
    case kGfxDeviceNotReset:
        return "the device is lost and can be reset now";
    case kGfxInvalidData:
        return "the data is invalid or damaged";
    }
    // Codes without a case end up here; the text is 24 characters plus the terminator, so it fits.
    char text[32];
    std::snprintf(text, sizeof text, "unknown error 0x%08x", static_cast<uint32_t>(result));
    return text;
}

void GetGfxErrorString(GfxResult result, char* buffer, size_t size)
{
    // A size of 0 leaves no room even for the terminator, and would make size - 1 below wrap to a
    // huge value.
    if (!buffer || size == 0)
        return;
    const std::string text = GfxErrorString(result);
    // One byte stays reserved for the terminator: a size of 5 turns "no error" into "no e".
    const size_t n = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

} // namespace platform
