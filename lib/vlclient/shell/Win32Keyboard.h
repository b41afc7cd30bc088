// The keyboard device: turns the keys that the input layer buffers into key events in KeyEventQueue, with
// the keyboard's own auto-repeat at the system's repeat speed and delay.
#pragma once

#include "utils/Keyboard.h"

#include <array>
#include <cstdint>

namespace platform {
class InputSystem;
class KeyboardInput;
} // namespace platform

class Win32Keyboard final : public Keyboard {
public:
    // Bits of a key's state.
    static constexpr uint8_t kDown = 0x80;
    static constexpr uint8_t kReleasedThisFrame = 0x01;

    // The one keyboard, made on first use with the input window and input object.
    static Win32Keyboard* Instance();
    static void Destroy();

    // Without an input object the keyboard has no device and makes no scan-code events.
    Win32Keyboard(void* window, platform::InputSystem* input);
    ~Win32Keyboard() override;
    Win32Keyboard(const Win32Keyboard&) = delete;
    Win32Keyboard& operator=(const Win32Keyboard&) = delete;

    void BeginFrame() override;
    void EndFrame() override;
    void NotifyLostFocus() override;
    uint32_t NotifyGotFocus() override;

    // The window the devices were made for.
    void* GetWindow() const { return m_window; }
    uint32_t GetRepeatInterval() const { return m_repeatInterval; }
    uint32_t GetRepeatDelay() const { return m_repeatDelay; }
    uint8_t GetKeyState(uint8_t scanCode) const { return m_state[scanCode]; }
    bool HasDevice() const { return m_device != nullptr; }

private:
    // Every key marked down gets a key-up event; then all is forgotten.
    void ReleaseHeldKeys();
    // Marks the keys held now as down, pressed at now, without key-down events.
    void TakeHeldKeys(uint32_t now);
    void AutoRepeat(uint32_t now);

    void* m_window;
    platform::InputSystem* m_input;
    platform::KeyboardInput* m_device = nullptr;
    std::array<uint8_t, 256> m_state{};
    // The tick count of each key's last press or repeat.
    std::array<uint32_t, 256> m_pressTime{};
    std::array<bool, 256> m_repeating{};
    bool m_active = true;
    uint32_t m_repeatInterval = 0;
    uint32_t m_repeatDelay = 0;
};
