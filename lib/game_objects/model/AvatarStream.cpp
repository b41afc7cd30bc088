// The avatar's part of the object state stream (identity, armour, appearance, flags and view; then the
// detailed form's progression, health, certifications, implants, item timers and first-time events, or
// the short form's health fraction, ranks and active implants), its details stream (the held item's slot),
// and the copy of another avatar's state.
#include "game_objects/definitions/CertificationCatalog.h"
#include "game_objects/definitions/CertificationSet.h"
#include "game_objects/definitions/ImplantTable.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/AvatarProgressionTables.h"
#include "game_objects/model/GameObjectEvent.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/ImplantSlots.h"
#include "messages/MessageBitStream.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// Field widths.
constexpr unsigned kArmorTypeBits = 3;
constexpr unsigned kSexBits = 2;
constexpr unsigned kExtraCodeBits = 3;
constexpr unsigned kTrainingModeBits = 3;
constexpr unsigned kGrenadeStateBits = 3;
constexpr unsigned kOutfitTitleBits = 3;
// Five bits hold 0 to 31, enough for battle ranks up to 20; raising kMaxBattleRank past 31 needs a
// wider field at both ends.
constexpr unsigned kBattleRankBits = 5;
constexpr unsigned kCommandRankBits = 3;
constexpr unsigned kActiveImplantCountBits = 2;
constexpr unsigned kShortImplantTypeBits = 4;
constexpr unsigned kHeldSlotBits = 3;
// The stream carries a view angle as its top 8 of 14 bits.
constexpr unsigned kViewAngleShift = 7;
// An empty implant slot, and the held slot field when nothing is held.
constexpr uint32_t kEmptyImplantSlot = 0xFF;
// The largest value of the three-bit field, which leaves 0 to 6 for real slots.
constexpr uint32_t kNothingHeld = 7;
// Counts in 8-bit fields are capped there by the writer.
constexpr size_t kMaxByteCount = 255;
// Byte texts longer than this keep their first characters.
constexpr size_t kMaxNameChars = 127;
// A reader takes no more first-time events than this from one record: each name is interned for good.
constexpr uint32_t kMaxFirstTimeEvents = 4096;
// The fewest bits one record of a counted list can take: an item timer has a one-byte length and a 16-bit
// time; a certification id and a first-time event name at least a byte.
constexpr size_t kMinItemTimerBits = 24;
constexpr size_t kMinByteRecordBits = 8;

// The nearest integer, halves to even, within 0..max (NaN and negatives give 0).
uint32_t Rounded(float value, uint32_t max)
{
    // Written as a negated test because a comparison with NaN is false, which sends NaN here too.
    if (!(value > 0.0f))
        return 0;
    const float rounded = std::nearbyint(value);
    // The cap is tested before the cast, since converting a float too large for the integer type
    // is undefined. With a max of 0xFFFF, 70000 gives 65535; 2.5 gives 2 and 3.5 gives 4.
    return rounded >= static_cast<float>(max) ? max : static_cast<uint32_t>(rounded);
}

// Ends the read as the stream's end would when a count from the wire can't be what the record holds.
void CheckCount(const MessageBitStream& stream, size_t count, size_t minBitsEach)
{
    // Stops an impossible count before any record is read: 200 item timers need at least 4800
    // bits, so a stream with 4000 left throws here. The callers pass counts of at most 4096, so
    // the product can't overflow.
    if (count * minBitsEach > stream.RemainingBits())
        throw BitStream::EBufferUnderflow{};
}

std::string ReadByteName(MessageBitStream& stream)
{
    std::string text;
    stream.ReadStringLimited(text, kMaxNameChars);
    return text;
}

} // namespace

// Field order and widths are the format, and nothing in the stream names a field.
// ReadStateFromStream must take the same fields in the same order, so a change here needs its twin
// there.
void Avatar::WriteStateToStream(MessageBitStream& stream, bool detailed) const
{
    GameObject::WriteStateToStream(stream, detailed);
    stream.WriteWideString(mName);
    stream.WriteBitsMasked(static_cast<uint32_t>(GetArmorType()), kArmorTypeBits);
    stream.WriteBitsMasked(static_cast<uint32_t>(GetArmorSubtype()), kArmorTypeBits);
    stream.WriteBitsMasked(static_cast<uint32_t>(mSex), kSexBits);
    stream.WriteBitsMasked(mFace, 8);
    stream.WriteBitsMasked(static_cast<uint32_t>(mExtraCode), kExtraCodeBits);
    stream.WriteU32(mLinkedValue);
    stream.WriteBitsMasked(static_cast<uint32_t>(mSquadId), 16);
    stream.WriteBitsMasked(static_cast<uint32_t>(mServerValue), 16);
    stream.WriteU32(static_cast<uint32_t>(mOutfitId));
    stream.WriteWideString(mOutfitName);
    stream.WriteBitsMasked(static_cast<uint32_t>(mOutfitDecal), 8);
    stream.WriteBitsMasked(static_cast<uint32_t>(GetTrainingMode()), kTrainingModeBits);
    // Present only for a destroyed avatar. The reader decides by its own IsDestroyed() whether to
    // take this flag, so both ends must agree by this point or the fields after it shift.
    if (IsDestroyed())
        stream.WriteFlag((mAvatarFlags & kAvatarReleased) != 0);
    stream.WriteFlag((mAvatarFlags & kAvatarCapacitorShield) != 0);
    // Anchoring and anchored go out as one flag; a reader passes it to SetAnchored and can't tell
    // the two apart.
    stream.WriteFlag((mAvatarFlags & (kAvatarAnchoring | kAvatarAnchored)) != 0);
    stream.WriteFlag((mAvatarFlags & kAvatarCloakingSuppressed) != 0);
    // The low 7 bits are lost: 1000 is sent as 7 and comes back as 896.
    stream.WriteSigned(mViewAngles.y >> kViewAngleShift, 8);
    stream.WriteSigned(mViewAngles.z >> kViewAngleShift, 8);
    stream.WriteBitsMasked(static_cast<uint32_t>(mSquadSearchActive), 8);
    stream.WriteBitsMasked(static_cast<uint32_t>(mGrenadeState), kGrenadeStateBits);
    if (detailed)
        WriteDetailedState(stream);
    else
        WriteShortState(stream);
}

void Avatar::WriteDetailedState(MessageBitStream& stream) const
{
    stream.WriteU32(mBattleExperience);
    stream.WriteU32(mCommandExperience);
    stream.WriteFloat(mGriefPoints);
    stream.WriteFloat(GetEquipmentLockRemaining());
    stream.WriteU16(static_cast<uint16_t>(Rounded(mMaxHealth, 0xFFFF)));
    stream.WriteU16(static_cast<uint16_t>(Rounded(mHealth, 0xFFFF)));
    stream.WriteU16(static_cast<uint16_t>(Rounded(GetArmor(), 0xFFFF)));
    stream.WriteU16(static_cast<uint16_t>(Rounded(mStamina, 0xFFFF)));
    stream.WriteGuid(mControlledVehicle != nullptr ? mControlledVehicle->mGuid : 0);
    stream.WriteBitsMasked(static_cast<uint32_t>(mOutfitTitle), kOutfitTitleBits);
    stream.WriteU32(static_cast<uint32_t>(mOutfitPoints));
    stream.WriteBitsMasked(static_cast<uint32_t>(mCertificationPoints), 8);

    static const std::vector<InternedName> kNoNames;
    const std::vector<InternedName>& certifications =
        mCertifications != nullptr ? mCertifications->GetNames() : kNoNames;
    // The same capped count is written and looped over. An uncapped loop would send more records
    // than the one-byte count announces.
    const size_t certificationCount = std::min(certifications.size(), kMaxByteCount);
    stream.WriteU8(static_cast<uint8_t>(certificationCount));
    for (size_t i = 0; i < certificationCount; ++i)
        stream.WriteBitsMasked(static_cast<uint32_t>(GetCertificationId(certifications[i])), 8);

    const bool neutralizing = IsNeutralizing();
    stream.WriteFlag(neutralizing);
    if (neutralizing) {
        stream.WriteBitsMasked(static_cast<uint32_t>(GetCertificationId(mNeutralizeName)), 8);
        stream.WriteU32(GetNeutralizeRemaining());
    }

    // No slot count is sent. Writer and reader both walk up from slot 0 until IsUnlockedSlot
    // fails, so they must have the same slots unlocked, or the reader takes the item timers for
    // implants or the reverse.
    for (int32_t slot = 0; IsUnlockedSlot(slot); ++slot) {
        const int32_t type = mImplants != nullptr ? mImplants->GetImplantType(slot) : kNoImplant;
        if (type == kNoImplant) {
            stream.WriteU8(static_cast<uint8_t>(kEmptyImplantSlot));
            continue;
        }
        stream.WriteBitsMasked(static_cast<uint32_t>(type), 8);
        const bool enabled = mImplants->IsSlotEnabled(slot);
        // This flag chooses what follows: one more flag for an enabled slot, a whole byte for a
        // disabled one.
        stream.WriteFlag(enabled);
        if (enabled)
            stream.WriteFlag(mImplants->IsSlotActive(slot));
        else
            stream.WriteU8(0); // the initialisation progress, which readers ignore
    }

    // Only the timers still running, as many as the count field holds.
    const uint32_t now = SecondsNow();
    // Gathered first, because the count precedes the records. The pointers stay valid since
    // nothing here changes mItemTimers.
    std::vector<const ItemTimer*> running;
    for (const ItemTimer& timer : mItemTimers) {
        // The comparison also keeps the unsigned subtraction below from wrapping.
        if (timer.expiry > now && running.size() < kMaxByteCount)
            running.push_back(&timer);
    }
    stream.WriteU8(static_cast<uint8_t>(running.size()));
    for (const ItemTimer* timer : running) {
        stream.WriteString(timer->name.Text());
        // The time left is sent, not the expiry, so the two clocks needn't agree: expiry 1300 at
        // second 1000 goes out as 300, and a reader at second 5000 stores 5300.
        stream.WriteBitsMasked(timer->expiry - now, 16);
    }

    stream.WriteU32(static_cast<uint32_t>(mFirstTimeEvents.size()));
    for (const InternedName& name : mFirstTimeEvents)
        stream.WriteString(name.Text());
}

void Avatar::WriteShortState(MessageBitStream& stream) const
{
    // An avatar with a parent sends no health. The reader goes by its isChild argument instead,
    // which must match, or the ranks are read from the wrong bits.
    if (mParent == nullptr) {
        // 75 of 100 health gives 191.25 and is sent as 191, which a reader with the same maximum
        // turns into about 74.9. The test for 0 avoids the division.
        const float fraction = mMaxHealth != 0.0f ? mHealth / mMaxHealth * 255.0f : 0.0f;
        stream.WriteU8(static_cast<uint8_t>(Rounded(fraction, 0xFF)));
    }
    // Only the rank is sent. With the built-in table, 5000 experience goes out as rank 3, and the
    // reader stores 3000, the threshold of that rank.
    stream.WriteBitsMasked(GetBattleRankFromExperience(mBattleExperience), kBattleRankBits);
    stream.WriteBitsMasked(GetCommandRankFromExperience(mCommandExperience), kCommandRankBits);
    std::vector<int32_t> activeTypes;
    for (int32_t slot = 0; IsUnlockedSlot(slot) && mImplants != nullptr; ++slot) {
        if (mImplants->GetImplantType(slot) != kNoImplant && mImplants->IsSlotActive(slot))
            activeTypes.push_back(mImplants->GetImplantType(slot));
    }
    stream.WriteBitsMasked(static_cast<uint32_t>(activeTypes.size()), kActiveImplantCountBits);
    for (int32_t type : activeTypes)
        stream.WriteBitsMasked(static_cast<uint32_t>(type), kShortImplantTypeBits);
}

// Values take effect as they are read, so a read that throws midway leaves the earlier fields
// changed.
void Avatar::ReadStateFromStream(MessageBitStream& stream, bool detailed, bool isChild)
{
    GameObject::ReadStateFromStream(stream, detailed, isChild);
    std::u16string text;
    stream.ReadWideString(text);
    SetName(text);
    // Both values go into locals first, because C++ doesn't fix the order in which a call's
    // arguments are evaluated and the type comes first in the stream. The view angles below are
    // read apart for the same reason.
    const int32_t armorType = static_cast<int32_t>(stream.ReadUnsigned(kArmorTypeBits));
    const int32_t armorSubtype = static_cast<int32_t>(stream.ReadUnsigned(kArmorTypeBits));
    SetArmorTypeFromServer(armorType, armorSubtype);
    SetSex(static_cast<int32_t>(stream.ReadUnsigned(kSexBits)));
    SetFace(stream.ReadUnsigned(8));
    SetExtraCode(static_cast<int32_t>(stream.ReadUnsigned(kExtraCodeBits)));
    SetLinkedValue(stream.ReadU32());
    SetSquadId(static_cast<int32_t>(stream.ReadUnsigned(16)));
    SetServerValue(static_cast<int32_t>(stream.ReadUnsigned(16)));
    SetOutfitId(stream.ReadS32());
    text.clear();
    stream.ReadWideString(text);
    SetOutfitName(text);
    SetOutfitDecal(static_cast<int32_t>(stream.ReadUnsigned(8)));
    SetTrainingMode(static_cast<int32_t>(stream.ReadUnsigned(kTrainingModeBits)));
    if (IsDestroyed())
        SetReleased(stream.ReadFlag());
    SetCapacitorShield(stream.ReadFlag());
    SetAnchored(stream.ReadFlag());
    SetCloakingSuppressed(stream.ReadFlag());
    const int32_t pitch = static_cast<int32_t>(stream.ReadUnsigned(8)) << kViewAngleShift;
    const int32_t turn = static_cast<int32_t>(stream.ReadUnsigned(8)) << kViewAngleShift;
    SetViewAngles(0, pitch, turn);
    mSquadSearchActive = static_cast<int32_t>(stream.ReadUnsigned(8));
    SetGrenadeState(static_cast<int32_t>(stream.ReadUnsigned(kGrenadeStateBits)));
    if (detailed)
        ReadDetailedState(stream);
    else
        ReadShortState(stream, isChild);
}

void Avatar::ReadDetailedState(MessageBitStream& stream)
{
    SetBattleExperience(stream.ReadU32());
    SetCommandExperience(stream.ReadU32());
    SetGriefPoints(stream.ReadFloat("griefPoints"));
    SetEquipmentLockTime(stream.ReadFloat("equipmentLockTime"));
    SetMaxHealth(static_cast<float>(stream.ReadU16()));
    SetHealth(static_cast<float>(stream.ReadU16()));
    SetArmor(static_cast<float>(stream.ReadU16()));
    SetStamina(static_cast<float>(stream.ReadU16()));
    const uint16_t vehicleGuid = stream.ReadGuid();
    // The GUID's bits are consumed either way. A zero GUID, or one that names no vehicle here,
    // leaves the controlled vehicle as it was.
    if (vehicleGuid != 0 && mManager != nullptr) {
        if (GameObject* vehicle = mManager->GetObjectIfKindOf(vehicleGuid, kGameObjectTypeVehicle))
            SetControlledVehicle(vehicle);
    }
    SetOutfitTitle(static_cast<int32_t>(stream.ReadUnsigned(kOutfitTitleBits)));
    SetOutfitPoints(stream.ReadS32());
    SetCertificationPoints(static_cast<int32_t>(stream.ReadU8()));

    const uint32_t certificationCount = stream.ReadU8();
    // Checked before the loop, so a count the stream can't back adds no certification at all.
    CheckCount(stream, certificationCount, kMinByteRecordBits);
    for (uint32_t i = 0; i < certificationCount; ++i) {
        // An id that names no certification gives "null", which the set refuses.
        AddCertification(GetCertificationName(static_cast<int32_t>(stream.ReadU8())));
    }

    if (stream.ReadFlag()) {
        const InternedName name = GetCertificationName(static_cast<int32_t>(stream.ReadU8()));
        StartNeutralizeTimer(name, stream.ReadU32());
    }

    for (int32_t slot = 0; IsUnlockedSlot(slot); ++slot) {
        const uint32_t type = stream.ReadU8();
        if (type == kEmptyImplantSlot)
            continue;
        SetImplant(slot, static_cast<int32_t>(type));
        if (stream.ReadFlag()) {
            SetImplantEnabled(slot, true);
            SetImplantActive(slot, stream.ReadFlag());
        } else {
            stream.ReadU8(); // the initialisation progress
        }
    }

    const uint32_t now = SecondsNow();
    const uint32_t timerCount = stream.ReadU8();
    CheckCount(stream, timerCount, kMinItemTimerBits);
    for (uint32_t i = 0; i < timerCount; ++i) {
        const std::string name = ReadByteName(stream);
        const uint32_t left = stream.ReadU16();
        SetItemTimer(InternedName(name.c_str()), now + left);
    }

    const uint32_t eventCount = stream.ReadU32();
    // The cap and the check on remaining bits are both needed: 5000 events stop here even in a
    // stream long enough to hold them.
    if (eventCount > kMaxFirstTimeEvents)
        throw BitStream::EBufferUnderflow{};
    CheckCount(stream, eventCount, kMinByteRecordBits);
    for (uint32_t i = 0; i < eventCount; ++i)
        MarkXpEventSeen(InternedName(ReadByteName(stream).c_str()));
}

void Avatar::ReadShortState(MessageBitStream& stream, bool isChild)
{
    if (!isChild)
        SetHealth(mMaxHealth * static_cast<float>(stream.ReadU8()) / 255.0f);
    // A rank the field can hold but the table lacks, such as 25, yields the threshold of rank 20.
    SetBattleExperience(GetBattleRankThreshold(stream.ReadUnsigned(kBattleRankBits)));
    SetCommandExperience(GetCommandRankThreshold(stream.ReadUnsigned(kCommandRankBits)));
    // Other players' active implants are announced, not kept.
    const uint32_t activeCount = stream.ReadUnsigned(kActiveImplantCountBits);
    for (uint32_t i = 0; i < activeCount; ++i) {
        const int32_t type = static_cast<int32_t>(stream.ReadUnsigned(kShortImplantTypeBits));
        RaiseEvent(ImplantEvent(this, kEventImplantActiveChanged, 0, type, true));
    }
}

void Avatar::WriteDetailsToStream(MessageBitStream& stream, bool detailed) const
{
    GameObject::WriteDetailsToStream(stream, detailed);
    stream.WriteBitsMasked(mHeldObject != nullptr ? mHeldObject->mSlotIndex : kNothingHeld, kHeldSlotBits);
}

// The slot number is resolved among this avatar's children, so the held object must already be
// attached in that slot. An empty slot or a child of another kind leaves the held object
// unchanged.
void Avatar::ReadDetailsFromStream(MessageBitStream& stream, bool detailed, bool isChild)
{
    GameObject::ReadDetailsFromStream(stream, detailed, isChild);
    const uint32_t slot = stream.ReadUnsigned(kHeldSlotBits);
    if (slot == kNothingHeld)
        return;
    GameObject* child = GetChildAt(slot);
    if (child != nullptr && child->IsKindOf(kGameObjectTypeInventoryObject))
        SetHeldObject(child);
}

// The same type and subtype again do nothing, so repeated state updates don't rebuild the armour.
// A real change also ends an anchored state; in ReadStateFromStream the anchored flag comes later
// in the stream and has the last word.
void Avatar::SetArmorTypeFromServer(int32_t type, int32_t subtype)
{
    if (type == mArmorType && subtype == mArmorSubtype)
        return;
    mArmorType = type;
    mArmorSubtype = subtype;
    RebuildArmor();
    if ((mAvatarFlags & kAvatarAnchored) != 0)
        SetAnchored(false);
}

void Avatar::SetExtraCode(int32_t code)
{
    if (code == mExtraCode)
        return;
    mExtraCode = code;
    RaiseEvent(kEventExtraCodeChanged);
}

// The event goes out last, after the flag is set and cloaking has been stopped, so observers see
// the finished change. Setting the current value again raises nothing.
void Avatar::SetCloakingSuppressed(bool suppressed)
{
    if (suppressed == ((mAvatarFlags & kAvatarCloakingSuppressed) != 0))
        return;
    if (suppressed) {
        mAvatarFlags |= kAvatarCloakingSuppressed;
        StopCloaking();
    } else {
        mAvatarFlags &= ~kAvatarCloakingSuppressed;
    }
    RaiseEvent(kEventCloakingSuppressedChanged);
}

// Copies onto an avatar that may already have content: certifications, implants and first-time
// events are added to what is here, and this method clears none of them first. Health, stamina,
// item timers and view angles are left alone.
void Avatar::CopyAvatarState(const Avatar& other)
{
    SetName(other.mName);
    SetSex(other.mSex);
    SetArmorTypeFromServer(other.GetArmorType(), other.GetArmorSubtype());
    SetFace(other.mFace);
    SetExtraCode(other.mExtraCode);

    SetEmpire(other.mEmpire);
    SetBattleExperience(other.mBattleExperience);
    SetCommandExperience(other.mCommandExperience);
    // A negative count is copied as 0.
    SetCertificationPoints(std::max(other.mCertificationPoints, 0));
    SetGriefPoints(other.mGriefPoints);
    SetEquipmentLockTime(other.GetEquipmentLockRemaining());
    // Set ahead of the implants put into those slots further down.
    SetImplantSlotCount(other.mImplantSlotCount);

    SetSquadId(other.mSquadId);
    SetOutfitId(other.mOutfitId);
    SetOutfitName(other.mOutfitName);
    SetOutfitTitle(other.mOutfitTitle);
    SetOutfitPoints(other.mOutfitPoints);
    SetOutfitDecal(other.mOutfitDecal);
    SetTrainingMode(other.GetTrainingMode());

    if (other.IsNeutralizing())
        StartNeutralizeTimer(other.mNeutralizeName, other.GetNeutralizeRemaining());

    for (int32_t i = 0; i < kShortcutCount; ++i)
        SetShortcut(other.mShortcuts[static_cast<size_t>(i)], i);
    if (other.mCertifications != nullptr) {
        for (const InternedName& name : other.mCertifications->GetNames())
            AddCertification(name);
    }
    // Only implant types are copied; whether a slot is enabled or active is not. Empty slots are
    // skipped, so an implant already here stays.
    for (int32_t slot = 0; other.IsUnlockedSlot(slot) && other.mImplants != nullptr; ++slot) {
        const int32_t type = other.mImplants->GetImplantType(slot);
        if (type != kNoImplant)
            SetImplant(slot, type);
    }
    for (const InternedName& name : other.mFirstTimeEvents)
        MarkXpEventSeen(name);

    for (int32_t i = 0; i < kFavoriteCount; ++i) {
        const Favorite& favorite = other.mFavorites[static_cast<size_t>(i)];
        SetFavorite(i, favorite.name, favorite.contents, favorite.armorType, favorite.armorSubtype);
    }
    // An index outside the favourites leaves this avatar's own default in place.
    if (other.mDefaultFavorite >= 0 && other.mDefaultFavorite < kFavoriteCount)
        mDefaultFavorite = other.mDefaultFavorite;
}
