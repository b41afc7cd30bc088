// What the game controller, the HUD and the UI controller ask of a weapon's client object.
#pragma once

#include <cstdint>

class Crosshair;
struct Matrix;
struct Vector3d;

// The part a weapon's client object plays for the rest of the client, reached through
// `ClientGameObject::AsWeapon`: where its shots leave, its delayed (charged) shot, its crosshair, the
// placement check of a deploying weapon and its ammunition display.
class WeaponRole {
public:
    // The muzzle bone of the current fire mode on the mesh that fires, as the engine places it in the world:
    // its position and its rotation; false without a mesh or a muzzle bone. Weapons with several muzzles
    // answer the one that fired last (the first before any shot), so shots take the muzzles in turn.
    virtual bool GetMuzzle(Vector3d& position, Matrix& rotation) = 0;
    // The current fire mode's fire delay in milliseconds: how long a shot charges before it leaves.
    virtual uint32_t GetFireDelayMs() = 0;
    // Whether a delayed shot is charging: set when the charge starts, cleared when the shot leaves.
    virtual bool IsCharging() = 0;
    virtual void SetCharging(bool charging) = 0;
    // The crosshair the UI controller got once from the HUD for this weapon (the HUD owns it), and the name
    // of the current fire mode's crosshair (null without one).
    virtual Crosshair* GetCachedCrosshair() = 0;
    virtual void SetCachedCrosshair(Crosshair* crosshair) = 0;
    virtual const char* GetCrosshairName() = 0;
    // Whether a held deploying weapon may place its object where it aims; the deploy check sets it each
    // fixed step and the reticle shows it.
    virtual void SetPlacementValid(bool valid) = 0;
    virtual bool IsPlacementValid() const = 0;
    // The client definition hides the ammunition on the HUD ("HUD_hide_ammo").
    virtual bool HidesAmmo() = 0;
    // Asks the next update to stop the generic weapon's firing.
    virtual void StopFiring() = 0;

protected:
    ~WeaponRole() = default;
};
