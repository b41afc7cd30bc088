// The shared part of the certification and implant terminals' panes.
#include "vlclient/terminals/HUDBuySellPane.h"

#include "game_objects/model/Avatar.h"
#include "game_objects/model/Building.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectEvent.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/GameObjectTypes.h"
#include "game_objects/model/game_object_events.h"
#include "ui/core/UIData.h"
#include "ui/core/UIDataSource.h"
#include "ui/core/UIPage.h"
#include "ui/core/UIText.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIListbox.h"
#include "utils/VorlaneStringMap.h"
#include "vlclient/comm/VlComm.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/shell/VorlaneUI.h"
#include "vlclient/terminals/ItemRow.h"
#include "vlclient/vehicles/ClientTerminal.h"

#include <string>

namespace {

namespace Keys = TerminalRowKeys;

// The building's events that close the pane.
constexpr int32_t kBuySellBuildingEvents[] = {kEventBuildingPowerStateChanged, kEventBuildingHackChanged};
// The shared dialog with OK and Cancel.
constexpr uint32_t kBuySellConfirmDialog = 0x2;

// Compares with the exact text "true" that AddRows writes; a null row, a missing property or
// another spelling such as "True" counts as false.
bool BuySellRowIsTrue(const UIData* row, std::string_view key)
{
    std::string value;
    return row != nullptr && row->GetPropertyNarrow(key, value) && value == "true";
}

void BuySellEnable(UIWidget* button, bool enabled)
{
    if (button != nullptr)
        button->SetEnabled(enabled);
}

} // namespace

// The page path and help topic are kept as bare pointers, so the strings must outlive the pane. A
// null terminal, or one whose client object is not a ClientTerminal, leaves mTerminal null, and
// the methods that use it check for that.
HUDBuySellPane::HUDBuySellPane(GameObject* terminal, std::unique_ptr<TerminalPaneServices> services,
                               const char* pagePath, const char* helpTopic)
    : HUDTerminalPane(terminal), mServices(std::move(services)), mPagePath(pagePath), mHelpTopic(helpTopic)
{
    // Replacing null services here lets the other methods use mServices without a check.
    if (!mServices)
        mServices = std::make_unique<TerminalPaneServices>();
    mTerminalObject = terminal;
    mTerminal = terminal != nullptr ? dynamic_cast<ClientTerminal*>(terminal->mClientObject) : nullptr;
}

HUDBuySellPane::~HUDBuySellPane() = default;

// Without a HUD or the page, this returns false before any callback is registered on the page or
// its widgets. Once the page is found, the result is that of Attach.
bool HUDBuySellPane::Open(const UIPoint& position)
{
    WatchObject();
    HUD* hud = GetHUD();
    UIPage* hudPage = hud != nullptr ? hud->GetPage() : nullptr;
    UIPage* page =
        hudPage != nullptr ? static_cast<UIPage*>(hudPage->GetObjectFromPath(mPagePath, UITypePage)) : nullptr;
    if (page == nullptr)
        return false;
    // Set before BindWidgets, which looks its widgets up through this pointer.
    mPanePage = page;
    page->AddCallback(this);
    page->SetLocation(position);
    BindWidgets();
    page->SetProperty("BorderRect.GetsInput", u"false");
    page->SetProperty("ListboxRect.GetsInput", u"false");
    page->SetVisible(true);
    const bool attached = Attach(page);
    mInputFlags = kInputWhileFocused | kInputWhileVisible;
    mShowsCursor = true;
    RefreshInputMode();
    LoadLayout();
    return attached;
}

// Each lookup passes the type that its static_cast relies on. A widget that is not found stays
// null, and the code that uses it later checks for that.
void HUDBuySellPane::BindWidgets()
{
    UIPage* page = mPanePage;
    auto find = [page](const char* path, int type) { return page->GetObjectFromPath(path, type); };
    Widgets& w = mWidgets;
    w.unacquiredRows = static_cast<UIDataSource*>(find("UnacquiredDataSource", UITypeDataSource));
    w.unacquiredList = static_cast<UIListbox*>(find("UnacquiredListbox", UITypeListbox));
    w.acquiredRows = static_cast<UIDataSource*>(find("AcquiredDataSource", UITypeDataSource));
    w.acquiredList = static_cast<UIListbox*>(find("AcquiredListbox", UITypeListbox));
    w.itemInfo = static_cast<UIText*>(find("ItemInfoText", UITypeText));
    w.currency = static_cast<UIText*>(find("AvailableCurrency", UITypeText));
    w.buy = static_cast<UIButton*>(find("BuyButton", UITypeButton));
    w.sell = static_cast<UIButton*>(find("SellButton", UITypeButton));
    w.cancel = static_cast<UIButton*>(find("CancelButton", UITypeButton));
    w.help = static_cast<UIButton*>(find("HelpButton", UITypeButton));
    for (UIWidget* widget : CallbackWidgets())
        widget->AddCallback(this);
    BindMore(*page);
}

// Both BindWidgets and Detach walk this list, so callbacks are removed from the same widgets they
// were added to. A new button or listbox that should report to the pane belongs here. Null entries
// are dropped so the callers need no check.
std::vector<UIWidget*> HUDBuySellPane::CallbackWidgets() const
{
    const Widgets& w = mWidgets;
    std::vector<UIWidget*> widgets{w.unacquiredList, w.acquiredList, w.buy, w.sell, w.cancel, w.help};
    std::erase(widgets, nullptr);
    return widgets;
}

void HUDBuySellPane::Detach()
{
    // The layout is saved while the page is still known and shown. A second Detach finds a null
    // page and skips this block.
    if (mPanePage != nullptr) {
        SaveLayout();
        mPanePage->SetVisible(false);
        mPanePage->RemoveCallback(this);
        mPanePage = nullptr;
    }
    EndUse();
    ObserveBuilding(false);
    // This has to run before mWidgets is reset, because the list of widgets is built from it.
    for (UIWidget* widget : CallbackWidgets())
        widget->RemoveCallback(this);
    mConfirm.Unbind();
    mConfirming = Confirming::kNone;
    ForgetMore();
    mWidgets = Widgets{};
    HUDTerminalPane::Detach();
    CloseAllPanes();
}

// The use of the terminal.

void HUDBuySellPane::StartUse()
{
    // Observing the building needs the terminal's game object but not its client object, so it
    // comes before the mTerminal check.
    ObserveBuilding(true);
    if (mTerminal == nullptr)
        return;
    // Ends any earlier use first; otherwise a second StartUse would overwrite mObservedUser and
    // leave the former user observed.
    EndUse();
    GameObject* controlled = mServices->GetControlledObject();
    ClientGameObject* user = controlled != nullptr ? controlled->mClientObject : nullptr;
    mTerminal->SetUser(user);
    GameObject* generic = user != nullptr ? user->GetGameObject() : nullptr;
    // mObservedUser is set only when observation has really started, which is what EndUse goes by.
    // UserEvents must return the same events in both places.
    if (generic != nullptr && generic->mManager != nullptr) {
        for (int32_t event : UserEvents())
            generic->mManager->StartObservingObject(this, generic, event);
        mObservedUser = generic;
    }
    mTerminal->SetPageOrMode(0);
}

// Can be called repeatedly: once mObservedUser is null there is nothing to stop, and the terminal
// is just told again that it has no user.
void HUDBuySellPane::EndUse()
{
    if (mObservedUser != nullptr && mObservedUser->mManager != nullptr)
        for (int32_t event : UserEvents())
            mObservedUser->mManager->StopObservingObject(this, mObservedUser, event);
    mObservedUser = nullptr;
    if (mTerminal != nullptr)
        mTerminal->SetUser(nullptr);
}

void HUDBuySellPane::ObserveBuilding(bool on)
{
    if (!on) {
        if (mObservedBuilding != nullptr && mObservedBuilding->mManager != nullptr)
            for (int32_t event : kBuySellBuildingEvents)
                mObservedBuilding->mManager->StopObservingObject(this, mObservedBuilding, event);
        mObservedBuilding = nullptr;
        return;
    }
    // A building already observed is kept, so repeated StartUse calls do not register twice.
    if (mObservedBuilding != nullptr || mTerminalObject == nullptr || mTerminalObject->mManager == nullptr)
        return;
    GameObject* root = mTerminalObject->GetRootParent();
    // A terminal that is its own root, or whose root is something other than a building, has no
    // power or hack state to follow here.
    if (root == nullptr || root == mTerminalObject || !root->IsKindOf(kGameObjectTypeBuilding))
        return;
    for (int32_t event : kBuySellBuildingEvents)
        mTerminalObject->mManager->StartObservingObject(this, root, event);
    mObservedBuilding = root;
}

// The cast holds because ObserveBuilding stores the object only after checking that it is a
// building.
Building* HUDBuySellPane::ObservedBuilding() const
{
    return static_cast<Building*>(mObservedBuilding);
}

void HUDBuySellPane::ForgetTerminal()
{
    // The use is ended before the pointers are cleared, since EndUse still has to take the user
    // off the terminal. With both pointers null, later refreshes and confirmations return early.
    EndUse();
    ObserveBuilding(false);
    mTerminal = nullptr;
    mTerminalObject = nullptr;
}

// Goes by the terminal's current user rather than mObservedUser, and also returns null when that
// user is not an avatar.
Avatar* HUDBuySellPane::UserAvatar() const
{
    ClientGameObject* user = mTerminal != nullptr ? mTerminal->GetUser() : nullptr;
    GameObject* generic = user != nullptr ? user->GetGameObject() : nullptr;
    return generic != nullptr && generic->IsKindOf(kGameObjectTypeAvatar) ? static_cast<Avatar*>(generic)
                                                                          : nullptr;
}

// A missing terminal also reads as mode 0, so callers that need a terminal must check mTerminal
// themselves.
int32_t HUDBuySellPane::GetMode() const
{
    return mTerminal != nullptr ? mTerminal->GetPageOrMode() : 0;
}

// Rows.

void HUDBuySellPane::RefreshList()
{
    Widgets& w = mWidgets;
    // Returning here leaves the existing rows in place; they are cleared only once there is a user
    // to list for.
    if (mTerminal == nullptr || w.unacquiredRows == nullptr || w.acquiredRows == nullptr ||
        mTerminal->GetUser() == nullptr)
        return;
    // Populate fills the lists for this user, so it must come before they are read. The terminal's
    // unavailable items go to the list to buy from and its available items to the list of what the
    // user holds.
    mTerminal->Populate(mTerminal->GetUser());
    AddRows(*w.unacquiredRows, mTerminal->GetUnavailableItems(), Keys::kAbleToBuy);
    AddRows(*w.acquiredRows, mTerminal->GetAvailableItems(), Keys::kAbleToSell);
}

void HUDBuySellPane::AddRows(UIDataSource& rows, const std::vector<CatalogueItem*>& entries,
                             const char* ableKey)
{
    rows.Clear();
    for (const CatalogueItem* entry : entries) {
        if (entry == nullptr)
            continue;
        // A negative sort value makes an entry a heading even without the flag. An entry with
        // value 5 gets the price "5" and can be acted on unless disabled; one with -1 gets an
        // empty price and cannot.
        const bool heading = entry->heading || entry->sortValue < 0;
        auto* row = new UIData;
        row->SetName(entry->className.Text());
        row->SetProperty(Keys::kInternationalize, entry->displayText);
        SetRowText(*row, Keys::kPrice, heading ? std::string() : std::to_string(entry->sortValue));
        SetRowText(*row, Keys::kIsHeading, heading ? "true" : "false");
        SetRowText(*row, Keys::kIsNotHeading, heading ? "false" : "true");
        // The colour follows the disabled flag alone, so a heading that is not disabled keeps the
        // actionable colour although its able flag is false.
        SetRowText(*row, Keys::kColor, entry->disabled ? Keys::kUnavailableColor : Keys::kActionableColor);
        SetRowText(*row, ableKey, entry->disabled || heading ? "false" : "true");
        if (RowsCarryCertification())
            SetRowText(*row, Keys::kCertification, entry->requiredCertification.Text());
        rows.AddChild(row);
    }
}

// Selection.

void HUDBuySellPane::SelectRows(int32_t unacquiredRow)
{
    // The selections are set here; the events they raise are not the player's.
    const bool heard = mSelectionEventsHeard;
    // The former value is put back at the end rather than true, so a call made while events are
    // muted leaves them muted. As the handler ignores these changes, the buttons and item text are
    // not refreshed from here.
    mSelectionEventsHeard = false;
    if (UIListbox* list = mWidgets.acquiredList) {
        list->ScrollToRow(0);
        list->SetSelectedIndex(-1);
    }
    if (UIListbox* list = mWidgets.unacquiredList) {
        list->ScrollToRow(0);
        list->SetSelectedIndex(unacquiredRow);
    }
    mSelectionEventsHeard = heard;
}

// The flags come from the selected rows, so an empty selection, a heading or a disabled entry
// turns its button off.
void HUDBuySellPane::UpdateButtons()
{
    const Widgets& w = mWidgets;
    BuySellEnable(w.buy, w.unacquiredList != nullptr &&
                            BuySellRowIsTrue(w.unacquiredList->GetSelectedData(), Keys::kAbleToBuy));
    BuySellEnable(w.sell, w.acquiredList != nullptr &&
                             BuySellRowIsTrue(w.acquiredList->GetSelectedData(), Keys::kAbleToSell));
}

// The held list is asked first, and held tells the caller which list the row came from. With no
// selection in either list, held is false and the result null.
UIData* HUDBuySellPane::SelectedRow(bool* held) const
{
    const Widgets& w = mWidgets;
    UIData* row = w.acquiredList != nullptr ? w.acquiredList->GetSelectedData() : nullptr;
    if (held != nullptr)
        *held = row != nullptr;
    if (row == nullptr && w.unacquiredList != nullptr)
        row = w.unacquiredList->GetSelectedData();
    return row;
}

bool HUDBuySellPane::SelectedName(std::string& name, bool& held) const
{
    const UIData* row = SelectedRow(&held);
    // Starts at -1 so that a price that cannot be read does not pass as 0. On failure the name is
    // left untouched, but held has already been set.
    int price = -1;
    if (row == nullptr || !row->GetPropertyInteger(Keys::kPrice, price) || price < 0)
        return false;
    name = row->GetName();
    return true;
}

void HUDBuySellPane::OnListboxSelectionChanged(UIWidget* widget)
{
    const Widgets& w = mWidgets;
    if (!mSelectionEventsHeard || widget == nullptr ||
        (widget != w.unacquiredList && widget != w.acquiredList))
        return;
    auto* list = static_cast<UIListbox*>(widget);
    UIListbox* other = widget == w.unacquiredList ? w.acquiredList : w.unacquiredList;
    // Only a real selection clears the other list. Picking row 2 on one side sets the other to -1,
    // while a change to -1 leaves the other side alone.
    if (list->GetSelectedIndex() >= 0 && other != nullptr) {
        mSelectionEventsHeard = false;
        other->SetSelectedIndex(-1);
        mSelectionEventsHeard = true;
    }
    UpdateButtons();
    UpdateItemInfo();
}

// Stands in for pressing Buy or Sell and relies on the enabled state set by UpdateButtons, so
// double-clicking a heading or a disabled entry does nothing.
void HUDBuySellPane::OnListboxDoubleClick(UIWidget* widget)
{
    const Widgets& w = mWidgets;
    if (widget == nullptr)
        return;
    if (widget == w.unacquiredList && w.buy != nullptr && w.buy->IsEnabled())
        OpenConfirmation(true);
    else if (widget == w.acquiredList && w.sell != nullptr && w.sell->IsEnabled())
        OpenConfirmation(false);
}

// Buttons.

void HUDBuySellPane::OnButtonPressed(UIWidget* widget)
{
    const Widgets& w = mWidgets;
    if (widget == nullptr)
        return;
    // The dialog's buttons report to the pane just as its own do, so they are told apart by the
    // binding, which knows them only while bound.
    if (mConfirm.IsBound() && (widget == mConfirm.GetOK() || widget == mConfirm.GetCancel())) {
        OnConfirmed(widget);
    } else if (widget == w.cancel) {
        Cancel();
    } else if (widget == w.buy) {
        OpenConfirmation(true);
    } else if (widget == w.sell) {
        OpenConfirmation(false);
    } else if (widget == w.help) {
        mServices->ShowHelp(mHelpTopic);
    }
}

void HUDBuySellPane::OpenConfirmation(bool buying)
{
    UIListbox* list = buying ? mWidgets.unacquiredList : mWidgets.acquiredList;
    const UIData* row = list != nullptr ? list->GetSelectedData() : nullptr;
    if (mTerminal == nullptr || row == nullptr || GetMode() != 0)
        return;
    // The name is copied and the question built before the dialog opens, so neither depends on the
    // row afterwards.
    const std::string name = row->GetName();
    const UIString text = buying ? GetConfirmBuyText(name) : GetConfirmSellText(name);
    // Cleared first so that a dialog that fails to show leaves no request pending.
    mConfirming = Confirming::kNone;
    if (!mConfirm.Show(kBuySellConfirmDialog, UIString()))
        return;
    mConfirming = buying ? Confirming::kBuy : Confirming::kSell;
    UIText* shown = nullptr;
    // The dialog was opened with empty text; the finished question is now set on its text widget.
    if (VorlaneUI* ui = VorlaneUI::Get())
        ui->GetTopDialog(nullptr, &shown);
    if (shown != nullptr)
        shown->SetLocalText(text);
}

void HUDBuySellPane::OnConfirmed(UIWidget* widget)
{
    // Must be read before Unbind, which nulls the OK pointer; compared afterwards, every press
    // would look like a cancel.
    const bool ok = widget == mConfirm.GetOK();
    const Confirming confirming = mConfirming;
    mConfirm.Unbind();
    mConfirming = Confirming::kNone;
    if (!ok || confirming == Confirming::kNone)
        return;
    const bool buying = confirming == Confirming::kBuy;
    // The row is looked up again, so the selection at the moment of OK decides what is sent. If it
    // has gone in the meantime, no request is made.
    UIListbox* list = buying ? mWidgets.unacquiredList : mWidgets.acquiredList;
    const UIData* row = list != nullptr ? list->GetSelectedData() : nullptr;
    if (mTerminal == nullptr || mTerminalObject == nullptr || row == nullptr)
        return;
    const std::string name = row->GetName();
    // With a connection the request goes to the server and no row changes here. Without one a
    // purchase can still go to BuyOffline when the services report offline play, while a sale does
    // nothing.
    if (mServices->IsConnected())
        mServices->GetVlComm()->SendItemTransaction(mTerminalObject->GetGuid(), buying ? kBuy : kSell,
                                                    GetMode(), name, 0, 0);
    else if (buying && mServices->IsOffline())
        BuyOffline(name);
}

void HUDBuySellPane::Cancel()
{
    // The parent is taken before the panes close. The pane's services are used after that, so the
    // pane must outlive CloseAllPanes.
    GameObject* parent = mTerminalObject != nullptr ? mTerminalObject->mParent : nullptr;
    CloseAllPanes();
    GameObject* controlled = mServices->GetControlledObject();
    // Leaving is requested only when the terminal's direct parent is a vehicle and the player
    // controls an avatar.
    if (parent != nullptr && parent->IsKindOf(kGameObjectTypeVehicle) && controlled != nullptr &&
        controlled->IsKindOf(kGameObjectTypeAvatar)) {
        mDismountRequested = true;
        mServices->RequestDismount();
    }
}

// Tries the HUD first, then the global string map; with neither, the key itself is returned
// character by character as the text.
UIString HUDBuySellPane::Localize(std::string_view key)
{
    if (HUD* hud = GetHUD())
        return hud->Localize(key);
    VorlaneStringMap* strings = VorlaneStringMap::Instance();
    return strings != nullptr ? strings->LookupString(key) : UIString(key.begin(), key.end());
}

void HUDBuySellPane::CloseAllPanes()
{
    if (HUD* hud = GetHUD())
        hud->CloseAllPanes();
}

// Events.

void HUDBuySellPane::NotifyObjectChanged(const GameObjectEvent& event)
{
    HUDTerminalPane::NotifyObjectChanged(event);
    if (event.object == nullptr)
        return;
    const bool gone = event.id == kEventObjectDeleted || event.id == kEventObjectDestroyed;
    if (event.object == mTerminalObject) {
        // Deletion makes the pane forget the terminal; destruction alone does not, as the object
        // still exists.
        if (event.id == kEventObjectDeleted)
            ForgetTerminal();
        return;
    }
    if (event.object == mObservedBuilding) {
        const Building* building = ObservedBuilding();
        // The event says only that something changed, so the building's state is read. Clearing a
        // hack or restoring power therefore does not count as a loss.
        if ((event.id == kEventBuildingHackChanged && building->IsBuildingHacked()) ||
            (event.id == kEventBuildingPowerStateChanged && building->GetPowerState() == kUnpowered))
            OnBuildingLost();
        return;
    }
    if (event.object != mObservedUser)
        return;
    OnUserEvent(event);
    // OnUserEvent may already have ended the use or moved it to another user, so the observed user
    // is compared again before ending it.
    if (gone && event.object == mObservedUser)
        EndUse();
}
