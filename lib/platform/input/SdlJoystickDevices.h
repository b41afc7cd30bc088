// Game controllers over SDL's joystick subsystem, and the conversions from SDL's values to the layer's.
#pragma once

#include "platform/input/JoystickDevices.h"

#include <cstdint>

namespace platform {

// SDL reports axes as -32768..32767 and hats as direction bits. The first six axes of a device are X, Y, Z
// and the three rotations; the two after them are its sliders. SDL names no buttons.
namespace sdljoystick {

inline constexpr int kAxisCount = 6;
inline constexpr int kSliderCount = 2;

struct AxisSetting {
    int32_t minimum = -10000;
    int32_t maximum = 10000;
    int32_t deadZone = 0; // 1/10000 of the travel around the centre
};

// The axis value in the setting's range after its dead zone.
int32_t AxisValue(int16_t raw, const AxisSetting& setting);
// 0..65535.
int32_t SliderValue(int16_t raw);
// Hundredths of a degree clockwise from forward (0, 4500 .. 31500), -1 when centred.
int32_t HatValue(uint8_t hat);

} // namespace sdljoystick

// The controllers SDL's joystick subsystem sees; the subsystem starts on first use.
class SdlJoystickDevices final : public JoystickDevices {
public:
    SdlJoystickDevices();
    ~SdlJoystickDevices() override;
    SdlJoystickDevices(const SdlJoystickDevices&) = delete;
    SdlJoystickDevices& operator=(const SdlJoystickDevices&) = delete;

    int32_t CountAttached() override;
    std::unique_ptr<JoystickDevice> Open(int32_t index) override;

private:
    // Starts the subsystem on first use; false when SDL cannot.
    bool Start();

    bool m_tried = false;
    bool m_started = false;
};

} // namespace platform
