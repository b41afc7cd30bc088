// The equipment terminal's favourite loadouts: the ten slots' buttons, picking a slot by key or double click,
// load, save and delete through the shared dialogs, the default slot, and the rows' timers and availability.
#include "vlclient/terminals/HUDEquipment.h"

#include "game_objects/model/Avatar.h"
#include "ui/core/UIData.h"
#include "ui/core/UIDataSource.h"
#include "ui/core/UIPage.h"
#include "ui/core/UITextbox.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIListbox.h"
#include "utils/TextFormatting.h"
#include "vlclient/comm/VlComm.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/vehicles/ClientOrderTerminal.h"

#include <algorithm>

namespace {

// Keys of the properties on a favourites row. The flags are stored as the text "true" or "false"
// and compared as text; only the slot is read as an integer.
constexpr const char* kFavoriteSlot = "slotIndex";
constexpr const char* kFavoriteEmpty = "isEmpty";
constexpr const char* kFavoriteArmor = "armorType";
constexpr const char* kFavoriteDefault = "isdefault";
constexpr const char* kFavoriteAvailable = "available";
constexpr const char* kFavoriteTextColor = "textcolor";
constexpr const char* kFavoriteTime = "time";
constexpr const char* kSaveText = "@SaveInventoryFavorite";
constexpr const char* kDeleteText = "@ConfirmDeleteInventoryFavorite";
// The shared dialogs: text input with OK and Cancel; OK and Cancel.
constexpr uint32_t kTextDialog = 0x4;
constexpr uint32_t kConfirmDialog = 0x2;

// A missing property and one holding empty text both come back as an empty string, so callers that
// must tell them apart ask HasProperty first.
std::string FavoriteText(const UIBaseObject& row, std::string_view key)
{
    UIString value;
    if (!row.GetProperty(key, value))
        return {};
    return UIWideToNarrow(value);
}

// Widens character by character without decoding, which suits plain ASCII such as "true" or a
// formatted duration.
void SetFavoriteText(UIData& row, std::string_view key, std::string_view value)
{
    row.SetProperty(key, UIString(value.begin(), value.end()));
}

// A row without "isEmpty" counts as empty.
bool FavoriteIsEmpty(const UIBaseObject* row)
{
    return row == nullptr || !row->HasProperty(kFavoriteEmpty) ||
           FavoriteText(*row, kFavoriteEmpty) == "true";
}

// On a null row or a missing property the result is false and the slot must not be used: callers
// preset it to 0, which would otherwise pass for a real slot.
bool FavoriteSlot(const UIBaseObject* row, int& slot)
{
    return row != nullptr && row->GetPropertyInteger(kFavoriteSlot, slot);
}

} // namespace

// Null without a list or a selection. FavoriteIsEmpty and FavoriteSlot both accept that null, so
// callers pass the result straight on.
UIData* HUDEquipment::SelectedFavorite() const
{
    return mWidgets.favoritesList != nullptr ? mWidgets.favoritesList->GetSelectedData() : nullptr;
}

void HUDEquipment::UpdateFavoriteButtons()
{
    const UIData* row = SelectedFavorite();
    // A null row counts as empty, so the dereference below is reached only with a row. Save needs
    // just a selected row, since an occupied slot may be overwritten; delete needs an occupied
    // one, and load also needs it marked available.
    const bool empty = FavoriteIsEmpty(row);
    if (mWidgets.load != nullptr)
        mWidgets.load->SetEnabled(!empty && FavoriteText(*row, kFavoriteAvailable) == "true");
    if (mWidgets.save != nullptr)
        mWidgets.save->SetEnabled(row != nullptr);
    if (mWidgets.remove != nullptr)
        mWidgets.remove->SetEnabled(!empty);
}

bool HUDEquipment::PickFavorite(int32_t index)
{
    UIListbox* list = mWidgets.favoritesList;
    UIDataSource* rows = mFavoriteRows;
    // With ten rows the indices 0 to 9 pass and 10 returns false.
    if (list == nullptr || rows == nullptr || index < 0 || index >= rows->GetChildCount())
        return false;
    // Select before acting: LoadFavorite and the save dialog's OK take their slot from the
    // selected row, not from this index.
    list->SetSelectedIndex(index);
    const UIData* row = rows->GetDataAt(index);
    // FavoriteIsEmpty would call such a row empty and open the save dialog, so it is caught first:
    // it is selected, nothing else happens, and the pick still counts as handled.
    if (row == nullptr || !row->HasProperty(kFavoriteEmpty))
        return true;
    if (FavoriteIsEmpty(row))
        OpenSaveFavoriteDialog();
    else if (FavoriteText(*row, kFavoriteAvailable) == "true")
        LoadFavorite();
    else
        mServices->PlaySound(kErrorSound);
    return true;
}

void HUDEquipment::LoadFavorite()
{
    int slot = 0;
    if (!FavoriteSlot(SelectedFavorite(), slot) || object == nullptr)
        return;
    // The held object is cleared before the load is requested.
    if (Avatar* avatar = UserAvatar(); avatar != nullptr && avatar->GetHeldObject() != nullptr)
        avatar->SetHeldObject(nullptr);
    if (mServices->IsConnected())
        mServices->GetVlComm()->SendItemTransaction(object->GetGuid(), kLoadFavorite, GetTab(), "", slot, 0);
    // Offline there is no server to ask, so the services load the slot directly and the pane
    // hides.
    if (mServices->IsOffline()) {
        mServices->LoadFavorite(slot);
        Hide();
    }
}

void HUDEquipment::OpenSaveFavoriteDialog()
{
    // Release the other dialog first so that at most one of the two is bound and OnDialogButton
    // can tell whose button was pressed.
    mDeleteDialog.Unbind();
    if (!mSaveDialog.Show(kTextDialog,
                          UIString(kSaveText, kSaveText + std::char_traits<char>::length(kSaveText))))
        return;
    if (mSaveDialog.GetInput() != nullptr && mSaveDialog.GetInput()->IsA(UITypeTextbox)) {
        auto* box = static_cast<UITextbox*>(mSaveDialog.GetInput());
        box->SetMaxLength(kFavoriteNameLimit);
        box->SetLocalText(UIString());
        box->MoveCaretToEnd();
        box->SetFocus();
    }
    // The box was just emptied, so OK starts disabled; OnTextboxChanged enables it once a name is
    // typed.
    if (mSaveDialog.GetOK() != nullptr)
        mSaveDialog.GetOK()->SetEnabled(false);
}

void HUDEquipment::OpenDeleteFavoriteDialog()
{
    mSaveDialog.Unbind();
    mDeleteDialog.Show(kConfirmDialog,
                       UIString(kDeleteText, kDeleteText + std::char_traits<char>::length(kDeleteText)));
}

void HUDEquipment::OnTextboxChanged(UIWidget* widget)
{
    // The null test comes first because GetInput may also be null, and two nulls would compare
    // equal.
    if (widget == nullptr || widget != mSaveDialog.GetInput() || !widget->IsA(UITypeTextbox))
        return;
    auto* box = static_cast<UITextbox*>(widget);
    UIString text = box->GetLocalText();
    // Favourite names may not contain '@': "my@kit" becomes "mykit". The box is written back only
    // when something was removed.
    if (text.find(u'@') != UIString::npos) {
        std::erase(text, u'@');
        box->SetLocalText(text);
    }
    // Reads the box again after the filtering, so typing a lone "@" leaves it empty and OK
    // disabled.
    if (mSaveDialog.GetOK() != nullptr)
        mSaveDialog.GetOK()->SetEnabled(!box->GetLocalText().empty());
}

void HUDEquipment::OnDialogButton(UIWidget* widget)
{
    if (mSaveDialog.IsBound() && widget == mSaveDialog.GetOK()) {
        UIString name;
        if (mSaveDialog.GetInput() != nullptr && mSaveDialog.GetInput()->IsA(UITypeTextbox))
            name = static_cast<UITextbox*>(mSaveDialog.GetInput())->GetLocalText();
        int slot = 0;
        Avatar* avatar = UserAvatar();
        // The slot comes from the row selected when OK is pressed. With an empty name or no slot
        // nothing is saved, but the dialog still closes.
        if (!name.empty() && FavoriteSlot(SelectedFavorite(), slot)) {
            if (avatar != nullptr && mServices->IsConnected())
                mServices->GetVlComm()->SendInventoryFavoritesCreate(avatar->GetGuid(), slot, name);
            if (mServices->IsOffline()) {
                // Offline the services store the name in narrow form, and the player's avatar gets
                // the favourite directly, with its present armour type.
                mServices->SaveFavorite(slot, UIWideToNarrow(name));
                if (Avatar* player = PlayerAvatar())
                    player->SetFavorite(slot, name, "", player->GetArmorType(), 0);
            }
        }
        mSaveDialog.Unbind();
    } else if (mSaveDialog.IsBound() && widget == mSaveDialog.GetCancel()) {
        mSaveDialog.Unbind();
    } else if (mDeleteDialog.IsBound() && widget == mDeleteDialog.GetOK()) {
        int slot = 0;
        Avatar* avatar = UserAvatar();
        if (FavoriteSlot(SelectedFavorite(), slot) && avatar != nullptr && mServices->IsConnected())
            mServices->GetVlComm()->SendInventoryFavoritesDelete(avatar->GetGuid(), slot);
        mDeleteDialog.Unbind();
    } else if (mDeleteDialog.IsBound() && widget == mDeleteDialog.GetCancel()) {
        mDeleteDialog.Unbind();
    }
}

void HUDEquipment::SetDefaultFavorite()
{
    // A click at x = 74 sets the default, one at x = 75 does not.
    if (mClick.x >= kDefaultColumnX || mFavoriteRows == nullptr)
        return;
    const UIData* selected = SelectedFavorite();
    Avatar* avatar = UserAvatar();
    const std::vector<UIData*> rows = mFavoriteRows->GetItems();
    for (size_t position = 0; position < rows.size(); ++position) {
        UIData* row = rows[position];
        // Every row is rewritten, so the old default is cleared in the same pass and at most one
        // row ends as "true".
        const bool chosen = row == selected;
        SetFavoriteText(*row, kFavoriteDefault, chosen ? "true" : "false");
        if (chosen && avatar != nullptr && mServices->IsConnected())
            mServices->GetVlComm()->SendInventoryFavoritesChangeDefault(avatar->GetGuid(),
                                                                        static_cast<int32_t>(position));
    }
}

// Returns true only when a row's countdown was removed in this call, which tells the caller that
// availability may have changed. Timers go by armour name, so favourites with the same armour show
// the same time.
bool HUDEquipment::RefreshFavoriteTimers()
{
    Avatar* avatar = PlayerAvatar();
    if (avatar == nullptr || mFavoriteRows == nullptr)
        return false;
    const uint32_t now = mServices->NowSeconds();
    bool ranOut = false;
    for (UIData* row : mFavoriteRows->GetItems()) {
        const std::string armor = FavoriteText(*row, kFavoriteArmor);
        // Without armour the expiry is 0, which is never later than now, so a leftover time is
        // removed.
        const uint32_t expiry = armor.empty() ? 0 : avatar->GetItemTimer(InternedName(armor.c_str()));
        // Comparing first keeps the unsigned subtraction from wrapping: expiry 1000 at now 940
        // shows 60 seconds, while expiry 940 at now 1000 goes to the removal branch.
        if (expiry > now) {
            std::string text;
            FormatDurationSeconds(text, expiry - now);
            SetFavoriteText(*row, kFavoriteTime, text);
        } else if (row->HasProperty(kFavoriteTime)) {
            row->RemoveProperty(kFavoriteTime);
            ranOut = true;
        }
    }
    return ranOut;
}

void HUDEquipment::RefreshFavoriteAvailability()
{
    Avatar* avatar = PlayerAvatar();
    if (avatar == nullptr || mFavoriteRows == nullptr || mWidgets.favoritesList == nullptr)
        return;
    const std::string worn = WornArmorName(*avatar);
    const ClientOrderTerminal* terminal = GetTerminalClient();
    for (UIData* row : mFavoriteRows->GetItems()) {
        bool available = false;
        if (!FavoriteIsEmpty(row) && row->HasProperty(kFavoriteArmor)) {
            const std::string armor = FavoriteText(*row, kFavoriteArmor);
            // Armour already worn is available whatever its timer or the terminal says. Other
            // armour must be offered by this terminal and have no countdown on its row, so the
            // timers have to be current before this runs.
            available = armor == worn || (terminal != nullptr && terminal->IsArmorAvailable(armor) &&
                                          !row->HasProperty(kFavoriteTime));
        }
        SetFavoriteText(*row, kFavoriteAvailable, available ? "true" : "false");
        SetFavoriteText(*row, kFavoriteTextColor,
                        available ? TerminalRowKeys::kActionableColor : TerminalRowKeys::kUnavailableColor);
    }
    // Last, because the load button reads the availability just written to the selected row.
    UpdateFavoriteButtons();
}

void HUDEquipment::Notify(UINotificationServer* /*server*/, UIBaseObject* /*argument*/, int code)
{
    if (code != 1)
        return;
    // Timers first: the availability check looks for the time property that this call sets or
    // removes.
    RefreshFavoriteTimers();
    RefreshFavoriteAvailability();
}
