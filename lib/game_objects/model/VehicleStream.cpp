// The vehicle part of the object state stream: health, flags, deployment, the auto-target, access and the
// resource level in tenths.
#include "game_objects/definitions/VehicleProperties.h"
#include "game_objects/model/GameObjectEvent.h"
#include "game_objects/model/Vehicle.h"
#include "messages/MessageBitStream.h"

#include <cmath>
#include <cstdint>

namespace {

// The nearest integer (halves to even) in the field's width, saturated at its ends.
uint32_t Rounded(float value, uint32_t max)
{
    // Written as a negated comparison so that NaN also gives 0 and never reaches the integer cast,
    // which is undefined for it.
    if (!(value > 0.0f))
        return 0;
    const float rounded = std::nearbyint(value);
    // Saturating before the cast keeps large values out of the conversion: 70000 in a 16-bit field
    // goes out as 65535.
    return rounded >= static_cast<float>(max) ? max : static_cast<uint32_t>(rounded);
}

} // namespace

// The fields carry no tags, so their order, widths and conditions must match ReadStateFromStream;
// a change on one side alone shifts everything after it.
void Vehicle::WriteStateToStream(MessageBitStream& stream, bool detailed) const
{
    GameObject::WriteStateToStream(stream, detailed);
    if (detailed) {
        stream.WriteShortBits(static_cast<uint16_t>(Rounded(mHealth, 0xFFFF)), 16);
        stream.WriteShortBits(static_cast<uint16_t>(Rounded(mDetailValue, 0xFFFF)), 16);
    } else if (mParent == nullptr) {
        // Health as a share of 255, or 0 when the maximum is 0. With 750 of 1000 the share is
        // 191.25, sent as 191, which the reader turns back into about 749.
        const float fraction = mMaxHealth != 0.0f ? mHealth / mMaxHealth * 255.0f : 0.0f;
        stream.WriteByteBits(static_cast<uint8_t>(Rounded(fraction, 0xFF)), 8);
    }
    stream.WriteFlag(GetOnlyDriverCanMount());
    stream.WriteFlag(IsDeconstructing());
    // Only two values travel: 2 for states 2 and 3, and 1 for the rest, so the reader can't tell 2
    // from 3.
    if (mVehicleProperties->canvehiclebedeployed)
        stream.WriteByteBits(mDeployState == 2 || mDeployState == 3 ? 2 : 1, 8);
    const uint16_t target = GetAutoTargetGuid();
    stream.WriteFlag(target != 0);
    if (target != 0)
        stream.WriteShortBits(target, 16);
    if (HasTrunk())
        stream.WriteByteBits(static_cast<uint8_t>(mTrunkAccess & 0x3), 2);
    stream.WriteByteBits(static_cast<uint8_t>(mMountAccess & 0x3), 2);
    // The mask keeps the low four bits, which hold 0 to 15.
    stream.WriteByteBits(static_cast<uint8_t>(mResourceTenths & 0xF), 4);
}

void Vehicle::ReadStateFromStream(MessageBitStream& stream, bool detailed, bool isChild)
{
    GameObject::ReadStateFromStream(stream, detailed, isChild);
    if (detailed) {
        SetHealth(static_cast<float>(stream.ReadUnsigned(16)));
        mDetailValue = static_cast<float>(stream.ReadUnsigned(16));
    } else if (!isChild) {
        // The factor is 1/255 and undoes the writer's scaling. It uses this object's own
        // mMaxHealth, so that has to be set before the state is read.
        SetHealth(static_cast<float>(stream.ReadUnsigned(8)) * mMaxHealth * 0.003921569f);
    }
    SetOnlyDriverCanMount(stream.ReadFlag());
    SetDeconstructing(stream.ReadFlag());
    // Depends on the definition and not on the stream, so both ends need the same vehicle
    // definition to stay aligned.
    if (mVehicleProperties->canvehiclebedeployed)
        SetDeployState(static_cast<int32_t>(stream.ReadUnsigned(8)));
    // A set bit starts automatic targeting of the guid that follows; a clear one changes nothing.
    if (stream.ReadFlag())
        StartAutoTargeting(static_cast<uint16_t>(stream.ReadUnsigned(16)));
    if (HasTrunk())
        SetTrunkAccess(static_cast<int32_t>(stream.ReadUnsigned(2)));
    SetMountAccess(static_cast<int32_t>(stream.ReadUnsigned(2)));
    SetResourceLevelTenths(static_cast<int32_t>(stream.ReadUnsigned(4)));
}
