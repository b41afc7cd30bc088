// The joysticks: up to five game controllers read through the input layer, their axes, hats, buttons and
// sliders, what changed at each read, and the global ids that key bindings give their buttons and hats.
#pragma once

#include "utils/Joystick.h"
#include "vlclient/frontend/OptionsServices.h"

#include "platform/input/JoystickDevices.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace platform {
class InputSystem;
}

class DirectInputJoystick final : public Joystick, public OptionsJoysticks {
public:
    static constexpr int32_t kMaxDevices = 5;
    static constexpr int32_t kMaxButtons = 32;
    // Names are cut to this many bytes (at a character boundary).
    static constexpr size_t kNameLength = 50;
    static constexpr int32_t kAxisRange = 10000;
    static constexpr int32_t kDeadZone = 2000;

    // The one joystick object, made on first use with the input window and input object.
    static DirectInputJoystick* Instance();
    static void Destroy();

    // Takes the attached controllers, at most five; without an input object (or its controllers) none.
    DirectInputJoystick(void* window, platform::InputSystem* input);
    DirectInputJoystick(const DirectInputJoystick&) = delete;
    DirectInputJoystick& operator=(const DirectInputJoystick&) = delete;

    int32_t GetDeviceCount() override { return m_count; }
    int32_t GetCurrentDevice() override { return m_current; }
    const char* GetDeviceName(int32_t device) override;
    bool Update(int32_t device) override;
    bool HasChanged(uint32_t mask) override;
    int32_t SetAxisScale(int32_t device, float scale) override;
    int32_t SetInvertY(int32_t device, bool invert) override;
    bool AnswerTrue() override { return true; }
    int32_t GetX(int32_t device) override;
    int32_t GetY(int32_t device) override;
    int32_t GetZ(int32_t device) override;
    int32_t GetRx(int32_t device) override;
    int32_t GetRy(int32_t device) override;
    int32_t GetRz(int32_t /*device*/) override { return 0; }
    int32_t GetPovCount(int32_t device) override;
    int32_t GetPov(int32_t hat) override;
    bool IsPovCentered(int32_t hat) override;
    int32_t GetButtonCount(int32_t device) override;
    const char* GetButtonName(int32_t device, int32_t button) override;
    bool IsButtonDown(int32_t button) override;
    bool HasShiftButton(int32_t device) override;
    bool IsShiftDown() override;
    int32_t GetMaxButtonIds() override { return 20; }
    int32_t GetButtonId(int32_t device, int32_t button, bool shifted) override;
    int32_t GetMaxPovIds() override { return 3; }
    int32_t GetPovId(int32_t device, int32_t hat) override;
    int32_t AnswerZero(int32_t /*any*/) override { return 0; }
    int32_t GetSlider(int32_t index) override;

    // The options' per-joystick handling: the sensitivity is the axis scale, reverse pilot inverts Y.
    void SetSensitivity(int32_t joystick, float sensitivity) override { SetAxisScale(joystick, sensitivity); }
    void SetReversePilot(int32_t joystick, bool reverse) override { SetInvertY(joystick, reverse); }

    // The window the devices were made for.
    void* GetWindow() const { return m_window; }
    // Reads the device's state and notes what changed; false when it cannot be read.
    bool ReadState(int32_t device);

private:
    struct Slot {
        std::unique_ptr<platform::JoystickDevice> device;
        uint32_t changed = 0;
        platform::JoystickState state;
        int32_t buttons = 0;
        int32_t hats = 0;
        int32_t sliders = 0;
        float scale = 1.0f;
        int32_t shiftButton = -1;
        bool invertY = false;
        std::string name;
        std::array<std::string, kMaxButtons> buttonNames;
    };

    // Takes the attached controller of that index into the next free slot when it can be set up.
    void AddDevice(platform::JoystickDevices& devices, int32_t index);
    // Notes one object of the device in the next slot: its buttons' names, its shift button, its sliders.
    // False once the device's 32 buttons are taken.
    bool AddObject(Slot& slot, const platform::JoystickObject& object);
    bool IsDevice(int32_t device) const { return device >= 0 && device < m_count; }
    const Slot& Current() const { return m_slots[size_t(m_current)]; }
    int32_t Scaled(int32_t device, int32_t value, float sign) const;

    void* m_window;
    std::array<Slot, kMaxDevices> m_slots;
    int32_t m_count = 0;
    int32_t m_current = 0;
    int32_t m_objectCounter = 0;
};
