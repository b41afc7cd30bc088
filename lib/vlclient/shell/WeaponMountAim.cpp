// The deviation of a mounted weapon from its gunner's aim.
#include "vlclient/shell/WeaponMountAim.h"

namespace {

constexpr int32_t kMask = 0x3FFF;

// One turn added or taken away when the angle is more than half a turn.
float Wrapped(float degrees)
{
    if (degrees > 180.0f || degrees < -180.0f)
        degrees += degrees < 0.0f ? 360.0f : -360.0f;
    return degrees;
}

} // namespace

void WeaponMountAim::Deviation(int32_t vehicleAngle, float& horizontal, float& vertical) const
{
    const int32_t turretHorizontal = (horizontalFromSecond ? turret[1] : -turret[0]) & kMask;
    int32_t turretVertical = turret[2];
    if (pitchFollowsVehicle)
        turretVertical += vehicleAngle;
    turretVertical &= kMask;
    horizontal = Wrapped(static_cast<float>(turretHorizontal - (aimHorizontal & kMask)) * kDegreesPerUnit);
    vertical = Wrapped(static_cast<float>((aimVertical & kMask) - turretVertical) * kDegreesPerUnit);
}
