// The HUD's tracking of the player: the objects it follows, the object events it turns into status
// refreshes, award and grief texts, and the status refreshers.
#include "vlclient/hud/HUD.h"

#include "game_objects/definitions/ClientGameObjectProperties.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/AvatarProgressionTables.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectEvent.h"
#include "game_objects/model/GameObjectState.h"
#include "game_objects/model/GameObjectTypes.h"
#include "game_objects/model/Vehicle.h"
#include "game_objects/model/WeaponMountPoint.h"
#include "ui/core/UIWidget.h"
#include "vlclient/frontend/GameObjectServices.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/hud/HUDActiveItems.h"
#include "vlclient/hud/HUDGriefIndicator.h"
#include "vlclient/hud/HUDRankPopup.h"
#include "vlclient/hud/HUDSoldierStatus.h"
#include "vlclient/shell/VorlaneUI.h"
#include "vlclient/social/HUDChat.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// The events observed on each tracked object, in the order they are registered.
constexpr std::initializer_list<int32_t> kPlayerEvents = {
    kEventObjectDeleted, kEventObjectDestroyed,       kEventHealthChanged,
    kEventMaxHealthSet,  kEventShieldStrengthChanged, kEventParentChanged,
};
// Registered on mAvatar on top of kPlayerEvents, so a player object that is not an avatar is
// followed through the first list alone.
constexpr std::initializer_list<int32_t> kAvatarEvents = {
    kEventAmmoTypeChangeCommand,
    kEventHeldObjectChanged,
    kEventStaminaChanged,
    kEventMaxStaminaChanged,
    kEventArmorPointsChanged,
    kEventMaxArmorPointsChanged,
    kEventArmorReplaced,
    kEventCapacitorChanged,
    kEventCapacitorShieldChanged,
    kEventReloadCommand,
    kEventChildAdded,
    kEventChildRemoved,
    kEventStateChanged,
    kEventStateProgress,
    kEventBattleExperienceChanged,
    kEventCommandExperienceChanged,
    kEventBattleRankChanged,
    kEventCommandRankChanged,
    kEventCertificationPointsSet,
    kEventGriefPointsChanged,
    kEventEquipmentLockTimeSet,
    kEventSquadSearchChanged,
};
// An ammo change refreshes just the counts, while a fire mode change refreshes the whole held
// slot.
constexpr std::initializer_list<int32_t> kHeldEvents = {kEventObjectDeleted, kEventWeaponAmmoChanged,
                                                        kEventWeaponFireModeChanged};
// Used for both the avatar's parent and that parent's own parent.
constexpr std::initializer_list<int32_t> kMountEvents = {kEventParentChanged, kEventChildAdded,
                                                         kEventChildRemoved, kEventShieldStrengthChanged};
// Added to kMountEvents when the mount is a vehicle.
constexpr std::initializer_list<int32_t> kVehicleMountEvents = {kEventResourceTenthsChanged};

// The soldier status bars.
constexpr int32_t kHealthBar = 0;
constexpr int32_t kArmorBar = 1;
constexpr int32_t kStaminaBar = 2;

// The grief levels that warn, lock the equipment and suspend.
constexpr int32_t kGriefWarningLevel1 = 1;
constexpr int32_t kGriefWarningLevel2 = 2;
constexpr int32_t kGriefLockLevel = 3;
constexpr int32_t kGriefSuspensionLevel = 4;
// The client definition bit of the objects whose grief the HUD reports.
constexpr uint32_t kGriefReportedFlag = 0x10;

// How long the rank popup shows a new rank, in seconds.
constexpr float kRankPopupSeconds = 10.0f;
// The cloak's progress runs from 0 to this level.
constexpr float kCloakFullLevel = 100.0f;
// The length of a text formatted for the rank popup.
constexpr size_t kRankTextUnits = 1024;

// Accepts null, so callers can test a mount, a child or an event's object without checking it
// first.
bool IsA(const GameObject* object, GameObjectTypeId type)
{
    return object != nullptr && object->IsKindOf(type);
}

int32_t Rounded(float value)
{
    // The test is negated so that NaN, which fails every comparison, gives 0 too. The limit of
    // 2.0e9 lies below the int32_t maximum of 2147483647, so the cast cannot overflow: 99.5
    // becomes 100, 3.0e9 becomes 0.
    if (!(std::fabs(value) < 2.0e9f))
        return 0;
    return static_cast<int32_t>(std::lround(value));
}

// A difference of two unsigned values as a signed one, clamped.
int32_t Increase(uint32_t now, uint32_t before)
{
    // Widened before subtracting: with 100 now and 150 before this is -50, where the unsigned
    // subtraction would wrap to 4294967246.
    const int64_t difference = static_cast<int64_t>(now) - static_cast<int64_t>(before);
    // A rise of 3000000000 comes out as 2147483647 instead of turning negative in the cast.
    return static_cast<int32_t>(std::clamp<int64_t>(difference, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// The weapon of the avatar's seat in the vehicle: the first of the seat's mount points that holds one.
GameObject* SeatWeapon(GameObject* vehicle, const GameObject* avatar)
{
    // The type is checked before the cast; no mount at all gives no weapon either.
    if (!IsA(vehicle, kGameObjectTypeVehicle))
        return nullptr;
    // The seat is found by who sits in it, so an avatar without a seat record here gets null and
    // keeps its own held object.
    const auto* points = static_cast<Vehicle*>(vehicle)->GetSeatRecordForChild(avatar);
    if (points == nullptr)
        return nullptr;
    for (const WeaponMountPoint* point : *points)
        if (point != nullptr && point->mWeapon != nullptr)
            return point->mWeapon;
    return nullptr;
}

// Whether the object's client definition carries the bit.
bool HasClientDefinitionFlag(const GameObject* object, uint32_t bit)
{
    // dynamic_cast gives null both for missing properties and for properties of another class, so
    // each of these cases reads as the bit not being set.
    const auto* properties =
        object != nullptr ? dynamic_cast<const ClientGameObjectProperties*>(object->mProperties) : nullptr;
    return properties != nullptr && properties->HasClientFlag(bit);
}

} // namespace

void HUD::SetObjectServices(GameObjectServices* services)
{
    // Setting the same services again keeps the current tracking untouched.
    if (services == mObjects)
        return;
    // Must run before mObjects is replaced, because the observers are taken off through the
    // services they were registered with.
    StopTracking();
    // Nothing is tracked under the new services until they report a controlled object, which fills
    // these members again through SetPlayerObject.
    mPlayer = mAvatar = mHeldObject = mMount = mMountCarrier = nullptr;
    if (mObjects != nullptr)
        mObjects->StopObservingEvent(this, kEventControlledObjectChanged);
    mObjects = services;
    if (mObjects != nullptr)
        mObjects->StartObservingEvent(this, kEventControlledObjectChanged);
}

// Registers or removes the HUD for each listed event of one object. Removal must be given the same
// object and list as the registration, or some observers stay behind.
void HUD::Observe(GameObject* object, std::initializer_list<int32_t> events, bool on)
{
    // A null object is skipped, so callers pass members that may be unset. Without services the
    // pointers are still kept, but nothing is registered.
    if (object == nullptr || mObjects == nullptr)
        return;
    for (int32_t event : events) {
        if (on)
            mObjects->StartObservingObject(this, object, event);
        else
            mObjects->StopObservingObject(this, object, event);
    }
}

// Acts on whatever mHeldObject is now: turn it off before the member is reassigned and on again
// afterwards.
void HUD::ObserveHeld(bool on)
{
    Observe(mHeldObject, kHeldEvents, on);
}

// Like ObserveHeld it works on the current members, so it has to be turned off before mMount or
// mMountCarrier changes.
void HUD::ObserveMounts(bool on)
{
    for (GameObject* mount : {mMount, mMountCarrier}) {
        Observe(mount, kMountEvents, on);
        if (IsA(mount, kGameObjectTypeVehicle))
            Observe(mount, kVehicleMountEvents, on);
    }
}

// Takes off the observers but leaves the pointers as they are; the callers overwrite or clear them
// next.
void HUD::StopTracking()
{
    Observe(mPlayer, kPlayerEvents, false);
    Observe(mAvatar, kAvatarEvents, false);
    ObserveHeld(false);
    ObserveMounts(false);
}

void HUD::SetPlayerObject(GameObject* object)
{
    // The old objects are released first, while the members still point at them.
    StopTracking();
    mPlayer = object;
    // mAvatar is either the same object as mPlayer or null, which is what makes the casts to
    // Avatar in this file valid.
    mAvatar = IsA(object, kGameObjectTypeAvatar) ? object : nullptr;
    mHeldObject = mMount = mMountCarrier = nullptr;
    Observe(mPlayer, kPlayerEvents, true);
    Observe(mAvatar, kAvatarEvents, true);
    // The held object is set and observed before TrackMounts, which then swaps it just when the
    // seat provides a different one, so it is not registered twice.
    if (mAvatar != nullptr)
        mHeldObject = static_cast<Avatar*>(mAvatar)->GetHeldObject();
    ObserveHeld(true);
    TrackMounts();
}

// Follows the avatar's parent and grandparent and settles which object counts as held. The
// observers of the earlier mounts must already be off, since both pointers are overwritten here.
void HUD::TrackMounts()
{
    // An avatar in a vehicle that is itself carried by another has the first as mMount and the
    // second as mMountCarrier; on foot with no parent both are null.
    mMount = mAvatar != nullptr ? mAvatar->mParent : nullptr;
    mMountCarrier = mMount != nullptr ? mMount->mParent : nullptr;
    ObserveMounts(true);
    // Seated in a vehicle the avatar holds its seat's weapon; else its own held object.
    GameObject* held = mAvatar != nullptr ? static_cast<Avatar*>(mAvatar)->GetHeldObject() : nullptr;
    if (GameObject* weapon = SeatWeapon(mMount, mAvatar))
        held = weapon;
    // An unchanged held object keeps its observers; a changed one has them moved, off the old
    // object before the pointer is replaced.
    if (held != mHeldObject) {
        ObserveHeld(false);
        mHeldObject = held;
        ObserveHeld(true);
    }
}

GameObject* HUD::GetHeldObject() const
{
    // mHeldObject can still point at an object flagged destroyed or deleted until the matching
    // event clears it, so such an object is reported as none.
    if (mHeldObject == nullptr ||
        (mHeldObject->mFlags & (GameObject::kFlagDestroyed | GameObject::kFlagDeleted)))
        return nullptr;
    return mHeldObject;
}

// Brings every reading up to date at once, after the controlled object or a parent has changed.
// The null passed for the vehicle icons means that no vehicle is being removed.
void HUD::RefreshPlayerStatus()
{
    RefreshVehicleIcons(nullptr);
    RefreshArmor();
    RefreshHealth();
    RefreshStamina();
    RefreshActiveItems();
    RefreshSpeedometer();
    RefreshAltimeter();
    RefreshMaxArmor();
    RefreshMaxHealth();
    RefreshMaxStamina();
    RefreshHeldSlot();
}

// Also runs after mHeldObject has become null, so that the slot stops showing the object that is
// gone.
void HUD::RefreshHeldSlot()
{
    SelectHeldSlot();
    RefreshAmmoCounts();
    RefreshReserveAmmo();
    RefreshHeldAmmoIcon();
    RefreshHeldFireModes();
}

// Dispatches on the event id, and the id also decides which event struct the reference is cast to.
// Most value events carry the old value, while the new one is read from the avatar.
void HUD::NotifyObjectChanged(const GameObjectEvent& event)
{
    GameObject* object = event.object;
    // Null when the player is not an avatar, so the cases that read from it test it first.
    Avatar* avatar = static_cast<Avatar*>(mAvatar);
    switch (event.id) {
    case kEventControlledObjectChanged:
        // The event's object may be null, which leaves the HUD without a player. The feedback
        // flashes are then cleared so that none carries over from the previous object.
        SetPlayerObject(object);
        for (UIWidget* flash : {mDamageFeedback, mGriefFeedback})
            if (flash != nullptr)
                flash->SetOpacity(0.0f);
        RefreshPlayerStatus();
        OpenMountedTerminal();
        return;
    // These arrive from the avatar as well as from its mounts. Ammunition affects the reserve
    // count and vehicles the icons; other children change nothing here.
    case kEventChildAdded:
    case kEventChildRemoved: {
        GameObject* child = static_cast<const ChildEvent&>(event).child;
        if (IsA(child, kGameObjectTypeAmmunition))
            RefreshReserveAmmo();
        // The child is handed on just for a removal; an addition passes null, as a plain refresh
        // does.
        if (IsA(child, kGameObjectTypeVehicle))
            RefreshVehicleIcons(event.id == kEventChildRemoved ? child : nullptr);
        return;
    }
    case kEventObjectDestroyed:
        // Any object but the held one is treated as the player: its flashes go out and the panes
        // close. The player stays tracked until its deletion is reported.
        if (object != mHeldObject) {
            for (UIWidget* flash : {mDamageFeedback, mGriefFeedback})
                if (flash != nullptr)
                    flash->SetOpacity(0.0f);
            CloseAllPanes();
        } else {
            // The observers must come off before the pointer is cleared, because ObserveHeld does
            // nothing for null.
            ObserveHeld(false);
            mHeldObject = nullptr;
        }
        return;
    case kEventHealthChanged:
        if (avatar == nullptr)
            return;
        RefreshHealth();
        // At zero health or below the active items are refreshed as well, not just the bar.
        if (mPlayer != nullptr && mPlayer->mHealth <= 0.0f)
            RefreshActiveItems();
        return;
    case kEventMaxHealthSet:
        RefreshMaxHealth();
        return;
    case kEventParentChanged: {
        if (object != mPlayer && object != mMount && object != mMountCarrier)
            return;
        GameObject* parent = static_cast<const ParentChangeEvent&>(event).newParent;
        // The player's new parent is compared with mMount, that of a mount with mMountCarrier. An
        // avatar stepping out of its vehicle has null as its new parent, which differs from
        // mMount, so the mounts are tracked anew.
        if (parent != (object == mPlayer ? mMount : mMountCarrier)) {
            // Off before the pointers are cleared, since TrackMounts overwrites them and registers
            // the new pair.
            ObserveMounts(false);
            mMount = mMountCarrier = nullptr;
            TrackMounts();
        }
        // The readings are refreshed even if the parent turned out to be the known one.
        RefreshPlayerStatus();
        return;
    }
    case kEventObjectDeleted:
        // A deleted object is let go of whichever part it had; the held object's slot is refreshed.
        if (object == nullptr)
            return;
        // Both lists come off while the pointers are still valid; afterwards mAvatar is cleared
        // together with mPlayer, as it is the same object or null.
        if (object == mPlayer) {
            Observe(mPlayer, kPlayerEvents, false);
            Observe(mAvatar, kAvatarEvents, false);
            mPlayer = mAvatar = nullptr;
        }
        // Losing either one drops both, so no half of the pair stays observed.
        if (object == mMount || object == mMountCarrier) {
            ObserveMounts(false);
            mMount = mMountCarrier = nullptr;
        }
        // A separate test rather than an else, since one object may fill more than one of these
        // roles.
        if (object == mHeldObject) {
            ObserveHeld(false);
            mHeldObject = nullptr;
            RefreshHeldSlot();
        }
        return;
    case kEventStateChanged: {
        const auto& change = static_cast<const StateChangeEvent&>(event);
        // Of all the states an object can take on or lose, just cloaking is shown.
        if (change.stateId != kStateCloaking || !mActiveItems)
            return;
        mActiveItems->SetCloaking(change.added);
        // When the cloak starts, its present progress is set at once instead of waiting for the
        // first progress event: a progress of 50 is passed on as 0.5.
        if (change.added && object != nullptr)
            mActiveItems->SetCloakProgress(static_cast<float>(object->GetCloakingProgress()) /
                                           kCloakFullLevel);
        return;
    }
    case kEventStateProgress: {
        const auto& progress = static_cast<const StateProgressEvent&>(event);
        if (progress.stateId == kStateCloaking && mActiveItems)
            mActiveItems->SetCloakProgress(static_cast<float>(progress.value) / kCloakFullLevel);
        return;
    }
    case kEventResourceTenthsChanged:
        // The vehicle counts in tenths, so 755 is shown as 75.5.
        if (IsA(object, kGameObjectTypeVehicle))
            SetResourceLevel(static_cast<float>(static_cast<Vehicle*>(object)->GetResourceLevelTenths()) *
                             0.1f);
        return;
    case kEventAmmoTypeChangeCommand:
        RefreshHeldAmmoIcon();
        RefreshAmmoCounts();
        RefreshReserveAmmo();
        return;
    // A new armor brings its own points and maximum, so both are read again along with the active
    // items.
    case kEventArmorReplaced:
        RefreshActiveItems();
        RefreshArmor();
        RefreshMaxArmor();
        return;
    case kEventArmorPointsChanged:
        RefreshArmor();
        return;
    case kEventMaxArmorPointsChanged:
        RefreshMaxArmor();
        return;
    case kEventCapacitorChanged:
        if (mActiveItems)
            mActiveItems->UpdateCapacitor();
        return;
    case kEventBattleExperienceChanged: {
        if (avatar == nullptr)
            return;
        // The event holds the experience before the change and the avatar the one after it: 1000
        // before and 1250 now prints an award of 250. A loss prints nothing.
        const uint32_t before = static_cast<const UnsignedValueEvent&>(event).value;
        const int32_t increase = Increase(avatar->GetBattleExperience(), before);
        if (increase > 0)
            PrintLocalizedToChat("@Award_IncreasedBattleExperience", {increase});
        // An adjustment of 0.25 prints 25 percent; one that rounds to 0, such as 0.004, prints
        // nothing. This line does not depend on whether experience was gained.
        const int32_t percent = Rounded(GetExperienceAdjustment(avatar->mEmpire) * 100.0f);
        if (percent != 0)
            PrintLocalizedToChat("@Award_IncreasedBattleExperienceAdjustmentPercentage", {percent});
        return;
    }
    case kEventBattleRankChanged:
        // The new rank is worked out from the avatar's experience, while the event supplies the
        // old rank.
        if (avatar != nullptr)
            ReportRankChange(GetBattleRankFromExperience(avatar->GetBattleExperience()),
                             static_cast<const IntValueEvent&>(event).value, "@Award_IncreasedBattleRank",
                             "@Award_DecreasedBattleRank");
        return;
    case kEventCertificationPointsSet: {
        if (avatar == nullptr)
            return;
        // Subtracted in 64 bits, so that a large count less a negative old value cannot overflow.
        const int64_t increase = static_cast<int64_t>(avatar->GetCertificationPoints()) -
                                 static_cast<const IntValueEvent&>(event).value;
        // The upper bound keeps the cast below exact. A drop in points is not announced.
        if (increase > 0 && increase <= std::numeric_limits<int32_t>::max())
            PrintLocalizedToChat("@Award_IncreasedCertificationPoints", {static_cast<int32_t>(increase)});
        return;
    }
    case kEventCommandExperienceChanged: {
        if (avatar == nullptr)
            return;
        // Works as for battle experience, but without a line for the empire's adjustment.
        const int32_t increase =
            Increase(avatar->GetCommandExperience(), static_cast<const UnsignedValueEvent&>(event).value);
        if (increase > 0)
            PrintLocalizedToChat("@Award_IncreasedCommandExperience", {increase});
        return;
    }
    case kEventCommandRankChanged:
        if (avatar != nullptr)
            ReportRankChange(GetCommandRankFromExperience(avatar->GetCommandExperience()),
                             static_cast<const IntValueEvent&>(event).value, "@Award_IncreasedCommandRank",
                             "@Award_DecreasedCommandRank");
        return;
    case kEventEquipmentLockTimeSet:
        if (avatar != nullptr && mGriefIndicator)
            mGriefIndicator->SetLockTime(Rounded(avatar->GetEquipmentLockRemaining()));
        return;
    case kEventGriefPointsChanged:
        // Passes the event's object rather than mAvatar; OnGriefChanged checks its type itself and
        // ignores null.
        OnGriefChanged(object, static_cast<const FloatValueEvent&>(event).value);
        return;
    case kEventHeldObjectChanged:
        // The old object's observers go before the pointer changes and the new one's are set
        // after, and the slot is then drawn for the new object.
        ObserveHeld(false);
        mHeldObject = avatar != nullptr ? avatar->GetHeldObject() : nullptr;
        ObserveHeld(true);
        RefreshHeldSlot();
        return;
    case kEventMaxStaminaChanged:
        RefreshMaxStamina();
        return;
    case kEventReloadCommand:
        RefreshAmmoCounts();
        RefreshReserveAmmo();
        return;
    case kEventSquadSearchChanged:
        if (mChat)
            mChat->SetLFSChecked(static_cast<const BoolValueEvent&>(event).value);
        return;
    case kEventStaminaChanged:
        RefreshStamina();
        return;
    case kEventWeaponFireModeChanged:
        RefreshHeldSlot();
        return;
    case kEventWeaponAmmoChanged:
        RefreshAmmoCounts();
        return;
    default:
        return;
    }
}

// Announces a rank in chat and in the popup. It shows the rank reached, not the difference, and
// picks the text by direction.
void HUD::ReportRankChange(uint32_t newRank, int32_t oldRank, const char* increasedKey,
                           const char* decreasedKey)
{
    // Compared in 64 bits because one rank is unsigned and the other signed: an old rank of -1
    // would otherwise become 4294967295 and make any rise look like a fall.
    const int64_t rank = newRank;
    if (rank == oldRank)
        return;
    const char* key = rank > oldRank ? increasedKey : decreasedKey;
    const int32_t shown = static_cast<int32_t>(std::min<int64_t>(rank, std::numeric_limits<int32_t>::max()));
    PrintLocalizedToChat(key, {shown});
    // The popup is optional; the chat line is printed either way. Without a player the empire is
    // given as none.
    if (mRankPopup)
        mRankPopup->Show(FormatTypedText(Localize(key), {shown}, kRankTextUnits),
                         mPlayer != nullptr ? mPlayer->mEmpire : GameObject::kEmpireNone, kRankPopupSeconds);
}

// Compares grief before and after a change, both as points and as levels. Points decide whether
// there is feedback, levels decide which text or dialog appears.
void HUD::OnGriefChanged(GameObject* object, float oldPoints)
{
    if (!IsA(object, kGameObjectTypeAvatar) || !HasClientDefinitionFlag(object, kGriefReportedFlag))
        return;
    const float points = static_cast<Avatar*>(object)->GetGriefPoints();
    const float difference = points - oldPoints;
    // An event that leaves the points equal must not repeat the suspension dialog below.
    if (difference == 0.0f)
        return;
    // Feedback is given for a rise alone, even one that stays within the same level.
    if (difference > 0.0f)
        OnGriefFeedback(difference);
    const int32_t level = Avatar::GetGriefLevel(points);
    const int32_t oldLevel = Avatar::GetGriefLevel(oldPoints);
    // Just the level reached is reported, not those passed on the way: a jump from 0 to 3 shows
    // the equipment lock dialog and neither warning.
    if (level > oldLevel) {
        if (level == kGriefWarningLevel1)
            PrintLocalizedToChatShort("@GriefWarning1");
        else if (level == kGriefWarningLevel2)
            PrintLocalizedToChatShort("@GriefWarning2");
        else if (level == kGriefLockLevel)
            ShowNoticeDialog("@GriefEquipmentLock", false);
        else
            ShowNoticeDialog("@GriefSuspension", true);
    } else if (level < oldLevel) {
        // Names the level that remains after the decrease.
        PrintLocalizedToChat("@GriefDecrease", {level});
    } else if (level >= kGriefSuspensionLevel) {
        // At an unchanged suspension level, each further change of points shows the dialog again.
        ShowNoticeDialog("@GriefSuspension", true);
    }
}

float HUD::GetExperienceAdjustment(int32_t empire)
{
    VorlaneUI* ui = VorlaneUI::Get();
    VorlaneGame* game = ui != nullptr ? ui->GetGame() : nullptr;
    // Incentives are looked up for empires 0 to 2. Any other empire, or no game, gives 0, for
    // which the caller prints no percentage.
    if (game == nullptr || empire < 0 || empire > 2)
        return 0.0f;
    return game->GetEmpireIncentives(empire).experience;
}

void HUD::RefreshHealth()
{
    // Health is read from mPlayer and so works for any controlled object; armor and stamina below
    // need an avatar.
    if (mSoldierStatus && mPlayer != nullptr)
        mSoldierStatus->SetValue(kHealthBar, Rounded(mPlayer->mHealth));
}

void HUD::RefreshMaxHealth()
{
    if (mSoldierStatus && mPlayer != nullptr)
        mSoldierStatus->SetMaximum(kHealthBar, Rounded(mPlayer->mMaxHealth));
}

void HUD::RefreshArmor()
{
    // Without an avatar the bar keeps its last value instead of being set to zero.
    if (mSoldierStatus && mAvatar != nullptr)
        mSoldierStatus->SetValue(kArmorBar, Rounded(static_cast<Avatar*>(mAvatar)->GetArmor()));
}

void HUD::RefreshMaxArmor()
{
    if (mSoldierStatus && mAvatar != nullptr)
        mSoldierStatus->SetMaximum(kArmorBar, Rounded(static_cast<Avatar*>(mAvatar)->GetMaxArmor()));
}

void HUD::RefreshStamina()
{
    if (mSoldierStatus && mAvatar != nullptr)
        mSoldierStatus->SetValue(kStaminaBar, Rounded(static_cast<Avatar*>(mAvatar)->mStamina));
}

void HUD::RefreshMaxStamina()
{
    if (mSoldierStatus && mAvatar != nullptr)
        mSoldierStatus->SetMaximum(kStaminaBar, Rounded(static_cast<Avatar*>(mAvatar)->mMaxStamina));
}

void HUD::RefreshAltimeter()
{
    // The active items bar is optional, so this and the forwarding methods after it do nothing
    // while there is none.
    if (mActiveItems)
        mActiveItems->UpdateAltimeter();
}

void HUD::RefreshSpeedometer()
{
    if (mActiveItems)
        mActiveItems->UpdateSpeedometer();
}

void HUD::SelectHeldSlot()
{
    if (mActiveItems)
        mActiveItems->SelectHeldSlot();
}

void HUD::RefreshAmmoCounts()
{
    if (mActiveItems)
        mActiveItems->UpdateAmmoCounts();
}

void HUD::RefreshReserveAmmo()
{
    if (mActiveItems)
        mActiveItems->UpdateReserveAmmo();
}

void HUD::RefreshHeldAmmoIcon()
{
    if (mActiveItems)
        mActiveItems->UpdateHeldAmmoIcon();
}

void HUD::RefreshHeldFireModes()
{
    if (mActiveItems)
        mActiveItems->UpdateHeldFireModes();
}

void HUD::SetResourceLevel(float value)
{
    // The value is passed on unscaled; the vehicle's tenths were already converted by the event
    // handler.
    if (mActiveItems)
        mActiveItems->SetResourceLevel(value);
}
