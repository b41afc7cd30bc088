// One equipment slot of the active items bar.
#include "vlclient/hud/EquipmentSlotDisplay.h"

#include "game_objects/definitions/FireModeProperties.h"
#include "game_objects/definitions/WeaponProperties.h"
#include "game_objects/model/Ammunition.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectTypes.h"
#include "game_objects/model/Vehicle.h"
#include "game_objects/model/Weapon.h"
#include "ui/core/UIPage.h"
#include "ui/core/UIText.h"
#include "ui/core/UITypeIds.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIImage.h"
#include "ui/widgets/UIImageStyle.h"
#include "ui/widgets/UIProgressbar.h"
#include "utils/TypedTextFormat.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/objects/WeaponRole.h"

#include <cmath>
#include <cstring>
#include <string>

namespace {

// The dim colour is half the bright one in red and green, so a button changes brightness and keeps
// its hue.
constexpr UIColor kCurrentModeColour{255, 220, 0, 255};
constexpr UIColor kOtherModeColour{128, 110, 0, 255};
// The first backpack slot: the slots below it are the holsters.
constexpr int32_t kFirstBackpackSlot = 6;
// Bits of a weapon definition's flag word.
constexpr uint32_t kWeaponFlagHidesAmmo = 0x1;
// Lets an unloaded weapon show the first ammunition type it lists, see UpdateAmmoIcon.
constexpr uint32_t kWeaponFlagListsAmmo = 0x4;

// The kind is checked before the cast, and null passes through, so callers can hand over the
// result of GetItem directly.
Weapon* AsWeapon(GameObject* object)
{
    return object != nullptr && object->IsKindOf(kGameObjectTypeWeapon) ? static_cast<Weapon*>(object)
                                                                        : nullptr;
}

UIString Number(int32_t value)
{
    return FormatTypedText(u"%d", {value}, 32);
}

// Fills the "%s" marks from left to right and stops at the first null part: "%s_%s" with "a" and
// "TR" gives "a_TR". Marks without a part stay in the text.
std::string Format(const char* format, const char* a, const char* b = nullptr, const char* c = nullptr)
{
    std::string out = format;
    for (const char* part : {a, b, c}) {
        const size_t at = out.find("%s");
        if (part == nullptr || at == std::string::npos)
            break;
        out.replace(at, 2, part);
    }
    return out;
}

// Whether the object counts as the same class as the item: an inventory object of that class, not the item
// itself and not flagged deleted.
bool SameClass(const GameObject* object, const GameObject* item, const char* className)
{
    return object != nullptr && object != item && object->IsKindOf(kGameObjectTypeInventoryObject) &&
           (object->mFlags & GameObject::kFlagDeleted) == 0 &&
           std::strcmp(object->GetClassName(), className) == 0;
}

// The quantities of the objects of the class among the player's child slots from the first one on.
int32_t CountClass(const GameObject& player, const GameObject* item, const char* className, int32_t first)
{
    // Adds quantities, not objects: stacks of 50 and 30 count as 80. An item passed in is left out
    // of its own count, while a null item excludes nothing.
    int32_t total = 0;
    // Every child slot, the backpack's included.
    for (size_t slot = static_cast<size_t>(first); slot < player.mChildren.size(); ++slot) {
        const GameObject* child = player.mChildren[slot];
        if (SameClass(child, item, className))
            total += child->GetQuantity();
    }
    return total;
}

// The default covers empire 2 and also every other value, such as -1 for none.
const char* EmpireLetters(int32_t empire)
{
    switch (empire) {
    case 0:
        return "TR";
    case 1:
        return "NC";
    default:
        return "VS";
    }
}

// The last part of the most specific icon path. Objects that are not avatars have no sex to ask
// for, so the kind is checked before the cast.
const char* SexLetter(const GameObject& player)
{
    if (!player.IsKindOf(kGameObjectTypeAvatar))
        return "N";
    switch (static_cast<const Avatar&>(player).GetSex()) {
    case Avatar::kSexMale:
        return "M";
    case Avatar::kSexFemale:
        return "F";
    default:
        return "N";
    }
}

} // namespace

// Returns true on every path, also when the parent or the page is absent, so the result does not
// tell whether the slot is bound. Each child widget is optional, and the other methods test for
// null before using one.
bool EquipmentSlotDisplay::Init(UIPage* parent, const char* name, int32_t slotIndex, int32_t actionId)
{
    if (parent == nullptr)
        return true;
    mPage = static_cast<UIPage*>(parent->GetObjectFromPath(name, UITypePage));
    if (mPage == nullptr)
        return true;
    // Both values must be stored before UpdateHolsterText below, which looks up the key of
    // mActionId.
    mSlotIndex = slotIndex;
    mActionId = actionId;
    mAmmoCount = static_cast<UIButton*>(mPage->GetObjectFromPath("AmmoCount", UITypeButton));
    mAmmoIcon = static_cast<UIImage*>(mPage->GetObjectFromPath("AmmoIcon", UITypeImage));
    mReserveAmmo = static_cast<UIText*>(mPage->GetObjectFromPath("ReserveAmmo", UITypeText));
    // The buttons are named from "Mode1" to "Mode4" and start hidden; Refresh shows those that the
    // item needs.
    for (int i = 0; i < 4; ++i) {
        const std::string button = "Mode" + std::to_string(i + 1);
        mModeButtons[i] = static_cast<UIButton*>(mPage->GetObjectFromPath(button, UITypeButton));
        if (mModeButtons[i] != nullptr)
            mModeButtons[i]->SetVisible(false);
    }
    mHolsterText = static_cast<UIText*>(mPage->GetObjectFromPath("HolsterText", UITypeText));
    mAmmoBar = static_cast<UIProgressbar*>(mPage->GetObjectFromPath("AmmoProgress", UITypeProgressbar));
    mHighlight = static_cast<UIImage*>(mPage->GetObjectFromPath("Highlight", UITypeImage));
    mWeaponIconPage = static_cast<UIPage*>(mPage->GetObjectFromPath("WeaponIconPage", UITypePage));
    if (mWeaponIconPage != nullptr)
        mWeaponIcon = static_cast<UIImage*>(mWeaponIconPage->GetObjectFromPath("WeaponIcon", UITypeImage));
    UpdateHolsterText();
    // The slot starts in the same state that SetHighlighted(false) gives: no highlight and half
    // opacity.
    if (mHighlight != nullptr)
        mHighlight->SetVisible(false);
    mPage->SetOpacity(0.5f);
    return true;
}

void EquipmentSlotDisplay::SetHighlighted(bool on)
{
    if (mHighlight != nullptr)
        mHighlight->SetVisible(on);
    if (mPage != nullptr)
        mPage->SetOpacity(on ? 1.0f : 0.5f);
}

// A player with a parent object, such as a vehicle, has the HUD's held object in every slot,
// whatever the slot index. Otherwise the slot index picks the player's child, and its range is
// checked before the cast to unsigned.
GameObject* EquipmentSlotDisplay::GetItem(GameObject* player) const
{
    if (player == nullptr)
        return nullptr;
    if (player->mParent != nullptr)
        return mHUD != nullptr ? mHUD->GetHeldObject() : nullptr;
    if (mSlotIndex < 0 || mSlotIndex >= player->GetNumChildSlots())
        return nullptr;
    return player->GetChildAt(static_cast<uint32_t>(mSlotIndex));
}

// Either source is enough: the flag of the definition or the weapon role of the client object,
// which may be absent. The weapon must have its properties, as they are read without a check.
bool EquipmentSlotDisplay::HidesAmmo(const Weapon& weapon)
{
    if (weapon.mWeaponProperties->HasWeaponFlag(kWeaponFlagHidesAmmo))
        return true;
    WeaponRole* role = weapon.mClientObject != nullptr ? weapon.mClientObject->AsWeapon() : nullptr;
    return role != nullptr && role->HidesAmmo();
}

// Rebuilds the whole slot from the item. It first shows the ammunition widgets and sets up the
// mode buttons, then lets the update methods hide or recolour what does not fit the item, so those
// calls have to stay last.
void EquipmentSlotDisplay::Refresh(GameObject* player)
{
    if (player == nullptr)
        return;
    GameObject* item = GetItem(player);
    // An item that is being removed already counts as gone, though it still sits in the slot.
    const bool empty = item == nullptr || !item->IsKindOf(kGameObjectTypeInventoryObject) ||
                       (item->mFlags & GameObject::kFlagBeingRemoved) != 0;
    if (empty) {
        for (UIButton* button : mModeButtons)
            if (button != nullptr)
                button->SetVisible(false);
        for (UIWidget* widget : {static_cast<UIWidget*>(mAmmoIcon), static_cast<UIWidget*>(mAmmoCount),
                                 static_cast<UIWidget*>(mReserveAmmo)})
            if (widget != nullptr)
                widget->SetVisible(false);
        // An empty slot has a full bar, as does a weapon that hides its ammunition.
        if (mAmmoBar != nullptr)
            mAmmoBar->SetProgress(1.0f);
        // A null item makes the method hide the icon.
        UpdateWeaponIcon(nullptr, player);
        return;
    }
    for (UIWidget* widget : {static_cast<UIWidget*>(mAmmoIcon), static_cast<UIWidget*>(mAmmoCount),
                             static_cast<UIWidget*>(mReserveAmmo)})
        if (widget != nullptr)
            widget->SetVisible(true);
    if (Weapon* weapon = AsWeapon(item)) {
        const WeaponProperties& definition = *weapon->mWeaponProperties;
        // A mode without a record counts as not special, so the comparison below still works.
        const FireModeProperties* current =
            definition.GetFireMode(static_cast<int32_t>(weapon->GetFireMode()));
        const bool currentSpecial =
            current != nullptr && current->HasFlag(FireModeProperties::kFlagIsSpecial);
        for (size_t i = 0; i < mModeButtons.size(); ++i) {
            UIButton* button = mModeButtons[i];
            if (button == nullptr)
                continue;
            button->SetTooltip(UIString());
            const FireModeProperties* mode =
                i < definition.GetFireModeCount() ? definition.GetFireMode(static_cast<int32_t>(i)) : nullptr;
            const bool special = mode != nullptr && mode->HasFlag(FireModeProperties::kFlagIsSpecial);
            // Only modes of the same kind as the current one are offered. With modes normal,
            // normal and special, the first being current, buttons 1 and 2 show; once the third is
            // current, only button 3 does.
            if (i < definition.GetFireModeCount() && special == currentSpecial) {
                // Every shown button starts dim; UpdateFireModeColours brightens the current one
                // afterwards.
                button->SetColor(kOtherModeColour);
                button->SetVisible(true);
                // Modes count from 0 in the code and from 1 in the text keys, so the first
                // button's key ends in "_firemode1".
                const std::string key =
                    "@" + std::string(item->GetClassName()) + "_firemode" + std::to_string(i + 1);
                if (mHUD != nullptr)
                    button->SetLocalTooltip(mHUD->Localize(key));
            } else {
                button->SetVisible(false);
            }
        }
    } else {
        // An item that is no weapon shows the first button alone in the bright colour. It stays
        // bright because UpdateFireModeColours leaves the buttons alone for such items.
        for (size_t i = 1; i < mModeButtons.size(); ++i)
            if (mModeButtons[i] != nullptr)
                mModeButtons[i]->SetVisible(false);
        if (mModeButtons[0] != nullptr) {
            mModeButtons[0]->SetColor(kCurrentModeColour);
            mModeButtons[0]->SetVisible(true);
        }
    }
    UpdateAmmoIcon(player);
    UpdateFireModeColours(player);
    UpdateAmmoCount(player);
    UpdateReserveAmmo(player);
    UpdateWeaponIcon(item, player);
}

// Starts from 1 of 1, so an item that is no weapon, or a weapon without ammunition, reads "1" with
// a full bar. A negative count means that no number is shown.
void EquipmentSlotDisplay::UpdateAmmoCount(GameObject* player)
{
    GameObject* item = GetItem(player);
    int32_t loaded = 1;
    int32_t capacity = 1;
    if (Weapon* weapon = AsWeapon(item)) {
        if (HidesAmmo(*weapon)) {
            loaded = -1;
        } else if (weapon->GetAmmunition() != nullptr) {
            loaded = weapon->GetAmmoCount();
            capacity = weapon->GetFireModeMaxAmmo();
        }
    }
    // In Refresh, UpdateReserveAmmo runs after this and makes the final choice for the reserve
    // text.
    if (mReserveAmmo != nullptr)
        mReserveAmmo->SetVisible(loaded >= 0);
    if (loaded < 0) {
        if (mAmmoCount != nullptr)
            mAmmoCount->SetVisible(false);
        if (mAmmoBar != nullptr)
            mAmmoBar->SetProgress(1.0f);
        return;
    }
    if (mAmmoCount != nullptr) {
        mAmmoCount->SetVisible(true);
        mAmmoCount->SetLocalText(Number(loaded));
    }
    // A capacity below 1 gives an empty bar instead of a division by zero; 15 rounds of 30 give
    // 0.5.
    if (mAmmoBar != nullptr)
        mAmmoBar->SetProgress(capacity < 1 ? 0.0f
                                           : static_cast<float>(loaded) / static_cast<float>(capacity));
}

// What counts as reserve depends on the item: further pieces of its own class, or ammunition of
// the loaded type. A reserve of -1 stands for hidden, while 0 is shown as a number. Without the
// ammunition icon the text is not updated either.
void EquipmentSlotDisplay::UpdateReserveAmmo(GameObject* player)
{
    if (mReserveAmmo == nullptr || mAmmoIcon == nullptr || player == nullptr)
        return;
    GameObject* item = GetItem(player);
    int32_t reserve = 0;
    Weapon* weapon = AsWeapon(item);
    // Hand grenades are tested along with items that are no weapons, so that they are counted as
    // pieces even when they are weapons too. The search covers all child slots and leaves out the
    // item itself: three single grenades, one of them in this slot, read 2.
    if (item != nullptr && (weapon == nullptr || item->IsKindOf(kGameObjectTypeHandGrenade))) {
        reserve = CountClass(*player, item, item->GetClassName(), 0);
    } else if (weapon != nullptr) {
        const GameObject* ammo = weapon->GetAmmunition();
        // Both the definition's flag and a loaded count of -1 hide the reserve, in line with
        // UpdateAmmoCount.
        if (weapon->mWeaponProperties->HasWeaponFlag(kWeaponFlagHidesAmmo) || weapon->GetAmmoCount() == -1 ||
            HidesAmmo(*weapon)) {
            reserve = -1;
        } else if (ammo != nullptr) {
            // A player inside a vehicle draws on its trunk, not on the backpack; a parent of
            // another kind has no reserve to offer.
            if (player->mParent != nullptr) {
                GameObject* parent = player->mParent;
                reserve = parent->IsKindOf(kGameObjectTypeVehicle)
                              ? static_cast<Vehicle*>(parent)->CountTrunkAmmunition(
                                    InternedName(ammo->GetClassName()))
                              : 0;
            } else {
                // Only slots from 6 on count, so ammunition in a holster is not reserve. Nothing
                // needs excluding, because the item is the weapon and not the ammunition.
                reserve = CountClass(*player, nullptr, ammo->GetClassName(), kFirstBackpackSlot);
            }
        } else {
            // A weapon with no ammunition object is counted like a grenade, by the other pieces of
            // its class.
            reserve = CountClass(*player, item, item->GetClassName(), 0);
        }
    }
    if (reserve == -1) {
        mReserveAmmo->SetVisible(false);
        return;
    }
    mReserveAmmo->SetVisible(true);
    mReserveAmmo->SetLocalText(Number(reserve));
}

void EquipmentSlotDisplay::UpdateAmmoIcon(GameObject* player)
{
    if (player == nullptr || mAmmoIcon == nullptr)
        return;
    // Cleared first, so that the text of an earlier item does not remain when the icon ends up
    // hidden.
    mAmmoIcon->SetTooltip(UIString());
    std::string name;
    if (Weapon* weapon = AsWeapon(GetItem(player))) {
        InternedName listed;
        // The loaded ammunition decides the icon. Only without any does the first listed type
        // stand in, and only if the definition has the flag. An item that is no weapon leaves the
        // name empty, which hides the icon.
        if (const GameObject* ammo = weapon->GetAmmunition())
            name = ammo->GetClassName();
        else if (weapon->mWeaponProperties->HasWeaponFlag(kWeaponFlagListsAmmo) &&
                 weapon->GetAmmoTypeAt(listed, 0))
            name = listed.Text();
    }
    UIImageStyle* style = nullptr;
    if (!name.empty())
        style = static_cast<UIImageStyle*>(
            mAmmoIcon->GetObjectFromPath(Format("/ItemIcons1GridHigh.%s", name.c_str()), UITypeImageStyle));
    // A class without an icon style hides the widget rather than keeping the style of the previous
    // item.
    if (style == nullptr) {
        mAmmoIcon->SetVisible(false);
        return;
    }
    mAmmoIcon->SetStyle(style);
    mAmmoIcon->SetVisible(true);
    if (mHUD != nullptr)
        mAmmoIcon->SetLocalTooltip(mHUD->Localize("@" + name));
}

// Tries up to three style paths from the most specific to the plain class name and takes the first
// that exists. A null item or player hides the icon.
void EquipmentSlotDisplay::UpdateWeaponIcon(GameObject* item, GameObject* player)
{
    if (mWeaponIcon == nullptr)
        return;
    if (item == nullptr || player == nullptr) {
        mWeaponIcon->SetVisible(false);
        return;
    }
    const char* className = item->GetClassName();
    const char* empire = EmpireLetters(player->mEmpire);
    std::string paths[3];
    // For a class "x" and a male avatar of empire 0 the first path ends in "x_TR_M".
    paths[0] = Format("/ItemIcons1GridHigh.%s_%s_%s", className, empire, SexLetter(*player));
    // The second path of a weapon follows its fire mode, counted from 1, so mode 0 of "x" ends in
    // "x_fm1"; other items use the empire instead, as in "x_TR".
    if (Weapon* weapon = AsWeapon(item))
        paths[1] =
            Format("/ItemIcons1GridHigh.%s", className) + "_fm" + std::to_string(weapon->GetFireMode() + 1);
    else
        paths[1] = Format("/ItemIcons1GridHigh.%s_%s", className, empire);
    paths[2] = Format("/ItemIcons1GridHigh.%s", className);
    UIImageStyle* style = nullptr;
    for (const std::string& path : paths) {
        style = static_cast<UIImageStyle*>(mWeaponIcon->GetObjectFromPath(path, UITypeImageStyle));
        if (style != nullptr)
            break;
    }
    // The size check also protects the divisions below from zero.
    if (style != nullptr && style->GetWidth() > 0 && style->GetHeight() > 0) {
        // Fits the art into 67 by 17 pixels and keeps its proportions. A style of 64 by 32 becomes
        // 34 by 17. One of 256 by 32 would be 136 wide, so the width is cut to 67 and the height
        // becomes 8.
        int32_t width = static_cast<int32_t>(std::lround(17.0 / style->GetHeight() * style->GetWidth()));
        int32_t height = 17;
        if (width > 67) {
            width = 67;
            height = static_cast<int32_t>(std::lround(67.0 / style->GetWidth() * style->GetHeight()));
        }
        // Centring comes after the new size, as it depends on it.
        mWeaponIcon->SetStyle(style);
        mWeaponIcon->SetSize(UIPoint{width, height});
        mWeaponIcon->CenterInParent();
        mWeaponIcon->SetVisible(true);
    } else {
        mWeaponIcon->SetVisible(false);
    }
    // The tooltip follows the class even when no style was found and the icon is hidden.
    if (mHUD != nullptr)
        mWeaponIcon->SetLocalTooltip(mHUD->Localize("@" + std::string(className)));
}

// Refreshes the weapon icon too, because its path can depend on the fire mode. For an item that is
// no weapon the button colours stay as Refresh set them.
void EquipmentSlotDisplay::UpdateFireModeColours(GameObject* player)
{
    GameObject* item = GetItem(player);
    UpdateWeaponIcon(item, player);
    Weapon* weapon = AsWeapon(item);
    if (weapon == nullptr)
        return;
    const size_t modes = weapon->mWeaponProperties->GetFireModeCount();
    // Bounded by the buttons and by the modes: a fifth mode has no button, and buttons past the
    // last mode keep their colour.
    for (size_t i = 0; i < mModeButtons.size() && i < modes; ++i)
        if (mModeButtons[i] != nullptr)
            mModeButtons[i]->SetColor(i == weapon->GetFireMode() ? kCurrentModeColour : kOtherModeColour);
}

void EquipmentSlotDisplay::UpdateHolsterText()
{
    if (mHolsterText == nullptr)
        return;
    UIString name;
    // Without a HUD or a key for the action the text becomes empty, whatever the lookup may have
    // left in the name.
    if (mHUD == nullptr || !mHUD->GetActionKeyName(mActionId, name))
        name.clear();
    mHolsterText->SetLocalText(name);
}
