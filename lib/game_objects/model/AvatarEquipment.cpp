// The avatar's equipment: holsters and the backpack grid, the item in its hands, the server's commands to
// mount, dismount, holster and equip, the checks before an item is used, automatic holstering, favourites
// and shortcuts.
#include "game_objects/definitions/GameObjectProperties.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/AvatarArmor.h"
#include "game_objects/model/GOS_IsAutoHolstering.h"
#include "game_objects/model/GameObjectEvent.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/InventoryGrid.h"
#include "game_objects/model/InventoryObject.h"
#include "game_objects/model/SimpleObjectStates.h"
#include "game_objects/model/Vehicle.h"
#include "game_objects/model/Weapon.h"
#include "utils/DebugTrace.h"
#include "utils/LogSink.h"

namespace {

// The server's queued commands to an avatar.
enum AvatarCommand : int32_t {
    // These values arrive as the type argument of Avatar::ProcessEvent. StartAutoHolstering also
    // posts kCommandHolster to the avatar itself.
    kCommand4 = 4,
    kCommandReload = 5,
    kCommandMount = 6,
    kCommandDismount = 7,
    kCommandHolster = 8,
    kCommandEquip = 9,
    kCommand10 = 10,
    kCommandAmmoTypeChange = 15,
    kCommandDamageTaken = 18,
    kCommandBail = 20,
    kCommandEndAutoHolster = 21,
};

// The slot is used as an index without a check, so it must be 0 to 4. The order must match the
// slot numbers that AvatarArmor::HasHolsterSlot tests. The names are interned on the first call,
// not at program start.
const InternedName& HolsterName(int32_t slot)
{
    static const InternedName names[] = {InternedName("righthip"), InternedName("lefthip"),
                                         InternedName("rightback"), InternedName("leftback"),
                                         InternedName("knife")};
    return names[slot];
}

// The holsters an item may be drawn into, in the order they are tried.
constexpr int32_t kDrawHolsters = 4;

// Accepts null, so callers can use it as the single guard before casting to InventoryObject.
bool IsInventoryObject(const GameObject* object)
{
    return object != nullptr && object->IsKindOf(kGameObjectTypeInventoryObject);
}

void StopFiringIfWeapon(GameObject* object)
{
    if (object != nullptr && object->IsKindOf(kGameObjectTypeWeapon))
        static_cast<Weapon*>(object)->StopFiring();
}

// Null and objects that are not items count as not working without PvP.
bool WorksWithoutPvp(const GameObject* item)
{
    return IsInventoryObject(item) && static_cast<const InventoryObject*>(item)->WorksNoPvp();
}

// Why the avatar can't take the item into his hands; null when he can. Only an item he carries can be held:
// it leaves his hands when it leaves him (and so before it is deleted).
const char* HoldRefusal(const GameObject& avatar, const GameObject& item)
{
    // The tests run in this order and the first that fails gives the reason. The texts are
    // literals, so nobody has to free them.
    if (!IsInventoryObject(&item))
        return "it is not an item";
    if (item.mParent != &avatar)
        return "he does not carry it";
    if ((item.mFlags & GameObject::kFlagDeleted) != 0)
        return "it is being deleted";
    return nullptr;
}

} // namespace

// Tries the four holsters and then the knife: "leftback" gives 3 and "knife" gives 4. A name that
// matches none gives the first backpack slot, so the result can't tell an unknown name from the
// backpack.
int32_t Avatar::GetSlotIndexByName(InternedName name) const
{
    for (int32_t slot = 0; slot <= kKnifeSlot; ++slot) {
        if (name == HolsterName(slot))
            return slot;
    }
    return static_cast<int32_t>(kFirstBackpackSlot);
}

bool Avatar::IsHolsterSlotAvailable(int32_t slot) const
{
    // Answered before the armour is looked at, so an avatar without armour still has his knife
    // slot.
    if (slot == kKnifeSlot)
        return true;
    if (slot < 0 || slot > kKnifeSlot)
        return false;
    return mArmor != nullptr && mArmor->HasHolsterSlot(slot);
}

// The one way an item gets into the hands; null empties them. Equip and holster commands and
// DrawItemOfClass all come through here, so the carrying rules of HoldRefusal hold for each of
// them.
void Avatar::SetHeldObject(GameObject* item)
{
    // Setting the same item again, or null with empty hands, raises no event and keeps the
    // previous item as it was.
    if (item == mHeldObject)
        return;
    if (item != nullptr) {
        // A refused item changes nothing: the avatar goes on holding what he held.
        if (const char* refusal = HoldRefusal(*this, *item)) {
            LogWrite(LOG_ERROR, "Avatar", "SetHeldObject", "Avatar %d does not hold object %d (%s): %s",
                     static_cast<int>(mGuid), static_cast<int>(item->mGuid), item->GetClassName(), refusal);
            return;
        }
    }
    GameObject* old = mHeldObject;
    // The old item is remembered and stops firing before the switch. Going from a weapon to empty
    // hands leaves that weapon as the previous item.
    SetPreviousHeldObject(old);
    StopFiringIfWeapon(old);
    mHeldObject = item;
    // Raised last, so that listeners who look at the avatar already see the new item in his hands.
    RaiseEvent(HeldObjectEvent(this, kEventHeldObjectChanged, item, old));
}

bool Avatar::AddChild(GameObject* child, uint32_t slot)
{
    // The base class attaches the child first; if it refuses, the grid stays untouched.
    if (!GameObject::AddChild(child, slot))
        return false;
    // Only a child that really arrived goes on the grid.
    if (mInventoryGrid != nullptr && mInventoryGrid->ContainsSlot(slot) && IsInventoryObject(child) &&
        child->mParent == this && child->mSlotIndex == slot)
        mInventoryGrid->Place(static_cast<InventoryObject*>(child), slot);
    return true;
}

// Keeps the grid in step with the slot change. Backpack to backpack moves the item's cells,
// holster to backpack places it, backpack to holster frees its cells, and holster to holster
// leaves the grid alone.
void Avatar::ChangeChildSlotIndex(GameObject* child, uint32_t slot)
{
    if (mInventoryGrid != nullptr && IsInventoryObject(child) && child->mParent == this) {
        auto* item = static_cast<InventoryObject*>(child);
        // Reads the old slot, so this must happen before the base class is given the new one.
        const bool fromGrid = mInventoryGrid->ContainsSlot(child->mSlotIndex);
        if (mInventoryGrid->ContainsSlot(slot)) {
            // A refused placement leaves the item off the grid rather than on cells it no longer has.
            const bool placed =
                fromGrid ? mInventoryGrid->Move(item, slot) : mInventoryGrid->Place(item, slot);
            if (!placed)
                mInventoryGrid->Remove(item);
        } else if (fromGrid) {
            mInventoryGrid->Remove(item);
        }
    }
    // Runs whatever the grid answered, so the slot change is passed on even for an item that got
    // no cells.
    GameObject::ChangeChildSlotIndex(child, slot);
}

void Avatar::RemoveChild(GameObject* child)
{
    // The hands are emptied before the child is detached, which keeps the rule that only a carried
    // item is held. The event has null as the new item and the child as the old one.
    if (child != nullptr && child == mHeldObject) {
        SetPreviousHeldObject(child);
        StopFiringIfWeapon(child);
        mHeldObject = nullptr;
        RaiseEvent(HeldObjectEvent(this, kEventHeldObjectChanged, nullptr, child));
    }
    // Uses the child's parent and slot, so the cells must be freed before the base class detaches
    // it.
    if (mInventoryGrid != nullptr && IsInventoryObject(child) && child->mParent == this &&
        mInventoryGrid->ContainsSlot(child->mSlotIndex))
        mInventoryGrid->Remove(child);
    GameObject::RemoveChild(child);
}

void Avatar::RemoveAllChildren()
{
    if (mHeldObject != nullptr) {
        // Kept in a local because the member is cleared before the event, which still has to name
        // the old item.
        GameObject* old = mHeldObject;
        mHeldObject = nullptr;
        RaiseEvent(HeldObjectEvent(this, kEventHeldObjectChanged, nullptr, old));
    }
    GameObject::RemoveAllChildren();
}

void Avatar::SetPreviousHeldObject(GameObject* item)
{
    // Leaves early so that the same item is not unregistered and registered again.
    if (item == mPreviousHeldObject)
        return;
    // Observed for its deletion, so that the pointer never outlives the item.
    if (mManager != nullptr) {
        // The old item's observation ends before the new one's begins, so at most one previous
        // item is observed through here. Either pointer may be null.
        mManager->StopObservingObject(this, mPreviousHeldObject, kEventObjectDeleted);
        mManager->StartObservingObject(this, item, kEventObjectDeleted);
    }
    mPreviousHeldObject = item;
}

// Adds up the quantities of the other items of the same class and leaves out the given item
// itself. With two more stacks of 50 and 30 in the backpack the result is 80.
int32_t Avatar::CountItemsOfClass(const GameObject* item, bool includeHolsters) const
{
    if (item == nullptr)
        return 0;
    const InternedName className = item->mProperties->name;
    int32_t count = 0;
    // Starting at 0 takes in the holsters and the knife slot; otherwise the count begins at the
    // first backpack slot.
    for (size_t slot = includeHolsters ? 0 : kFirstBackpackSlot; slot < mChildren.size(); ++slot) {
        const GameObject* child = mChildren[slot];
        // Items marked as deleted may still sit in a slot, so they are skipped here.
        if (child == nullptr || child == item || !IsInventoryObject(child) ||
            (child->mFlags & kFlagDeleted) != 0 || child->mProperties->name != className)
            continue;
        count += child->GetQuantity();
    }
    return count;
}

bool Avatar::CanUseEmpireItem(const GameObject* object) const
{
    if (object == nullptr)
        return false;
    const int32_t empire = object->mProperties->purchase_empire;
    // An item without an empire is open to everyone; otherwise its empire must be the avatar's
    // own.
    return empire == GameObjectProperties::kNoEmpire || empire == mEmpire;
}

// Writes the message only when it returns false; on success the caller's text stays as it was.
bool Avatar::CanUseHeldObject(std::string& message) const
{
    if (IsTraining())
        return true;
    // Either the dome or a manager that forbids PvP restricts use. Without a manager only the dome
    // counts.
    const bool restricted =
        (mFlags & kFlagInsideDome) != 0 || (mManager != nullptr && !mManager->mPvpAllowed);
    if (mHeldObject == nullptr) {
        // Empty hands are acceptable only while the avatar has a parent, and then only where use
        // is not restricted.
        if (mParent == nullptr) {
            message = "@nouse_noheldobject";
            return false;
        }
        if (restricted) {
            message = "@nouse_nopvp";
            return false;
        }
        return true;
    }
    if (restricted && !WorksWithoutPvp(mHeldObject)) {
        message = "@nouse_nopvp";
        return false;
    }
    return true;
}

bool Avatar::IsPvpAllowedHere() const
{
    if (IsTraining())
        return true;
    // A missing manager means no PvP here, while CanUseHeldObject treats it as no restriction.
    return mManager != nullptr && mManager->mPvpAllowed && (mFlags & kFlagInsideDome) == 0;
}

bool Avatar::CanUseHeldObjectNow(bool quickCheck) const
{
    const bool pvpAllowed = mManager != nullptr && mManager->mPvpAllowed;
    // The quick check lets empty hands pass and looks at neither the dome, training nor the
    // equipment lock. The full check below refuses empty hands and any remaining lock time.
    if (quickCheck)
        return mHeldObject == nullptr || WorksWithoutPvp(mHeldObject) || pvpAllowed;
    if (mHeldObject == nullptr || GetEquipmentLockRemaining() > 0.0f)
        return false;
    return WorksWithoutPvp(mHeldObject) || IsPvpAllowedHere();
}

// Takes the first item of the class in backpack slot order that fits a free holster. One that fits
// nowhere is passed over for the next of its class, and if none fits, nothing changes.
void Avatar::DrawItemOfClass(InternedName className, uint32_t fireMode)
{
    for (size_t slot = kFirstBackpackSlot; slot < mChildren.size(); ++slot) {
        GameObject* item = mChildren[slot];
        if (item == nullptr || item->mProperties->name != className || !item->mMembership.empty() ||
            !IsInventoryObject(item))
            continue;
        for (int32_t holster = 0; holster < kDrawHolsters; ++holster) {
            const auto* carried = static_cast<InventoryObject*>(item);
            // Both must hold: the item fits this holster and no child occupies it. An item that
            // fits holsters 0 and 1, with 0 taken, goes to 1.
            if (!carried->FitsHolster(static_cast<uint32_t>(holster)) ||
                GetChildAt(static_cast<uint32_t>(holster)) != nullptr)
                continue;
            // The item goes into the holster first, which frees its backpack cells, and only then
            // into the hands.
            ChangeChildSlotIndex(item, static_cast<uint32_t>(holster));
            SetHeldObject(item);
            if (item->IsKindOf(kGameObjectTypeWeapon))
                static_cast<Weapon*>(item)->SetFireMode(fireMode);
            return;
        }
    }
}

void Avatar::StartAutoHolstering()
{
    // Removing any earlier state first makes a second call start the holstering afresh rather than
    // add another state beside it.
    mStates.RemoveState(kStateAutoHolstering);
    mStates.AddState(new GOS_IsAutoHolstering);
    // Posts the command that ProcessEvent answers by emptying the hands; an avatar with a parent
    // ignores it there.
    PostEvent(kCommandHolster, 0, 0);
}

void Avatar::StopAutoHolstering()
{
    // The kCommandEndAutoHolster command does the same from the server's side.
    mStates.RemoveState(kStateAutoHolstering);
}

bool Avatar::IsAutoHolstering() const
{
    return mStates.IsPresent(kStateAutoHolstering);
}

bool Avatar::IsInOrbitalShuttle() const
{
    // The type test must precede the cast, as an avatar's parent need not be a vehicle.
    return mParent != nullptr && mParent->IsKindOf(kGameObjectTypeVehicle) &&
           static_cast<const Vehicle*>(mParent)->GetVehicleKind() == kVehicleKindOrbitalShuttle;
}

void Avatar::StartInfoSearch()
{
    mStates.AddState(new GOS_InfoSearch);
}

void Avatar::StopInfoSearch()
{
    mStates.RemoveState(kStateInfoSearch);
}

void Avatar::SetShortcut(const Shortcut& shortcut, int32_t index)
{
    if (index < 0 || index >= kShortcutCount)
        return;
    Shortcut& stored = mShortcuts[static_cast<size_t>(index)];
    // The slot comes from the index, not from the shortcut passed in, so a stored entry's slot
    // agrees with its place in the array.
    stored.slot = static_cast<uint32_t>(index);
    stored.kind = shortcut.kind;
    stored.text1 = shortcut.text1;
    stored.text2 = shortcut.text2;
    stored.text3 = shortcut.text3;
    RaiseEvent(
        ShortcutEvent(this, kEventShortcutSet, index, stored.kind, stored.text1, stored.text2, stored.text3));
}

void Avatar::SetSpecialShortcut(const Shortcut& shortcut)
{
    // Kept outside the numbered array under its own fixed slot. The event type is the same as for
    // the others, so listeners tell it apart by that slot number.
    mSpecialShortcut.slot = kSpecialShortcutSlot;
    mSpecialShortcut.kind = shortcut.kind;
    mSpecialShortcut.text1 = shortcut.text1;
    mSpecialShortcut.text2 = shortcut.text2;
    mSpecialShortcut.text3 = shortcut.text3;
    RaiseEvent(ShortcutEvent(this, kEventShortcutSet, static_cast<int32_t>(kSpecialShortcutSlot),
                             mSpecialShortcut.kind, mSpecialShortcut.text1, mSpecialShortcut.text2,
                             mSpecialShortcut.text3));
}

const Avatar::Shortcut* Avatar::GetShortcut(int32_t index) const
{
    // Points into the avatar's own array: the caller must not free it, and a later SetShortcut for
    // the same index changes what it shows.
    return index >= 0 && index < kShortcutCount ? &mShortcuts[static_cast<size_t>(index)] : nullptr;
}

// Copies both texts, so the caller's views need to last only for the call. An empty name is stored
// too, but the entry then counts as no favourite in HasFavorite and the getters.
void Avatar::SetFavorite(int32_t index, std::u16string_view name, std::string_view contents,
                         int32_t armorType, int32_t armorSubtype)
{
    if (index < 0 || index >= kFavoriteCount)
        return;
    Favorite& favorite = mFavorites[static_cast<size_t>(index)];
    favorite.name.assign(name);
    favorite.contents.assign(contents);
    favorite.armorType = armorType;
    favorite.armorSubtype = armorSubtype;
    RaiseEvent(FavoriteEvent(this, kEventFavoriteChanged, index, favorite.name));
}

// An index out of range leaves the outputs alone. For a valid index they are overwritten even when
// the name is empty and the result is false.
bool Avatar::GetFavorite(int32_t index, std::u16string& name, std::string& contents) const
{
    if (index < 0 || index >= kFavoriteCount)
        return false;
    const Favorite& favorite = mFavorites[static_cast<size_t>(index)];
    name = favorite.name;
    contents = favorite.contents;
    return !favorite.name.empty();
}

bool Avatar::GetFavoriteArmor(int32_t index, int32_t& armorType, int32_t& armorSubtype) const
{
    // Covers the range as well as the empty name, so the array access below is in bounds and the
    // outputs stay untouched on failure.
    if (!HasFavorite(index))
        return false;
    const Favorite& favorite = mFavorites[static_cast<size_t>(index)];
    armorType = favorite.armorType;
    armorSubtype = favorite.armorSubtype;
    return true;
}

bool Avatar::HasFavorites() const
{
    for (const Favorite& favorite : mFavorites) {
        if (!favorite.name.empty())
            return true;
    }
    return false;
}

bool Avatar::HasFavorite(int32_t index) const
{
    // The range tests come first so that the array is never read with a bad index.
    return index >= 0 && index < kFavoriteCount && !mFavorites[static_cast<size_t>(index)].name.empty();
}

void Avatar::ClearFavorite(int32_t index)
{
    if (index < 0 || index >= kFavoriteCount)
        return;
    mFavorites[static_cast<size_t>(index)] = Favorite{};
    // The empty name in the event tells listeners that the entry is gone.
    RaiseEvent(FavoriteEvent(this, kEventFavoriteChanged, index, std::u16string()));
}

// Carries out a queued command. A command rejected with return does not reach the base class;
// those that end in break do, together with unknown types. The meaning of the two numbers depends
// on the command: for mount they are an object's id and a slot, for equip the first is an item's
// id.
void Avatar::ProcessEvent(int32_t type, int32_t first, int32_t second)
{
    switch (type) {
    case kCommand4:
        RaiseEvent(kEventAvatarCommand4);
        break;
    case kCommandReload:
        DebugMessage("Processing Reload Event\n");
        RaiseEvent(kEventReloadCommand);
        break;
    case kCommandMount: {
        // Ids are 16 bits wide, so the upper bits are cut off: 0x10005 looks up object 5.
        GameObject* object =
            mManager != nullptr ? mManager->GetObject(static_cast<uint16_t>(first & 0xFFFF)) : nullptr;
        if (object != nullptr && object == mParent) {
            DebugMessage("Invalid Mount Event: Avatar trying to re-mount parent.\n");
            return;
        }
        DebugMessage("Processing Mount Event\n");
        // An id that finds no object mounts nothing, yet the command still goes on to the base
        // class.
        if (object != nullptr)
            object->AddChild(this, static_cast<uint32_t>(second));
        break;
    }
    case kCommandDismount:
    case kCommandBail: {
        GameObject* parent = mParent;
        if (parent == nullptr) {
            DebugMessage("Invalid Dismount Event: Avatar does not have a parent.\n");
            return;
        }
        // A parent with a parent of its own means the avatar sits in something that is itself
        // being carried. That decides who leaves whom.
        GameObject* carrier = parent->mParent;
        if (carrier == nullptr) {
            DebugMessage("Processing Dismount Event\n");
            // The plain case: nothing carries the parent, so only the avatar gets out, driver or
            // not.
            parent->RemoveChild(this);
        } else if (parent->IsKindOf(kGameObjectTypeVehicle) &&
                   static_cast<Vehicle*>(parent)->GetDriver() == this) {
            // The driver takes the vehicle out of the carrier with it.
            DebugMessage("Processing Driver Bailing From Cargo Event");
            // Only the link between carrier and vehicle is cut; the driver stays a child of his
            // vehicle.
            carrier->RemoveChild(parent);
        } else {
            DebugMessage("Processing NON-Driver Bailing From Cargo Event");
            parent->RemoveChild(this);
        }
        break;
    }
    case kCommandHolster:
        // An avatar with a parent can neither holster nor equip by command, so his hands stay as
        // they are.
        if (mParent != nullptr) {
            DebugMessage("Invalid Holster Event: Avatar has parent.\n");
            return;
        }
        DebugMessage("Processing Holster Event\n");
        SetHeldObject(nullptr);
        break;
    case kCommandEquip: {
        if (mParent != nullptr) {
            DebugMessage("Invalid Equip %d Event: Avatar has parent.\n", first);
            return;
        }
        DebugMessage("Processing Equip %d Event\n", first);
        GameObject* object =
            mManager != nullptr ? mManager->GetObject(static_cast<uint16_t>(first & 0xFFFF)) : nullptr;
        // An object he does not carry, or one that is not an item, becomes null and so empties his
        // hands. A carried item that is being deleted gets past this test, but SetHeldObject
        // refuses it and the current item stays.
        if (object != nullptr && (object->mParent != this || !IsInventoryObject(object)))
            object = nullptr;
        SetHeldObject(object);
        break;
    }
    case kCommand10:
        RaiseEvent(kEventAvatarCommand10);
        break;
    case kCommandAmmoTypeChange:
        DebugMessage("Processing Ammo Type Change Event\n");
        RaiseEvent(kEventAmmoTypeChangeCommand);
        break;
    case kCommandDamageTaken:
        // The spread arrives as a whole number and replaces the old value instead of adding to it.
        mDamageSpread = static_cast<float>(first);
        break;
    case kCommandEndAutoHolster:
        mStates.RemoveState(kStateAutoHolstering);
        break;
    default:
        break;
    }
    GameObject::ProcessEvent(type, first, second);
}
