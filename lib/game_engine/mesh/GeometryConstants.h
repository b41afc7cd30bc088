// The geometry library's angle constants, its identity matrix and the wrapping of integer angles.
#pragma once

#include "game_engine/core/EngineAngle.h"
#include "game_engine/core/Matrix.h"

#include <cstdint>

// Engine angles have 16384 units to a full turn.
inline constexpr float AngleUnitsToRadians = kEngineAngleToRadians; // 2 pi / 16384
inline constexpr float RadiansToAngleUnits = kRadiansToEngineAngle; // 16384 / (2 pi)
inline constexpr float DegreesToAngleUnits = 45.511112f;            // 16384 / 360

inline constexpr Matrix IdentityMatrix = {
    {{1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}}};

// Reduces each angle to 0..16383 through the engine's radian table (which must be built).
void WrapAngles16(int32_t& first, int32_t& second);
