// The pane of a dead avatar that the player loots: the corpse's armour outline with its holsters and
// backpack on a page copy of its own, with drag and drop and looting by right click.
#pragma once

#include "vlclient/terminals/HUDObjectPane.h"
#include "vlclient/terminals/ItemPaneServices.h"

#include <array>
#include <memory>

class InventoryDataSource;
class UIButton;
class UIDataSource;
class UIGrid;

// Every corpse has its own copy of the "AvatarView" page, so several can be looted side by side. The grids
// show the corpse's rows as the inventory pane shows the player's.
class HUDCorpse : public HUDObjectPane {
public:
    static constexpr const char* kPagePath = "AvatarView";
    static constexpr const char* kHelpTopic = "HUDCorpse";
    static constexpr const char* kOpenSound = "player_looting_begin.wav";
    static constexpr const char* kLootSound = "interface_item_select.wav";
    // Holster grids by holster slot; slots 4 and 5 have none.
    static constexpr int32_t kHolsterGrids = 6;

    // What a drop at the pointer would do: nothing under it, a slot of the corpse, or refused.
    enum DropArea : int32_t { kAreaNone = 0, kAreaSlot = 2, kAreaRefused = 6 };

    // Without services the pane reaches the program's world client, game and sounds.
    HUDCorpse(GameObject* corpse, std::unique_ptr<ItemPaneServices> services = nullptr);
    // Lets the page copy and the rows go, and tells the server the corpse is no longer looted unless the
    // server closed the pane or it never opened.
    ~HUDCorpse() override;

    bool Open(const UIPoint& position) override;
    bool OnMessage(UIWidget* widget, const UIMessage& message) override;
    void OnButtonPressed(UIWidget* widget) override;
    // Finds the buttons and grids of the armour view and registers on them.
    virtual void BindWidgets();
    // Unregisters from them and forgets them.
    virtual void ReleaseWidgets();

    // Hides every armour view and shows the corpse's; none for an armour without a view.
    void ShowArmorView();
    // The drop area under the point (the root page's coordinates), with the container and slot it targets.
    int32_t ComputeDropTarget(const UIPoint& point, GameObject*& container, int32_t& slot) const;

    UIPage* GetCopy() const { return mCopy; }
    UIPage* GetArmorView() const { return mArmorView; }
    UIGrid* GetBackpack() const { return mBackpack; }

private:
    // The inventory object under the point of a grid of the pane (grid coordinates): the row there, or on
    // a holster grid with no row, the corpse's item in that holster.
    GameObject* ItemAt(UIWidget* grid, const UIPoint& point) const;
    // Hands the manager the target and slot under the point (the root page's coordinates); the area.
    int32_t TrackDrag(const UIPoint& point);
    // The holster slot of a grid of the pane; -1 for any other widget.
    int32_t HolsterOf(const UIWidget* widget) const;
    UIGrid* AsOwnGrid(UIWidget* widget) const;

    std::unique_ptr<ItemPaneServices> mServices;
    UIPage* mCopy = nullptr;
    GameObject* mCorpse = nullptr;
    std::unique_ptr<InventoryDataSource> mRows;
    UIButton* mClose = nullptr;
    UIButton* mHelp = nullptr;
    UIPage* mArmorView = nullptr;
    UIGrid* mBackpack = nullptr;
    std::array<UIGrid*, kHolsterGrids> mHolsters{};
    UIDataSource* mDataSource = nullptr;
    bool mOpened = false;
};
