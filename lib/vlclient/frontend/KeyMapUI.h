// The key-mapping page of the options window: the page controller the window owns and drives on its
// configuration commands, and the receiver of the raw input the UI controller hands it while the player
// rebinds a key.
#pragma once

#include "utils/InputRecords.h"
#include "vlclient/frontend/PageHandler.h"

#include <cstdint>

// Attach, Detach and Update are the page-controller calls of the window's key-mapping tab.
class KeyMapUI : public PageHandler {
public:
    // The page is attached and visible.
    virtual bool IsPageVisible() const = 0;
    // An 8-bit key code with the held modifier set (1 Shift, 2 Ctrl, 4 Alt).
    virtual void OnKeyDown(uint8_t code, int32_t modifiers) = 0;
    virtual void OnKeyUp(uint8_t code, int32_t modifiers) = 0;
    virtual void OnMouseInput(const MouseState& state) = 0;
    virtual void OnJoystickInput(const JoystickEvent& event) = 0;

    // The configuration commands, after the window has set the key-map manager's user name to the
    // configuration's name. Save writes the working key maps to the user's scripts (true when all were
    // written); Delete removes those scripts; Reload takes the working maps from the key-map manager again;
    // Revert does so and forgets unsaved changes; RestoreDefaults replaces them by the default scripts.
    virtual bool Save() = 0;
    virtual bool Delete() = 0;
    virtual bool Reload() = 0;
    virtual bool Revert() = 0;
    virtual bool RestoreDefaults() = 0;
    // The mouse and joystick controls from the option store, and back into it.
    virtual void LoadDeviceOptions() = 0;
    virtual void SaveDeviceOptions() = 0;
    // The working key maps or the device settings differ from what was last loaded or saved.
    virtual bool IsDirty() const = 0;
};
