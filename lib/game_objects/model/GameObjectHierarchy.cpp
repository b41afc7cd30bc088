// The game object's containment and control: child slots, parents, and the controller relation.
#include "game_objects/model/GameObject.h"

#include "game_objects/definitions/InventoryObjectProperties.h"
#include "game_objects/model/GameObjectEvent.h"
#include "game_objects/model/InventoryGrid.h"
#include "game_objects/model/InventoryObject.h"
#include "utils/LogSink.h"
#include "utils/Timer.h"

#include <algorithm>
#include <unordered_set>

namespace {

// Keeps the tree of game objects and, beside it, the controller relation. A parent's slot vector
// and the child's own parent and slot fields describe the same link, so changes have to keep both
// sides in step. Adding, moving and removing a child raise events whose observers may change the
// tree again, which is why the code grows the vector anew and reads slots again after raising
// them. Adding or moving a child also makes the parent its controller, and removal clears that.
// Slots may be empty, so the vector's size is not the number of children.
const char* const kCategory = "GameObject";

// Slot numbers fit in 16 bits.
constexpr uint32_t kMaxSlot = 0xFFFF;

void LogOccupiedSlot(const GameObject* child, uint32_t slot, const GameObject* occupant, const char* source)
{
    LogWrite(LOG_ERROR, kCategory, source,
             "Trying to add object %d of class '%s' in slot index %d, existing object %d of class '%s'",
             child->mGuid, child->GetClassName(), static_cast<int>(slot), occupant->mGuid,
             occupant->GetClassName());
}

// The %p format expects a pointer to void, so the object pointers are converted before they go
// into the log arguments.
const void* Address(const GameObject* object)
{
    return static_cast<const void*>(object);
}

} // namespace

// Tells whether a slot could take the child without displacing anything; it changes nothing and
// raises no events. AddChild doesn't call it, so a caller who wants the grid rules kept has to ask
// first.
bool GameObject::CanAddChildAt(GameObject* child, uint32_t slot)
{
    // A negative slot count is clamped to 0 before the cast; otherwise -1 would turn into a huge
    // unsigned limit.
    if (slot < static_cast<uint32_t>(std::max(GetNumChildSlots(), 0)) && GetChildAt(slot) != nullptr)
        return false;
    InventoryGrid* grid = GetInventoryGrid();
    // Slots outside the grid, or an object without one, have no further conditions, so even a null
    // child passes here.
    if (grid == nullptr || !grid->ContainsSlot(slot))
        return true;
    if (child == nullptr || !child->IsKindOf(kGameObjectTypeInventoryObject))
        return false;
    const auto* item = static_cast<const InventoryObject*>(child);
    if (!grid->FitsAt(slot, item->GetGridWidth(), item->GetGridHeight()))
        return false;
    // The item needs its whole width and height free, not just the slot it is anchored at; a
    // single object found in that area refuses it.
    std::vector<GameObject*> covering;
    grid->CollectObjects(slot, item->GetGridWidth(), item->GetGridHeight(), covering);
    return covering.empty();
}

bool GameObject::AddChild(GameObject* child, uint32_t slot)
{
    if (child == nullptr)
        return false;
    if (slot > kMaxSlot) {
        LogWrite(LOG_ERROR, kCategory, "AddChild", "Slot index %u for object %d of class '%s' is beyond %u",
                 slot, child->mGuid, child->GetClassName(), kMaxSlot);
        return false;
    }
    // The chain starts at this object itself, so adding an object to itself is refused along with
    // adding one of its ancestors. Without this the parent walks in GetRootParent and
    // IsInParentChain would never end.
    if (IsInParentChain(child)) {
        LogWrite(LOG_ERROR, kCategory, "AddChild",
                 "Object %d of class '%s' can't be added to object %d of class '%s', which it contains",
                 child->mGuid, child->GetClassName(), mGuid, GetClassName());
        return false;
    }
    GrowChildSlots(slot);
    if (mChildren[slot] != nullptr && !FreeSlotFor(child, slot, "AddChild"))
        return false;

    GrowChildSlots(slot); // observers of the events may have emptied the vector
    mChildren[slot] = child;
    GameObject* oldParent = child->mParent;
    const uint32_t oldSlot = child->mSlotIndex;
    child->mParent = this;
    child->mSlotIndex = slot;
    // The fields are already updated, so observers of the child see its new parent. Deleted
    // children stay silent, as does a child whose parent and slot come out unchanged.
    if ((child->mFlags & kFlagDeleted) == 0 && (oldParent != this || oldSlot != slot)) {
        child->RaiseEvent(ParentChangeEvent(child, kEventParentChanged, oldParent,
                                            static_cast<int32_t>(oldSlot), this, static_cast<int32_t>(slot)));
    }
    SetController(child, this);
    ++mChildCount;
    RaiseEvent(ChildEvent(this, kEventChildAdded, child, static_cast<int32_t>(slot)));
    return true;
}

void GameObject::ChangeChildSlotIndex(GameObject* child, uint32_t slot)
{
    if (child == nullptr || !HoldsChild(child, "ChangeChildSlotIndex"))
        return;
    if (slot > kMaxSlot) {
        LogWrite(LOG_ERROR, kCategory, "ChangeChildSlotIndex",
                 "Slot index %u for object %d of class '%s' is beyond %u", slot, child->mGuid,
                 child->GetClassName(), kMaxSlot);
        return;
    }
    const uint32_t oldSlot = child->mSlotIndex;
    GrowChildSlots(slot);
    // Cleared before the target is examined, so that moving a child to the slot it already has
    // finds that slot empty and succeeds.
    mChildren[oldSlot] = nullptr;
    if (mChildren[slot] != nullptr) {
        // The child is out of its old slot, so the occupant can't be the child; if the slot can't be freed
        // the child goes back where it was.
        if (!FreeSlotFor(child, slot, "ChangeChildSlotIndex")) {
            GrowChildSlots(oldSlot);
            // Restored only if the events left the old slot empty and the child still belongs
            // here; otherwise it would overwrite another object or bring back a link that an
            // observer cut.
            if (mChildren[oldSlot] == nullptr && child->mParent == this)
                mChildren[oldSlot] = child;
            return;
        }
    }
    GrowChildSlots(slot);
    mChildren[slot] = child;
    GameObject* oldParent = child->mParent;
    child->mParent = this;
    child->mSlotIndex = slot;
    if ((child->mFlags & kFlagDeleted) == 0 && (oldParent != this || oldSlot != slot)) {
        child->RaiseEvent(ParentChangeEvent(child, kEventParentChanged, oldParent,
                                            static_cast<int32_t>(oldSlot), this, static_cast<int32_t>(slot)));
    }
    SetController(child, this);
    child->RaiseEvent(
        SlotChangeEvent(child, kEventSlotChanged, static_cast<int32_t>(oldSlot), static_cast<int32_t>(slot)));
    RaiseEvent(ChildSlotChangeEvent(this, kEventChildSlotChanged, child, static_cast<int32_t>(oldSlot),
                                    static_cast<int32_t>(slot)));
}

void GameObject::RemoveChild(GameObject* child)
{
    if (child == nullptr || (child->mFlags & kFlagBeingRemoved) != 0 || !HoldsChild(child, "RemoveChild"))
        return; // a removal from inside the events of the running one has nothing left to do
    child->mFlags |= kFlagBeingRemoved;
    // Raised while the child is still in its slot with its parent set, so observers can still look
    // up where it was.
    RaiseEvent(ChildEvent(this, kEventChildRemoved, child, static_cast<int32_t>(child->mSlotIndex)));
    if (child->mParent != this || child->mSlotIndex >= mChildren.size() ||
        mChildren[child->mSlotIndex] != child) {
        // An observer of event 11 took the child out (or moved it) itself.
        child->mFlags &= ~kFlagBeingRemoved;
        return;
    }
    SetController(child, nullptr);
    const uint32_t oldSlot = child->mSlotIndex;
    if (oldSlot < mChildren.size() && mChildren[oldSlot] == child)
        mChildren[oldSlot] = nullptr;
    // The link is cut on both sides before the child's event, so its observers already see it
    // without a parent.
    child->mParent = nullptr;
    child->mSlotIndex = 0;
    if ((child->mFlags & kFlagDeleted) == 0) {
        child->mHealthTime = Timer::Instance()->GetMilliseconds();
        child->RaiseEvent(
            ParentChangeEvent(child, kEventParentChanged, this, static_cast<int32_t>(oldSlot), nullptr, 0));
    }
    --mChildCount;
    child->mFlags &= ~kFlagBeingRemoved;
}

void GameObject::RemoveAllChildren()
{
    // By index: the events of each removal may change the vector.
    for (size_t slot = 0; slot < mChildren.size(); ++slot) {
        if (mChildren[slot] != nullptr)
            RemoveChild(mChildren[slot]);
    }
    // Drops the empty slots that the removals leave behind, along with whatever observers put into
    // slots already passed.
    mChildren.clear();
    mChildCount = 0;
}

GameObject* GameObject::GetChildAt(uint32_t slot) const
{
    return slot < mChildren.size() ? mChildren[slot] : nullptr;
}

GameObject* GameObject::GetRootParent()
{
    GameObject* root = this;
    while (root->mParent != nullptr)
        root = root->mParent;
    return root;
}

bool GameObject::IsInParentChain(const GameObject* other) const
{
    for (const GameObject* object = this; object != nullptr; object = object->mParent) {
        if (object == other)
            return true;
    }
    return false;
}

void GameObject::RemoveFromParent()
{
    if (mParent != nullptr)
        mParent->RemoveChild(this);
}

// Moves the object from its old controller's list to the new one's; a null controller only
// detaches it. Loops are logged, not refused: the new relation stays set. Example: A controls B
// and B controls C. Making C the controller of A walks C, B, A, meets A, and lists C as 1 and B as
// 2.
void GameObject::SetController(GameObject* object, GameObject* controller)
{
    if (object == nullptr)
        return;
    if (controller == object)
        LogWrite(LOG_ERROR, kCategory, "SetController", "Controller set to self.  Object is %p %d (%s)",
                 Address(object), object->mGuid, object->GetClassName());
    if (object->mController != nullptr) {
        std::vector<GameObject*>& list = object->mController->mControlledObjects;
        const auto found = std::find(list.begin(), list.end(), object);
        if (found != list.end())
            list.erase(found);
    }
    object->mController = controller;
    if (controller == nullptr)
        return;
    std::vector<GameObject*>& list = controller->mControlledObjects;
    if (std::find(list.begin(), list.end(), object) == list.end())
        list.push_back(object);

    // Loop check. The walk also ends in a loop of other objects that an earlier call formed.
    std::unordered_set<const GameObject*> visited;
    for (const GameObject* next = controller; next != nullptr; next = next->mController) {
        if (next == object) {
            LogWrite(LOG_ERROR, kCategory, "SetController",
                     "Loop formed in controller relationship.  Object is %p %d (%s)", Address(object),
                     object->mGuid, object->GetClassName());
            int number = 1;
            for (const GameObject* member = object->mController; member != object;
                 member = member->mController) {
                LogWrite(LOG_ERROR, kCategory, "SetController", "\t%d. Object is %p %d (%s)", number++,
                         Address(member), member->mGuid, member->GetClassName());
            }
            return;
        }
        if (!visited.insert(next).second)
            return;
    }
}

void GameObject::ReleaseControlledObjects()
{
    // Each pass shortens the list by one entry, as SetController erases the object from it, so the
    // loop always takes the front instead of iterating over a changing vector.
    while (!mControlledObjects.empty()) {
        GameObject* object = mControlledObjects.front();
        if (object->mController == this)
            SetController(object, nullptr);
        else
            mControlledObjects.erase(mControlledObjects.begin()); // listed here without being controlled
    }
}

void GameObject::GrowChildSlots(uint32_t slot)
{
    // Only ever grows: slot 5 on an empty vector gives six null entries. Widening before the + 1
    // keeps the largest 32-bit slot from wrapping to 0 where size_t is wider.
    if (mChildren.size() < static_cast<size_t>(slot) + 1)
        mChildren.resize(static_cast<size_t>(slot) + 1, nullptr);
}

// First lets observers clear the slot, then evicts whoever is left. The slot must hold an object
// on entry, and a true result means it is empty and within the vector.
bool GameObject::FreeSlotFor(GameObject* child, uint32_t slot, const char* source)
{
    RaiseEvent(ChildEvent(this, kEventSlotOccupied, mChildren[slot], static_cast<int32_t>(slot)));
    GrowChildSlots(slot);
    GameObject* occupant = mChildren[slot];
    if (occupant == nullptr)
        return true; // an observer freed the slot
    LogOccupiedSlot(child, slot, occupant, source);
    // Happens when AddChild is given a child that already sits in that slot; evicting it to add it
    // again is refused.
    if (occupant == child)
        return false;
    if (occupant->mParent == this && occupant->mSlotIndex == slot) {
        RemoveChild(occupant);
    } else {
        // An entry that its object does not know of: it only goes from the vector.
        mChildren[slot] = nullptr;
        --mChildCount;
    }
    GrowChildSlots(slot);
    // Checked again because RemoveChild does nothing for an occupant whose removal is already
    // running, and its observers may have refilled the slot.
    return mChildren[slot] == nullptr;
}

bool GameObject::HoldsChild(const GameObject* child, const char* source) const
{
    const uint32_t slot = child->mSlotIndex;
    // Both directions have to agree: the child names this parent and slot, and the slot holds the
    // child. During ChangeChildSlotIndex the old slot is already cleared, so an observer's attempt
    // to remove the moving child fails here.
    if (child->mParent == this && slot < mChildren.size() && mChildren[slot] == child)
        return true;
    LogWrite(LOG_ERROR, kCategory, source,
             "Object %d of class '%s' is not a child of object %d of class '%s'", child->mGuid,
             child->GetClassName(), mGuid, GetClassName());
    return false;
}
