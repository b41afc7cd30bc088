// Tests on input messages: editing shortcuts.
#include "ui/core/UIMessage.h"

namespace {

uint16_t LowerAscii(uint16_t key)
{
    // Only 'A' to 'Z' move, as 'X' (88) to 'x' (120); codes such as 0x2078 pass unchanged.
    return key >= 'A' && key <= 'Z' ? static_cast<uint16_t>(key + ('a' - 'A')) : key;
}

bool IsShortcut(const UIMessage& message, uint16_t code, char letter)
{
    // The dedicated code matches with no Control key held.
    return message.key == code || UIMessage::IsCtrlShortcut(message, letter);
}

} // namespace

bool UIMessage::IsCtrlShortcut(const UIMessage& message, char letter)
{
    // The letter must be passed in lower case, because only the key is folded: 'X' as the letter
    // would never match.
    return message.IsControlDown() && LowerAscii(message.key) == static_cast<unsigned char>(letter);
}

bool UIMessage::IsCut(const UIMessage& message)
{
    return IsShortcut(message, Cut, 'x');
}

bool UIMessage::IsCopy(const UIMessage& message)
{
    return IsShortcut(message, Copy, 'c');
}

bool UIMessage::IsPaste(const UIMessage& message)
{
    return IsShortcut(message, Paste, 'v');
}

bool UIMessage::IsUndo(const UIMessage& message)
{
    return IsShortcut(message, Undo, 'z');
}
