// The first-person view of the arms and the held weapon, as the UI controller makes it.
#pragma once

#include "game_engine/core/EulerAngles16.h"
#include "game_engine/core/Vector3d.h"

// Made with the controller's start flag, then initialised; the world draws it through the controller's
// render hook.
class VorlaneFirstPerson {
public:
    virtual ~VorlaneFirstPerson() = default;

    virtual void Initialize() = 0;
    // Moves the animations on without drawing.
    virtual void Advance(float seconds) = 0;
    // Moves the animations on and draws the arms and weapon at the player's kept position, seen from the
    // camera.
    virtual void Render(const Vector3d& player, const Vector3d& camera, const EulerAngles16& angles,
                        float seconds) = 0;
    // The motion of the arms: running and walking exclude each other; the weapon flag restarts the arm
    // animation when it changes.
    virtual void SetRunning(bool /*running*/) {}
    virtual void SetWalking(bool /*walking*/) {}
    virtual void SetWeaponFlag(bool /*ready*/) {}
};
