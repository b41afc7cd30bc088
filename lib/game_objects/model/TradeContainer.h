// The two sides of a trade between two parties: a 12 x 9 grid per party of the items it offers, and the
// trade's state.
#pragma once

#include "game_objects/model/GameObject.h"

#include <cstdint>
#include <vector>

class InventoryGrid;
class InventoryObject;

class TradeContainer : public GameObject {
public:
    static constexpr uint32_t kGridWidth = 12;
    static constexpr uint32_t kGridHeight = 9;

    // Trade states: set up, the two that the trade flow sets, and a party gone.
    static constexpr int32_t kStateInitialized = 1;
    static constexpr int32_t kStateOffered = 6;
    static constexpr int32_t kStateAccepted = 7;
    static constexpr int32_t kStatePartyDeleted = 10;

    TradeContainer(GameObjectProperties* properties, uint16_t guid);
    // Hands both grids back to the manager.
    ~TradeContainer() override;

    // The game object's, then the two grids from the manager; state 1.
    bool Initialize() override;
    bool IsKindOf(GameObjectTypeId type) const override;
    // A deleted party leaves its side (state 10); a deleted item leaves the grid it was offered in.
    void NotifyObjectChanged(const GameObjectEvent& event) override;

    // The parties, each observed for its deletion while it is one (null parties are skipped). True.
    bool SetParties(GameObject* first, GameObject* second);
    // The first side for true, the second for false.
    GameObject* GetParty(bool first) const { return first ? mFirstParty : mSecondParty; }
    InventoryGrid* GetGrid(bool first) const { return first ? mFirstGrid : mSecondGrid; }
    // Offers an item of the side's party that the side does not offer yet: marked in trade and placed where
    // its grid finds room, the slot written. False, changing nothing, otherwise.
    bool AddItem(InventoryObject* item, bool first, uint32_t& slot);
    // Takes the item off the side's grid and out of the trade; whether the side has a grid.
    bool RemoveItem(InventoryObject* item, bool first);
    bool ContainsItem(const GameObject* item, bool first) const;
    // The items the side offers, in row-major order of their first cells.
    void ListItems(std::vector<GameObject*>& items, bool first) const;
    // From state 6 to 7 when both grids exist.
    bool Accept();
    // 0 without a party.
    uint16_t GetPartyGuid(bool first) const;
    // The second party's guid when the guid is the first party's (0 without parties), else the first's.
    uint16_t GetOtherPartyGuid(uint16_t guid) const;
    int32_t GetTradeState() const { return mTradeState; }
    void SetTradeState(int32_t state) { mTradeState = state; }

    int32_t mTradeState = 0;
    GameObject* mFirstParty = nullptr;
    InventoryGrid* mFirstGrid = nullptr;
    GameObject* mSecondParty = nullptr;
    InventoryGrid* mSecondGrid = nullptr;

private:
    void SetParty(GameObject*& stored, GameObject* party);
};
