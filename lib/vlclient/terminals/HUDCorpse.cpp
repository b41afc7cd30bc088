// The corpse looting pane: its page copy, armour view, grids, drag and drop and looting.
#include "vlclient/terminals/HUDCorpse.h"

#include "game_objects/model/Avatar.h"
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
#include "vlclient/terminals/InventoryDataSource.h"
#include "vlclient/terminals/ItemPaneDrag.h"
#include "vlclient/terminals/ItemPaneServices.h"
#include "vlclient/terminals/PaneCopy.h"

#include <iterator>

namespace {

// The armour views by armour type; types without a view have none.
constexpr const char* kArmorViews[] = {"LightArmor",   "MediumArmor", "HeavyArmor",
                                       "StealthArmor", nullptr,       "StandardArmor"};
// Used to hide the views. It has no null entries, unlike the table indexed by armour type, so the
// loop can use each name directly.
constexpr const char* kAllArmorViews[] = {"StandardArmor", "LightArmor", "MediumArmor", "HeavyArmor",
                                          "StealthArmor"};
// The index is the holster slot. The last two slots have no grid on the page, and BindWidgets
// leaves their pointers null.
constexpr const char* kHolsterNames[HUDCorpse::kHolsterGrids] = {
    "righthipholster", "lefthipholster", "rightbackholster", "leftbackholster", nullptr, nullptr};
// The grids and their frames that are drawn over and take no input when they are rectangles.
constexpr const char* kFrameNames[] = {"backpackRect",         "backpack",           "righthipholsterRect",
                                       "righthipholster",      "lefthipholsterRect", "lefthipholster",
                                       "rightbackholsterRect", "rightbackholster",   "leftbackholsterRect",
                                       "leftbackholster"};

using ItemObjects::AsInventory;
using ItemObjects::GuidOf;

} // namespace

HUDCorpse::HUDCorpse(GameObject* corpse, std::unique_ptr<ItemPaneServices> services)
    : HUDObjectPane(kObject, corpse), mServices(std::move(services)), mCorpse(corpse)
{
    // A default set is made when none is given, so the other methods use mServices without a test.
    if (!mServices)
        mServices = std::make_unique<ItemPaneServices>();
}

HUDCorpse::~HUDCorpse()
{
    SaveLayout();
    // The rows were built on the data source, so they go before it is detached. The callbacks are
    // then removed while the copy that holds the widgets still exists.
    mRows.reset();
    ReleaseWidgets();
    // Pairs with the Attach in Open, which also names no owner. The pointer is null if Open gave
    // up early.
    if (mDataSource != nullptr)
        mDataSource->Detach(static_cast<UIBaseObject*>(nullptr));
    mDataSource = nullptr;
    PaneCopy::Release(mCopy, *this);
    // The server hears of a close by hand only; the object is gone when the corpse went away.
    if (object != nullptr && !closedByServer && mOpened && mServices->IsConnected())
        mServices->GetVlComm()->SendUnuseItem(GuidOf(mServices->GetPlayerObject()), GuidOf(mCorpse));
}

bool HUDCorpse::Open(const UIPoint& position)
{
    WatchObject();
    HUD* hud = GetHUD();
    UIPage* hudPage = hud != nullptr ? hud->GetPage() : nullptr;
    // Checked before anything is made, so a refused Open leaves neither a copy nor a data source
    // behind.
    if (hudPage == nullptr || mCorpse == nullptr || mCorpse->GetInventoryGrid() == nullptr)
        return false;
    // If the HUD has no such page the pane still opens, with its data source and rows but no copy
    // to show.
    if (auto* source = static_cast<UIPage*>(hudPage->GetObjectFromPath(kPagePath, UITypePage))) {
        mCopy = PaneCopy::Make(*source, *this);
        if (mCopy == nullptr)
            return false;
        // Must come before the data source is handed out below, because it binds the backpack and
        // holster grids that receive it.
        ShowArmorView();
        hudPage->AddChild(mCopy);
        hudPage->MoveChild(mCopy, UIMoveToFront);
        mCopy->SetLocation(position);
    }

    mDataSource = new UIDataSource;
    mDataSource->Attach(static_cast<UIBaseObject*>(nullptr));
    if (mBackpack != nullptr)
        mBackpack->SetDataSource(mDataSource);
    // The holsters share one source with the backpack; what each grid shows depends on its scroll
    // position, set in BindWidgets.
    for (UIGrid* holster : mHolsters)
        if (holster != nullptr)
            holster->SetDataSource(mDataSource);
    mRows = std::make_unique<InventoryDataSource>(mDataSource, nullptr, nullptr);
    mRows->SetAvatar(mCorpse);
    LoadLayout();
    // Set last, so the destructor reports the end of use only for a pane that was fully opened.
    mOpened = true;
    return true;
}

void HUDCorpse::ShowArmorView()
{
    if (mCopy == nullptr || mCorpse == nullptr)
        return;
    // The callbacks of an earlier view are removed first, or a second call would leave them on a
    // view that is no longer shown.
    ReleaseWidgets();
    for (const char* view : kAllArmorViews)
        mCopy->SetProperty(std::string(view) + ".Visible", u"False");
    mArmorView = nullptr;
    // Only an avatar has an armour type; -1 for other objects fails the range test below and
    // leaves the pane without a view.
    const int32_t armor =
        mCorpse->IsKindOf(kGameObjectTypeAvatar) ? static_cast<Avatar*>(mCorpse)->GetArmorType() : -1;
    // The range test guards the table, which covers types 0 to 5. Type 3 selects "StealthArmor";
    // type 4 has a null entry and selects nothing.
    if (armor >= 0 && armor < static_cast<int32_t>(std::size(kArmorViews)) && kArmorViews[armor] != nullptr)
        mArmorView = static_cast<UIPage*>(mCopy->GetObjectFromPath(kArmorViews[armor], UITypePage));
    if (mArmorView != nullptr) {
        mArmorView->SetProperty("BorderRect.GetsInput", u"False");
        UIString title;
        if (mCorpse->mClientObject != nullptr)
            title = mCorpse->mClientObject->GetDisplayName();
        mArmorView->SetProperty("TitleText.LocalText", title);
        BindWidgets();
        mArmorView->SetVisible(true);
        mArmorView->SetLocation(0, 0);
        // With the view at 0, 0 and the copy given its size, the two cover the same area.
        // ComputeDropTarget relies on this when it treats the view's background as empty space.
        mCopy->SetSize(mArmorView->GetSize());
        SetFrameWidget(mArmorView);
    }
    mCopy->SetVisible(true);
    mServices->PlaySound(kOpenSound);
}

void HUDCorpse::BindWidgets()
{
    if (mArmorView == nullptr)
        return;
    mClose = static_cast<UIButton*>(mArmorView->GetObjectFromPath("CloseButton", UITypeButton));
    mHelp = static_cast<UIButton*>(mArmorView->GetObjectFromPath("HelpButton", UITypeButton));
    mBackpack = static_cast<UIGrid*>(mArmorView->GetObjectFromPath("backpack", UITypeGrid));
    for (int32_t slot = 0; slot < kHolsterGrids; ++slot)
        mHolsters[slot] =
            kHolsterNames[slot] != nullptr
                ? static_cast<UIGrid*>(mArmorView->GetObjectFromPath(kHolsterNames[slot], UITypeGrid))
                : nullptr;
    for (UIWidget* widget :
         {static_cast<UIWidget*>(mClose), static_cast<UIWidget*>(mHelp), static_cast<UIWidget*>(mBackpack)})
        if (widget != nullptr)
            widget->AddCallback(this);
    if (mBackpack != nullptr)
        mBackpack->SetScrollLocation({0, 0});
    // The bands are three cells high and start at row 15: slot 0 scrolls to row 15, slot 1 to row
    // 18 and slot 3 to row 24. With cells 10 units high, slot 0 is at 150.
    for (int32_t slot = 0; slot < kHolsterGrids; ++slot) {
        if (UIGrid* holster = mHolsters[slot]) {
            holster->AddCallback(this);
            // Each holster grid shows the band of rows where its slot's item lies.
            holster->SetScrollLocation({0, holster->GetCellSize().y * 3 * (slot + 5)});
        }
    }
    for (const char* name : kFrameNames)
        if (auto* frame = static_cast<UIWidget*>(mArmorView->GetObjectFromPath(name, UITypeRectangle)))
            frame->SetGetsInput(false);
}

// Can be called with nothing bound, as ShowArmorView does before its first view. The view itself
// is kept; only the callbacks and widget pointers go.
void HUDCorpse::ReleaseWidgets()
{
    for (UIWidget* widget :
         {static_cast<UIWidget*>(mClose), static_cast<UIWidget*>(mHelp), static_cast<UIWidget*>(mBackpack)})
        if (widget != nullptr)
            widget->RemoveCallback(this);
    // The loop variable is a reference to the pointer, so that setting it to null clears the array
    // entry itself.
    for (UIGrid*& holster : mHolsters) {
        if (holster != nullptr)
            holster->RemoveCallback(this);
        holster = nullptr;
    }
    mClose = mHelp = nullptr;
    mBackpack = nullptr;
}

int32_t HUDCorpse::HolsterOf(const UIWidget* widget) const
{
    for (int32_t slot = 0; slot < kHolsterGrids; ++slot)
        if (widget != nullptr && mHolsters[slot] == widget)
            return slot;
    return -1;
}

UIGrid* HUDCorpse::AsOwnGrid(UIWidget* widget) const
{
    // The type is tested before the cast; a grid that is neither the backpack nor a holster is
    // refused as well.
    if (widget == nullptr || !widget->IsA(UITypeGrid))
        return nullptr;
    return widget == mBackpack || HolsterOf(widget) >= 0 ? static_cast<UIGrid*>(widget) : nullptr;
}

// The point is relative to the widget. A row under it gives the object's id. Where a holster has
// no row there, the child in that slot is taken, so pressing beside the item still finds it; the
// backpack has no such fallback.
GameObject* HUDCorpse::ItemAt(UIWidget* widget, const UIPoint& point) const
{
    UIGrid* grid = AsOwnGrid(widget);
    if (grid == nullptr || mCorpse == nullptr || mCorpse->mManager == nullptr)
        return nullptr;
    GameObject* item = nullptr;
    if (const UIData* row = ItemPaneDrag::RowAt(*grid, point))
        item = mCorpse->mManager->GetObject(static_cast<uint16_t>(row->id));
    else if (const int32_t slot = HolsterOf(grid); slot >= 0)
        item = mCorpse->GetChildAt(static_cast<uint32_t>(slot));
    return AsInventory(item);
}

// Tells empty space, a refused place and a grid apart. The container is set only when there is a
// place for the item, so kAreaSlot can come back with a null container.
int32_t HUDCorpse::ComputeDropTarget(const UIPoint& point, GameObject*& container, int32_t& slot) const
{
    container = nullptr;
    slot = 0;
    if (mCopy == nullptr)
        return kAreaNone;
    // The point is in world coordinates while the search is relative to the copy: with the copy at
    // 100, 50 the point 130, 70 becomes 30, 20.
    const UIPoint copyAt = mCopy->GetWorldLocation();
    UIWidget* widget = mCopy->GetWidgetFromPoint({point.x - copyAt.x, point.y - copyAt.y}, true);
    // The armour view fills the copy: its bare background is empty space too.
    if (widget == nullptr || widget == mCopy || widget == mArmorView)
        return kAreaNone;
    // The hit may be a widget inside a grid, so its ancestors are searched for one. Without one,
    // the pointer is over the pane but not over a place for items.
    if (!widget->IsA(UITypeGrid))
        widget = static_cast<UIWidget*>(widget->GetAncestorOfType(UITypeGrid));
    if (widget == nullptr)
        return kAreaRefused;
    if (widget != mBackpack) {
        const int32_t holster = HolsterOf(widget);
        if (holster < 0)
            return kAreaRefused;
        container = mCorpse;
        slot = holster;
        return kAreaSlot;
    }
    // The backpack works out a slot from the dragged item and the point. If that fails the
    // container stays null, though the area is still reported as a slot.
    if (ItemPaneDrag::BackpackDropSlot(ItemPaneDrag::ManagerOf(const_cast<HUDCorpse*>(this)->GetHUD()),
                                       *mBackpack, mCorpse, point, slot))
        container = mCorpse;
    return kAreaSlot;
}

int32_t HUDCorpse::TrackDrag(const UIPoint& point)
{
    HUDDragAndDropManager* drag = ItemPaneDrag::ManagerOf(GetHUD());
    GameObject* container = nullptr;
    int32_t slot = 0;
    const int32_t area = ComputeDropTarget(point, container, slot);
    // The target is passed on even when the container is null, so a place found by an earlier move
    // does not linger.
    if (drag != nullptr)
        ItemPaneDrag::SetTarget(*drag, container, slot);
    return area;
}

bool HUDCorpse::OnMessage(UIWidget* widget, const UIMessage& message)
{
    // Without a drag manager no message is handled here, looting included; the base class gets
    // them.
    HUDDragAndDropManager* drag = ItemPaneDrag::ManagerOf(GetHUD());
    if (widget == nullptr || drag == nullptr)
        return HUDWindow::OnMessage(widget, message);
    const UIPoint world = widget->GetWorldLocation();
    // Message coordinates are relative to the widget. Drop targets need the world position, ItemAt
    // the relative one.
    const UIPoint pointer{world.x + message.x, world.y + message.y};
    const UIPoint point{message.x, message.y};
    const bool dragging = drag->GetDraggedObject() != nullptr;
    switch (message.type) {
    case UIMessageLeftDown:
        // The target is worked out again from this press before acting on it. Empty space calls
        // Drop, a grid calls DropOnSlot, and a refused area does neither. The base class does not
        // see the press.
        if (dragging && widget == mCopy) {
            const int32_t area = TrackDrag(pointer);
            if (area == kAreaNone) {
                drag->Drop();
            } else if (area == kAreaSlot) {
                ItemPaneDrag::DropOnSlot(*drag);
            }
            return false;
        }
        if (!dragging) {
            if (GameObject* item = ItemAt(widget, point)) {
                drag->StartDrag(item);
                // Sets the target at once, so a second press without any movement between has a
                // current one.
                TrackDrag(pointer);
            }
        }
        break;
    case UIMessageRightDown:
        // Looting by the right button does not look at whether a drag is running.
        mServices->LootItem(ItemAt(widget, point), kLootSound);
        break;
    case UIMessageMouseMove:
        if (dragging && widget == mCopy) {
            TrackDrag(pointer);
            return false;
        }
        break;
    default:
        break;
    }
    return HUDWindow::OnMessage(widget, message);
}

void HUDCorpse::OnButtonPressed(UIWidget* widget)
{
    if (widget == nullptr)
        return;
    if (widget == mClose) {
        // The close is the last thing done here, so no member is used after the HUD has dealt with
        // the pane.
        if (HUD* hud = GetHUD())
            hud->ClosePaneWindow(this);
    } else if (widget == mHelp) {
        mServices->ShowHelp(kHelpTopic);
    }
}
