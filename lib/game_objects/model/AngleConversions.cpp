// Direction, angle and quaternion conversions.
#include "game_objects/model/AngleConversions.h"

#include "utils/SinCosTables.h"

#include <cmath>

namespace {

// Round to nearest, ties to even; a value that is not a number gives 0.
int32_t RoundAngle(double value)
{
    const double rounded = std::nearbyint(value);
    // Only NaN differs from itself; the test keeps it from the cast to int32_t, which is undefined
    // for NaN.
    return rounded == rounded ? static_cast<int32_t>(rounded) : 0;
}

} // namespace

EulerAngles16 DirectionToAngles16(const Vector3d& direction)
{
    const float length = direction.Length();
    if (!(length > 0.0f))
        return EulerAngles16{};
    const float x = direction.x / length;
    const float y = direction.y / length;
    const float z = direction.z / length;
    EulerAngles16 angles;
    // Rounding can push z slightly past 1, where asin gives NaN, hence the clamp. Straight up
    // gives -4096, as pitch is not masked.
    angles.y = RoundAngle(std::asin(std::fmax(-1.0f, std::fmin(1.0f, z))) * -kAngleUnitsPerRadian);
    // The mask wraps a negative yaw into one turn: along -y, -4096 becomes 12288.
    angles.z = RoundAngle(std::atan2(y, x) * kAngleUnitsPerRadian) & 0x3FFF;
    return angles;
}

Quaternion AnglesToQuaternion(const EulerAngles16& angles)
{
    // The quaternion's terms use half of each angle. The mask keeps negative halves inside the
    // table: -4096 / 2 = -2048 becomes entry 14336.
    const auto half = [](int32_t angle) { return static_cast<size_t>((angle / 2) & SinCosTables::kMask); };
    const float sa = SinCosTables::sine[half(angles.x)];
    const float ca = SinCosTables::cosine[half(angles.x)];
    const float sb = SinCosTables::sine[half(angles.y)];
    const float cb = SinCosTables::cosine[half(angles.y)];
    const float sc = SinCosTables::sine[half(angles.z)];
    const float cc = SinCosTables::cosine[half(angles.z)];
    return Quaternion{sa * cb * cc - ca * sb * sc, ca * sb * cc + sa * cb * sc, ca * cb * sc - sa * sb * cc,
                      ca * cb * cc + sa * sb * sc};
}
