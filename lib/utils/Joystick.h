// The joysticks as the game asks them: up to five devices with their axes, hats, buttons and sliders, the
// device that the last update made current, and the global ids that key bindings give buttons and hats.
#pragma once

#include <cstdint>

class Joystick {
public:
    // What changed on the current device at its last read.
    enum ChangedFlags : uint32_t {
        kAxesChanged = 1,
        kButtonsChanged = 2,
        kHatsChanged = 4,
        kSlidersChanged = 8,
    };

    virtual ~Joystick() = default;

    virtual int32_t GetDeviceCount() = 0;
    virtual int32_t GetCurrentDevice() = 0;
    // The product name; null for a device at or beyond the count.
    virtual const char* GetDeviceName(int32_t device) = 0;
    // Makes the device current, polls and reads it; true when it was read.
    virtual bool Update(int32_t device) = 0;
    // True when the current device's changed flags meet the mask.
    virtual bool HasChanged(uint32_t mask) = 0;
    // Both store their value for devices 0..4 and return the device.
    virtual int32_t SetAxisScale(int32_t device, float scale) = 0;
    virtual int32_t SetInvertY(int32_t device, bool invert) = 0;
    virtual bool AnswerTrue() = 0;
    // Axes in -10000..10000: X, Y and Z scaled by the device's scale, Y turned so that forward is positive
    // unless inverted; the rotations unscaled; Rz always 0.
    virtual int32_t GetX(int32_t device) = 0;
    virtual int32_t GetY(int32_t device) = 0;
    virtual int32_t GetZ(int32_t device) = 0;
    virtual int32_t GetRx(int32_t device) = 0;
    virtual int32_t GetRy(int32_t device) = 0;
    virtual int32_t GetRz(int32_t device) = 0;
    virtual int32_t GetPovCount(int32_t device) = 0;
    // The current device's hat in hundredths of a degree, -1 when centred; 0 for hats beyond the fourth.
    virtual int32_t GetPov(int32_t hat) = 0;
    virtual bool IsPovCentered(int32_t hat) = 0;
    virtual int32_t GetButtonCount(int32_t device) = 0;
    // Null for a device or button beyond its count.
    virtual const char* GetButtonName(int32_t device, int32_t button) = 0;
    // Whether a button of the current device is down; the shift button never counts as down.
    virtual bool IsButtonDown(int32_t button) = 0;
    virtual bool HasShiftButton(int32_t device) = 0;
    virtual bool IsShiftDown() = 0;
    virtual int32_t GetMaxButtonIds() = 0;
    // The global id (below GetMaxButtonIds) of a device's button, shifted or not; -1 beyond the ids.
    virtual int32_t GetButtonId(int32_t device, int32_t button, bool shifted) = 0;
    virtual int32_t GetMaxPovIds() = 0;
    // The global id (below GetMaxPovIds) of a device's hat; -1 beyond the ids.
    virtual int32_t GetPovId(int32_t device, int32_t hat) = 0;
    virtual int32_t AnswerZero(int32_t any) = 0;
    // A slider of the current device, 0..65535; 0 beyond its slider count.
    virtual int32_t GetSlider(int32_t index) = 0;
};
