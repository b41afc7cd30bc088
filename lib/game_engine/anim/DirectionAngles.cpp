// Heading and elevation of a direction in engine angle units.
#include "game_engine/anim/DirectionAngles.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// Normalises a direction, takes elevation from its z and heading from its x and y, and rounds both
// to whole engine units.
EngineAngles DirectionToAngles(const Vector3d& direction)
{
    Vector3d unit = direction;
    unit.NormalizeOrOnes();
    const double toUnits = kEngineAnglesPerTurn / (2.0 * std::numbers::pi);
    // Rounding can leave z slightly above 1, where asin gives NaN.
    const double elevation = std::asin(std::clamp(static_cast<double>(unit.z), -1.0, 1.0));
    const double heading = std::atan2(static_cast<double>(unit.y), static_cast<double>(unit.x));
    EngineAngles angles;
    angles.x = 0;
    angles.y = -static_cast<EngineAngle>(std::lround(elevation * toUnits));
    // The mask wraps negative headings: -4096 becomes 12288. Pitch stays signed.
    angles.z = static_cast<EngineAngle>(std::lround(heading * toUnits)) & kEngineAngleMask;
    return angles;
}
