// What the crosshair and the lock-on ask of the client objects and of their manager: the cone query around
// the camera's view, and three values of one client object.
#pragma once

#include "game_engine/core/EulerAngles16.h"
#include "game_engine/core/Vector3d.h"

#include <cstdint>
#include <vector>

class ClientGameObject;

class CrosshairObjectQueries {
public:
    virtual ~CrosshairObjectQueries() = default;

    // Appends the client objects within the range of the position whose sphere centre lies within the half
    // angle (degrees) of the angles' forward axis; destroyed objects are left out.
    virtual void FindObjectsInCone(const Vector3d& position, const EulerAngles16& angles,
                                   float halfAngleDegrees, float range,
                                   std::vector<ClientGameObject*>& out) = 0;
    // The farthest distance at which the object's name may be inspected.
    virtual float GetMaxInspectDistance(ClientGameObject& object) = 0;
    // Whether the object's definition lets its name be shown.
    virtual bool IsNameVisible(ClientGameObject& object) = 0;
    // The application clock's milliseconds when the object's last state arrived from the server.
    virtual uint32_t GetStateTimeMs(ClientGameObject& object) = 0;
};
