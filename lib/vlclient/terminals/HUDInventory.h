// The player's inventory window: the armour's page with its backpack and holster grids and its buttons, drag
// and drop between them, a right-click quick action, and the console command "inv_clear".
#pragma once

#include "utils/CommandHandler.h"
#include "vlclient/terminals/HUDObjectPane.h"
#include "vlclient/terminals/ItemPaneServices.h"

#include <array>
#include <memory>
#include <vector>

class Avatar;
class InventoryObject;
class UIButton;
class UIEffector;
class UIGrid;
class UIText;

// The grids show the player's inventory rows (built by the UI controller's InventoryDataSource); the pane
// builds no rows. The armour's page is rebuilt in place whenever the armour changes, with its intro played
// again; closing the pane ends the intro and leaves every widget where it belongs.
class HUDInventory : public HUDObjectPane, public CommandHandler {
public:
    static constexpr const char* kPagePath = "Inventory";
    static constexpr const char* kHelpTopic = "HUDInventory";
    static constexpr const char* kClearCommand = "inv_clear";
    static constexpr const char* kConfirmClearKey = "@ConfirmClearInventory";
    static constexpr const char* kClearScript = "inv_clear\nui_hidedialog";
    static constexpr const char* kDropSound = "interface_item_drop.wav";
    // The seconds between two widgets of the intro.
    static constexpr float kIntroStep = 0.0625f;
    // The holster grids by slot (slots 4 and 5 have none), and the key-map actions whose keys the holster
    // texts show.
    static constexpr int32_t kHolsterGrids = 4;

    // What a drop at the pointer would do.
    enum DropArea : int32_t {
        kAreaNone = 0,    // off the window: dropped on the ground
        kAreaDrop = 1,    // "btn_drop": dropped on the ground
        kAreaSlot = 2,    // a slot of the avatar (none when the pointer is off every cell)
        kAreaUse = 4,     // "btn_use"
        kAreaDestroy = 5, // "btn_destroy"
        kAreaRefused = 6, // anything else
    };

    // Without services the pane reaches the program's world client, game and sounds.
    HUDInventory(GameObject* avatar, std::unique_ptr<ItemPaneServices> services = nullptr);
    ~HUDInventory() override;

    bool Open(const UIPoint& position) override;
    // Ends the intro: every animated widget is put where it belongs.
    void OnClose() override;
    bool OnMessage(UIWidget* widget, const UIMessage& message) override;
    void OnButtonPressed(UIWidget* widget) override;
    // Lets go of the armour's page and its widgets; the inventory page stays bound.
    void Detach() override;
    void NotifyObjectChanged(const GameObjectEvent& event) override;
    // "inv_clear".
    void CommandCallback(int id, const std::vector<std::string>& args) override;

    // Hides every armour's page and shows the one of the avatar's armour, at the position when one is given.
    void ApplyArmorLayout(const UIPoint* position);
    // The drop area at the point (the root page's coordinates), with the container and slot it targets.
    int32_t FindDropArea(const UIPoint& point, GameObject*& container, int32_t& slot) const;
    // Destroys the carried items but the heavy armour's holsters and slots 4 and 5.
    void ClearInventory();
    // The right-click quick action on the row of a grid under the point (grid coordinates).
    void QuickAction(UIWidget* grid, const UIPoint& point);

    UIPage* GetArmorPage() const { return mArmorPage; }
    UIGrid* GetBackpack() const { return mBackpack; }
    UIGrid* GetHolster(int32_t slot) const
    {
        return slot >= 0 && slot < kHolsterGrids ? mHolsters[slot] : nullptr;
    }
    bool HasSentUseRequest() const { return mUseRequested; }

private:
    // One widget of the intro and its effector; the targets are where the widget belongs.
    struct Animation {
        UIEffector* effector = nullptr;
        UIWidget* widget = nullptr;
        bool winkOn = true;
        float opacity = 0.0f;
        UIPoint size;
        UIPoint location;
        UIPoint scroll;
    };

    Avatar* PlayerAvatar() const;
    void BindArmorWidgets();
    void RestoreAnimatedWidgets();
    void StartWinkOn(UIWidget* widget, float delaySeconds);
    void StartBlurLine(UIWidget* widget);
    // The inventory object of the row under the point of a grid (grid coordinates), or on a holster grid
    // with no row there, the avatar's item in that holster.
    GameObject* ItemAt(UIWidget* widget, const UIPoint& point) const;
    // The holster slot of a grid of the armour page; -1 for any other widget.
    int32_t HolsterOf(const UIWidget* widget) const;
    // Hands the manager the target and slot at the point; the area.
    int32_t TrackDrag(const UIPoint& point);
    void MoveToContainer(InventoryObject* item, GameObject* container);
    void SwapIntoHolster(GameObject* item, GameObject* holsterItem);
    void SetButtonHighlights(int32_t area);
    void StopWatchingAvatar();

    std::unique_ptr<ItemPaneServices> mServices;
    UIPage* mInventoryPage = nullptr;
    UIPage* mArmorPage = nullptr;
    UIButton* mHelp = nullptr;
    UIButton* mClose = nullptr;
    UIButton* mMinimize = nullptr;
    UIButton* mUse = nullptr;
    UIButton* mDrop = nullptr;
    UIButton* mDestroy = nullptr;
    UIButton* mClear = nullptr;
    UIGrid* mBackpack = nullptr;
    std::array<UIGrid*, kHolsterGrids> mHolsters{};
    std::array<UIText*, 4> mKeyTexts{};
    std::vector<Animation> mAnimations;
    GameObject* mWatchedAvatar = nullptr;
    bool mUseRequested = false;
};
