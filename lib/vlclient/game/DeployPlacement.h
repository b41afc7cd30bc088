// The spot the placement check last found for the held deployable: where a throw asks the server to put it.
#pragma once

#include "game_engine/core/EulerAngles16.h"
#include "game_engine/core/Vector3d.h"

struct DeployPlacement {
    Vector3d rayStart;
    Vector3d position;
    // (0, pitch, yaw) of the surface the object stands on.
    EulerAngles16 angles;
    // At least 1.
    float radius = 1.0f;
};
