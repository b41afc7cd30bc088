// The pane of a container object: its page copy, grid, drag and drop and looting.
#include "vlclient/terminals/HUDTrunk.h"

#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/GameObjectTypes.h"
#include "game_objects/model/InventoryGrid.h"
#include "game_objects/model/InventoryObject.h"
#include "ui/core/UIDataSource.h"
#include "ui/core/UIMessage.h"
#include "ui/core/UIPage.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIGrid.h"
#include "vlclient/comm/VlComm.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/hud/HUDDragAndDropManager.h"
#include "vlclient/hud/ItemObjects.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/terminals/ContainerDataSource.h"
#include "vlclient/terminals/ItemDropSlot.h"
#include "vlclient/terminals/ItemPaneDrag.h"
#include "vlclient/terminals/ItemPaneServices.h"
#include "vlclient/terminals/PaneCopy.h"

namespace {

using ItemObjects::GuidOf;

} // namespace

// The page itself is built later by Open; until then the widget pointers stay null, and the
// destructor checks them before use.
HUDTrunk::HUDTrunk(GameObject* container, std::unique_ptr<ItemPaneServices> services)
    : HUDObjectPane(kObject, container), mServices(std::move(services))
{
    if (!mServices)
        mServices = std::make_unique<ItemPaneServices>();
    // The last container opened is where the inventory's quick action puts items.
    if (HUD* hud = GetHUD())
        hud->SetTrunkPane(this);
}

HUDTrunk::~HUDTrunk()
{
    // Another container's pane opened since keeps its place.
    HUD* hud = GetHUD();
    if (hud != nullptr && hud->GetTrunkPane() == this)
        hud->SetTrunkPane(nullptr);
    // The layout is saved while the page copy still exists.
    SaveLayout();
    // Any of these is null when Open stopped early or the page lacks the widget.
    for (UIWidget* widget :
         {static_cast<UIWidget*>(mGrid), static_cast<UIWidget*>(mClose), static_cast<UIWidget*>(mHelp)})
        if (widget != nullptr)
            widget->RemoveCallback(this);
    PaneCopy::Release(mCopy, *this);
    if (mGrid != nullptr)
        mGrid->SetDataSource(nullptr);
    // The rows were built on the data source, so they go before the pane gives up its hold on it,
    // the counterpart of the Attach in Open.
    mRows.reset();
    if (mDataSource != nullptr)
        mDataSource->Detach(static_cast<UIBaseObject*>(nullptr));
    mContainerGrid = nullptr;
    // After a connected press of Close mUnuseSent is already set and nothing is sent here. A pane
    // closed some other way reports now, unless the server closed it.
    if (object != nullptr && !closedByServer && mOpened && !mUnuseSent)
        SendUnuse();
}

// Binds a copy of the page to the container. Each early return leaves mOpened false, so the
// destructor cleans up what was made so far but tells the server nothing.
bool HUDTrunk::Open(const UIPoint& position)
{
    WatchObject();
    HUD* hud = GetHUD();
    UIPage* hudPage = hud != nullptr ? hud->GetPage() : nullptr;
    if (hudPage == nullptr || object == nullptr || object->GetInventoryGrid() == nullptr)
        return false;
    auto* source = static_cast<UIPage*>(hudPage->GetObjectFromPath(kPagePath, UITypePage));
    if (source == nullptr)
        return false;
    mCopy = PaneCopy::Make(*source, *this);
    if (mCopy == nullptr)
        return false;

    mLocker = object->IsKindOf(kGameObjectTypeLockerContainer);
    UIString title;
    if (mLocker && object->mClientObject != nullptr)
        title = object->mClientObject->GetDisplayName();
    // Only a locker shows a name; for any other container the empty string replaces whatever title
    // the copied page carries.
    mCopy->SetProperty("TitleText.LocalText", title);

    mClose = static_cast<UIButton*>(mCopy->GetObjectFromPath("Close", UITypeButton));
    mHelp = static_cast<UIButton*>(mCopy->GetObjectFromPath("HelpButton", UITypeButton));
    for (UIButton* button : {mClose, mHelp})
        if (button != nullptr)
            button->AddCallback(this);
    mGrid = static_cast<UIGrid*>(mCopy->GetObjectFromPath("Inventory", UITypeGrid));
    if (mGrid == nullptr)
        return false;

    // The copy joins the HUD page only now that the grid is known to exist.
    mGrid->AddCallback(this);
    hudPage->AddChild(mCopy);
    hudPage->MoveChild(mCopy, UIMoveToFront);
    mCopy->SetProperty("BorderRect.GetsInput", u"False");
    mContainerGrid = object->GetInventoryGrid();
    const UIPoint cells{static_cast<int32_t>(mContainerGrid->GetWidth()),
                        static_cast<int32_t>(mContainerGrid->GetHeight())};
    mGrid->SetCellCount(cells);

    // The grid takes its cells' size and one pixel for the closing line; the page changes by as much.
    const UIPoint& cell = mGrid->GetCellSize();
    const UIPoint gridSize{cell.x * cells.x + 1, cell.y * cells.y + 1};
    // Must be worked out before SetSize, or the difference would be zero. With cells of 20 by 20
    // and a container of 6 by 4, the grid becomes 121 by 81; a grid drawn at 101 by 61 makes the
    // page 20 wider and 20 higher.
    const UIPoint change{gridSize.x - mGrid->GetWidth(), gridSize.y - mGrid->GetHeight()};
    mGrid->SetSize(gridSize);
    mCopy->SetSize({mCopy->GetWidth() + change.x, mCopy->GetHeight() + change.y});
    mCopy->Pack();

    // The page stays inside the HUD page: moved left or up when it would reach past its edge.
    UIPoint at = position;
    // Tested after the resize, since the final size counts. On a HUD page 1024 wide, a copy 300
    // wide asked for at x 900 would end at 1200, so it moves to 724.
    if (at.x + mCopy->GetWidth() > hudPage->GetWidth())
        at.x = hudPage->GetWidth() - mCopy->GetWidth();
    if (at.y + mCopy->GetHeight() > hudPage->GetHeight())
        at.y = hudPage->GetHeight() - mCopy->GetHeight();
    mCopy->SetLocation(at);
    mCopy->SetVisible(true);

    mDataSource = new UIDataSource;
    // This hold is the pane's own, given back in the destructor.
    mDataSource->Attach(static_cast<UIBaseObject*>(nullptr));
    mRows = std::make_unique<ContainerDataSource>(mDataSource);
    mGrid->SetDataSource(mDataSource);
    mRows->Attach(object, mContainerGrid);

    LoadLayout();
    // Set last, so that only a fully bound pane reports its closing.
    mOpened = true;
    return true;
}

GameObject* HUDTrunk::ItemAt(const UIPoint& point) const
{
    if (mGrid == nullptr || object == nullptr || object->mManager == nullptr)
        return nullptr;
    const UIData* row = ItemPaneDrag::RowAt(*mGrid, point);
    if (row == nullptr)
        return nullptr;
    // A row's id is the item's guid, looked up in the container's own object manager.
    return ItemObjects::AsInventory(object->mManager->GetObject(static_cast<uint16_t>(row->id)));
}

void HUDTrunk::TrackDrag(const UIPoint& point)
{
    HUDDragAndDropManager* drag = ItemPaneDrag::ManagerOf(GetHUD());
    if (drag == nullptr || drag->GetDraggedObject() == nullptr || mGrid == nullptr ||
        mContainerGrid == nullptr)
        return;
    // A dragged object that is not an inventory object counts as one cell.
    int32_t width = 1;
    int32_t height = 1;
    if (GameObject* item = drag->GetDraggedObject(); item->IsKindOf(kGameObjectTypeInventoryObject)) {
        width = static_cast<InventoryObject*>(item)->GetGridWidth();
        height = static_cast<InventoryObject*>(item)->GetGridHeight();
    }
    int32_t slot = 0;
    const bool fits = ItemDropSlot::ContainerSlot(*mGrid, point, *mContainerGrid, width, height, slot);
    // Where the item does not fit, the target is cleared, so a target from an earlier move does
    // not linger.
    ItemPaneDrag::SetTarget(*drag, fits ? object : nullptr, fits ? slot : 0);
}

// The grid works by clicks: a press with empty hands picks an item up, and the next press drops
// it. Messages of other widgets go straight to the window.
bool HUDTrunk::OnMessage(UIWidget* widget, const UIMessage& message)
{
    HUDDragAndDropManager* drag = ItemPaneDrag::ManagerOf(GetHUD());
    if (widget == nullptr || widget != mGrid || drag == nullptr)
        return HUDWindow::OnMessage(widget, message);
    const UIPoint point{message.x, message.y};
    switch (message.type) {
    case UIMessageLeftDown:
        if (drag->GetDraggedObject() != nullptr) {
            // The target is taken where the button went down, whatever the last move said.
            TrackDrag(point);
            drag->PerformMove();
        } else if (GameObject* item = ItemAt(point)) {
            drag->StartDrag(item);
            // Has to follow StartDrag, because TrackDrag does nothing while no object is dragged.
            TrackDrag(point);
        }
        break;
    case UIMessageRightDown:
        mServices->LootItem(ItemAt(point), kLootSound);
        break;
    case UIMessageMouseMove:
        TrackDrag(point);
        break;
    default:
        break;
    }
    return HUDWindow::OnMessage(widget, message);
}

void HUDTrunk::OnButtonPressed(UIWidget* widget)
{
    if (widget == nullptr)
        return;
    if (widget == mClose) {
        // The server is told before the HUD closes the pane, and SendUnuse's mark then keeps the
        // destructor from telling it again.
        if (mServices->GetControlledObject() != nullptr)
            SendUnuse();
        if (HUD* hud = GetHUD())
            hud->ClosePaneWindow(this);
    } else if (widget == mHelp) {
        mServices->ShowHelp(mLocker ? kLockerHelp : kTrunkHelp);
    }
}

void HUDTrunk::SendUnuse()
{
    // Offline there is no server to tell.
    if (!mServices->IsConnected())
        return;
    mServices->GetVlComm()->SendUnuseItem(GuidOf(mServices->GetControlledObject()), GuidOf(object));
    // Set only after a real send; an attempt while offline leaves it false.
    mUnuseSent = true;
}
