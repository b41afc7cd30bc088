// The HUD controller's on-demand panes, exclusive windows, escape handling and message dialogs.
#include "vlclient/hud/HUD.h"

#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectTypes.h"
#include "ui/core/UIPage.h"
#include "ui/core/UIText.h"
#include "ui/widgets/UIButton.h"
#include "utils/VorlaneStringMap.h"
#include "vlclient/frontend/UserOptions.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/hud/HUDActiveItems.h"
#include "vlclient/hud/HUDCharacterPane.h"
#include "vlclient/hud/HUDDragAndDropManager.h"
#include "vlclient/hud/HUDEscapeMenu.h"
#include "vlclient/hud/HUDExclamation.h"
#include "vlclient/hud/HUDOKDialog.h"
#include "vlclient/hud/HUDPlayerInterfaceMenu.h"
#include "vlclient/hud/HUDRespawnMenu.h"
#include "vlclient/hud/HUDShortcutPage.h"
#include "vlclient/hud/HUDSquadList.h"
#include "vlclient/hud/HUDStatusIcon.h"
#include "vlclient/map/HUDOverheadMap.h"
#include "vlclient/map/HUDRadar.h"
#include "vlclient/shell/VorlaneUI.h"
#include "vlclient/social/HUDChat.h"
#include "vlclient/social/HUDOutfitCreationPane.h"
#include "vlclient/social/HUDOutfitPane.h"
#include "vlclient/social/HUDPlayerPane.h"
#include "vlclient/social/HUDVoiceMacro.h"
#include "vlclient/social/OutfitManager.h"
#include "vlclient/terminals/HUDCSManagement.h"
#include "vlclient/terminals/HUDObjectPane.h"
#include "vlclient/terminals/HUDTrade.h"

#include <algorithm>

namespace {

// Where panes open when the caller names no place, and the places of a pane beside the inventory.
constexpr UIPoint kDefaultPanePosition{100, 100};
// The two points belong together: the container, terminal or trade pane goes to x 50 and the
// inventory to x 500, both at y 100, so a pane wider than 450 would reach under the inventory.
constexpr UIPoint kBesideInventory{50, 100};
constexpr UIPoint kInventoryBeside{500, 100};

// Null counts as no type at all, so callers can pass an object they have not checked.
bool IsA(GameObject* object, GameObjectTypeId type)
{
    return object != nullptr && object->IsKindOf(type);
}

// Compares pointers, not contents. The closing lists use it to keep one window from being queued
// twice.
template <class T> bool Contains(const std::vector<T*>& list, const T* item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

} // namespace

// Panes.

HUDObjectPane* HUD::FindPane(GameObject* object)
{
    // The map holds at most one pane for each object, whatever its kind, so the caller still has
    // to compare the kind.
    const auto open = mOpenPanes.find(object);
    if (open != mOpenPanes.end())
        return open->second;
    // A pane closed since the last frame comes back.
    const auto closing = std::find_if(mClosingPanes.begin(), mClosingPanes.end(),
                                      [object](HUDObjectPane* pane) { return pane->object == object; });
    if (closing == mClosingPanes.end())
        return nullptr;
    // The pointer is read before the erase, which invalidates the iterator. The pane then moves
    // back to the open map, so it is in one of the two lists and not in both. It is not made
    // visible here; OpenPane does that when the kind fits.
    HUDObjectPane* pane = *closing;
    mClosingPanes.erase(closing);
    mOpenPanes[object] = pane;
    return pane;
}

// Picks the maker by pane kind and, for kObject, by the type of the object. Null means that no
// pane fits or that the maker is not set, and OpenPane then reports failure. The pane is only
// built here: it is neither opened nor entered in the map.
std::unique_ptr<HUDObjectPane> HUD::MakePane(GameObject* object, int32_t kind)
{
    // An empty maker gives a null pane instead of a call through an empty function.
    auto make = [this, object](const HUDClasses::PaneMaker& maker) -> std::unique_ptr<HUDObjectPane> {
        return maker ? maker(*this, object) : nullptr;
    };
    switch (kind) {
    case HUDObjectPane::kInventory:
        return make(mClasses.inventory);
    case HUDObjectPane::kObject:
        // The type tests run from top to bottom and the first match wins. The inventory grid test
        // has to stay last, because it accepts an object by what it holds, and would otherwise
        // take a soldier or terminal that has a grid.
        if (IsA(object, kGameObjectTypeAvatar))
            return make(mClasses.corpse);
        if (IsA(object, kGameObjectTypeOrderTerminal))
            return make(mClasses.equipment);
        if (IsA(object, kGameObjectTypeVehicleTerminal))
            return make(mClasses.vehicleTerminal);
        if (IsA(object, kGameObjectTypeImplantTerminalInterface))
            return make(mClasses.implant);
        if (IsA(object, kGameObjectTypeCertificationTerminal))
            return make(mClasses.certification);
        if (object != nullptr && object->GetInventoryGrid() != nullptr)
            return make(mClasses.trunk);
        return nullptr;
    case HUDObjectPane::kTrade:
        // A trade has two sides, so this maker does not fit the lambda: it takes the player as
        // well as the other party, who is the key of the pane.
        return mClasses.trade ? mClasses.trade(*this, PlayerObject(), object) : nullptr;
    case HUDObjectPane::kVehicleAccess:
        // The access pane is keyed by the soldier, not by the vehicle; ToggleVehicleAccessPane
        // passes the player object.
        return IsA(object, kGameObjectTypeAvatar) ? make(mClasses.vehicleAccess) : nullptr;
    default:
        return nullptr;
    }
}

// Shows the pane of this kind for the object, reusing one that is open or still closing before it
// makes a new one. Returns false when no pane fits the object or the new pane refuses to open. A
// reused pane stays where it is: the position counts for new panes only.
bool HUD::OpenPane(GameObject* object, int32_t kind, const UIPoint* position)
{
    if (HUDObjectPane* existing = FindPane(object)) {
        if (existing->kind == kind) {
            existing->SetVisible(true);
            return true;
        }
        // An object has one pane at a time, so a pane of another kind gives way. If a container's
        // kObject pane is open and kTrade is asked for, the first moves to mClosingPanes and the
        // trade pane takes its place in the map.
        ClosePane(object, false);
    }
    std::unique_ptr<HUDObjectPane> pane = MakePane(object, kind);
    if (!pane)
        return false;
    // A pane that cannot open goes at once.
    if (!pane->Open(position != nullptr ? *position : kDefaultPanePosition))
        return false;
    // From here the map holds a raw pointer. Up to this point the unique_ptr deletes the pane on
    // the early return, so a pane that failed to open is never entered.
    HUDObjectPane* made = pane.release();
    mOpenPanes[object] = made;
    made->SetVisible(true);
    return true;
}

bool HUD::TogglePane(GameObject* object, int32_t kind, const UIPoint* position)
{
    // Looks in the open map only. FindPane would bring back a pane that is just closing, and the
    // toggle would then close it again instead of opening it.
    const auto open = mOpenPanes.find(object);
    if (open != mOpenPanes.end() && open->second->kind == kind) {
        ClosePane(object, false);
        return true;
    }
    // This also moves a pane of another kind for the same object to the closing list. OpenPane
    // finds it there, sees that the kind differs and closes it again before it makes the new one.
    CloseExclusiveWindows();
    return OpenPane(object, kind, position);
}

// Takes the pane out of the open map and queues it in mClosingPanes; it is not deleted here, so
// FindPane can still bring it back. An object without an open pane only gets the mouse input
// refreshed.
void HUD::ClosePane(GameObject* object, bool closedByServer)
{
    const auto open = mOpenPanes.find(object);
    if (open != mOpenPanes.end() && !Contains(mClosingPanes, open->second)) {
        HUDObjectPane* pane = open->second;
        // The entry goes before Hide and OnClose run, so if either of them leads back here for the
        // same object, it finds nothing more to close.
        mOpenPanes.erase(open);
        // The flag is set before OnClose, so the pane can already read there that the server ended
        // it. It is not cleared here for other closes.
        if (closedByServer)
            pane->closedByServer = true;
        mClosingPanes.push_back(pane);
        pane->Hide();
        pane->OnClose();
    }
    RefreshMouseInput(false);
}

// For callers that know the window but not its object; the object is the key under which the pane
// is closed.
void HUD::ClosePaneWindow(HUDObjectPane* pane)
{
    if (pane != nullptr)
        ClosePane(pane->object, false);
}

void HUD::CloseAllPanes()
{
    // The panes leave the map first: what they do as they close sees no open pane.
    std::map<GameObject*, HUDObjectPane*> panes;
    // After the swap mOpenPanes is empty and the loop walks a local map, so a pane that opens or
    // closes another one as it closes cannot upset the iteration. A pane opened during the loop
    // lands in mOpenPanes and is still open when this returns.
    panes.swap(mOpenPanes);
    for (const auto& [object, pane] : panes) {
        if (Contains(mClosingPanes, pane))
            continue;
        mClosingPanes.push_back(pane);
        pane->OnClose();
        pane->Hide();
    }
    RefreshMouseInput(false);
}

void HUD::CloseOtherTerminalPanes(GameObject* keep)
{
    // The loop walks a copy, because it erases from mOpenPanes and OnClose may change that map
    // too.
    const std::map<GameObject*, HUDObjectPane*> panes = mOpenPanes;
    for (const auto& [object, pane] : panes) {
        if (object == keep || !IsA(object, kGameObjectTypeTerminal))
            continue;
        // Erased by key, not by iterator: the key may already be gone if an earlier pane's OnClose
        // removed it, and erasing it again does nothing.
        mOpenPanes.erase(object);
        if (Contains(mClosingPanes, pane))
            continue;
        mClosingPanes.push_back(pane);
        pane->OnClose();
        pane->Hide();
    }
    RefreshMouseInput(false);
}

bool HUD::IsInventoryOpen()
{
    // Goes by pane kind, not by owner, so an inventory pane of any object counts. One that waits
    // in mClosingPanes does not.
    return std::any_of(mOpenPanes.begin(), mOpenPanes.end(),
                       [](const auto& entry) { return entry.second->kind == HUDObjectPane::kInventory; });
}

void HUD::OpenInventory(GameObject* avatar)
{
    if (mHUDPage == nullptr)
        return;
    CloseExclusiveWindows();
    // The corner lies a third of the way into the page: on a page of 900 by 600 the inventory
    // opens at 300, 200. The null check above must come first, since the size is read from the
    // page.
    const UIPoint third{mHUDPage->GetWidth() / 3, mHUDPage->GetHeight() / 3};
    OpenPane(avatar, HUDObjectPane::kInventory, &third);
}

void HUD::OpenContainerWithInventory(GameObject* owner, GameObject* container)
{
    // The old panes close before the new pair opens; the other way round, the pair would be closed
    // with them. The results of the two OpenPane calls are not used, so the inventory opens even
    // when the container gets no pane.
    CloseExclusiveWindows();
    OpenPane(container, HUDObjectPane::kObject, &kBesideInventory);
    OpenPane(owner, HUDObjectPane::kInventory, &kInventoryBeside);
}

void HUD::OpenTerminal(GameObject* owner, GameObject* terminal)
{
    CloseExclusiveWindows();
    CloseOtherTerminalPanes(terminal);
    // These three kinds get a pane alone, at the default 100, 100. For other terminals the
    // player's inventory opens next to the pane.
    if (IsA(terminal, kGameObjectTypeVehicleTerminal) ||
        IsA(terminal, kGameObjectTypeImplantTerminalInterface) ||
        IsA(terminal, kGameObjectTypeCertificationTerminal)) {
        OpenPane(terminal, HUDObjectPane::kObject);
        return;
    }
    OpenPane(terminal, HUDObjectPane::kObject, &kBesideInventory);
    OpenPane(owner, HUDObjectPane::kInventory, &kInventoryBeside);
}

// The player argument is unused, because MakePane asks PlayerObject() for that side of the trade.
void HUD::OpenTrade(GameObject* /*player*/, GameObject* other, bool initiator)
{
    CloseExclusiveWindows();
    OpenPane(other, HUDObjectPane::kTrade, &kBesideInventory);
    if (mTradePane == nullptr)
        return;
    // The side that starts the trade sends the invitation, the other side is shown it. The player
    // interaction menu comes in as the initiator.
    if (initiator)
        mTradePane->SendInvite();
    else
        mTradePane->ShowInvitation();
}

void HUD::ToggleVehicleAccessPane()
{
    GameObject* player = PlayerObject();
    if (player == nullptr)
        return;
    // The kind has to match as well: an inventory pane under the same player object is not the
    // access pane, so the call then opens the access pane in its place.
    const auto open = mOpenPanes.find(player);
    if (open != mOpenPanes.end() && open->second->kind == HUDObjectPane::kVehicleAccess) {
        ClosePane(player, false);
        return;
    }
    CloseExclusiveWindows();
    OpenPane(player, HUDObjectPane::kVehicleAccess);
}

void HUD::OpenMountedTerminal()
{
    GameObject* avatar = PlayerObject();
    // The root parent is the outermost object the soldier sits in. The test against the avatar
    // itself covers a soldier who is in nothing.
    GameObject* vehicle = avatar != nullptr ? avatar->GetRootParent() : nullptr;
    if (vehicle != nullptr && vehicle != avatar && IsA(vehicle, kGameObjectTypeVehicle) &&
        !IsA(vehicle, kGameObjectTypeFlightVehicle)) {
        const int32_t slots = vehicle->GetNumChildSlots();
        for (int32_t slot = 0; slot < slots; ++slot) {
            GameObject* child = vehicle->GetChildAt(static_cast<uint32_t>(slot));
            // The first implant terminal in slot order wins. An empty slot that gives null fails
            // the type test and is skipped.
            if (IsA(child, kGameObjectTypeImplantTerminalInterface)) {
                OpenTerminal(avatar, child);
                return;
            }
        }
    }
    // Reached when no terminal was opened: no player, not in a vehicle, a flight vehicle, or a
    // vehicle without such a terminal.
    RefreshActiveItems();
}

void HUD::DeliverTransactionResponse(GameObject* terminal, const ItemTransactionResponseMessage& response)
{
    if (terminal == nullptr)
        return;
    // A pane may close while it takes the answer.
    const std::map<GameObject*, HUDObjectPane*> panes = mOpenPanes;
    for (const auto& [object, pane] : panes) {
        // Keys are unique, so at most one pane takes the answer. A pane that is already closing is
        // not in the map and gets none.
        if (object != terminal)
            continue;
        // Vehicle terminals have a handler of their own, the other three kinds share one. A
        // response for another type of object is dropped.
        if (IsA(object, kGameObjectTypeVehicleTerminal))
            pane->OnVehicleTransactionResponse(response);
        else if (IsA(object, kGameObjectTypeOrderTerminal) ||
                 IsA(object, kGameObjectTypeImplantTerminalInterface) ||
                 IsA(object, kGameObjectTypeCertificationTerminal))
            pane->OnTransactionResponse(response);
    }
}

// Exclusive windows.

void HUD::CloseExclusiveWindows()
{
    // CloseAllPanes leaves open what is put into the map while it runs. The second pass closes
    // panes that the first one's OnClose or Hide calls opened.
    CloseAllPanes();
    CloseAllPanes();
    if (mHUDPage != nullptr) {
        for (HUDWindow* window : std::initializer_list<HUDWindow*>{
                 static_cast<HUDWindow*>(mCharacterPane.get()), mStatisticsPane.get(),
                 static_cast<HUDWindow*>(mPlayerPane.get()), static_cast<HUDWindow*>(mOutfitPane.get()),
                 mOutfitCreationPane.get(), mOutfitListPane.get(),
                 static_cast<HUDWindow*>(mPlayerInterfaceMenu.get())})
            if (window != nullptr)
                window->Hide();
        // The respawn menu and the escape menu are not in this group, so opening a pane does not
        // hide them here.
        if (mVoiceMacro) {
            mVoiceMacro->Hide();
            RefreshMouseInput(false);
        }
    }
    // The friends and bug report windows are hidden even when there is no HUD page.
    if (mFriends)
        mFriends->Hide();
    if (mBugReport)
        mBugReport->Hide();
    CloseExclamation();
    RefreshMouseInput(false);
}

void HUD::Reset()
{
    CloseAllPanes();
    CloseExclusiveWindows();
}

void HUD::ShowCharacterPane()
{
    if (mHUDPage == nullptr)
        return;
    // Closing comes first, because this pane is itself one of the exclusive windows: shown before
    // the call, it would be hidden again at once. The Show methods below keep the same order.
    // Without a HUD page they return early and leave the other windows alone.
    CloseExclusiveWindows();
    if (mCharacterPane)
        mCharacterPane->SetVisible(true);
}

void HUD::ShowStatisticsPane()
{
    if (mHUDPage == nullptr)
        return;
    CloseExclusiveWindows();
    if (mStatisticsPane)
        mStatisticsPane->SetVisible(true);
}

void HUD::ShowPlayerPane()
{
    if (mHUDPage == nullptr)
        return;
    CloseExclusiveWindows();
    if (mPlayerPane)
        mPlayerPane->SetVisible(true);
}

void HUD::ShowOutfitCreationPane()
{
    if (mHUDPage == nullptr)
        return;
    CloseExclusiveWindows();
    if (mOutfitCreationPane)
        mOutfitCreationPane->SetVisible(true);
}

void HUD::OpenPlayerInterfaceMenu(GameObject* target)
{
    if (mHUDPage == nullptr)
        return;
    // This hides the menu too if it is open for an earlier target, so Open starts from a hidden
    // page and gives it the focus again.
    CloseExclusiveWindows();
    if (mPlayerInterfaceMenu)
        mPlayerInterfaceMenu->Open(target);
}

void HUD::ShowRespawnMenu(int32_t totalMs, int32_t remainingMs)
{
    if (mHUDPage == nullptr)
        return;
    CloseExclusiveWindows();
    if (!mRespawnMenu)
        return;
    // The countdown is set before the menu shows, so it does not appear with old times.
    mRespawnMenu->SetCountdown(totalMs, remainingMs);
    mRespawnMenu->SetVisible(true);
    // The radar and then the chat are raised after the menu is shown, so both stay above it, with
    // the chat on top.
    if (mRadar)
        mRadar->BringToFront();
    if (mChat)
        mChat->BringToFront();
}

void HUD::ShowVoiceMacro()
{
    // With the map view open the other windows stay as they are; without a UI controller they are
    // closed as usual.
    VorlaneUI* ui = VorlaneUI::Get();
    if (ui == nullptr || !ui->IsMapViewShown())
        CloseExclusiveWindows();
    if (!mVoiceMacro)
        return;
    ShowMouseCursor();
    mVoiceMacro->SetVisible(true);
}

void HUD::ToggleOutfitWindow()
{
    // First the closing half: the first visible outfit window in this order is hidden and the call
    // ends. Only when none is visible does the outfit state below choose what to open.
    if (mHUDPage != nullptr && mHUDPage->IsVisible()) {
        for (HUDWindow* window : std::initializer_list<HUDWindow*>{mOutfitCreationPane.get(),
                                                                   static_cast<HUDWindow*>(mOutfitPane.get()),
                                                                   mOutfitListPane.get()})
            if (window != nullptr && window->IsVisible()) {
                window->Hide();
                return;
            }
    }
    VorlaneUI* ui = VorlaneUI::Get();
    VorlaneGame* game = ui != nullptr ? ui->GetGame() : nullptr;
    OutfitManager* outfits = game != nullptr ? game->GetOutfitManager() : nullptr;
    // The order decides: a member gets the outfit pane, a player in the middle of creating one the
    // creation pane, one who may create one the create dialog. Everyone else gets the list, also
    // when there is no outfit manager.
    if (outfits != nullptr && outfits->IsOutfitMember()) {
        if (mHUDPage != nullptr) {
            CloseExclusiveWindows();
            if (mOutfitPane)
                mOutfitPane->SetVisible(true);
        }
    } else if (outfits != nullptr && outfits->IsCreatingOutfit()) {
        if (mHUDPage != nullptr) {
            CloseExclusiveWindows();
            if (mOutfitCreationPane)
                mOutfitCreationPane->SetVisible(true);
        }
    } else if (outfits != nullptr && outfits->CanCreateOutfit()) {
        if (mOutfitPane)
            mOutfitPane->OpenCreateDialog();
    } else {
        ShowOutfitListPane();
    }
}

// Escape.

void HUD::HandleEscape(bool allowMenu)
{
    VorlaneUI* ui = VorlaneUI::Get();
    // While a window needs the mouse, escape closes windows, and online it does nothing more.
    // Otherwise it leaves the map view, and failing that it shows the escape menu if the caller
    // allows it.
    if (IsMouseModeNeeded()) {
        CloseAllPanes();
        CloseAllPanes();
        HideCharacterPane();
        HideStatisticsPane();
        HidePlayerPane();
        HideOutfitPane();
        HideOutfitCreationPane();
        HideOutfitListPane();
        HidePlayerInterfaceMenu();
        HideVoiceMacro();
        HideFriends();
        HideBugReport();
        CloseExclamation();
        RefreshMouseInput(false);
        if (ui != nullptr)
            ui->SetKeyboardCaptured(false);
        if (mDragAndDrop) {
            // The drag is dropped before its state is cleared; Drop would otherwise have no drag
            // left to end.
            mDragAndDrop->Drop();
            mDragAndDrop->ClearDrag();
        }
        if (mHUDPage != nullptr)
            mHUDPage->SetFocusChild(nullptr);
        VorlaneGame* game = ui != nullptr ? ui->GetGame() : nullptr;
        // Offline the code goes on, so one key press closes the windows and also shows the escape
        // menu. Online, or without a game, it stops here and the menu takes a second press.
        if (game == nullptr || !game->IsOffline())
            return;
    } else if (ui != nullptr && ui->IsMapViewShown()) {
        ui->ToggleMapView(false);
        return;
    }
    if (mEscapeMenu && allowMenu) {
        // The flag is static and so shared by the HUD windows, not just by this menu.
        HUDWindow::sSuppressHover = true;
        mEscapeMenu->SetVisible(true);
    }
}

// Message dialogs.

HUDOKDialog* HUD::CreateOKDialog(bool withCancel)
{
    auto* dialog = new HUDOKDialog;
    // The dialog is listed before the steps that can fail. Each early return below therefore hands
    // out a listed dialog without a page, which ShowOKMessage checks for.
    mDialogs.push_back(dialog);
    if (mHUDPage == nullptr)
        return dialog;
    auto* source = static_cast<UIPage*>(
        mHUDPage->GetObjectFromPath(withCancel ? "OKCancelDialog" : "OKDialog", UITypePage));
    if (source == nullptr)
        return dialog;
    // The named page is only a pattern. Each dialog gets its own copy, so several can be up at
    // once with different texts.
    auto* copy = static_cast<UIPage*>(source->DuplicateObject());
    if (copy == nullptr)
        return dialog;
    // Hidden before it joins the HUD page, so it does not show before the caller has set its text.
    copy->SetVisible(false);
    mHUDPage->AddChild(copy);
    mHUDPage->MoveChild(copy, UIMoveToFront);
    dialog->Attach(copy);
    if (UIButton* ok = dialog->GetOKButton())
        ok->SetVisible(true);
    if (UIButton* cancel = dialog->GetCancelButton())
        cancel->SetVisible(withCancel);
    return dialog;
}

void HUD::ShowOKMessage(const UIString& text)
{
    // Read before the dialog exists, because showing the dialog may change the cursor state. The
    // refresh at the end is needed only if the cursor was not up yet.
    const bool cursorShown = IsCursorShown();
    HUDOKDialog* dialog = CreateOKDialog(false);
    if (dialog == nullptr)
        return;
    // A dialog without a page can never be shown, so never hides: it goes with the next frame.
    if (dialog->GetPage() == nullptr) {
        ReleaseDialog(dialog);
        return;
    }
    if (UIText* widget = dialog->GetText())
        widget->SetLocalText(text);
    dialog->SetVisible(true);
    if (!cursorShown)
        RefreshMouseInput(false);
}

// Only queues the dialog, at most once, and deletes nothing here, so it can be called while the
// dialog is still running its own code.
void HUD::ReleaseDialog(HUDWindow* dialog)
{
    if (dialog != nullptr && !Contains(mClosingDialogs, dialog))
        mClosingDialogs.push_back(dialog);
}
