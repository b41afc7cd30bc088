// Integer angles of 16384 units a turn, and the constants that convert them to and from radians.
#pragma once

#include <cstdint>

// One full turn is 16384 units, a quarter turn 4096.
using EngineAngle = int32_t;

constexpr int32_t kEngineAnglesPerTurn = 16384;
constexpr int32_t kEngineAngleMask = kEngineAnglesPerTurn - 1;
// The floats nearest 16384 / 2 pi and 2 pi / 16384.
constexpr float kRadiansToEngineAngle = 2607.594482421875f;
constexpr float kEngineAngleToRadians = 0.0003834952076431364f;

// A rotation as three angles: about the fixed x axis first, then y, then z.
struct EngineAngles {
    EngineAngle x = 0;
    EngineAngle y = 0;
    EngineAngle z = 0;
};
