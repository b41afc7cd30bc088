// The input record every widget interprets: message types, key codes and the small tests on them.
#pragma once

#include <cstdint>

class UIWidget;

// Message type numbers. Types 0, 5, 6, 16, 22, 23 and 28 are never produced; pages treat 0 to 5 as keyboard
// messages and 6 to 22 as mouse messages.
enum UIMessageType : int32_t {
    UIMessageKeyDown = 1,
    UIMessageKeyUp = 2,
    UIMessageKeyRepeat = 3, // treated like a key down throughout
    UIMessageCharacter = 4,
    UIMessageLeftDown = 7,
    UIMessageLeftUp = 8,
    UIMessageLeftDoubleClick = 9,
    UIMessageMiddleDown = 10,
    UIMessageMiddleUp = 11,
    UIMessageMiddleDoubleClick = 12,
    UIMessageRightDown = 13,
    UIMessageRightUp = 14,
    UIMessageRightDoubleClick = 15,
    UIMessageMouseMove = 17,
    UIMessageMouseEnter = 18,
    UIMessageMouseLeave = 19,
    UIMessageWheel = 20,
    UIMessagePressAndHold = 21,
    UIMessageDragStart = 24,
    UIMessageDrop = 25,
    UIMessageDragCancel = 26,
    UIMessageDragOver = 27,
    // Only a never-matching drag button; no message carries it.
    UIMessageNoButton = 29,
};

struct UIMessage {
    // Key codes of the key field. Printable characters and Enter, Escape and Space are their character codes;
    // other keys are 0x1000 + the Windows virtual-key code. The four editing shortcuts sit at 0x2000 + the
    // lower-case letter (Copy 'c', Cut 'x', Paste 'v', Undo 'z'), outside the virtual-key range, so that no
    // function or numpad key can be mistaken for one; the host's input adapter emits them.
    static constexpr uint16_t Backspace = 0x1008;
    static constexpr uint16_t Tab = 0x1009;
    static constexpr uint16_t PageUp = 0x1021;
    static constexpr uint16_t PageDown = 0x1022;
    static constexpr uint16_t End = 0x1023;
    static constexpr uint16_t Home = 0x1024;
    static constexpr uint16_t Left = 0x1025;
    static constexpr uint16_t Up = 0x1026;
    static constexpr uint16_t Right = 0x1027;
    static constexpr uint16_t Down = 0x1028;
    static constexpr uint16_t Insert = 0x102D;
    static constexpr uint16_t Delete = 0x102E;
    static constexpr uint16_t Enter = 13;
    static constexpr uint16_t Escape = 27;
    static constexpr uint16_t Space = 32;
    static constexpr uint16_t Copy = 0x2063;
    static constexpr uint16_t Cut = 0x2078;
    static constexpr uint16_t Paste = 0x2076;
    static constexpr uint16_t Undo = 0x207A;

    int32_t type = 0;
    uint8_t leftShift = 0;
    uint8_t rightShift = 0;
    uint8_t leftControl = 0;
    uint8_t rightControl = 0;
    uint8_t leftAlt = 0;
    uint8_t rightAlt = 0;
    uint8_t leftButton = 0;
    uint8_t middleButton = 0;
    uint8_t rightButton = 0;
    // Key or character code for types 1 to 4.
    uint16_t key = 0;
    // Notches; positive turns away from the user.
    int16_t wheel = 0;
    // In the coordinates of the object receiving the message; every level translates its own copy.
    int32_t x = 0;
    int32_t y = 0;
    // Passed along by the input adapter; the library does not read it.
    uint8_t adapterFlag = 0;
    UIWidget* dragSource = nullptr;
    UIWidget* dragObject = nullptr;
    UIWidget* dropTarget = nullptr;
    // The input adapter's own key code; the library does not read it.
    int32_t adapterKey = 0;

    UIMessage() = default;

    bool IsControlDown() const { return leftControl != 0 || rightControl != 0; }

    // A Control key is held and the key, lower-cased (ASCII), is the letter.
    static bool IsCtrlShortcut(const UIMessage& message, char letter);
    // The shortcut's own code, or Control with its letter.
    static bool IsCut(const UIMessage& message);
    static bool IsCopy(const UIMessage& message);
    static bool IsPaste(const UIMessage& message);
    static bool IsUndo(const UIMessage& message);
    // Button down or up of that button; double clicks do not count.
    static bool IsLeftButton(int32_t type) { return type == UIMessageLeftDown || type == UIMessageLeftUp; }
    static bool IsMiddleButton(int32_t type)
    {
        return type == UIMessageMiddleDown || type == UIMessageMiddleUp;
    }
    static bool IsRightButton(int32_t type) { return type == UIMessageRightDown || type == UIMessageRightUp; }
    static bool IsLeftButton(const UIMessage& message) { return IsLeftButton(message.type); }
    static bool IsMiddleButton(const UIMessage& message) { return IsMiddleButton(message.type); }
    static bool IsRightButton(const UIMessage& message) { return IsRightButton(message.type); }
    static uint8_t GetAdapterFlag(const UIMessage& message) { return message.adapterFlag; }
};
