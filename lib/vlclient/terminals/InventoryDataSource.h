// Keeps three UI data sources in step with one avatar: the rows of its carried objects, of its shortcut
// entries and of its favourite loadouts.
#pragma once

#include "game_objects/model/GameObjectObserver.h"

#include <cstdint>

class Avatar;
class GameObject;
class UIDataSource;

// The inventory rows share one grid space: the holsters (slots 0 to 5) lie on rows 15 + 3 × slot of
// column 0, the backpack grid's slots on their cells from row 0, and slots from 250 on (the hands and
// beyond) on rows 33 + 10 × (slot - 250). Every change of the avatar's children clears and refills the
// inventory and shortcut rows; the favourite rows are rebuilt only when a favourite changes. The sources
// are not owned; the shortcut and favourite sources may be null, and their lists are then left out.
class InventoryDataSource : public GameObjectObserver {
public:
    static constexpr uint32_t kFirstHandSlot = 250;
    static constexpr int32_t kHolsterFirstRow = 15;
    static constexpr int32_t kHolsterRowStep = 3;
    static constexpr int32_t kHandFirstRow = 33;
    static constexpr int32_t kHandRowStep = 10;
    // The longest "slot" text of a favourite row.
    static constexpr size_t kFavoriteSlotTextUnits = 32;

    InventoryDataSource(UIDataSource* inventory, UIDataSource* shortcuts, UIDataSource* favorites);
    ~InventoryDataSource() override;

    // Watches the avatar (and the quantity and trade marks of everything it carries) and builds the
    // inventory, shortcut and favourite rows, in that order. An object that is no avatar builds no shortcut
    // or favourite rows.
    void SetAvatar(GameObject* avatar);
    GameObject* GetAvatar() const { return mAvatar; }
    void NotifyObjectChanged(const GameObjectEvent& event) override;

    // The rows of the avatar's children, leaving out the one given (a child being removed is still in its
    // slot while its removal is told).
    void BuildInventoryRows(const GameObject* leaveOut = nullptr);
    void BuildShortcutRows(const GameObject* leaveOut = nullptr);
    void BuildFavoriteRows();

private:
    void WatchItem(GameObject* child, bool watch);
    void WatchAvatar(bool watch);
    Avatar* AsAvatar() const;

    GameObject* mAvatar = nullptr;
    UIDataSource* mInventory;
    UIDataSource* mShortcuts;
    UIDataSource* mFavorites;
    bool mReportedMissingGrid = false;
};
