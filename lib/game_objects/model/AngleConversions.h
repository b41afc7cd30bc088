// Conversions between directions, integer angles (16384 units a turn) and quaternions that aiming and flying
// objects share.
#pragma once

#include "game_engine/core/EulerAngles16.h"
#include "game_engine/core/Quaternion.h"
#include "game_engine/core/Vector3d.h"

// Angle units per radian.
inline constexpr double kAngleUnitsPerRadian = 2607.5945;

// The angles that point along the direction: roll 0; pitch from the rise (positive downwards) and yaw about
// z masked to 14 bits, both rounded to the nearest unit, ties to even. A zero vector gives all 0.
EulerAngles16 DirectionToAngles16(const Vector3d& direction);
// The rotation of the angles from the application's sine and cosine tables at half of each angle (entry
// (angle / 2) & 16383, the division truncating towards zero); the inverse of QuaternionToAngles16.
Quaternion AnglesToQuaternion(const EulerAngles16& angles);
