// Rows of an avatar's inventory, shortcuts and favourites.
#include "vlclient/terminals/InventoryDataSource.h"

#include "game_objects/definitions/ImplantTable.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/GameObjectTypes.h"
#include "game_objects/model/ImplantSlots.h"
#include "game_objects/model/InventoryGrid.h"
#include "ui/core/UIData.h"
#include "ui/core/UIDataSource.h"
#include "ui/core/UIValueCodec.h"
#include "utils/LogSink.h"
#include "utils/TypedTextFormat.h"
#include "utils/VorlaneStringMap.h"
#include "vlclient/terminals/ItemRow.h"

#include <cstdio>
#include <string>

namespace {

// What the avatar itself is watched for.
constexpr int32_t kAvatarEvents[] = {kEventChildAdded,
                                     kEventChildRemoved,
                                     kEventChildSlotChanged,
                                     kEventObjectDeleted,
                                     kEventParentChanged,
                                     kEventShortcutSet,
                                     kEventImplantActiveChanged,
                                     kEventImplantChanged,
                                     kEventImplantEnabledChanged,
                                     kEventImplantProbationChanged,
                                     kEventArmorReplaced,
                                     kEventFavoriteChanged};

// The tint BuildShortcutRows gives an implant that is switched on and is not automatic; other
// shortcut images stay white.
constexpr UIColor kActiveImplantColor{0, 136, 0, 255};

// Writes six decimals, so 0.5 becomes "0.500000". The longest float in this form has 39 digits
// before the point, which fits the 64 bytes with room to spare.
std::string RealText(float value)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%f", static_cast<double>(value));
    return text;
}

// Takes or gives back this object's own hold on a row source. The qualified calls go to
// UIBaseObject's versions directly. A null source is allowed, so a caller may leave out any of the
// three lists.
void Hold(UIDataSource* source, bool hold)
{
    if (source == nullptr)
        return;
    if (hold)
        source->UIBaseObject::Attach(nullptr);
    else
        source->UIBaseObject::Detach(nullptr);
}

UIString Localized(const char* key)
{
    return VorlaneStringMap::Instance()->LookupString(key);
}

} // namespace

InventoryDataSource::InventoryDataSource(UIDataSource* inventory, UIDataSource* shortcuts,
                                         UIDataSource* favorites)
    : mInventory(inventory), mShortcuts(shortcuts), mFavorites(favorites)
{
    Hold(mInventory, true);
    Hold(mShortcuts, true);
    Hold(mFavorites, true);
}

// Observation ends before the sources are let go, so no event can start a rebuild on a source that
// is no longer held.
InventoryDataSource::~InventoryDataSource()
{
    StopObservingAllObjects();
    Hold(mInventory, false);
    Hold(mShortcuts, false);
    Hold(mFavorites, false);
}

// mAvatar is kept as a plain GameObject. Inventory rows need nothing more, while shortcuts and
// favourites exist only on a real avatar, so their builders go through this test and do nothing
// when it gives null.
Avatar* InventoryDataSource::AsAvatar() const
{
    return mAvatar != nullptr && mAvatar->IsKindOf(kGameObjectTypeAvatar) ? static_cast<Avatar*>(mAvatar)
                                                                          : nullptr;
}

// Quantity and trade changes are reported by the items themselves, so each child is watched on its
// own. Null is accepted because empty slots in mChildren are null and because a removal on another
// object passes null.
void InventoryDataSource::WatchItem(GameObject* child, bool watch)
{
    GameObjectManager* manager = child != nullptr ? child->mManager : nullptr;
    if (manager == nullptr)
        return;
    for (const int32_t id : {kEventQuantityChanged, kEventInTradeChanged}) {
        if (watch)
            manager->StartObservingObject(this, child, id);
        else
            manager->StopObservingObject(this, child, id);
    }
}

// Reads mAvatar without a test, so it must be called while the pointer is set.
void InventoryDataSource::WatchAvatar(bool watch)
{
    GameObjectManager* manager = mAvatar->mManager;
    if (manager == nullptr)
        return;
    for (const int32_t id : kAvatarEvents) {
        if (watch)
            manager->StartObservingObject(this, mAvatar, id);
        else
            manager->StopObservingObject(this, mAvatar, id);
    }
}

// Starts watching the avatar and the items it already carries, then builds all three lists. Items
// that arrive later are watched when their added event comes. With null, the present rows stay and
// later events are ignored.
void InventoryDataSource::SetAvatar(GameObject* avatar)
{
    mAvatar = avatar;
    if (mAvatar == nullptr)
        return;
    WatchAvatar(true);
    for (GameObject* child : mAvatar->mChildren)
        WatchItem(child, true);
    BuildInventoryRows();
    BuildShortcutRows();
    BuildFavoriteRows();
}

void InventoryDataSource::NotifyObjectChanged(const GameObjectEvent& event)
{
    if (mAvatar == nullptr)
        return;
    switch (event.id) {
    case kEventChildAdded:
        if (event.object == mAvatar)
            WatchItem(static_cast<const ChildEvent&>(event).child, true);
        BuildInventoryRows();
        BuildShortcutRows();
        break;
    case kEventChildSlotChanged:
    case kEventQuantityChanged:
    case kEventInTradeChanged:
        // Shortcuts are rebuilt together with the inventory because item shortcuts show how many
        // matching children the avatar carries.
        BuildInventoryRows();
        BuildShortcutRows();
        break;
    case kEventChildRemoved: {
        // The event is read as a ChildEvent for its child only when it comes from the avatar
        // itself. That child is passed on to both builders, which leave it out even if it is still
        // listed in mChildren.
        GameObject* child = event.object == mAvatar ? static_cast<const ChildEvent&>(event).child : nullptr;
        WatchItem(child, false);
        BuildInventoryRows(child);
        BuildShortcutRows(child);
        break;
    }
    case kEventParentChanged:
    case kEventArmorReplaced:
    case kEventImplantActiveChanged:
    case kEventImplantChanged:
    case kEventImplantEnabledChanged:
    case kEventImplantProbationChanged:
    case kEventShortcutSet:
        BuildShortcutRows();
        break;
    case kEventObjectDeleted:
        // The rows stay as they are; nothing is built again until a new avatar is set.
        if (event.object == mAvatar) {
            // The watch has to stop first, since WatchAvatar reaches the manager through mAvatar.
            WatchAvatar(false);
            mAvatar = nullptr;
        }
        break;
    case kEventFavoriteChanged:
        BuildFavoriteRows();
        break;
    default:
        break;
    }
}

// An item's index in mChildren is its slot number, and that alone decides where its row goes.
// Slots below the backpack form the holster column, slots from kFirstHandSlot on form the hand
// column, and those between are laid out on the backpack grid.
void InventoryDataSource::BuildInventoryRows(const GameObject* leaveOut)
{
    if (mAvatar == nullptr || mInventory == nullptr)
        return;
    mInventory->Clear();
    const InventoryGrid* grid = mAvatar->GetInventoryGrid();
    // Signed 64-bit values keep the subtractions below free of unsigned wrap-around. Without a
    // grid the width is 0, and the width test further down then prevents a division by zero.
    const int64_t first = grid != nullptr ? grid->GetFirstSlot() : 0;
    const int64_t width = grid != nullptr ? grid->GetWidth() : 0;
    for (size_t slot = 0; slot < mAvatar->mChildren.size(); ++slot) {
        GameObject* child = mAvatar->mChildren[slot];
        if (child == nullptr || child == leaveOut)
            continue;
        const int64_t i = static_cast<int64_t>(slot);
        UIData* row = nullptr;
        if (i < Avatar::kFirstBackpackSlot) {
            row = MakeItemRow(child, 0, kHolsterFirstRow + kHolsterRowStep * i);
        } else if (i >= kFirstHandSlot) {
            row = MakeItemRow(child, 0, kHandFirstRow + kHandRowStep * (i - kFirstHandSlot));
        } else if (width > 0 && i >= first) {
            // Turns the running slot number into a column and a row. On a grid 9 wide, the item 11
            // slots after the first gets column 11 % 9 = 2 and row 11 / 9 = 1.
            row = MakeItemRow(child, (i - first) % width, (i - first) / width);
        } else if (!mReportedMissingGrid) {
            // No columns to place the backpack on: its items get no rows.
            mReportedMissingGrid = true;
            // Written once for each data source, because the rows are rebuilt on every inventory
            // change and would otherwise repeat the message each time.
            LogWrite(LOG_INFO, "InventoryDataSource", "BuildInventoryRows",
                     "Object %u has no inventory grid for the child in slot %u",
                     static_cast<unsigned>(mAvatar->GetGuid()), static_cast<unsigned>(slot));
        }
        if (row != nullptr)
            mInventory->AddChild(row);
    }
}

// Makes one row for each shortcut in use; kind -1 marks an unused one. The kind decides the label,
// the opacity and the tint.
void InventoryDataSource::BuildShortcutRows(const GameObject* leaveOut)
{
    Avatar* avatar = AsAvatar();
    if (avatar == nullptr || mShortcuts == nullptr)
        return;
    mShortcuts->Clear();
    for (int32_t index = 0; index < Avatar::kShortcutCount; ++index) {
        const Avatar::Shortcut* shortcut = avatar->GetShortcut(index);
        if (shortcut == nullptr || shortcut->kind == -1)
            continue;
        auto* row = new UIData;
        row->id = index;
        const std::string number = std::to_string(index);
        // The column comes from the shortcut's index and not from the number of rows made, so
        // unused shortcuts leave gaps. Shortcuts 0 and 3 are placed at "0,0" and "3,0".
        SetRowText(*row, "L", number + ",0");
        SetRowText(*row, "E", "1,1");
        SetRowText(*row, "T", "/Icons.shortcut");
        SetRowText(*row, "guid", number);
        row->SetProperty("name", FormatTypedText(u"%S", {shortcut->text1}, kMessageTextUnits));

        UIString label;
        float opacity = 1.0f;
        UIColor imageColor = UIColor::white;
        switch (shortcut->kind) {
        case 0: {
            // An item shortcut starts out dimmed and without a label. If three children have the
            // class named in text1, it shows "3" at full opacity. When the last one is being
            // removed, leaveOut brings the count to 0 and the row stays dim.
            opacity = 0.5f;
            int32_t count = 0;
            for (const GameObject* child : avatar->mChildren) {
                const char* className =
                    child != nullptr && child != leaveOut ? child->GetClassName() : nullptr;
                if (className != nullptr && shortcut->text1 == className)
                    ++count;
            }
            if (count > 0) {
                label = FormatTypedText(u"%d", {count}, kHintTextUnits);
                opacity = 1.0f;
            }
            break;
        }
        case 1:
            label = FormatTypedText(u"%3S", {shortcut->text2}, kHintTextUnits);
            break;
        case 2: {
            // The shortcut stores the implant's name, so its type is looked up first and then the
            // slot that holds it. The kNoImplant test keeps an unknown name from matching a slot
            // whose type is also kNoImplant.
            const int32_t type = GetImplantTypeByName(InternedName(shortcut->text1.c_str()));
            const ImplantSlots* implants = avatar->GetImplants();
            int32_t slot = -1;
            for (int32_t s = 0; type != kNoImplant && implants != nullptr && s < ImplantSlots::kSlotCount;
                 ++s) {
                if (implants->GetImplantType(s) == type) {
                    slot = s;
                    break;
                }
            }
            // A slot of 0 or more is found only through a non-null implants pointer, so the branch
            // after this one can use it without testing. An implant that is missing or cannot be
            // activated is dimmed.
            if (slot < 0 || !avatar->CanActivateImplant(slot, nullptr))
                opacity = 0.5f;
            else if (!implants->IsAutomatic(slot) && implants->IsSlotActive(slot))
                imageColor = kActiveImplantColor;
            break;
        }
        default:
            break;
        }
        row->SetProperty("label", label);
        SetRowText(*row, "opacity", RealText(opacity));
        UIString color;
        UIFormatColor(color, imageColor);
        row->SetProperty("imagecolor", color);
        SetRowText(*row, "textcolor", shortcut->kind == 0 ? "#000000" : "#ffffff");
        mShortcuts->AddChild(row);
    }
}

// Unlike the shortcuts, every favourite slot gets a row, and an unused one shows a placeholder
// name. A slot counts as empty by its name alone; the contents are fetched but not shown.
void InventoryDataSource::BuildFavoriteRows()
{
    Avatar* avatar = AsAvatar();
    if (avatar == nullptr || mFavorites == nullptr)
        return;
    mFavorites->Clear();
    VorlaneStringMap* strings = VorlaneStringMap::Instance();
    const UIString slotFormat = Localized("@FavoriteInventorySlot");
    for (int32_t slot = 0; slot < Avatar::kFavoriteCount; ++slot) {
        std::u16string name;
        std::string contents;
        avatar->GetFavorite(slot, name, contents);
        const bool empty = name.empty();

        auto* row = new UIData;
        SetRowText(*row, "textcolor", "#ffffff");
        SetRowText(*row, "slotIndex", std::to_string(slot));
        SetRowText(*row, "isdefault", slot == avatar->mDefaultFavorite ? "true" : "false");
        // The shown number starts at 1 while slotIndex keeps the index from 0, so the first
        // favourite has slotIndex "0" and is shown as 1.
        row->SetProperty("slot", FormatTypedText(slotFormat, {slot + 1}, kFavoriteSlotTextUnits));
        UIString shownName;
        if (empty)
            shownName = Localized("@FavoriteInventorySlotEmpty");
        else
            strings->ExpandKeys(name, shownName);
        row->SetProperty("name", shownName);
        SetRowText(*row, "isEmpty", empty ? "true" : "false");
        // Stays an empty string when the slot is empty or its favourite has no armor, so the row
        // still carries the armorType property.
        std::string armor;
        int32_t armorType = 0;
        int32_t armorSubtype = 0;
        if (!empty && avatar->GetFavoriteArmor(slot, armorType, armorSubtype))
            Avatar::BuildArmorClassName(avatar->mEmpire, armorType, avatar->GetSex(), armorSubtype, armor);
        SetRowText(*row, "armorType", armor);
        mFavorites->AddChild(row);
    }
}
