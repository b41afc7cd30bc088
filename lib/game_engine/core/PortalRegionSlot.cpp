// The expiry of a remembered portal region.
#include "game_engine/core/PortalRegionSlot.h"

bool PortalRegionSlot::ExpireIfMoved(const Vector3d& at)
{
    if (code == kEmpty)
        return true;
    const float dx = position.x - at.x;
    const float dy = position.y - at.y;
    if (dx * dx + dy * dy < kExpiryDistanceSquared)
        return false;
    code = kEmpty;
    return true;
}
