// The active items bar, as the HUD docks it, refreshes it and updates its vehicle gauges.
#pragma once

#include "vlclient/hud/HUDWindow.h"

class GameObject;

class HUDActiveItems : public HUDWindow {
public:
    // Docked at the top of the screen (else at the bottom).
    virtual bool IsDockedTop() const { return false; }
    // The vehicle gauges while the avatar is mounted.
    virtual void UpdateAltimeter() {}
    virtual void UpdateSpeedometer() {}
    virtual void UpdateVehicleHealth() {}
    // The items shown, after the player's equipment changed.
    virtual void Refresh() {}
    // The vehicle icons, after a child left the vehicle.
    virtual void RefreshVehicleIcons(GameObject* /*removedChild*/) {}
    // The key names of the holsters, after the key map changed.
    virtual void UpdateHolsterTexts() {}
};
