// Messages for widget tests: a message of a type at a point, and key presses.
#pragma once

#include "ui/core/UIMessage.h"

#include <cstdint>

namespace testkit {

inline UIMessage Message(int32_t type, int32_t x = 0, int32_t y = 0, uint16_t key = 0)
{
    UIMessage message;
    message.type = type;
    message.x = x;
    message.y = y;
    message.key = key;
    return message;
}

// A key-down message, with the left Shift held when asked.
inline UIMessage Key(uint16_t key, bool shift = false)
{
    UIMessage message = Message(UIMessageKeyDown, 0, 0, key);
    message.leftShift = shift ? 1 : 0;
    return message;
}

} // namespace testkit
