// A projected shadow that follows one mesh sequence, as the sequence drives it each frame.
#pragma once

#include "game_engine/core/Quaternion.h"
#include "game_engine/core/Vector3d.h"

// Made by the shadow factory for a sequence whose mesh system the shadow list names; released through it.
class Shadow {
public:
    virtual ~Shadow() = default;
    // Places and draws the shadow for the frame: the time step, the sequence's position and root rotation,
    // and the eye.
    virtual void Update(float t, const Vector3d& position, const Quaternion& rootRotation,
                        const Vector3d& eye) = 0;
};
