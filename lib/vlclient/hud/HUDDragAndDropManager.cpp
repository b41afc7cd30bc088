// The drag-and-drop manager: starting, returning, moving, dropping, using and destroying what is dragged, and
// the object events that the server's answers arrive as.
#include "vlclient/hud/HUDDragAndDropManager.h"

#include "game_objects/definitions/InventoryObjectProperties.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectEvent.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/GameObjectTypes.h"
#include "game_objects/model/InventoryObject.h"
#include "ui/core/UIMessage.h"
#include "ui/core/UIPage.h"
#include "ui/widgets/UIGrid.h"
#include "utils/InternedName.h"
#include "vlclient/comm/VlComm.h"
#include "vlclient/frontend/GameObjectServices.h"
#include "vlclient/hud/DragAndDropServices.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/hud/ItemObjects.h"
#include "vlclient/objects/ClientGameObject.h"

namespace {

// SetPlayer subscribes and unsubscribes with this one list, so an event added here is dropped from
// the old player as well. The quantity event is not in it, because that one is watched on the
// dragged item.
constexpr int32_t kPlayerEvents[] = {kEventObjectDeleted, kEventChildAdded, kEventChildRemoved,
                                     kEventChildSlotChanged, kEventShortcutSet};

using ItemObjects::AsInventory;
using ItemObjects::GuidOf;

} // namespace

HUDDragAndDropManager::HUDDragAndDropManager() = default;

HUDDragAndDropManager::HUDDragAndDropManager(HUD& hud, std::unique_ptr<DragAndDropServices> services)
    : mHUDController(&hud), mServices(std::move(services))
{
    // Init uses mServices without a null check, which holds because this constructor always fills
    // it and the default one leaves no HUD, so Init returns early there.
    if (!mServices)
        mServices = std::make_unique<DragAndDropServices>();
}

HUDDragAndDropManager::~HUDDragAndDropManager()
{
    if (mObjectServices != nullptr)
        mObjectServices->StopObservingEvent(this, kEventControlledObjectChanged);
    StopObservingAllObjects();
    if (mHUDPage != nullptr)
        mHUDPage->RemoveCallback(this);
    auto release = [](UIPage* page) {
        if (page == nullptr)
            return;
        if (auto* parent = page->GetParent())
            parent->RemoveChild(page);
        page->Detach(nullptr);
    };
    release(mDragVisual);
    for (UIPage* page : mHighlights)
        release(page);
    // Pooled pages are out of use but still held by the manager, so they are released like the
    // ones on show.
    for (UIPage* page : mHighlightPool)
        release(page);
}

// Set-up and services

void HUDDragAndDropManager::Setup()
{
    if (mHUDController == nullptr)
        return;
    // Init does its own page and grid look-up, so the rebinding below is only for later calls.
    if (!mInitialized) {
        Init();
        return;
    }
    UIPage* page = mHUDController->GetPage();
    // The callback moves only when the page really changed; otherwise each Setup would add it to
    // the same page again.
    if (page != mHUDPage) {
        if (mHUDPage != nullptr)
            mHUDPage->RemoveCallback(this);
        mHUDPage = page;
        if (mHUDPage != nullptr)
            mHUDPage->AddCallback(this);
    }
    FindGrids();
    RecreateDragVisual();
}

void HUDDragAndDropManager::Init()
{
    // Init is public and may be called besides Setup; a second run would register the command and
    // the observer twice.
    if (mHUDController == nullptr || mInitialized)
        return;
    mInitialized = true;
    AddToken(InternedName("inv_destroyobject"), kCommandDestroy);
    mObjectServices = mServices->GetObjectServices();
    if (mObjectServices != nullptr)
        mObjectServices->StartObservingEvent(this, kEventControlledObjectChanged);
    mHUDPage = mHUDController->GetPage();
    if (mHUDPage != nullptr)
        mHUDPage->AddCallback(this);
    // The grid look-up searches from mHUDPage, so the page must be set first. SetPlayer comes last
    // because it already rebuilds the picture.
    FindGrids();
    SetPlayer(mServices->GetControlledObject());
}

void HUDDragAndDropManager::FindGrids()
{
    auto find = [this](const char* path) {
        return mHUDPage != nullptr ? static_cast<UIGrid*>(mHUDPage->GetObjectFromPath(path, UITypeGrid))
                                   : nullptr;
    };
    mBackpackGrid = find(kBackpackGridPath);
    mShortcutGrid = find(kShortcutGridPath);
}

VlComm* HUDDragAndDropManager::Comm() const
{
    return mServices ? mServices->GetVlComm() : nullptr;
}

bool HUDDragAndDropManager::IsConnected() const
{
    // Comm() is null for a manager without services. A true result here therefore also tells
    // callers that they may dereference Comm().
    VlComm* comm = Comm();
    return comm != nullptr && comm->IsConnected();
}

void HUDDragAndDropManager::PlaySound(const char* name)
{
    if (mServices)
        mServices->PlaySound(name);
}

void HUDDragAndDropManager::Watch(GameObject* object, int32_t eventId, bool on)
{
    // Null objects and objects without a manager are ignored, so callers pass the player, target
    // or origin unchecked. Stopping goes through the object's current manager, so a watch has to
    // be removed while the object still has it.
    GameObjectManager* manager = object != nullptr ? object->mManager : nullptr;
    if (manager == nullptr)
        return;
    if (on)
        manager->StartObservingObject(this, object, eventId);
    else
        manager->StopObservingObject(this, object, eventId);
}

Avatar* HUDDragAndDropManager::PlayerAvatar() const
{
    return mPlayer != nullptr && mPlayer->IsKindOf(kGameObjectTypeAvatar) ? static_cast<Avatar*>(mPlayer)
                                                                          : nullptr;
}

bool HUDDragAndDropManager::IsDeconstructing(const GameObject* object)
{
    return object != nullptr && object->mClientObject != nullptr &&
           (object->mClientObject->GetFlags() & ClientGameObject::kFlagDeconstructing) != 0;
}

void HUDDragAndDropManager::SetPlayer(GameObject* player)
{
    // What was in the old player's hand is no longer the manager's to drag.
    if (player != mPlayer && mDrag.item != nullptr)
        EndItemDrag();
    if (player != mPlayer)
        mDropAsked = nullptr;
    // The old player is unsubscribed before mPlayer is overwritten, as the pointer is the only
    // link to those watches. A call with the same player just renews them and keeps the drag.
    for (int32_t id : kPlayerEvents)
        Watch(mPlayer, id, false);
    mPlayer = player;
    for (int32_t id : kPlayerEvents)
        Watch(mPlayer, id, true);
    RecreateDragVisual();
}

// The drag state

bool HUDDragAndDropManager::IsDragging() const
{
    return mDrag.item != nullptr || mDrag.shortcut.kind != -1;
}

void HUDDragAndDropManager::ResetDrag()
{
    // Both watches are removed before the state is cleared, since the clearing loses the pointers
    // they need.
    Watch(mDrag.target, kEventObjectDeleted, false);
    Watch(mDrag.item, kEventQuantityChanged, false);
    // The shortcut record survives the reset with only its kind set to -1, the value IsDragging
    // reads as no shortcut. The origin and mDropAsked lie outside DragState and are not touched
    // here.
    Avatar::Shortcut shortcut = std::move(mDrag.shortcut);
    mDrag = DragState{};
    mDrag.shortcut = std::move(shortcut);
    mDrag.shortcut.kind = -1;
}

void HUDDragAndDropManager::EndItemDrag()
{
    RemoveDragVisual();
    ResetDrag();
    RefreshHighlights();
}

void HUDDragAndDropManager::RefreshHighlights()
{
    // The setters for target, slot and grid data only store their value, so a caller that changes
    // them needs this call afterwards. The status is worked out before the cells are highlighted.
    RecycleHighlights();
    UpdateDropStatus();
    HighlightCells();
}

// Does what EndItemDrag does and also overwrites the avatar's special shortcut with an empty one.
// A dragged item is forgotten but not moved: it stays in the slot it is in.
void HUDDragAndDropManager::ClearDrag()
{
    RemoveDragVisual();
    ResetDrag();
    RefreshHighlights();
    if (Avatar* avatar = PlayerAvatar())
        avatar->SetSpecialShortcut(Avatar::Shortcut{});
}

void HUDDragAndDropManager::ForgetDrag()
{
    EndItemDrag();
}

// The origin is watched so that a container that goes away while its item is dragged is forgotten.
void HUDDragAndDropManager::SetOrigin(GameObject* origin, int32_t slot)
{
    // The player's deletion is already watched through kPlayerEvents. Treating it like another
    // container here would stop that watch when the origin changes.
    if (mOriginContainer != mPlayer)
        Watch(mOriginContainer, kEventObjectDeleted, false);
    mOriginContainer = origin;
    mOriginSlot = slot;
    if (mOriginContainer != mPlayer)
        Watch(mOriginContainer, kEventObjectDeleted, true);
}

void HUDDragAndDropManager::StartDrag(GameObject* item)
{
    if (item == nullptr)
        return;
    ClearDrag();
    ResetDrag();
    // An item dropped once and picked up again must be droppable by CancelDrag again.
    mDropAsked = nullptr;
    mDrag.item = item;
    SetFootprintOfItem();
    Watch(item, kEventQuantityChanged, true);

    // The old parent is read, and the request sent, before the local move changes item->mParent.
    GameObject* origin = item->mParent;
    if (IsConnected())
        Comm()->SendMoveItem(GuidOf(origin), GuidOf(mPlayer), static_cast<int32_t>(kHandSlot),
                             item->GetGuid(), item->GetQuantity());
    PlaySound(kPickUpSound);

    // The slot is recorded before the move below puts the item in the hand. An item from slot 12
    // is remembered with 12, not 250, and ReturnDragged sends it back there.
    SetOrigin(origin, static_cast<int32_t>(item->mSlotIndex));
    if (mPlayer != nullptr) {
        if (origin == nullptr) {
            mPlayer->AddChild(item, kHandSlot);
        } else if (origin == mPlayer) {
            // Within the player only the slot changes. Removing and adding the item again would
            // raise kEventChildRemoved for it, which NotifyObjectChanged takes as the end of the
            // drag.
            mPlayer->ChangeChildSlotIndex(item, kHandSlot);
        } else {
            origin->RemoveChild(item);
            mPlayer->AddChild(item, kHandSlot);
        }
    }
    // The picture is not made here; it follows from the player's child-added or slot-changed event
    // that the move causes.
    RefreshHighlights();
}

void HUDDragAndDropManager::SetFootprintOfItem()
{
    if (InventoryObject* item = AsInventory(mDrag.item)) {
        mDrag.width = item->GetGridWidth();
        mDrag.height = item->GetGridHeight();
    } else {
        mDrag.width = mDrag.height = 1;
    }
}

void HUDDragAndDropManager::ReturnDragged()
{
    GameObject* item = mDrag.item;
    if (item == nullptr)
        return;
    if (IsConnected())
        Comm()->SendMoveItem(GuidOf(item->mParent), GuidOf(mOriginContainer), mOriginSlot, item->GetGuid(),
                             item->GetQuantity());
    // With no origin, because the item had no parent or its container was deleted, neither branch
    // runs: the drag ends and the item stays where it is.
    if (mOriginContainer == mPlayer && mPlayer != nullptr) {
        mPlayer->ChangeChildSlotIndex(item, static_cast<uint32_t>(mOriginSlot));
    } else if (mOriginContainer != nullptr) {
        GameObject* origin = mOriginContainer;
        if (item->mParent != nullptr)
            item->mParent->RemoveChild(item);
        origin->AddChild(item, static_cast<uint32_t>(mOriginSlot));
    }
    // A slot change within the player does not end the drag by event, so it is ended here. After a
    // removal from the player this may repeat what the event did, on a state that is already
    // empty.
    EndItemDrag();
}

void HUDDragAndDropManager::StartShortcutDrag(const Avatar::Shortcut& shortcut)
{
    if (shortcut.kind == -1) {
        ClearDrag();
        return;
    }
    Avatar* avatar = PlayerAvatar();
    if (avatar == nullptr)
        return;
    avatar->SetSpecialShortcut(shortcut);
    ResetDrag();
    // Set after ResetDrag, which would otherwise mark the new shortcut as kind -1.
    mDrag.shortcut = avatar->GetSpecialShortcut();
    mDrag.width = mDrag.height = 1;
    PlaySound(kPickUpSound);
    RecreateDragVisual();
    RefreshHighlights();
}

void HUDDragAndDropManager::SetTarget(GameObject* container)
{
    // The old target is let go before the new one is checked, so a refused container leaves no
    // target instead of the previous one.
    Watch(mDrag.target, kEventObjectDeleted, false);
    mDrag.target = nullptr;
    // A container being taken apart takes nothing; the drag goes on.
    if (container == nullptr || IsDeconstructing(container))
        return;
    mDrag.target = container;
    Watch(container, kEventObjectDeleted, true);
}

// Drops

void HUDDragAndDropManager::CancelDrag()
{
    // The HUD calls this every frame while its cursor is hidden, and the drag lasts until the server's
    // answer takes the item away: the drop is asked once.
    if (mDrag.item != nullptr && mDrag.item != mDropAsked)
        Drop();
}

void HUDDragAndDropManager::Drop()
{
    GameObject* item = mDrag.item;
    if (item == nullptr)
        return;
    // Noted before the request so that CancelDrag, called on each frame, does not ask again.
    // NotifyObjectChanged clears it once the item leaves the player.
    mDropAsked = item;
    PlaySound(kDropSound);
    GameObject* parent = item->mParent;
    if (parent == nullptr)
        return;
    if (IsConnected()) {
        Comm()->SendDropItem(item->GetGuid());
        return;
    }
    // Offline the player lets go of it where it stands.
    const Vector3d where = mPlayer != nullptr ? mPlayer->mPosition : item->mPosition;
    // Leaving the player raises the same child-removed event as a server's answer, and that event
    // ends the drag.
    parent->RemoveChild(item);
    item->SetPosition(where);
}

void HUDDragAndDropManager::PerformMove()
{
    if (mDrag.target == nullptr)
        return;
    PlaySound(kDropSound);
    GameObject* item = mDrag.item;
    if (item == nullptr)
        return;
    if (IsConnected()) {
        Comm()->SendMoveItem(GuidOf(item->mParent), mDrag.target->GetGuid(), mDrag.targetSlot,
                             item->GetGuid(), item->GetQuantity());
        return;
    }
    // EndItemDrag resets mDrag, so the target, slot and covered item are read from this copy
    // afterwards.
    const DragState drag = mDrag;
    EndItemDrag();
    // Only a swap lifts the covered item. Dropping A on B in slot 3 takes B out, puts A into slot
    // 3 and then starts a drag of B, which has no parent by then and so goes into hand slot 250
    // with no origin.
    GameObject* covered = drag.status == kStatusSwap ? drag.overlapped : nullptr;
    if (covered != nullptr && covered->mParent != nullptr)
        covered->mParent->RemoveChild(covered);
    if (item->mParent != nullptr)
        item->mParent->RemoveChild(item);
    drag.target->AddChild(item, static_cast<uint32_t>(drag.targetSlot));
    RemoveDragVisual();
    if (covered != nullptr) {
        StartDrag(covered);
        UpdateDropStatus();
        HighlightCells();
    }
}

void HUDDragAndDropManager::UseDragged()
{
    PlaySound(kDropSound);
    InventoryObject* item = AsInventory(mDrag.item);
    // Using an item needs the server; offline only the sound is played. The drag is not ended
    // here, so the item stays in hand until an event takes it away.
    if (item == nullptr || !IsConnected())
        return;
    if ((item->GetInventoryProperties()->inventory_flags &
         InventoryObjectProperties::kFlagUsableFromInventory) == 0)
        return;
    const uint32_t playerClass = mPlayer != nullptr ? mPlayer->mProperties->class_code : 0;
    Comm()->SendUseItem(GuidOf(mPlayer), item->GetGuid(), GuidOf(mPlayer), playerClass, -1, false, nullptr,
                        nullptr, nullptr);
}

void HUDDragAndDropManager::DestroyDragged()
{
    if (mDrag.item == nullptr)
        return;
    PlaySound(kDropSound);
    // The console command calls DestroyItem directly and so makes no sound.
    DestroyItem();
}

void HUDDragAndDropManager::DestroyItem()
{
    GameObject* item = mDrag.item;
    if (item == nullptr)
        return;
    if (IsConnected()) {
        // With a connection the drag stays until the item is removed from the player. If the
        // player is not an avatar, no request is sent.
        if (PlayerAvatar() != nullptr)
            Comm()->SendRequestDestroy(*item);
        return;
    }
    GameObjectManager* manager = item->mManager;
    // The drag ends before the object is destroyed, because removing the watch reads the item's
    // manager. Both pointers are kept in locals, as the reset clears mDrag.item.
    EndItemDrag();
    if (manager != nullptr)
        manager->DestroyGameObject(item, true);
}

void HUDDragAndDropManager::CommandCallback(int id, const std::vector<std::string>& /*args*/)
{
    if (id == kCommandDestroy)
        DestroyItem();
}

// Events

void HUDDragAndDropManager::NotifyObjectChanged(const GameObjectEvent& event)
{
    switch (event.id) {
    case kEventControlledObjectChanged:
        SetPlayer(event.object);
        break;
    case kEventChildAdded:
    case kEventChildSlotChanged:
        if (event.object == mPlayer) {
            RecycleHighlights();
            RecreateDragVisual();
            RefreshHighlights();
        }
        break;
    case kEventChildRemoved:
        if (event.object == mPlayer) {
            GameObject* child = static_cast<const ChildEvent&>(event).child;
            if (child == mDropAsked)
                mDropAsked = nullptr;
            // This is how a connected drop, move or destroy normally finishes. Another child
            // leaving only changes what lies under the footprint, so the highlights are refreshed.
            if (child != nullptr && child == mDrag.item)
                EndItemDrag();
            else
                RefreshHighlights();
        }
        break;
    case kEventObjectDeleted:
        // A target that goes away is no target any more; the drag goes on.
        if (event.object != nullptr && event.object == mDrag.target) {
            Watch(mDrag.target, kEventObjectDeleted, false);
            mDrag.target = nullptr;
            RefreshHighlights();
        }
        if (event.object != nullptr && event.object == mOriginContainer && mOriginContainer != mPlayer) {
            Watch(mOriginContainer, kEventObjectDeleted, false);
            mOriginContainer = nullptr;
        }
        if (event.object != nullptr && event.object == mPlayer) {
            // The origin is cleared while mPlayer still identifies it; after SetPlayer(nullptr) it
            // could no longer be recognised as the player and would point to a deleted object.
            if (mOriginContainer == mPlayer)
                mOriginContainer = nullptr;
            SetPlayer(nullptr);
        }
        break;
    case kEventShortcutSet:
    case kEventQuantityChanged:
        // The null test matters because mDrag.item is null when no item is dragged, and an event
        // without an object would otherwise match it.
        if (event.object != nullptr && (event.object == mPlayer || event.object == mDrag.item))
            RecreateDragVisual();
        break;
    default:
        break;
    }
}

bool HUDDragAndDropManager::OnMessage(UIWidget* /*widget*/, const UIMessage& message)
{
    // Without a picture nothing follows the pointer, so moves outside a drag cost no highlight
    // work.
    if (message.type == UIMessageMouseMove && mDragVisual != nullptr) {
        MoveDragVisualToPointer();
        RefreshHighlights();
    }
    return true;
}
