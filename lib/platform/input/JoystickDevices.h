// Game controllers as the input layer offers them: the attached devices, each opened on its own, with its
// capabilities, its objects, axis ranges and dead zones, and a polled state record.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

enum class JoystickAxis { X, Y, Z, Rx, Ry, Rz };

// One read of a controller. Axes lie in the range set for them (-10000..10000 unless changed), sliders in
// 0..65535; a hat holds its direction in hundredths of a degree clockwise from forward, or -1 when centred
// or absent; bit 7 of a button byte is set while the button is down. Absent axes, sliders and buttons read 0.
struct JoystickState {
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;
    int32_t rx = 0;
    int32_t ry = 0;
    int32_t rz = 0;
    std::array<int32_t, 2> sliders{};
    std::array<int32_t, 4> hats{-1, -1, -1, -1};
    std::array<uint8_t, 32> buttons{};

    bool operator==(const JoystickState&) const = default;
};

struct JoystickCaps {
    int32_t axes = 0;
    int32_t buttons = 0;
    int32_t hats = 0;
};

// An object of a controller as its enumeration reports it, in the device's own order.
struct JoystickObject {
    enum class Kind { Axis, Button, Slider, Hat };
    Kind kind = Kind::Axis;
    // Empty when the system gives the object no name.
    std::string name;
};

class JoystickDevice {
public:
    virtual ~JoystickDevice() = default;

    virtual bool GetCapabilities(JoystickCaps& caps) = 0;
    virtual bool GetProductName(std::string& name) = 0;
    virtual std::vector<JoystickObject> EnumObjects() = 0;
    // False for an axis the device does not have.
    virtual bool SetAxisRange(JoystickAxis axis, int32_t minimum, int32_t maximum) = 0;
    // The share of the axis' travel around its centre that reads as the centre, in 1/10000 of the range;
    // the rest of the travel is stretched over the whole range. False when refused.
    virtual bool SetAxisDeadZone(JoystickAxis axis, int32_t tenThousandths) = 0;
    // Brings in the device's latest values; false once the device is gone.
    virtual bool Poll() = 0;
    // Takes the device again after it was lost; false while it cannot be had.
    virtual bool Acquire() = 0;
    virtual bool GetState(JoystickState& state) = 0;
};

class JoystickDevices {
public:
    virtual ~JoystickDevices() = default;
    // The controllers attached now, in the system's order.
    virtual int32_t CountAttached() = 0;
    // Opens the attached controller of that index; null when it cannot be opened.
    virtual std::unique_ptr<JoystickDevice> Open(int32_t index) = 0;
};

// The controllers that SDL's joystick subsystem sees (started on first use).
std::unique_ptr<JoystickDevices> CreateSdlJoystickDevices();

} // namespace platform
