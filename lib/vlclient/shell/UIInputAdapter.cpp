// Turns the application's input into the UI library's messages and hands them over in one batch.
#include "vlclient/shell/UIInputAdapter.h"

#include "platform/input/CharacterInput.h"
#include "platform/input/InputSystem.h"
#include "ui/core/UIManager.h"
#include "ui/core/UIPage.h"
#include "vlclient/shell/InputDevices.h"

#include <algorithm>

namespace {

struct SpecialKey {
    int32_t scanCode;
    uint16_t key;
};

// Enter is the character code 13, as the UI library's key codes have it; the other keys are 0x1000 + their
// virtual-key code. The keypad's Enter is Enter too.
constexpr SpecialKey kSpecialKeys[] = {
    {14, UIMessage::Backspace}, {15, UIMessage::Tab},  {28, UIMessage::Enter},   {156, UIMessage::Enter},
    {199, UIMessage::Home},     {200, UIMessage::Up},  {201, UIMessage::PageUp}, {203, UIMessage::Left},
    {205, UIMessage::Right},    {207, UIMessage::End}, {208, UIMessage::Down},   {209, UIMessage::PageDown},
    {211, UIMessage::Delete},
};
// An Enter press also types the character 13 (so does Control with M). The key's scan code already gave
// the UI its Enter, and only that record decides whether the key maps see the key: the character would
// press the default button of whatever page the first Enter left in front.
constexpr int32_t kEnterCharacter = 13;

// Control with X, C, V and Z types 24, 3, 22 and 26. They become the editing shortcuts' own codes, which
// lie outside the virtual-key range so that no function key can pass for one.
uint16_t ShortcutOrCharacter(int32_t character)
{
    switch (character) {
    case 24:
        return UIMessage::Cut;
    case 3:
        return UIMessage::Copy;
    case 22:
        return UIMessage::Paste;
    case 26:
        return UIMessage::Undo;
    default:
        return static_cast<uint16_t>(character);
    }
}

} // namespace

UIInputAdapter::UIInputAdapter(platform::InputSystem* input) : m_input(input)
{
}

platform::InputSystem& UIInputAdapter::Input()
{
    return m_input ? *m_input : GetInputSystem();
}

bool UIInputAdapter::TranslateKey(int32_t scanCode, int32_t character, UIMessage& message)
{
    if (scanCode == 0) {
        if (character == kEnterCharacter)
            return false;
        message.key = ShortcutOrCharacter(character);
        return true;
    }
    for (const SpecialKey& special : kSpecialKeys) {
        if (special.scanCode == scanCode) {
            message.key = special.key;
            return true;
        }
    }
    return false;
}

void UIInputAdapter::SetModifiers(UIMessage& message)
{
    platform::InputSystem& input = Input();
    message.leftShift = input.IsKeyDownNow(platform::vk::kLeftShift) ? 1 : 0;
    message.rightShift = input.IsKeyDownNow(platform::vk::kRightShift) ? 1 : 0;
    message.leftControl = input.IsKeyDownNow(platform::vk::kLeftControl) ? 1 : 0;
    message.rightControl = input.IsKeyDownNow(platform::vk::kRightControl) ? 1 : 0;
    message.leftAlt = input.IsKeyDownNow(platform::vk::kLeftAlt) ? 1 : 0;
    message.rightAlt = input.IsKeyDownNow(platform::vk::kRightAlt) ? 1 : 0;
}

void UIInputAdapter::SetButtonsDownNow(UIMessage& message)
{
    platform::InputSystem& input = Input();
    message.leftButton = input.IsKeyDownNow(platform::vk::kLeftButton) ? 1 : 0;
    message.middleButton = input.IsKeyDownNow(platform::vk::kMiddleButton) ? 1 : 0;
    message.rightButton = input.IsKeyDownNow(platform::vk::kRightButton) ? 1 : 0;
}

void UIInputAdapter::AppendButtonChanges(const UIMessage& move, bool left, bool right, bool middle)
{
    const struct {
        bool now;
        bool& reported;
        int32_t down, up;
    } buttons[] = {{left, m_leftDown, UIMessageLeftDown, UIMessageLeftUp},
                   {right, m_rightDown, UIMessageRightDown, UIMessageRightUp},
                   {middle, m_middleDown, UIMessageMiddleDown, UIMessageMiddleUp}};
    for (const auto& button : buttons) {
        if (button.now == button.reported)
            continue;
        button.reported = button.now;
        UIMessage message = move;
        message.type = button.now ? button.down : button.up;
        m_pending.push_back(message);
    }
}

void UIInputAdapter::OnMouseState(const MouseState& state)
{
    UIManager& manager = UIManager::Instance();
    const UIPage* root = manager.GetRootPage();
    if (!root)
        return;
    UIMessage move;
    move.type = UIMessageMouseMove;
    move.x = std::clamp(manager.GetMouseLocation().x + state.dx, 0, root->GetWidth());
    move.y = std::clamp(manager.GetMouseLocation().y + state.dy, 0, root->GetHeight());
    move.leftButton = (state.buttons & 0x1) ? 1 : 0;
    move.middleButton = (state.buttons & 0x4) ? 1 : 0;
    move.rightButton = (state.buttons & 0x2) ? 1 : 0;
    SetModifiers(move);
    m_pending.push_back(move);

    AppendWheel(move, state.wheel);
    AppendButtonChanges(move, (state.buttons & 0x1) != 0, (state.buttons & 0x2) != 0,
                        (state.buttons & 0x4) != 0);
}

void UIInputAdapter::AppendWheel(const UIMessage& move, int32_t wheel)
{
    if (wheel == 0)
        return;
    UIMessage message = move;
    message.type = UIMessageWheel;
    message.wheel = static_cast<int16_t>(wheel / 120);
    m_pending.push_back(message);
}

void UIInputAdapter::PollMouse(void* /*window*/, int32_t wheel)
{
    // The input layer keeps the cursor in the window's client coordinates already.
    platform::InputSystem& input = Input();
    UIMessage move;
    move.type = UIMessageMouseMove;
    move.x = input.Mouse().CursorX();
    move.y = input.Mouse().CursorY();
    SetModifiers(move);
    // One query per button: down now for the message's flags, and down or pressed since the last query for
    // the transitions, so that a click between two polls still reaches the UI.
    const platform::KeyQuery left = input.QueryKey(platform::vk::kLeftButton);
    const platform::KeyQuery right = input.QueryKey(platform::vk::kRightButton);
    const platform::KeyQuery middle = input.QueryKey(platform::vk::kMiddleButton);
    move.leftButton = left.down ? 1 : 0;
    move.middleButton = middle.down ? 1 : 0;
    move.rightButton = right.down ? 1 : 0;
    m_pending.push_back(move);
    AppendWheel(move, wheel);
    AppendButtonChanges(move, left.down || left.pressedSinceLastQuery,
                        right.down || right.pressedSinceLastQuery,
                        middle.down || middle.pressedSinceLastQuery);
}

void UIInputAdapter::OnKeyUp(int32_t scanCode, int32_t character)
{
    UIMessage message;
    if (!TranslateKey(scanCode, character, message))
        return;
    message.type = UIMessageKeyUp;
    m_pending.push_back(message);
}

void UIInputAdapter::OnKeyInput(int32_t scanCode, int32_t character, bool repeat)
{
    UIMessage message;
    if (!TranslateKey(scanCode, character, message))
        return;
    message.adapterKey = scanCode;
    const bool printable = character > 0 && character <= 0xFFFF &&
                           platform::IsPrintableCharacter(static_cast<uint16_t>(character));
    message.type = printable ? UIMessageCharacter : UIMessageKeyDown;
    message.adapterFlag = repeat ? 1 : 0;
    SetModifiers(message);
    SetButtonsDownNow(message);
    m_pending.push_back(message);
}

int32_t UIInputAdapter::Flush()
{
    m_consumed = false;
    if (m_pending.empty())
        return 0;
    UIManager& manager = UIManager::Instance();
    // By index and by copy: a message's handler may add to the list.
    for (size_t i = 0; i < m_pending.size(); ++i) {
        const UIMessage message = m_pending[i];
        if (manager.ProcessMessage(message))
            m_consumed = true;
    }
    m_pending.clear();
    return 0;
}
