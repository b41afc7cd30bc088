// The shortcut page of the active items bar: the eight shortcut slots of the player's soldier, labelled with
// the keys bound to them, filled by drag and drop and automatically when the soldier gains an item or an
// implant that can be a shortcut; a right click clears a slot.
#pragma once

#include "game_objects/model/GameObjectObserver.h"
#include "ui/core/UITypes.h"
#include "vlclient/hud/HUDWindow.h"

#include <cstdint>
#include <string>
#include <vector>

class Avatar;
class GameObject;
class HUDDragAndDropManager;
class UIGrid;
class UIPage;
class UIText;
class UIWidget;

// It follows the player's avatar (event 0 from every object), and on it new children (8), implant changes
// (87) and its removal (22). The slot of a grid cell is its column.
class HUDShortcutPage : public HUDWindow, public GameObjectObserver {
public:
    // The key-map action of the first slot's key; the others follow it.
    static constexpr int32_t kFirstSlotAction = 33;
    // A slot's kinds of contents.
    static constexpr int32_t kKindEmpty = -1;
    static constexpr int32_t kKindItem = 0;
    static constexpr int32_t kKindImplant = 2;

    // The HUD may be given later (the UI controller's is used while none is).
    explicit HUDShortcutPage(HUD* owner = nullptr) : mOwner(owner) {}
    ~HUDShortcutPage() override;

    bool Attach(UIPage* page) override;
    void Detach() override;
    // Messages to the "Shortcuts" grid: clicks put into, take out of and clear slots; moves highlight.
    bool OnMessage(UIWidget* widget, const UIMessage& message) override;
    void NotifyObjectChanged(const GameObjectEvent& event) override;

    // The key names shown over the shortcut slots, after the key map changed.
    virtual void RefreshKeyLabels();

    // The cell of the grid under a point in the grid's own coordinates; false for none.
    static bool CellAt(const UIGrid& grid, const UIPoint& point, UIPoint& cell);

    GameObject* GetPlayer() const { return mPlayer; }

private:
    HUD* Owner();
    HUDDragAndDropManager* DragAndDrop();
    Avatar* PlayerAvatar() const;
    void SetPlayer(GameObject* player);
    // Puts an item or implant shortcut into the first empty slot unless one of that name exists.
    void AddShortcut(int32_t kind, const std::string& name);
    void AddItemShortcut(GameObject* object);
    void AddImplantShortcut(int32_t implantSlot, int32_t implantType);
    void RemoveLostImplantShortcuts();
    // Shows the highlight over an occupied cell, green when what is dragged fits there, else hides it.
    void UpdateHighlight(const UIPoint& cell, bool hide);
    void ForgetWidgets();

    HUD* mOwner = nullptr;
    GameObject* mPlayer = nullptr;
    UIPage* mShortcutPage = nullptr;
    UIWidget* mHighlight = nullptr;
    UIGrid* mShortcuts = nullptr;
    std::vector<UIText*> mKeyLabels;
    bool mObservingAll = false;
};
