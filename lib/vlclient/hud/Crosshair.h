// A weapon's crosshair on the HUD, as the UI controller drives it each frame.
#pragma once

#include <cstdint>

class GameObject;

class Crosshair {
public:
    virtual ~Crosshair() = default;

    virtual void Show() = 0;
    virtual void Hide() = 0;
    // The weapon and its aim: yaw and pitch from the view in degrees (-180..180), and the screen offset
    // where a mounted weapon aims (0 for hand-held weapons).
    virtual void Update(GameObject* weapon, float yaw, float pitch, float offsetX, float offsetY) = 0;
    // A value of the weapon's state; 0 means it can fire.
    virtual void SetFireState(int32_t value) = 0;
    // Places and shows the pieces.
    virtual void Layout() = 0;
};
