// The camera record of the 3D scene: where the frame is seen from, handed to the world and the engine.
#pragma once

#include "game_engine/core/EulerAngles16.h"
#include "game_engine/core/Vector3d.h"

#include <cstdint>

// Angles as EulerAngles16: y the pitch (positive looks down), z the heading; x is not used.
struct ViewState {
    static constexpr float kBaseFieldOfView = 1.1219975f; // radians
    static constexpr float kNearPlane = 0.1f;
    static constexpr float kFarPlane = 1024.0f;

    Vector3d position;
    EulerAngles16 angles;
    // Unit view direction, from the angles (Update).
    Vector3d direction{1.0f, 0.0f, 0.0f};
    float fieldOfView = kBaseFieldOfView;
    // The projection's second scale; its base is the screen's height over its width.
    float verticalScale = 0.75f;
    float verticalScaleBase = 0.75f;
    // The controlled object's position for the world's frame.
    Vector3d playerPosition;
    // Left, top, right, bottom (inclusive).
    int32_t viewport[4] = {0, 0, 0, 0};
    // How far one fly key moves the view.
    float flySpeed = 0.1f;

    // The codes of the navigation keys among the fly keys; the other fly keys are their characters.
    enum FlyKey : int32_t {
        kKeyHome = 0x147,
        kKeyUp = 0x148,
        kKeyPageUp = 0x149,
        kKeyLeft = 0x14B,
        kKeyRight = 0x14D,
        kKeyEnd = 0x14F,
        kKeyDown = 0x150,
        kKeyPageDown = 0x151,
    };

    // Recomputes the direction after a change of position or angles.
    void Update();
    // Takes the viewport and the base vertical scale from the engine's screen size.
    void FitScreen(float width, float height);
    // The frame's camera: projection, viewport and eye, through the engine.
    void Apply() const;
    // Flies the view with a debug key (a character, or a navigation key's FlyKey): digits set the speed, the
    // arrows and page keys move and turn, '+' and '-' pitch, 'a' and 'd' step aside, 'p' traces where the
    // view is. 0 when the key was used, else the key unchanged.
    int32_t HandleKey(int32_t key);
};
