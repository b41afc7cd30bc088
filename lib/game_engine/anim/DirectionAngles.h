// A direction turned into engine angles.
#pragma once

#include "game_engine/core/EngineAngle.h"
#include "game_engine/core/Vector3d.h"

// The angles that turn the x axis towards the direction: roll (x) 0, pitch (y) minus the elevation and yaw
// (z) the heading in 0..16383, each the nearest whole unit. A zero direction counts as (1, 1, 1).
EngineAngles DirectionToAngles(const Vector3d& direction);
