// Wrapping of integer angles through the radian table.
#include "game_engine/mesh/GeometryConstants.h"

#include "game_engine/core/EngineSinTable.h"

#include <cmath>

namespace {

int32_t Wrap(int32_t angle)
{
    return static_cast<int32_t>(
        std::lround(EngineSinTable::radians[angle & kEngineAngleMask] * RadiansToAngleUnits));
}

} // namespace

void WrapAngles16(int32_t& first, int32_t& second)
{
    first = Wrap(first);
    second = Wrap(second);
}
