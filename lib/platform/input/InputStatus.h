// What a read of the keyboard, mouse or a joystick reports, and the virtual keys that the key queries take.
#pragma once

#include <cstdint>

namespace platform {

// 0 is success; every other value is an error code that callers hand on as a number.
enum class InputStatus : int32_t {
    Ok = 0,
    // The read succeeded, but events arrived while the buffer was full and were lost.
    BufferOverflow = 1,
    // The device was acquired and lost it (the window lost the focus); acquire it again.
    InputLost = 2,
    // The device has not been acquired since it was made or released.
    NotAcquired = 3,
    // The window does not have the focus, so the device cannot be acquired.
    NoFocus = 4,
    // The system refused the asked mode (the exclusive mouse).
    Refused = 5,
};

inline int32_t ToCode(InputStatus status)
{
    return static_cast<int32_t>(status);
}

// Virtual key numbers as the key queries take them: the mouse buttons and the modifier keys, each side
// apart and both sides together.
namespace vk {
inline constexpr int kLeftButton = 0x01;
inline constexpr int kRightButton = 0x02;
inline constexpr int kMiddleButton = 0x04;
inline constexpr int kShift = 0x10;
inline constexpr int kControl = 0x11;
inline constexpr int kAlt = 0x12;
inline constexpr int kLeftShift = 0xA0;
inline constexpr int kRightShift = 0xA1;
inline constexpr int kLeftControl = 0xA2;
inline constexpr int kRightControl = 0xA3;
inline constexpr int kLeftAlt = 0xA4;
inline constexpr int kRightAlt = 0xA5;
} // namespace vk

} // namespace platform
