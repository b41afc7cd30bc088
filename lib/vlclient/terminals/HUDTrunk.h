// The pane of a container object (a vehicle's trunk, a locker, any other object with an inventory grid): its
// grid of cells on a page copy of its own, with drag and drop, looting by right click, and the server told
// when the player stops using the container.
#pragma once

#include "vlclient/terminals/HUDObjectPane.h"
#include "vlclient/terminals/ItemPaneServices.h"

#include <memory>

class ContainerDataSource;
class InventoryGrid;
class UIButton;
class UIDataSource;
class UIGrid;

// Every open container has its own copy of the "ContainerView" page, so several can be open side by side.
// The last pane made is the HUD's trunk pane, where the inventory pane's quick action moves items.
class HUDTrunk : public HUDObjectPane {
public:
    static constexpr const char* kPagePath = "ContainerView";
    static constexpr const char* kTrunkHelp = "HUDTrunk";
    static constexpr const char* kLockerHelp = "HUDLocker";
    static constexpr const char* kLootSound = "interface_item_drop.wav";

    // Without services the pane reaches the program's world client, game and sounds.
    HUDTrunk(GameObject* container, std::unique_ptr<ItemPaneServices> services = nullptr);
    // Lets the page copy go and tells the server the container is no longer used, once, unless the server
    // closed the pane or it never opened.
    ~HUDTrunk() override;

    bool Open(const UIPoint& position) override;
    // Pick-up, drop, drag and loot on the grid; everything then goes on to the window.
    bool OnMessage(UIWidget* widget, const UIMessage& message) override;
    void OnButtonPressed(UIWidget* widget) override;

    bool IsLocker() const { return mLocker; }
    UIGrid* GetGrid() const { return mGrid; }

private:
    // The inventory object of the grid row under the point (grid coordinates), or null.
    GameObject* ItemAt(const UIPoint& point) const;
    // Hands the manager the target and slot under the point while it holds an item.
    void TrackDrag(const UIPoint& point);
    void SendUnuse();

    std::unique_ptr<ItemPaneServices> mServices;
    UIPage* mCopy = nullptr;
    InventoryGrid* mContainerGrid = nullptr;
    std::unique_ptr<ContainerDataSource> mRows;
    UIButton* mClose = nullptr;
    UIButton* mHelp = nullptr;
    UIGrid* mGrid = nullptr;
    UIDataSource* mDataSource = nullptr;
    bool mLocker = false;
    // Open succeeded: only an opened pane reports its closing.
    bool mOpened = false;
    // The closing was reported already (the Close button).
    bool mUnuseSent = false;
};
