// The trade container's sides, items and state.
#include "game_objects/model/TradeContainer.h"

#include "game_objects/model/GameObjectEvent.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/InventoryGrid.h"
#include "game_objects/model/InventoryObject.h"

// Keeps two sides of a trade, each a party paired with a grid and picked by the same bool in every
// call. Initialize must succeed first, because AddItem, RemoveItem and Accept refuse to work
// without grids. Parties and offered items are held as plain pointers, so the container observes
// both for deletion and NotifyObjectChanged clears whatever pointed at the deleted object. The
// state starts at 1 and only an outside SetTradeState brings it to the 6 that Accept needs.
TradeContainer::TradeContainer(GameObjectProperties* properties, uint16_t guid) : GameObject(properties, guid)
{
}

TradeContainer::~TradeContainer()
{
    for (InventoryGrid* grid : {mFirstGrid, mSecondGrid}) {
        if (mManager != nullptr)
            mManager->DestroyInventoryGrid(grid);
        else
            delete grid;
    }
}

bool TradeContainer::Initialize()
{
    if (!GameObject::Initialize() || mManager == nullptr)
        return false;
    mFirstGrid = mManager->CreateInventoryGrid();
    mSecondGrid = mManager->CreateInventoryGrid();
    // On failure the grids already created stay in the members for the destructor to give back,
    // and the state stays 0.
    if (mFirstGrid == nullptr || mSecondGrid == nullptr || !mFirstGrid->Init(0, kGridWidth, kGridHeight) ||
        !mSecondGrid->Init(0, kGridWidth, kGridHeight))
        return false;
    mTradeState = kStateInitialized;
    return true;
}

bool TradeContainer::IsKindOf(GameObjectTypeId type) const
{
    return type == kGameObjectTypeTradeContainer || GameObject::IsKindOf(type);
}

void TradeContainer::NotifyObjectChanged(const GameObjectEvent& event)
{
    if (event.id == kEventObjectDeleted && event.object != nullptr) {
        if (event.object == mFirstParty || event.object == mSecondParty) {
            // Bound to the member itself, so SetParty clears the side's own pointer and not a
            // copy.
            GameObject*& party = event.object == mFirstParty ? mFirstParty : mSecondParty;
            SetParty(party, nullptr);
            mTradeState = kStatePartyDeleted;
        }
        // The grids point at the items they hold; none may point at a deleted one.
        for (InventoryGrid* grid : {mFirstGrid, mSecondGrid}) {
            if (grid != nullptr)
                grid->Remove(event.object);
        }
    }
    GameObject::NotifyObjectChanged(event);
}

bool TradeContainer::SetParties(GameObject* first, GameObject* second)
{
    SetParty(mFirstParty, first);
    SetParty(mSecondParty, second);
    return true;
}

void TradeContainer::SetParty(GameObject*& stored, GameObject* party)
{
    // The old observation must end while the old pointer is still stored.
    if (stored != nullptr && mManager != nullptr)
        mManager->StopObservingObject(this, stored, kEventObjectDeleted);
    stored = party;
    if (party != nullptr && mManager != nullptr)
        mManager->StartObservingObject(this, party, kEventObjectDeleted);
}

bool TradeContainer::AddItem(InventoryObject* item, bool first, uint32_t& slot)
{
    InventoryGrid* grid = GetGrid(first);
    GameObject* party = GetParty(first);
    if (item == nullptr || grid == nullptr || party == nullptr || item->mParent != party ||
        grid->Contains(item))
        return false;
    // A local slot keeps the caller's value untouched when no room is found or placing fails.
    uint32_t found = 0;
    if (!grid->FindFreeSlot(item, -1, found))
        return false;
    // Remembered so that a failed placement puts back the flag the item came with.
    const bool wasInTrade = item->IsInTrade();
    item->SetInTrade(true);
    if (!grid->Place(item, found)) {
        item->SetInTrade(wasInTrade);
        return false;
    }
    if (mManager != nullptr)
        mManager->StartObservingObject(this, item, kEventObjectDeleted);
    slot = found;
    return true;
}

bool TradeContainer::RemoveItem(InventoryObject* item, bool first)
{
    InventoryGrid* grid = GetGrid(first);
    if (grid == nullptr)
        return false;
    if (item == nullptr)
        return true;
    // Asked before Remove: afterwards the grid would no longer contain the item and its
    // observation would never end.
    if (grid->Contains(item) && mManager != nullptr)
        mManager->StopObservingObject(this, item, kEventObjectDeleted);
    item->SetInTrade(false);
    grid->Remove(item);
    return true;
}

bool TradeContainer::ContainsItem(const GameObject* item, bool first) const
{
    const InventoryGrid* grid = GetGrid(first);
    // A side whose party is gone reports no items here, even while its grid still holds some.
    return grid != nullptr && GetParty(first) != nullptr && grid->Contains(item);
}

void TradeContainer::ListItems(std::vector<GameObject*>& items, bool first) const
{
    items.clear();
    if (const InventoryGrid* grid = GetGrid(first))
        grid->CollectObjects(0, kGridWidth, kGridHeight, items);
}

bool TradeContainer::Accept()
{
    // A second call returns false, since the first has already moved the state on to 7.
    if (mFirstGrid == nullptr || mSecondGrid == nullptr || mTradeState != kStateOffered)
        return false;
    mTradeState = kStateAccepted;
    return true;
}

uint16_t TradeContainer::GetPartyGuid(bool first) const
{
    const GameObject* party = GetParty(first);
    return party != nullptr ? party->mGuid : 0;
}

uint16_t TradeContainer::GetOtherPartyGuid(uint16_t guid) const
{
    // With parties 5 and 9, guid 5 gives 9 and guid 9 gives 5; an outsider such as 7 also gives 5.
    return guid == GetPartyGuid(true) ? GetPartyGuid(false) : GetPartyGuid(true);
}
