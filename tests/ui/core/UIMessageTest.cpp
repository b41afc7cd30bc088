// Input message tests: editing shortcuts and button types.
#include "ui/core/UIMessage.h"

#include <gtest/gtest.h>

// Each row asks all four predicates, so a key that counts as one shortcut is also shown not to
// count as another. The last row holds Control with 0x1058, whose low byte is 'X' (0x58): a
// predicate that narrowed the key to eight bits would report a cut.
TEST(UIMessage, EditingShortcuts)
{
    const struct {
        uint16_t key;
        uint8_t leftControl;
        uint8_t rightControl;
        bool cut, copy, paste, undo;
    } cases[] = {
        {UIMessage::Cut, 0, 0, true, false, false, false},
        {UIMessage::Copy, 0, 0, false, true, false, false},
        {UIMessage::Paste, 0, 0, false, false, true, false},
        {UIMessage::Undo, 0, 0, false, false, false, true},
        {'x', 1, 0, true, false, false, false},
        {'C', 0, 1, false, true, false, false},
        {'v', 0, 0, false, false, false, false}, // a letter without Control is typing
        {'Z', 1, 1, false, false, false, true},
        // F9, F7, F11 and numpad 3 are ordinary keys, not shortcuts.
        {0x1078, 0, 0, false, false, false, false},
        {0x1076, 0, 0, false, false, false, false},
        {0x107A, 0, 0, false, false, false, false},
        {0x1063, 0, 0, false, false, false, false},
        // Upper-case folding is ASCII only: 0x1058 lower-cased is not 'x'.
        {0x1058, 1, 0, false, false, false, false},
    };
    for (const auto& c : cases) {
        UIMessage message;
        message.type = UIMessageKeyDown;
        message.key = c.key;
        message.leftControl = c.leftControl;
        message.rightControl = c.rightControl;
        // The trace prints the key as a number, which identifies the row when an expectation
        // fails.
        SCOPED_TRACE(c.key);
        EXPECT_EQ(UIMessage::IsCut(message), c.cut);
        EXPECT_EQ(UIMessage::IsCopy(message), c.copy);
        EXPECT_EQ(UIMessage::IsPaste(message), c.paste);
        EXPECT_EQ(UIMessage::IsUndo(message), c.undo);
    }
}

TEST(UIMessage, ButtonTypesExcludeDoubleClicks)
{
    // Types 9 and 12 follow directly on the left and middle pairs and must be refused by all three
    // predicates, so widening a pair to a range of three breaks this sweep.
    for (int type = 0; type <= 29; ++type) {
        EXPECT_EQ(UIMessage::IsLeftButton(type), type == 7 || type == 8) << type;
        EXPECT_EQ(UIMessage::IsMiddleButton(type), type == 10 || type == 11) << type;
        EXPECT_EQ(UIMessage::IsRightButton(type), type == 13 || type == 14) << type;
    }
}

TEST(UIMessage, StartsZeroed)
{
    // Declared without an initialiser, so the zeros come from the type itself.
    const UIMessage message;
    EXPECT_EQ(message.type, 0);
    EXPECT_EQ(message.key, 0);
    EXPECT_EQ(message.wheel, 0);
    EXPECT_EQ(message.dragObject, nullptr);
    EXPECT_EQ(message.adapterKey, 0);
}
