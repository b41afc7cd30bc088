// The trade pane: invitation, offers, ready marks and the server's trade steps.
#include "vlclient/terminals/HUDTrade.h"

#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/GameObjectTypes.h"
#include "game_objects/model/InventoryObject.h"
#include "game_objects/model/TradeContainer.h"
#include "messages/TradeMessage.h"
#include "ui/core/UIData.h"
#include "ui/core/UIDataSource.h"
#include "ui/core/UIMessage.h"
#include "ui/core/UIPage.h"
#include "ui/core/UIText.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIGrid.h"
#include "ui/widgets/UIImage.h"
#include "utils/TypedTextFormat.h"
#include "vlclient/comm/VlComm.h"
#include "vlclient/hud/GridCellAtPoint.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/hud/HUDDragAndDropManager.h"
#include "vlclient/hud/ItemObjects.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/terminals/ItemDropSlot.h"
#include "vlclient/terminals/ItemPaneDrag.h"
#include "vlclient/terminals/ItemRow.h"
#include "vlclient/terminals/PaneCopy.h"

#include <algorithm>

namespace {

using ItemObjects::AsInventory;
using ItemObjects::GuidOf;

// A null parent gives null, so Open can look up the children of a page that was not found without
// testing the page first. The cast relies on the lookup being given T's own type id.
template <class T> T* TradeChild(UIBaseObject* parent, const char* path)
{
    return parent != nullptr ? static_cast<T*>(parent->GetObjectFromPath(path, T::TypeId)) : nullptr;
}

void ShowWidget(UIWidget* widget, bool shown)
{
    if (widget != nullptr)
        widget->SetVisible(shown);
}

void EnableWidget(UIWidget* widget, bool enabled)
{
    if (widget != nullptr)
        widget->SetEnabled(enabled);
}

// Null and objects that are not avatars give an empty name; the kind is tested before the cast.
UIString AvatarName(const GameObject* object)
{
    if (object == nullptr || !object->IsKindOf(kGameObjectTypeAvatar))
        return UIString();
    const std::u16string& name = static_cast<const Avatar*>(object)->GetName();
    return UIString(name.begin(), name.end());
}

UIDataSource* MakeRows(UIGrid* grid)
{
    auto* rows = new UIDataSource;
    // This Attach without a parent is paired with the Detach(nullptr) in ReleaseSources; changing
    // one requires changing the other.
    rows->Attach(static_cast<UIBaseObject*>(nullptr));
    grid->SetDataSource(rows);
    return rows;
}

} // namespace

// The other party is the pane's watched object, so its deletion closes the pane; the player is not
// watched here. Open sets the state to kOpened, SendInvite or ShowInvitation moves it to
// kInvitation, ShowTradePage to kTrading, and the trade ends in kCompleted or kCancelled. Methods
// test the state first, so that late or repeated calls change nothing.
HUDTrade::HUDTrade(GameObject* player, GameObject* other, std::unique_ptr<ItemPaneServices> services)
    : HUDObjectPane(kTrade, other), mServices(std::move(services)), mPlayer(player), mOther(other)
{
    if (!mServices)
        mServices = std::make_unique<ItemPaneServices>();
    if (HUD* hud = GetHUD())
        hud->SetTradePane(this);
}

HUDTrade::~HUDTrade()
{
    Detach();
}

bool HUDTrade::Open(const UIPoint& position)
{
    // Besides watching the other party, this sets mShowsCursor; its result does not decide whether
    // the pane opens.
    WatchObject();
    HUD* hud = GetHUD();
    UIPage* hudPage = hud != nullptr ? hud->GetPage() : nullptr;
    if (hudPage == nullptr)
        return false;
    auto* source = TradeChild<UIPage>(hudPage, kPagePath);
    if (source == nullptr)
        return false;
    // The pane works on its own copy of the page, so sizes, texts and visibility set below leave
    // the HUD's source page as it was. The copy stays hidden until SendInvite or ShowInvitation
    // shows it.
    mCopy = PaneCopy::Make(*source, *this);
    if (mCopy == nullptr)
        return false;
    mCopy->SetVisible(false);
    hudPage->AddChild(mCopy);
    hudPage->MoveChild(mCopy, UIMoveToFront);

    mInvitePage = TradeChild<UIPage>(mCopy, "InvitePage");
    mYes = TradeChild<UIButton>(mInvitePage, "Yes");
    mNo = TradeChild<UIButton>(mInvitePage, "No");
    mQuestion = TradeChild<UIText>(mInvitePage, "Text");
    mMainPage = TradeChild<UIPage>(mCopy, "MainPage");
    mMessageText = TradeChild<UIText>(mMainPage, "MessageText");
    mCloseButton = TradeChild<UIButton>(mMainPage, "CloseButton");
    mHelpButton = TradeChild<UIButton>(mMainPage, "HelpButton");
    mTradeButton = TradeChild<UIButton>(mMainPage, "TradeButton");
    mMinimize = TradeChild<UIButton>(mMainPage, "Minimize");
    mMyName = TradeChild<UIText>(mMainPage, "MyName");
    mOtherName = TradeChild<UIText>(mMainPage, "OtherName");
    mMyReady = TradeChild<UIImage>(mMainPage, "MyReadyImage");
    mOtherReady = TradeChild<UIImage>(mMainPage, "OtherReadyImage");
    mMyGrid = TradeChild<UIGrid>(mMainPage, "MyGrid");
    mOtherGrid = TradeChild<UIGrid>(mMainPage, "OtherGrid");
    // Detach walks the same list to remove the callbacks; a widget added to one list must be added
    // to the other, or it may go on calling a pane that is gone.
    for (UIWidget* widget : {static_cast<UIWidget*>(mYes), static_cast<UIWidget*>(mNo),
                             static_cast<UIWidget*>(mCloseButton), static_cast<UIWidget*>(mHelpButton),
                             static_cast<UIWidget*>(mTradeButton), static_cast<UIWidget*>(mMinimize),
                             static_cast<UIWidget*>(mMyGrid), static_cast<UIWidget*>(mOtherGrid)})
        if (widget != nullptr)
            widget->AddCallback(this);
    ShowWidget(mInvitePage, false);
    EnableWidget(mTradeButton, false);
    SetText(mMyName, AvatarName(mPlayer));
    SetText(mOtherName, AvatarName(mOther));
    ShowWidget(mMyReady, false);
    ShowWidget(mOtherReady, false);
    ShowWidget(mMainPage, false);

    // The copy lies within the HUD page: moved left and up as far as needed.
    const UIPoint at{std::max(0, std::min(position.x, hudPage->GetWidth() - mCopy->GetWidth())),
                     std::max(0, std::min(position.y, hudPage->GetHeight() - mCopy->GetHeight()))};
    // With a HUD page 800 wide and a copy 300 wide, x = 700 becomes 500 and x = -20 becomes 0. A
    // copy wider than the page starts at 0, since the lower bound is applied last.
    mCopy->SetLocation(at);

    // The copy and the callbacks are already in place when this fails; Detach, which the
    // destructor also calls, takes them back.
    if (mMyGrid == nullptr || mOtherGrid == nullptr)
        return false;
    mMyRows = MakeRows(mMyGrid);
    mOtherRows = MakeRows(mOtherGrid);
    // SendInvite and ShowInvitation act only in this state, so one of them can start the trade
    // only after a successful Open.
    mState = kOpened;
    LoadLayout();
    return true;
}

// The order matters: the layout is saved while the copy still exists, callbacks and row sources
// are released while the grid pointers are still valid, and the pointers are cleared last.
void HUDTrade::Detach()
{
    if (mCopy != nullptr)
        SaveLayout();
    HUD* hud = GetHUD();
    // A later trade pane registers itself in its constructor, possibly before this one is gone, so
    // only this pane's own registration is cleared.
    if (hud != nullptr && hud->GetTradePane() == this)
        hud->SetTradePane(nullptr);
    for (UIWidget* widget : {static_cast<UIWidget*>(mYes), static_cast<UIWidget*>(mNo),
                             static_cast<UIWidget*>(mCloseButton), static_cast<UIWidget*>(mHelpButton),
                             static_cast<UIWidget*>(mTradeButton), static_cast<UIWidget*>(mMinimize),
                             static_cast<UIWidget*>(mMyGrid), static_cast<UIWidget*>(mOtherGrid)})
        if (widget != nullptr)
            widget->RemoveCallback(this);
    ReleaseSources();
    if (mCopy != nullptr) {
        HUDWindow::Detach();
        PaneCopy::Release(mCopy, *this);
    }
    mInvitePage = mMainPage = nullptr;
    mYes = mNo = mCloseButton = mHelpButton = mTradeButton = mMinimize = nullptr;
    mQuestion = mMessageText = mMyName = mOtherName = nullptr;
    mMyReady = mOtherReady = nullptr;
    mMyGrid = mOtherGrid = nullptr;
    mContainer = nullptr;
    mPlayer = mOther = nullptr;
}

void HUDTrade::ReleaseSources()
{
    // The grids let go of their sources before the sources are detached, so that no grid is left
    // pointing at released rows.
    for (UIGrid* grid : {mMyGrid, mOtherGrid})
        if (grid != nullptr)
            grid->SetDataSource(nullptr);
    for (UIDataSource** rows : {&mMyRows, &mOtherRows})
        if (*rows != nullptr) {
            (*rows)->Detach(static_cast<UIBaseObject*>(nullptr));
            *rows = nullptr;
        }
}

void HUDTrade::SetText(UIText* text, const UIString& shown)
{
    if (text != nullptr)
        text->SetLocalText(shown);
}

// Looks in the player's own object manager and falls back to the global one when the player or its
// manager is missing. Guid 0 stands for no object and gives null.
GameObject* HUDTrade::FindObject(uint16_t guid) const
{
    GameObjectManager* objects = mPlayer != nullptr && mPlayer->mManager != nullptr
                                     ? mPlayer->mManager
                                     : GameObjectManager::Instance();
    return objects != nullptr && guid != 0 ? objects->GetObject(guid) : nullptr;
}

// The sender is this player and the receiver the other party, whichever side began the trade.
// Without a connection nothing is sent, and the callers still change their state and widgets.
void HUDTrade::SendAction(int32_t action, uint16_t item, int32_t error)
{
    VlComm* comm = mServices->GetVlComm();
    if (comm == nullptr)
        return;
    TradeMessage message;
    message.SetAction(action);
    message.SetContainer(GuidOf(mContainer));
    message.SetFromUser(GuidOf(mPlayer));
    message.SetToUser(GuidOf(mOther));
    message.SetItem(item);
    message.SetError(error);
    comm->SendMessage(message);
}

void HUDTrade::SendInvite()
{
    // The state leaves kOpened below, so a second call sends no second invitation.
    if (mState != kOpened)
        return;
    HUD* hud = GetHUD();
    if (hud != nullptr)
        SetText(mMessageText, hud->Localize("@TradeWaitingForOther"));
    ShowWidget(mCopy, true);
    ShowWidget(mMainPage, true);
    SetFrameWidget(mMainPage);
    // The invitation names no container: the server makes one and names it in its answer.
    SendAction(kActionInvite);
    mState = kInvitation;
}

// The invited side's counterpart of SendInvite: it shows the question and sends nothing. The
// answer goes out when Yes or No is pressed.
void HUDTrade::ShowInvitation()
{
    if (mInvitePage == nullptr || mState != kOpened)
        return;
    HUD* hud = GetHUD();
    if (hud != nullptr && mQuestion != nullptr)
        mQuestion->SetLocalText(
            FormatTypedText(hud->Localize("@TradeInviteQuestion"), {AvatarName(mOther)}, kMessageTextUnits));
    // The copy takes the size of the small question page here; ShowTradePage sets it to the main
    // page's size once the trade begins.
    mCopy->SetSize(mInvitePage->GetSize());
    ShowWidget(mCopy, true);
    ShowWidget(mInvitePage, true);
    SetFrameWidget(mInvitePage);
    if (hud != nullptr)
        hud->RefreshMouseInput(false);
    mState = kInvitation;
}

// A guid that names no object, or one that is not a trade container, leaves the present container
// as it was. While there is none, AddTradeItem refuses every item.
void HUDTrade::BindContainer(uint16_t containerGuid)
{
    GameObject* found = FindObject(containerGuid);
    if (found == nullptr || !found->IsKindOf(kGameObjectTypeTradeContainer))
        return;
    mContainer = static_cast<TradeContainer*>(found);
    mContainer->SetParties(mPlayer, mOther);
}

// Reached from both sides: by the invited player pressing Yes, and by the inviting player when the
// acceptance arrives.
void HUDTrade::ShowTradePage()
{
    ShowWidget(mInvitePage, false);
    ShowWidget(mMainPage, true);
    SetFrameWidget(mMainPage);
    ShowWidget(mMessageText, false);
    if (mMainPage != nullptr && mCopy != nullptr)
        mCopy->SetSize(mMainPage->GetSize());
    ShowWidget(mMyReady, false);
    EnableWidget(mTradeButton, true);
    const UIPoint at = kInventoryPosition;
    // The player's inventory is opened along with the trade, giving the player items to drag into
    // the offer.
    if (HUD* hud = GetHUD())
        hud->OpenPane(mPlayer, kInventory, &at);
    mState = kTrading;
}

// Any change to the offer takes back the player's own ready mark and enables the trade button
// again, so readiness given for the old offer does not carry over to the new one.
void HUDTrade::ChangeOffer(int32_t action, uint16_t item)
{
    if (!mTradeActive)
        return;
    ShowWidget(mMyReady, false);
    EnableWidget(mTradeButton, true);
    SendAction(action, item);
}

void HUDTrade::OnButtonPressed(UIWidget* widget)
{
    if (widget == nullptr)
        return;
    HUD* hud = GetHUD();
    if (widget == mYes) {
        // Accepting moves the state on to kTrading, so a second press sends no second answer.
        if (mState != kInvitation)
            return;
        SendAction(kActionAccept);
        ShowTradePage();
    } else if (widget == mNo) {
        if (mState != kInvitation)
            return;
        SendAction(kActionDecline);
        if (hud != nullptr)
            hud->ClosePaneWindow(this);
    } else if (widget == mTradeButton) {
        if (!mTradeActive)
            return;
        SendAction(kActionReady);
        ShowWidget(mMyReady, true);
        EnableWidget(mTradeButton, false);
    } else if (widget == mCloseButton) {
        // Leaving a running trade is reported as an error with the closed code; once the trade has
        // completed or been cancelled, mTradeActive is false and a plain closed notice is sent
        // instead.
        if (mTradeActive)
            SendAction(kActionError, 0, kErrorClosed);
        else
            SendAction(kActionClosed);
        if (hud != nullptr)
            hud->ClosePaneWindow(this);
    } else if (widget == mHelpButton) {
        mServices->ShowHelp(kHelpTopic);
    } else if (widget == mMinimize) {
        SetMinimized(true);
    }
}

// Called only after the container has taken the item; a refused item stays on the drag.
void HUDTrade::FinishDrop(GameObject* item)
{
    HUDDragAndDropManager* drag = ItemPaneDrag::ManagerOf(GetHUD());
    if (drag == nullptr)
        return;
    // An item still held by the player goes back where it came from; any other is simply let go of.
    if (item->mParent == mPlayer)
        drag->ReturnDragged();
    else
        drag->ForgetDrag();
}

// Handles three cases: a click with a dragged item on either grid offers it, a click with nothing
// dragged on the player's grid takes an item back, and a move with a dragged item over the copy
// updates the drop highlight. Only the move ends here; clicks still go on to the base class.
bool HUDTrade::OnMessage(UIWidget* widget, const UIMessage& message)
{
    HUDDragAndDropManager* drag = ItemPaneDrag::ManagerOf(GetHUD());
    if (widget == nullptr || drag == nullptr)
        return HUDWindow::OnMessage(widget, message);
    GameObject* dragged = drag->GetDraggedObject();
    if (message.type == UIMessageLeftDown && dragged != nullptr && mTradeActive &&
        (widget == mOtherGrid || widget == mMyGrid)) {
        const bool playerSide = widget == mMyGrid;
        // The item in the player's hands is put away into its holster first.
        if (playerSide && mPlayer != nullptr && mPlayer->IsKindOf(kGameObjectTypeAvatar) &&
            static_cast<Avatar*>(mPlayer)->GetHeldObject() == dragged && mPlayer->mClientObject != nullptr)
            mPlayer->mClientObject->UseHolster(static_cast<int32_t>(dragged->mSlotIndex));
        // The offer is sent only when the container had room for the item and took it, so the
        // message never announces an item that the grid does not show.
        if (AddTradeItem(dragged, playerSide)) {
            ChangeOffer(kActionOffer, dragged->GetGuid());
            FinishDrop(dragged);
        }
    } else if (message.type == UIMessageLeftDown && dragged == nullptr && widget == mMyGrid) {
        const UIData* row = ItemPaneDrag::RowAt(*mMyGrid, {message.x, message.y});
        // Rows carry the guid of their item as their id, which leads from the clicked row back to
        // the object; an object that is gone or is no inventory object ends the click here.
        GameObject* item = row != nullptr ? AsInventory(FindObject(static_cast<uint16_t>(row->id))) : nullptr;
        if (item != nullptr) {
            RemoveTradeItem(item, true);
            // After completion ChangeOffer sends nothing, because mTradeActive is false. The same
            // click then just takes a received item out of the grid, and the pickup request below
            // follows.
            ChangeOffer(kActionWithdraw, item->GetGuid());
            // An item that is no longer the player's (received in the trade) is asked for and taken in hand.
            if (item->mParent != mPlayer) {
                if (VlComm* comm = mServices->GetVlComm())
                    comm->SendPickupItem(item->GetGuid(), GuidOf(mPlayer), 0, 0);
                drag->StartDrag(item);
            }
        }
    } else if (message.type == UIMessageMouseMove && dragged != nullptr && widget == mCopy &&
               mContainer != nullptr) {
        // Message coordinates are relative to the copy: with the copy at (100, 50), a move at (20,
        // 30) is the world point (120, 80), which is what ComputeDropSlot expects.
        const UIPoint world = widget->GetWorldLocation();
        GameObject* avatar = nullptr;
        int32_t slot = 0;
        ComputeDropSlot({world.x + message.x, world.y + message.y}, avatar, slot);
        // The drop target is the container's grid for the player's side rather than an object, so
        // any object target left from another pane is cleared first.
        drag->SetTarget(nullptr);
        drag->SetTargetGridData(mContainer->GetGrid(true));
        drag->SetTargetSlot(slot);
        drag->RefreshHighlights();
        return true;
    }
    return HUDWindow::OnMessage(widget, message);
}

// Answers where a drop at a world point would go. The avatar is filled in only when the point lies
// over the player's own grid, and the slot stays 0 unless a cell was hit.
int32_t HUDTrade::ComputeDropSlot(const UIPoint& pointer, GameObject*& avatar, int32_t& slot)
{
    avatar = nullptr;
    slot = 0;
    if (mCopy == nullptr)
        return kDropNone;
    const UIPoint copyAt = mCopy->GetWorldLocation();
    UIWidget* widget = mCopy->GetWidgetFromPoint({pointer.x - copyAt.x, pointer.y - copyAt.y}, true);
    // No widget, or the bare copy itself, means that the point is over none of the pane's widgets.
    if (widget == nullptr || widget == mCopy)
        return kDropNone;
    // The innermost widget may be part of a row inside a grid, so the search climbs to the
    // enclosing grid before comparing.
    if (!widget->IsA(UITypeGrid))
        widget = static_cast<UIWidget*>(widget->GetAncestorOfType(UITypeGrid));
    if (widget == nullptr || widget != mMyGrid)
        return kDropRefused;
    avatar = mPlayer;
    HUDDragAndDropManager* drag = ItemPaneDrag::ManagerOf(GetHUD());
    InventoryObject* item = AsInventory(drag != nullptr ? drag->GetDraggedObject() : nullptr);
    // Without a dragged inventory object the size is taken as one cell.
    const int32_t width = item != nullptr ? item->GetGridWidth() : 1;
    const int32_t height = item != nullptr ? item->GetGridHeight() : 1;
    const UIPoint gridAt = mMyGrid->GetWorldLocation();
    UIPoint cell;
    if (!GridCellAtPoint(*mMyGrid, {pointer.x - gridAt.x, pointer.y - gridAt.y}, cell))
        return kDropSlot;
    const UIPoint& cells = mMyGrid->GetCellCount();
    const UIPoint fitted = ItemDropSlot::FitCell(cell, cells, width, height);
    // The last slot at which the item's top left corner still leaves room for the whole item. If
    // the grid had 9 columns and 5 rows, an item 2 wide and 3 high would give (5 - 3) * 9 + (9 -
    // 2) = 25, that is column 7 of row 2.
    const int32_t last = (kRows - height) * kColumns + (kColumns - width);
    // The lower bound is applied last, so an item larger than the grid, for which the last slot is
    // negative, gives slot 0.
    slot = std::max(0, std::min(fitted.y * cells.x + fitted.x, last));
    return kDropSlot;
}

// The container chooses the slot and may refuse the item; the row is made only afterwards, which
// keeps grid and container in step.
bool HUDTrade::AddTradeItem(GameObject* item, bool playerSide)
{
    InventoryObject* offered = AsInventory(item);
    if (offered == nullptr || mContainer == nullptr)
        return false;
    uint32_t slot = 0;
    if (!mContainer->AddItem(offered, playerSide, slot))
        return false;
    UIDataSource* rows = playerSide ? mMyRows : mOtherRows;
    // Slots count along the rows: if kColumns were 9, slot 20 would become column 2 of row 2.
    if (rows != nullptr)
        rows->AddChild(MakeItemRow(offered, slot % kColumns, slot / kColumns));
    return true;
}

// Gives true on every path, even when nothing was removed, so the result does not tell whether the
// item was in the offer. The row goes only when the container really gave up the item.
bool HUDTrade::RemoveTradeItem(GameObject* item, bool playerSide)
{
    InventoryObject* offered = AsInventory(item);
    if (offered == nullptr || mContainer == nullptr)
        return true;
    UIDataSource* rows = playerSide ? mMyRows : mOtherRows;
    if (mContainer->RemoveItem(offered, playerSide) && rows != nullptr)
        rows->RemoveDataById(offered->GetGuid());
    return true;
}

void HUDTrade::Complete()
{
    // A repeated completion must not get past this test, since a second swap would give each side
    // its own items back.
    if (mState != kTrading)
        return;
    if (mContainer != nullptr) {
        mContainer->SetTradeState(TradeContainer::kStateOffered);
        mContainer->Accept();
    }
    // Each side now holds what the other gave.
    std::swap(mMyRows, mOtherRows);
    // The swap exchanges only the pane's pointers; each grid keeps its old source until it is
    // given the new one here.
    if (mMyGrid != nullptr)
        mMyGrid->SetDataSource(mMyRows);
    if (mOtherGrid != nullptr)
        mOtherGrid->SetDataSource(mOtherRows);
    if (HUD* hud = GetHUD())
        SetText(mMessageText, hud->Localize("@TradeCompleted"));
    ShowWidget(mMessageText, true);
    mTradeActive = false;
    mState = kCompleted;
}

// Applies the trade steps that arrive for this pane. Offers, withdrawals and ready marks concern
// the other party, so they touch the other side's rows and mark and send nothing back.
void HUDTrade::HandleTradeMessage(TradeMessage& message)
{
    HUD* hud = GetHUD();
    switch (message.GetAction()) {
    case kActionCompleted:
        Complete();
        break;
    case kActionAccept:
        // Only the invitation still open is answered; a late or repeated acceptance changes nothing.
        if (mState != kInvitation)
            break;
        BindContainer(message.GetContainer());
        ShowTradePage();
        break;
    case kActionDecline:
    case kActionError:
        // While the invitation is still open, or when there is no text widget to show the outcome,
        // the pane closes at once. Otherwise it stays open with the cancelled text until the
        // player closes it.
        if (mState == kInvitation || mMessageText == nullptr) {
            if (hud != nullptr)
                hud->ClosePaneWindow(this);
            break;
        }
        mState = kCancelled;
        mTradeActive = false;
        if (hud != nullptr)
            SetText(mMessageText, hud->Localize("@TradeCancelled"));
        ShowWidget(mMessageText, true);
        break;
    case kActionOffer:
        // An item that cannot be found becomes null and is refused by AddTradeItem, but the other
        // party's ready mark is cleared all the same.
        AddTradeItem(AsInventory(FindObject(message.GetItem())), false);
        ShowWidget(mOtherReady, false);
        break;
    case kActionWithdraw:
        RemoveTradeItem(AsInventory(FindObject(message.GetItem())), false);
        ShowWidget(mOtherReady, false);
        break;
    case kActionReady:
        // Readiness of the other party changes only the mark; the items change sides when the
        // separate completion message arrives.
        ShowWidget(mOtherReady, true);
        break;
    default:
        break;
    }
}
