// A rectangle on the screen or in a window, in pixels: left and top inside, right and bottom just outside.
#pragma once

#include <cstdint>

namespace platform {

struct ScreenRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;

    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    bool operator==(const ScreenRect&) const = default;
};

} // namespace platform
