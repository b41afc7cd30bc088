// The drag-and-drop manager of items and shortcuts: the drag state, the floating picture, the cell
// highlights, the drop status and the requests a drop sends (or, offline, the changes it makes itself).
#pragma once

#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObjectObserver.h"
#include "ui/core/UIEventCallback.h"
#include "ui/core/UITypes.h"
#include "utils/CommandHandler.h"
#include "vlclient/hud/DragAndDropServices.h"

#include <cstdint>
#include <memory>
#include <vector>

class GameObject;
class GameObjectServices;
class HUD;
class InventoryGrid;
class InventoryObject;
class UIGrid;
class UIPage;
class UIWidget;
class VlComm;

// One instance, made by the HUD and set up once its windows exist. The panes decide from the pointer which
// container, slot and action are meant and call the manager; the server's answers come back as object
// events of the player (a child added, moved or removed) that end or move the drag. A manager made without
// a HUD (the HUD's test stand-ins) never drags anything.
class HUDDragAndDropManager : public GameObjectObserver, public UIEventCallback, public CommandHandler {
public:
    // Drop status: what a drop at the current target would do.
    enum DropStatus : int32_t {
        kStatusSwap = 0,           // covers one item that does not stack: the two change places
        kStatusStack = 1,          // covers one item of the same class with room in its stack
        kStatusPlace = 3,          // covers nothing
        kStatusRefused = 4,        // covers several items, or a holster that cannot swap; no grid
        kStatusHolsterRefused = 5, // the item may not go into that holster
    };
    // The player's slot that holds the dragged item (the hand).
    static constexpr uint32_t kHandSlot = 250;
    // Holsters are the avatar's slots below this.
    static constexpr int32_t kHolsterCount = 6;
    // Highlight colours and look.
    static constexpr UIColor kAllowedColor{0, 242, 201, 255};
    static constexpr UIColor kRefusedColor{255, 0, 0, 255};
    static constexpr float kHighlightOpacity = 0.6f;
    // The floating picture's page.
    static constexpr int32_t kPictureSide = 400;
    // The grids the manager finds under the HUD page.
    static constexpr const char* kBackpackGridPath = "Inventory.SoldierStandardArmor.backpack";
    static constexpr const char* kShortcutGridPath = "ActiveItems.ShortcutPage.Shortcuts";
    static constexpr const char* kPickUpSound = "interface_item_select.wav";
    static constexpr const char* kDropSound = "interface_item_drop.wav";

    // The current drag; reset at the start and end of every drag.
    struct DragState {
        int32_t kind = 6;
        int32_t status = kStatusRefused;
        GameObject* target = nullptr;
        GameObject* item = nullptr;
        // Kind -1: no shortcut is dragged.
        Avatar::Shortcut shortcut;
        int32_t targetSlot = 0;
        int32_t width = 0;
        int32_t height = 0;
        GameObject* overlapped = nullptr;
        UIGrid* targetGrid = nullptr;
        const InventoryGrid* targetGridData = nullptr;
    };

    // A stand-in that drags nothing.
    HUDDragAndDropManager();
    // The HUD's manager; without services it reaches the program's world client, game and sounds.
    explicit HUDDragAndDropManager(HUD& hud, std::unique_ptr<DragAndDropServices> services = nullptr);
    ~HUDDragAndDropManager() override;
    HUDDragAndDropManager(const HUDDragAndDropManager&) = delete;
    HUDDragAndDropManager& operator=(const HUDDragAndDropManager&) = delete;

    // The HUD's set-up after its windows exist (each time it binds its page): Init the first time, later
    // the grids and the picture are looked up again on the page.
    virtual void Setup();
    // Registers the console command, follows the controlled object, joins the HUD page and finds the grids.
    void Init();

    // A drag is in progress: an item or a shortcut.
    virtual bool IsDragging() const;
    // The HUD's step while its cursor is hidden: the item in hand is dropped on the ground, once.
    virtual void CancelDrag();
    // Drops the dragged item on the ground: asked of the server (offline the player lets go of it). The
    // drag lasts until the item leaves the player.
    virtual void Drop();
    // Ends a drag without a request; a dragged shortcut is taken off the avatar.
    virtual void ClearDrag();

    // What is dragged.
    virtual GameObject* GetDraggedObject() const { return mDrag.item; }
    virtual const Avatar::Shortcut& GetShortcut() const { return mDrag.shortcut; }
    const DragState& GetDrag() const { return mDrag; }

    // The panes' calls.
    void StartDrag(GameObject* item);
    // A container being taken apart (its client object deconstructing) is no target.
    void SetTarget(GameObject* container);
    void SetTargetSlot(int32_t slot) { mDrag.targetSlot = slot; }
    void SetTargetGridData(const InventoryGrid* grid) { mDrag.targetGridData = grid; }
    void RefreshHighlights();
    int32_t GetStatus() const { return mDrag.status; }
    // Moves the dragged item into the target's slot (nothing without a target).
    void PerformMove();
    void UseDragged();
    void DestroyDragged();
    void ReturnDragged();
    // Forgets the drag without sending anything.
    void ForgetDrag();
    // Starts dragging a shortcut; kind -1 ends a shortcut drag.
    virtual void StartShortcutDrag(const Avatar::Shortcut& shortcut);
    // A chat macro taken into the hand: dragged as the shortcut record it is.
    virtual void HoldMacro(const Avatar::Shortcut& macro) { StartShortcutDrag(macro); }

    // The player whose hand the drag is in; null lets go of the old one.
    void SetPlayer(GameObject* player);
    GameObject* GetPlayer() const { return mPlayer; }
    // The picture and the highlights in use (for the HUD's look and its tests).
    UIPage* GetDragVisual() const { return mDragVisual; }
    const std::vector<UIPage*>& GetHighlights() const { return mHighlights; }
    // Highlight pages made so far, in use or pooled.
    size_t GetHighlightPagesMade() const { return mHighlightsMade; }

    // Events of the player, the target, the dragged item and the controlled object.
    void NotifyObjectChanged(const GameObjectEvent& event) override;
    // Pointer moves on the HUD page move the picture and the highlights; never consumed.
    bool OnMessage(UIWidget* widget, const UIMessage& message) override;
    // "inv_destroyobject".
    void CommandCallback(int id, const std::vector<std::string>& args) override;

private:
    enum Command { kCommandDestroy = 0 };

    bool IsConnected() const;
    VlComm* Comm() const;
    void PlaySound(const char* name);
    void Watch(GameObject* object, int32_t eventId, bool on);
    Avatar* PlayerAvatar() const;
    // The client object of the container carries the deconstructing flag.
    static bool IsDeconstructing(const GameObject* object);
    // Resets the drag state, watching nothing of the old one.
    void ResetDrag();
    // The dragged item's size in cells (one cell for anything but an inventory object).
    void SetFootprintOfItem();
    // Where the dragged item came from; watched while it is another container than the player.
    void SetOrigin(GameObject* origin, int32_t slot);
    // Stops watching the item, removes the picture, resets the drag and refreshes the highlights.
    void EndItemDrag();
    // Destroys the dragged item: asked of the server, or offline at once.
    void DestroyItem();
    void FindGrids();

    // Highlights and picture (HUDDragAndDropHighlights.cpp).
    void RecycleHighlights();
    void UpdateDropStatus();
    void HighlightCells();
    void RecreateDragVisual();
    void RemoveDragVisual();
    void MoveDragVisualToPointer();
    UIPoint PointerOnHUDPage() const;
    // The cell of the slot in the grid; false for no grid (no columns or rows) or a slot before its first.
    static bool SlotCell(const InventoryGrid* grid, int32_t slot, int32_t& column, int32_t& row);
    // The target is a holster of an avatar.
    bool IsHolsterTarget() const;
    const InventoryGrid* TargetGridData() const;
    bool IsCellAllowed(UIGrid& grid, int32_t column, int32_t row) const;
    UIPage* TakeHighlight();
    // The picture of the grid's data item with the id: copies of its instance's widgets.
    UIPage* MakePicture(UIGrid* grid, int32_t id);

    HUD* mHUDController = nullptr;
    std::unique_ptr<DragAndDropServices> mServices;
    bool mInitialized = false;
    // Where the controlled object's changes are heard.
    GameObjectServices* mObjectServices = nullptr;
    UIPage* mHUDPage = nullptr;
    GameObject* mPlayer = nullptr;
    UIGrid* mBackpackGrid = nullptr;
    UIGrid* mShortcutGrid = nullptr;
    DragState mDrag;
    UIPage* mDragVisual = nullptr;
    std::vector<UIPage*> mHighlights;
    std::vector<UIPage*> mHighlightPool;
    size_t mHighlightsMade = 0;
    GameObject* mOriginContainer = nullptr;
    int32_t mOriginSlot = 0;
    // The item whose drop on the ground was asked for, until it leaves the player.
    GameObject* mDropAsked = nullptr;
    // Scratch list of the items under the footprint, kept to spare allocations on pointer moves.
    std::vector<GameObject*> mCovered;
};
