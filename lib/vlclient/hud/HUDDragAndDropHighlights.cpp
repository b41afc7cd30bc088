// The drag-and-drop manager's look and reckoning: the drop status under the pointer, the cell highlights
// (pooled, so pointer moves make no widgets) and the floating picture of what is dragged.
#include "vlclient/hud/HUDDragAndDropManager.h"

#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/GameObjectTypes.h"
#include "game_objects/model/InventoryGrid.h"
#include "game_objects/model/InventoryObject.h"
#include "game_objects/model/Weapon.h"
#include "ui/core/UIData.h"
#include "ui/core/UIDataSource.h"
#include "ui/core/UIPage.h"
#include "ui/widgets/UIGrid.h"
#include "vlclient/hud/DragAndDropServices.h"

#include <algorithm>

namespace {

InventoryObject* AsInventory(GameObject* object)
{
    return object != nullptr && object->IsKindOf(kGameObjectTypeInventoryObject)
               ? static_cast<InventoryObject*>(object)
               : nullptr;
}

// The occupant takes the dragged item onto its stack: the same class, below its maximum.
bool Stacks(GameObject* occupant, GameObject* dragged)
{
    InventoryObject* stack = AsInventory(occupant);
    InventoryObject* item = AsInventory(dragged);
    return stack != nullptr && item != nullptr && stack->CanStackWith(item);
}

UIGrid* GridAtOrAbove(UIWidget* widget)
{
    if (widget == nullptr)
        return nullptr;
    // The pointer is often over a widget inside a grid rather than the grid itself, so the nearest
    // grid above it is taken.
    if (widget->IsA(UITypeGrid))
        return static_cast<UIGrid*>(widget);
    return static_cast<UIGrid*>(widget->GetAncestorOfType(UITypeGrid));
}

} // namespace

// Status

bool HUDDragAndDropManager::SlotCell(const InventoryGrid* grid, int32_t slot, int32_t& column, int32_t& row)
{
    // A grid without columns or rows is no grid.
    if (grid == nullptr || grid->GetWidth() == 0 || grid->GetHeight() == 0)
        return false;
    // Signed 64-bit values keep the subtraction from overflowing and the division signed. With
    // first slot 6 and width 9, slot 25 has offset 19 and lies at column 1, row 2; slot 5 has
    // offset -1 and gives column -1, row 0.
    const int64_t offset = static_cast<int64_t>(slot) - grid->GetFirstSlot();
    const int64_t width = grid->GetWidth();
    // A slot before the first one lies on cells to the left of or above the grid, clipped away later.
    column = static_cast<int32_t>(offset % width);
    row = static_cast<int32_t>(offset / width);
    return true;
}

bool HUDDragAndDropManager::IsHolsterTarget() const
{
    // This picks the branch in both UpdateDropStatus and HighlightCells. The range check also
    // makes the later cast of targetSlot to unsigned valid.
    return mDrag.target != nullptr && !IsDeconstructing(mDrag.target) &&
           mDrag.target->IsKindOf(kGameObjectTypeAvatar) && mDrag.targetSlot >= 0 &&
           mDrag.targetSlot < kHolsterCount;
}

const InventoryGrid* HUDDragAndDropManager::TargetGridData() const
{
    // A target object's own grid takes precedence, even when it is null; targetGridData counts
    // only when there is no target object. SlotCell turns a null grid into a refused drop.
    return mDrag.target != nullptr ? mDrag.target->GetInventoryGrid() : mDrag.targetGridData;
}

UIPoint HUDDragAndDropManager::PointerOnHUDPage() const
{
    const UIPoint pointer = mServices ? mServices->GetPointer() : UIPoint{};
    if (mHUDPage == nullptr)
        return pointer;
    // The pointer and the page's world location share one coordinate system; the difference is the
    // place within the page, as SetLocation and the widget search need it.
    const UIPoint page = mHUDPage->GetWorldLocation();
    return {pointer.x - page.x, pointer.y - page.y};
}

// Works out what a drop at the current target would do and leaves the answer in mDrag: the grid
// under the pointer, the footprint in cells, the overlapped object and the status. HighlightCells
// draws from these values, so it needs this to have run for the current target.
void HUDDragAndDropManager::UpdateDropStatus()
{
    GameObject* item = mDrag.item;
    if (item == nullptr)
        return;
    // Cleared first, so that a grid from an earlier pointer position is not kept when nothing is
    // found now.
    mDrag.targetGrid = nullptr;
    if (mHUDPage != nullptr) {
        // The picture under the pointer is not what the pointer is over: it is left out of the search.
        constexpr uint32_t kShown = UIWidget::FlagVisible | UIWidget::FlagVisibleSilent;
        // Only the flags that were set are remembered and put back, so a picture that was already
        // hidden stays hidden.
        const uint32_t shown = mDragVisual != nullptr ? mDragVisual->GetFlags() & kShown : 0;
        if (shown != 0)
            mDragVisual->SetFlag(kShown, false);
        mDrag.targetGrid = GridAtOrAbove(mHUDPage->GetWidgetFromPoint(PointerOnHUDPage(), false));
        if (shown != 0)
            mDragVisual->SetFlag(shown, true);
    }
    InventoryObject* dragged = AsInventory(item);

    if (IsHolsterTarget()) {
        if (UIGrid* grid = mDrag.targetGrid) {
            // A holster is covered as a whole, whatever the item's size: a grid 96 wide with cells
            // of 32 gives a width of 3. A cell size of 0 gives 0 instead of a division by zero.
            const UIPoint cell = grid->GetCellSize();
            mDrag.width = cell.x > 0 ? grid->GetWidth() / cell.x : 0;
            mDrag.height = cell.y > 0 ? grid->GetHeight() / cell.y : 0;
        }
        mDrag.overlapped = nullptr;
        const uint32_t slot = static_cast<uint32_t>(mDrag.targetSlot);
        if (dragged == nullptr || !dragged->FitsHolster(slot)) {
            // This refusal has its own status because HighlightCells then marks every covered cell
            // as refused without asking IsCellAllowed.
            mDrag.status = kStatusHolsterRefused;
            return;
        }
        GameObject* occupant = mDrag.target->GetChildAt(slot);
        // The dragged item may still be listed in the holster it came from; it does not block
        // itself.
        if (occupant == nullptr || occupant == item) {
            mDrag.status = kStatusPlace;
        } else if (AsInventory(occupant) != nullptr && !Stacks(occupant, item)) {
            mDrag.status = kStatusSwap;
            mDrag.overlapped = occupant;
        } else {
            // Reached when the occupant could take the item onto its stack, or is not an inventory
            // object.
            mDrag.status = kStatusRefused;
        }
        return;
    }

    // The footprint is set afresh, since the holster branch or an earlier stack match may have
    // changed it.
    SetFootprintOfItem();
    mDrag.overlapped = nullptr;
    const InventoryGrid* grid = TargetGridData();
    int32_t column = 0;
    int32_t row = 0;
    if (!SlotCell(grid, mDrag.targetSlot, column, row)) {
        mDrag.status = kStatusRefused;
        return;
    }
    mCovered.clear();
    // The footprint is clipped to the grid, so just the cells inside it are looked up: column 7
    // with width 4 on a grid 9 wide leaves columns 7 and 8. The sum is taken in 64 bits so it
    // cannot overflow.
    const int32_t lastColumn = std::min<int64_t>(int64_t{column} + mDrag.width, grid->GetWidth());
    const int32_t lastRow = std::min<int64_t>(int64_t{row} + mDrag.height, grid->GetHeight());
    for (int32_t r = std::max(row, 0); r < lastRow; ++r)
        for (int32_t c = std::max(column, 0); c < lastColumn; ++c) {
            GameObject* found = grid->GetCell(static_cast<uint32_t>(c), static_cast<uint32_t>(r));
            // An object covering several cells is found once per cell but must be listed once,
            // because the number of covered objects decides the status below. The dragged item's
            // own cells count as free.
            if (found != nullptr && found != item &&
                std::find(mCovered.begin(), mCovered.end(), found) == mCovered.end())
                mCovered.push_back(found);
        }

    if (mCovered.empty()) {
        mDrag.status = kStatusPlace;
        return;
    }
    if (mCovered.size() == 1) {
        mDrag.overlapped = mCovered.front();
        mDrag.status = Stacks(mDrag.overlapped, item) ? kStatusStack : kStatusSwap;
        return;
    }
    // Over several objects a drop works only if exactly one of them can take the item onto its
    // stack; with none or two it is refused.
    GameObject* stack = nullptr;
    for (GameObject* covered : mCovered) {
        if (!Stacks(covered, item))
            continue;
        if (stack != nullptr) {
            // Two stacks to choose from: no drop.
            stack = nullptr;
            break;
        }
        stack = covered;
    }
    if (stack == nullptr) {
        mDrag.status = kStatusRefused;
        return;
    }
    mDrag.overlapped = stack;
    // The target moves to the stack's own slot, so the highlight starts at the stack rather than
    // where the pointer was.
    mDrag.targetSlot = static_cast<int32_t>(stack->mSlotIndex);
    if (InventoryObject* other = AsInventory(stack)) {
        // Each side takes the larger of the two: an item of 2 by 1 over a stack of 1 by 3 gives 2
        // by 3.
        mDrag.width = std::max(mDrag.width, other->GetGridWidth());
        mDrag.height = std::max(mDrag.height, other->GetGridHeight());
    }
    mDrag.status = kStatusStack;
}

// Highlights

bool HUDDragAndDropManager::IsCellAllowed(UIGrid& grid, int32_t column, int32_t row) const
{
    // Judges one cell by what the grid displays there. It accepts an empty cell, the dragged
    // item's own cells, a matching stack, and a weapon that takes the item as ammunition.
    // mDrag.item must not be null, which HighlightCells makes sure of.
    UIData* data = grid.GetItemAtCell(column, row);
    if (data == nullptr)
        return true;
    GameObject* item = mDrag.item;
    GameObjectManager* manager = item->mManager;
    int guid = 0;
    if (data->GetPropertyInteger("Guid", guid)) {
        if (guid == item->GetGuid())
            return true;
        GameObject* other = manager != nullptr ? manager->GetObject(static_cast<uint16_t>(guid)) : nullptr;
        // Matching properties are required besides Stacks; a failed match is not final, as the
        // weapon test below may still accept the cell.
        if (other != nullptr && other->mProperties == item->mProperties && Stacks(other, item))
            return true;
    }
    // Here the data's id, not its "Guid" property, is looked up as an object's guid.
    GameObject* owner = manager != nullptr ? manager->GetObject(static_cast<uint16_t>(data->id)) : nullptr;
    if (owner != nullptr && owner->IsKindOf(kGameObjectTypeWeapon)) {
        const auto* weapon = static_cast<const Weapon*>(owner);
        const int32_t count = weapon->GetAmmoTypeCount();
        for (int32_t index = 0; index < count; ++index) {
            InternedName ammunition;
            if (weapon->GetAmmoTypeAt(ammunition, index) && ammunition == InternedName(item->GetClassName()))
                return true;
        }
    }
    return false;
}

UIPage* HUDDragAndDropManager::TakeHighlight()
{
    UIPage* page = nullptr;
    // A pooled page keeps its name, opacity and input setting, but also its last place, size and
    // colour, so the caller must set those three each time.
    if (!mHighlightPool.empty()) {
        page = mHighlightPool.back();
        mHighlightPool.pop_back();
    } else {
        page = new UIPage;
        page->Attach(nullptr);
        page->SetName("DragHighlight");
        page->SetOpacity(kHighlightOpacity);
        page->SetGetsInput(false);
        ++mHighlightsMade;
    }
    // Listed as in use, which is how RecycleHighlights finds it again.
    mHighlights.push_back(page);
    return page;
}

void HUDDragAndDropManager::RecycleHighlights()
{
    for (UIPage* page : mHighlights) {
        // The page is taken off its parent before it is pooled, because the next use may add it to
        // a different page.
        if (UIBaseObject* parent = page->GetParent())
            parent->RemoveChild(page);
        mHighlightPool.push_back(page);
    }
    // Emptied once all pages are pooled; a page left in both lists could be handed out twice.
    mHighlights.clear();
}

void HUDDragAndDropManager::HighlightCells()
{
    UIGrid* grid = mDrag.targetGrid;
    if (mDrag.item == nullptr || grid == nullptr)
        return;
    auto* page = static_cast<UIPage*>(grid->GetAncestorOfType(UITypePage));
    if (page == nullptr)
        return;
    // The highlights become children of the page around the grid, not of the grid, so cell
    // positions need the grid's offset within that page.
    const UIPoint gridAt = grid->GetWorldLocation();
    const UIPoint pageAt = page->GetWorldLocation();
    const UIPoint offset{gridAt.x - pageAt.x, gridAt.y - pageAt.y};
    int32_t column = 0;
    int32_t row = 0;
    if (IsHolsterTarget()) {
        // Each holster slot starts three rows below the one before: slot 0 at row 15, slot 2 at
        // row 21. The column stays 0.
        row = mDrag.targetSlot * 3 + 15;
    } else if (!SlotCell(TargetGridData(), mDrag.targetSlot, column, row)) {
        return;
    }
    const UIPoint& count = grid->GetCellCount();
    const UIPoint& cell = grid->GetCellSize();
    const UIPoint& scroll = grid->GetScrollLocation();
    const int32_t status = mDrag.status;
    const int32_t lastColumn = std::min<int64_t>(int64_t{column} + mDrag.width, count.x);
    const int32_t lastRow = std::min<int64_t>(int64_t{row} + mDrag.height, count.y);
    for (int32_t r = std::max(row, 0); r < lastRow; ++r)
        for (int32_t c = std::max(column, 0); c < lastColumn; ++c) {
            bool allowed = false;
            // The range test relies on the numeric order of the status constants; renumbering them
            // would change which drops are shown as allowed.
            if (status >= kStatusSwap && status <= kStatusPlace)
                allowed = true;
            else if (status != kStatusHolsterRefused)
                allowed = IsCellAllowed(*grid, c, r);
            UIPage* highlight = TakeHighlight();
            page->AddChild(highlight);
            // With cells 32 wide, an offset of 10 and a scroll of 16, column 2 lands at 64 + 10 -
            // 16 = 58.
            highlight->SetLocation(c * cell.x + offset.x - scroll.x, r * cell.y + offset.y - scroll.y);
            highlight->SetSize(cell);
            highlight->SetBackgroundColor(allowed ? kAllowedColor : kRefusedColor);
        }
    // New highlights have just been added, so the picture is brought to the front again to stay
    // above them.
    if (mDragVisual != nullptr && mHUDPage != nullptr)
        mHUDPage->MoveChild(mDragVisual, UIMoveToFront);
}

// The picture

void HUDDragAndDropManager::RemoveDragVisual()
{
    if (mDragVisual == nullptr)
        return;
    // The picture leaves its parent before it is detached, and the pointer is cleared last, so
    // that a second call does nothing.
    if (UIBaseObject* parent = mDragVisual->GetParent())
        parent->RemoveChild(mDragVisual);
    mDragVisual->Detach(nullptr);
    mDragVisual = nullptr;
}

void HUDDragAndDropManager::MoveDragVisualToPointer()
{
    if (mDragVisual != nullptr)
        mDragVisual->SetLocation(PointerOnHUDPage());
}

UIPage* HUDDragAndDropManager::MakePicture(UIGrid* grid, int32_t id)
{
    // Each step depends on the one before, so a missing grid, data source, entry or widget list
    // all end in null, and the drag then goes on without a picture.
    UIDataSource* source = grid != nullptr ? grid->GetDataSource() : nullptr;
    UIData* data = source != nullptr ? source->FindDataById(id) : nullptr;
    const UIObjectList* widgets = data != nullptr ? grid->GetItemWidgets(data) : nullptr;
    if (widgets == nullptr)
        return nullptr;
    UIPoint location;
    UIGrid::GetItemLocation(data, location);
    const UIPoint& cell = grid->GetCellSize();
    auto* picture = new UIPage;
    picture->Attach(nullptr);
    picture->SetName("DragPicture");
    picture->SetSize({kPictureSide, kPictureSide});
    picture->SetOpacity(1.0f);
    picture->SetGetsInput(false);
    for (UIBaseObject* object : *widgets) {
        if (object == nullptr || !object->IsA(UITypeWidget))
            continue;
        // The picture is built of copies; the grid keeps showing its own widgets.
        UIBaseObject* copy = object->DuplicateObject();
        if (copy == nullptr)
            continue;
        if (copy->IsA(UITypeWidget)) {
            auto* widget = static_cast<UIWidget*>(copy);
            const UIPoint at = widget->GetLocation();
            // The item's cell position is subtracted so that the copies start at the picture's
            // corner: for an item in column 3 with cells 32 wide, a widget at 100 moves to 4.
            widget->SetLocation(at.x - location.x * cell.x, at.y - location.y * cell.y);
        }
        picture->AddChild(copy);
    }
    return picture;
}

void HUDDragAndDropManager::RecreateDragVisual()
{
    // The old picture goes first, so each early return below leaves none behind.
    RemoveDragVisual();
    if (mPlayer == nullptr)
        return;
    if (GameObject* hand = mPlayer->GetChildAt(kHandSlot)) {
        // What is in the player's hand slot decides what is being dragged. When it differs from
        // mDrag.item, the quantity watch has to leave the old item before the pointer is
        // overwritten, and the footprint is taken from the new one.
        if (hand != mDrag.item) {
            Watch(mDrag.item, kEventQuantityChanged, false);
            mDrag.item = hand;
            SetFootprintOfItem();
            Watch(hand, kEventQuantityChanged, true);
        }
        mDragVisual = MakePicture(mBackpackGrid, hand->GetGuid());
    } else if (mDrag.item != nullptr) {
        // The hand is empty although an item drag is recorded, so the drag is over.
        EndItemDrag();
        return;
    } else if (mDrag.shortcut.kind != -1) {
        // A shortcut is looked up in its grid by slot number, whereas the item above is looked up
        // in the backpack grid by guid.
        mDragVisual = MakePicture(mShortcutGrid, static_cast<int32_t>(mDrag.shortcut.slot));
    }
    if (mDragVisual == nullptr || mHUDPage == nullptr)
        return;
    // Placed before it is added, so it enters the page already at the pointer.
    MoveDragVisualToPointer();
    mHUDPage->AddChild(mDragVisual);
    mHUDPage->MoveChild(mDragVisual, UIMoveToFront);
}
