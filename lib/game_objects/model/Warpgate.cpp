// The warpgate's zone tests, use events and link value.
#include "game_objects/model/Warpgate.h"

#include "game_objects/definitions/GameObjectProperties.h"
#include "game_objects/definitions/ValueParsers.h"
#include "game_objects/model/GameObjectEvent.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

// The number a raw value starts with, when it has one.
void ReadRawFloat(const GameObjectProperties& properties, const char* key, float& target)
{
    // A missing key leaves the target alone, so the member's default from the class stands.
    std::string text;
    if (properties.GetValueString(InternedName(key), text))
        ParseFloat(text.c_str(), target);
}

// Tests an upright cylinder around the center that reaches height + margin both above and below
// it. Distances are compared squared, which saves a root: with radius 10 and margin 2, a point 12
// away gives 144 <= 144 and counts as inside.
bool WithinZone(const Vector3d& center, const Vector3d& point, float radius, float height, float margin)
{
    const float dx = point.x - center.x;
    const float dy = point.y - center.y;
    const float reach = radius + margin;
    return dx * dx + dy * dy <= reach * reach && std::fabs(point.z - center.z) <= height + margin;
}

} // namespace

Warpgate::Warpgate(GameObjectProperties* properties, uint16_t guid) : MapObject(properties, guid)
{
}

Warpgate::~Warpgate() = default;

bool Warpgate::Initialize()
{
    ReadRawFloat(*mProperties, "warp_zone_radius", mWarpZoneRadius);
    ReadRawFloat(*mProperties, "warp_zone_height", mWarpZoneHeight);
    ReadRawFloat(*mProperties, "spawn_radius_min", mSpawnRadiusMin);
    ReadRawFloat(*mProperties, "spawn_radius_max", mSpawnRadiusMax);
    ReadRawFloat(*mProperties, "wrp_barrier_radius", mBarrierRadius);
    std::string text;
    if (mProperties->GetValueString(InternedName("wrp_barrier_offset"), text)) {
        std::vector<float> offset;
        ParseFloatList(text.c_str(), offset);
        // A list of fewer than three numbers is ignored as a whole, so the default offset is never
        // partly overwritten.
        if (offset.size() >= 3)
            mBarrierOffset = {offset[0], offset[1], offset[2]};
    }
    mProperties->GetValue(InternedName("wrp_barrier_physics"), mBarrierPhysics);
    return MapObject::Initialize();
}

bool Warpgate::IsKindOf(GameObjectTypeId type) const
{
    return type == kGameObjectTypeWarpgate || MapObject::IsKindOf(type);
}

// Needs a non-null object. The first failed test decides the answer, so an object that is both of
// another empire and too far away gets kUseOtherEmpire.
int32_t Warpgate::CheckUse(GameObject* object, float margin) const
{
    GameObject* container = object->GetRootParent();
    // An object inside something passes only as the controller of its outermost container; others
    // inside it are turned away.
    if (container != object && container->mController != object)
        return kUseInsideContainer;
    // A warpgate without an empire skips this test and takes objects of any empire.
    if (mEmpire != kEmpireNone && object->mEmpire != mEmpire)
        return kUseOtherEmpire;
    if (!WithinZone(mPosition, object->mPosition, mWarpZoneRadius, mWarpZoneHeight, margin))
        return kUseOutOfRange;
    return kUsable;
}

bool Warpgate::IsInside(const Vector3d& point, float margin) const
{
    // The same zone as in CheckUse, without the container and empire tests.
    return WithinZone(mPosition, point, mWarpZoneRadius, mWarpZoneHeight, margin);
}

void Warpgate::NotifyUsed(GameObject* object)
{
    RaiseEvent(RelatedObjectEvent(this, kEventWarpgateUsed, object));
    // With a null object the warpgate's own event is still raised, and only the second one is left
    // out.
    if (object != nullptr)
        object->RaiseEvent(RelatedObjectEvent(object, kEventWarpgateEntered, this));
}

void Warpgate::SetLinkValue(int32_t value)
{
    // Setting the current value again raises nothing, so listeners hear of real changes only.
    if (value == mLinkValue)
        return;
    mLinkValue = value;
    RaiseEvent(kEventWarpgateLinkValueChanged);
}
