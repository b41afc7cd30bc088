// The vehicle creation pad and its kill box.
#include "game_objects/model/VehicleCreationPad.h"

#include "game_engine/core/EulerAngles16.h"
#include "game_engine/core/Matrix.h"
#include "game_objects/definitions/GameObjectProperties.h"
#include "game_objects/definitions/ValueParsers.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// Radians to 1/16384 turns.
constexpr double kAngleUnitsPerRadian = 2607.5945;
// In those units these are 180, 360 and 90 degrees.
constexpr int32_t kHalfTurn = 8192;
constexpr int32_t kTurn = 16384;
constexpr int32_t kQuarterTurn = 4096;

} // namespace

VehicleCreationPad::VehicleCreationPad(GameObjectProperties* properties, uint16_t guid)
    : MapObject(properties, guid)
{
}

VehicleCreationPad::~VehicleCreationPad() = default;

bool VehicleCreationPad::Initialize()
{
    const bool initialized = MapObject::Initialize();
    // A missing key leaves the default from the header (3, 3 and 2). It doesn't count as a failure
    // either: the result is the base's alone.
    ReadRawNumber("desired_anim_open_duration", mOpenDuration);
    ReadRawNumber("desired_anim_close_duration", mCloseDuration);
    ReadRawNumber("vehiclecreationzoffset", mCreationZOffset);
    return initialized;
}

bool VehicleCreationPad::IsKindOf(GameObjectTypeId type) const
{
    return type == kGameObjectTypeVehicleCreationPad || MapObject::IsKindOf(type);
}

bool VehicleCreationPad::IsDestructible() const
{
    return false;
}

bool VehicleCreationPad::ReadRawNumber(const char* key, float& value) const
{
    std::string text;
    if (!mProperties->GetValueString(InternedName(key), text))
        return false;
    return ParseDouble(text.c_str(), value);
}

void VehicleCreationPad::BuildKillBox()
{
    // Read into locals first, so that when only one of the two values can be read neither member
    // changes and the extents still fit the corners last built.
    float x = mKillExtentX;
    float y = mKillExtentY;
    if (!ReadRawNumber("kill_extents_x", x) || !ReadRawNumber("kill_extents_y", y))
        return;
    mKillExtentX = x;
    mKillExtentY = y;
    Matrix rotation;
    MatrixFromAngles16(rotation, mOrientation);
    // The corners run round the rectangle, so edges 0 and 2 have length x and edges 1 and 3 length
    // y. IsInKillBox picks its edge lengths by this order.
    const Vector3d offsets[4] = {
        {-x / 2, -y / 2, 0.0f}, {x / 2, -y / 2, 0.0f}, {x / 2, y / 2, 0.0f}, {-x / 2, y / 2, 0.0f}};
    const float height = mPosition.z + mCreationZOffset;
    for (size_t k = 0; k < mKillBoxCorners.size(); ++k) {
        Vector3d turned;
        rotation.TransformNormal(offsets[k], turned);
        // The turned z is dropped, which keeps the box level even on a tilted pad.
        mKillBoxCorners[k] = {turned.x + mPosition.x, turned.y + mPosition.y, height};
    }
}

bool VehicleCreationPad::IsInKillBox(const Vector3d& point) const
{
    const float boxZ = mKillBoxCorners[0].z;
    const float dz = point.z - boxZ;
    if (dz < -kKillBoxHalfHeight || dz > kKillBoxHalfHeight)
        return false;
    const Vector3d center{mPosition.x, mPosition.y, mPosition.z + mCreationZOffset};
    // A quick refusal that cuts nothing off the rectangle: half its diagonal is always shorter
    // than its longer side. For sides 10 and 6 that is 5.83 against a reach of 10.
    const float reach = std::max(mKillExtentX, mKillExtentY);
    if (point.DistanceSquared(center) > reach * reach)
        return false;

    const Vector3d level{point.x, point.y, boxZ};
    Vector3d toPoint[4];
    float lengths[4];
    for (size_t k = 0; k < 4; ++k) {
        const Vector3d& corner = mKillBoxCorners[k];
        toPoint[k] = {level.x - corner.x, level.y - corner.y, level.z - corner.z};
        lengths[k] = std::sqrt(toPoint[k].x * toPoint[k].x + toPoint[k].y * toPoint[k].y +
                               toPoint[k].z * toPoint[k].z);
    }
    // This also keeps the lengths used as divisors below above zero.
    for (float length : lengths) {
        if (length <= kCornerTolerance)
            return true;
    }
    // The angles divide by the extents: a box without area holds nothing beyond its corners.
    if (!(mKillExtentX > 0.0f) || !(mKillExtentY > 0.0f))
        return false;

    // A point is inside when, at each corner, it lies within 90 degrees of the edge to the next
    // corner. With sides 10 and 6, unturned and centred on 0, the point (6, 0) fails at corner (5,
    // 3): the edge is (-10, 0), the way to the point (1, -3), the cosine -0.316 and the angle
    // about 4935, over 4096.
    for (size_t k = 0; k < 4; ++k) {
        const Vector3d& corner = mKillBoxCorners[k];
        const Vector3d& next = mKillBoxCorners[(k + 1) % 4];
        const Vector3d edge{next.x - corner.x, next.y - corner.y, next.z - corner.z};
        const float nominal = k % 2 == 0 ? mKillExtentX : mKillExtentY;
        const float dot = toPoint[k].x * edge.x + toPoint[k].y * edge.y + toPoint[k].z * edge.z;
        // Rounding can push the quotient just past 1, for which acos has no result.
        const double cosine = std::clamp(static_cast<double>(dot) / (lengths[k] * nominal), -1.0, 1.0);
        int32_t angle = static_cast<int32_t>(std::nearbyint(std::acos(cosine) * kAngleUnitsPerRadian));
        if (angle > kHalfTurn)
            angle -= kTurn;
        if (angle < 0 || angle > kQuarterTurn)
            return false;
    }
    return true;
}
