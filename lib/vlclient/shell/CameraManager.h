// Where the 3D view is rendered from, as the UI controller drives it each frame.
#pragma once

#include "game_engine/core/EulerAngles16.h"
#include "game_engine/core/Vector3d.h"

#include <cstdint>

// Modes: 0 free camera, 1 first person, 2 target view, 3 look-around, 4 chase, 5 chase as driver, 6 chase in
// a gunner seat.
class CameraManager {
public:
    virtual ~CameraManager() = default;

    // Starts following the player's object (observes the object events).
    virtual void Register() = 0;
    // Returns the old mode.
    virtual int32_t SetMode(int32_t mode) = 0;
    virtual int32_t GetMode() = 0;
    // Mode other than first person: the camera is detached from the player's eye.
    virtual bool IsFreeCamera() = 0;
    // A camera key (a character or an extended code 0x147..0x151); 0 when the camera used it.
    virtual int32_t HandleKey(int32_t key) = 0;
    // The player's eye for this frame; a set flag asks for the target view.
    virtual void SetTarget(const Vector3d& eye, const EulerAngles16& angles, bool flag) = 0;
    // One step of the camera that follows a dead player; true once it has settled.
    virtual bool UpdateDeathCamera(float seconds, const Vector3d& eye, const EulerAngles16& angles) = 0;
    // The camera of the current mode; true when it is detached from the player's eye.
    virtual bool GetCamera(Vector3d& position, EulerAngles16& angles) = 0;
    // The player's position kept with the last target.
    virtual Vector3d GetPlayerPosition() = 0;
};
