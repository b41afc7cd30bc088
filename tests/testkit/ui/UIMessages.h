// Messages for widget tests: a message of a type at a point, key presses, and typing through the manager.
#pragma once

#include "ui/core/UIManager.h"
#include "ui/core/UIMessage.h"

#include <cstdint>
#include <string_view>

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

// The text as the player types it: one character message per byte, to the UI manager.
inline void TypeCharacters(std::string_view text)
{
    for (char c : text)
        UIManager::Instance().ProcessMessage(
            Message(UIMessageCharacter, 0, 0, static_cast<uint16_t>(static_cast<unsigned char>(c))));
}

// A key pressed and released, through the UI manager.
inline void PressAndRelease(uint16_t key)
{
    UIManager::Instance().ProcessMessage(Message(UIMessageKeyDown, 0, 0, key));
    UIManager::Instance().ProcessMessage(Message(UIMessageKeyUp, 0, 0, key));
}

} // namespace testkit
