// Turns the application's input into the UI library's messages: relative mouse states and key events from
// the input dispatcher, or the cursor and buttons polled from the window, collected and handed to the UI
// manager in one batch.
#pragma once

#include "ui/core/UIMessage.h"
#include "utils/InputHandler.h"

#include <cstdint>
#include <vector>

namespace platform {
class InputSystem;
}

class UIInputAdapter final : public InputHandler {
public:
    // The input layer for the modifier keys, the buttons and the cursor; null uses the process-wide one.
    explicit UIInputAdapter(platform::InputSystem* input = nullptr);

    // A move message to the last known pointer moved by the motion and kept on the root page, a wheel
    // message when the wheel turned, and one message per button that changed since the last report.
    void OnMouseState(const MouseState& state) override;
    // A key-up message for the keys TranslateKey knows.
    void OnKeyUp(int32_t scanCode, int32_t character) override;
    // A character message for a printable character, a key-down message for the other keys TranslateKey
    // knows and for control characters.
    void OnKeyInput(int32_t scanCode, int32_t character, bool repeat) override;

    // Hands the pending messages to the UI manager in order and empties the list; 0.
    int32_t Flush();
    // Whether the UI manager used any message of the last Flush.
    bool WasConsumed() const { return m_consumed; }
    // A move message at the cursor's place in the window, a wheel message when the frame's state turned the
    // wheel (120 a notch), and one message per button that changed.
    void PollMouse(void* window, int32_t wheel = 0);
    // The key code of a typed character (scan code 0) or of a special key; false for every other key.
    // Control with X, C, V or Z types the editing shortcuts' own codes.
    static bool TranslateKey(int32_t scanCode, int32_t character, UIMessage& message);

    const std::vector<UIMessage>& GetPending() const { return m_pending; }

private:
    // A wheel message at the move's place, in whole notches (a turn of less than one still sends one).
    void AppendWheel(const UIMessage& move, int32_t wheel);

    platform::InputSystem& Input();
    void SetModifiers(UIMessage& message);
    void SetButtonsDownNow(UIMessage& message);
    // Appends a copy of the move message for each of left, right and middle whose state differs from the
    // one last reported.
    void AppendButtonChanges(const UIMessage& move, bool left, bool right, bool middle);

    platform::InputSystem* m_input;
    std::vector<UIMessage> m_pending;
    bool m_leftDown = false;
    bool m_rightDown = false;
    bool m_middleDown = false;
    bool m_consumed = false;
};
