// The active items bar, as the HUD docks it, refreshes it and updates its gauges and slots.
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
    // The vehicle icons, after a child joined (null) or left the player's vehicle.
    virtual void UpdateVehicleIcons(GameObject* /*removedChild*/) {}
    // The key names of the holsters, after the key map changed.
    virtual void UpdateHolsterTexts() {}
    // The vehicle's resource bar (a fraction, clamped to 0..1) and the armour's capacitor bar.
    virtual void SetResourceLevel(float /*fraction*/) {}
    virtual void UpdateCapacitor() {}
    // The cloak image and bar: cloaking started or ended, and its progress (a fraction, clamped to 0..1).
    virtual void SetCloaking(bool /*on*/) {}
    virtual void SetCloakProgress(float /*fraction*/) {}
    // The slot of the held object and what its slots show of ammunition and fire modes.
    virtual void SelectHeldSlot() {}
    virtual void UpdateAmmoCounts() {}
    virtual void UpdateReserveAmmo() {}
    virtual void UpdateHeldAmmoIcon() {}
    virtual void UpdateHeldFireModes() {}
};
