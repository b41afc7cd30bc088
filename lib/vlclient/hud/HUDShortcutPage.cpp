// The shortcut page of the active items bar.
#include "vlclient/hud/HUDShortcutPage.h"

#include "game_objects/definitions/ImplantTable.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectEvent.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/GameObjectTypes.h"
#include "game_objects/model/ImplantSlots.h"
#include "game_objects/model/InventoryObject.h"
#include "ui/core/UIMessage.h"
#include "ui/core/UIPage.h"
#include "ui/core/UIText.h"
#include "ui/core/UITypeIds.h"
#include "ui/widgets/UIGrid.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/hud/GridCellAtPoint.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/hud/HUDDragAndDropManager.h"
#include "vlclient/shell/VorlaneUI.h"

#include <string>

namespace {

// The avatar events the page follows.
constexpr int32_t kAvatarEvents[] = {kEventChildAdded, kEventImplantChanged, kEventObjectDeleted};
constexpr UIColor kGreen{0, 255, 0, 255};
constexpr UIColor kRed{255, 0, 0, 255};
constexpr float kHighlightOpacity = 0.6f;

// Checks the type before the cast and accepts null, so it can be given a dragged object or a new
// child directly.
bool CanBeShortcut(const GameObject* object)
{
    return object != nullptr && object->IsKindOf(kGameObjectTypeInventoryObject) &&
           static_cast<const InventoryObject*>(object)->CanHaveShortcut();
}

Avatar::Shortcut Empty()
{
    return Avatar::Shortcut{};
}

// The fields other than the kind and the first text keep their defaults.
Avatar::Shortcut Named(int32_t kind, std::string name)
{
    Avatar::Shortcut shortcut;
    shortcut.kind = kind;
    shortcut.text1 = std::move(name);
    return shortcut;
}

} // namespace

HUDShortcutPage::~HUDShortcutPage()
{
    // Moves the avatar's observers to nothing, which takes this page off the manager before it is
    // gone.
    SetPlayer(nullptr);
    if (mObservingAll)
        if (GameObjectManager* manager = GameObjectManager::Instance())
            manager->StopObservingEvent(this, kEventControlledObjectChanged);
}

HUD* HUDShortcutPage::Owner()
{
    // An owner that was set explicitly goes before the general HUD.
    return mOwner != nullptr ? mOwner : GetHUD();
}

HUDDragAndDropManager* HUDShortcutPage::DragAndDrop()
{
    HUD* hud = Owner();
    return hud != nullptr ? hud->GetDragAndDrop() : nullptr;
}

Avatar* HUDShortcutPage::PlayerAvatar() const
{
    // Valid because SetPlayer stores nothing but an avatar or null in mPlayer.
    return static_cast<Avatar*>(mPlayer);
}

bool HUDShortcutPage::CellAt(const UIGrid& grid, const UIPoint& point, UIPoint& cell)
{
    return GridCellAtPoint(grid, point, cell);
}

bool HUDShortcutPage::Attach(UIPage* page)
{
    if (page == nullptr)
        return true;
    HUDWindow::Attach(page);
    mShortcutPage = page;
    page->SetProperty("WantsInput", u"true");
    // The flag keeps a second Attach from registering again, and tells Detach and the destructor
    // whether there is something to remove.
    if (GameObjectManager* manager = GameObjectManager::Instance(); manager != nullptr && !mObservingAll) {
        manager->StartObservingEvent(this, kEventControlledObjectChanged);
        mObservingAll = true;
    }
    mHighlight = static_cast<UIWidget*>(page->GetObjectFromPath("Highlight", UITypePage));
    mShortcuts = static_cast<UIGrid*>(page->GetObjectFromPath("Shortcuts", UITypeGrid));
    if (mShortcuts != nullptr)
        mShortcuts->AddCallback(this);
    mKeyLabels.clear();
    // Collects labels F1, F2 and so on until the first one missing, so a page with F1, F2 and F4
    // yields two labels. The position in the list later selects the action.
    for (int i = 1;; ++i) {
        auto* label = static_cast<UIText*>(page->GetObjectFromPath("F" + std::to_string(i), UITypeText));
        if (label == nullptr)
            break;
        mKeyLabels.push_back(label);
    }
    mEscapeCloses = false;
    page->SetVisible(true);
    mUseFullScreen = true;
    mNoAutoPlace = true;
    LoadLayout();
    return true;
}

void HUDShortcutPage::Detach()
{
    // The layout is saved while the page is still attached.
    SaveLayout();
    if (mObservingAll) {
        if (GameObjectManager* manager = GameObjectManager::Instance())
            manager->StopObservingEvent(this, kEventControlledObjectChanged);
        mObservingAll = false;
    }
    ForgetWidgets();
    HUDWindow::Detach();
}

void HUDShortcutPage::ForgetWidgets()
{
    // The callback must be removed before the pointer to the grid is dropped.
    if (mShortcuts != nullptr)
        mShortcuts->RemoveCallback(this);
    mShortcuts = nullptr;
    mHighlight = nullptr;
    mKeyLabels.clear();
    mShortcutPage = nullptr;
}

// Makes the object the page's player if it is an avatar, otherwise clears it. The previous one is
// remembered so that its observers can be moved over in one call.
void HUDShortcutPage::SetPlayer(GameObject* player)
{
    GameObject* previous = mPlayer;
    mPlayer = player != nullptr && player->IsKindOf(kGameObjectTypeAvatar) ? player : nullptr;
    if (GameObjectManager* manager = GameObjectManager::Instance())
        manager->MoveObjectObservation(this, previous, mPlayer, kAvatarEvents);
}

void HUDShortcutPage::NotifyObjectChanged(const GameObjectEvent& event)
{
    switch (event.id) {
    case kEventControlledObjectChanged:
        SetPlayer(event.object);
        // Without a player the labels keep the key names they had.
        if (mPlayer != nullptr)
            RefreshKeyLabels();
        break;
    case kEventChildAdded:
        // The extra null test keeps an event without an object from matching an unset player.
        if (event.object == mPlayer && mPlayer != nullptr)
            AddItemShortcut(static_cast<const ChildEvent&>(event).child);
        break;
    case kEventImplantChanged:
        if (event.object == mPlayer && mPlayer != nullptr) {
            const auto& implant = static_cast<const ImplantEvent&>(event);
            // An emptied implant slot leads to a comparison of all implant shortcuts with the
            // implants left, instead of a search for the one that went.
            if (implant.implantType == kNoImplant)
                RemoveLostImplantShortcuts();
            else
                AddImplantShortcut(implant.slot, implant.implantType);
        }
        break;
    case kEventObjectDeleted:
        if (event.object != nullptr && event.object == mPlayer)
            SetPlayer(nullptr);
        break;
    default:
        break;
    }
}

// Puts the shortcut into the first empty slot unless the avatar already has the same one.
void HUDShortcutPage::AddShortcut(int32_t kind, const std::string& name)
{
    Avatar* avatar = PlayerAvatar();
    if (avatar == nullptr)
        return;
    int32_t empty = -1;
    for (int32_t slot = 0; slot < Avatar::kShortcutCount; ++slot) {
        const Avatar::Shortcut* shortcut = avatar->GetShortcut(slot);
        if (shortcut == nullptr)
            continue;
        // The search goes on past an empty slot, because the duplicate may come later: with slot 0
        // empty and the same shortcut in slot 3, nothing is added.
        if (shortcut->kind == kind && shortcut->text1 == name)
            return;
        if (shortcut->kind == kKindEmpty && empty < 0)
            empty = slot;
    }
    // With every slot taken the shortcut is dropped.
    if (empty >= 0)
        avatar->SetShortcut(Named(kind, name), empty);
}

// Items are recorded by class name, so a second object of the same class adds no further shortcut.
void HUDShortcutPage::AddItemShortcut(GameObject* object)
{
    if (CanBeShortcut(object))
        AddShortcut(kKindItem, object->GetClassName());
}

void HUDShortcutPage::AddImplantShortcut(int32_t implantSlot, int32_t implantType)
{
    Avatar* avatar = PlayerAvatar();
    if (avatar == nullptr)
        return;
    // Passive implants work by themselves and get no shortcut.
    if (ImplantSlots* implants = avatar->GetImplants();
        implants != nullptr && implants->IsAutomatic(implantSlot))
        return;
    AddShortcut(kKindImplant, GetImplantNameByType(implantType).Text());
}

// Clears the implant shortcuts whose name matches none of the avatar's implants. Item shortcuts
// are left alone.
void HUDShortcutPage::RemoveLostImplantShortcuts()
{
    Avatar* avatar = PlayerAvatar();
    if (avatar == nullptr)
        return;
    ImplantSlots* implants = avatar->GetImplants();
    for (int32_t slot = 0; slot < Avatar::kShortcutCount; ++slot) {
        const Avatar::Shortcut* shortcut = avatar->GetShortcut(slot);
        if (shortcut == nullptr || shortcut->kind != kKindImplant)
            continue;
        bool kept = false;
        // Without implant slots the loop does not run, so every implant shortcut counts as lost.
        for (int32_t implant = 0; implants != nullptr && implant < ImplantSlots::kSlotCount && !kept;
             ++implant) {
            const int32_t type = implants->GetImplantType(implant);
            // A shortcut stores the implant's name and not its type, so the names are compared.
            kept = type != kNoImplant && shortcut->text1 == GetImplantNameByType(type).Text();
        }
        if (!kept)
            avatar->SetShortcut(Empty(), slot);
    }
}

bool HUDShortcutPage::OnMessage(UIWidget* widget, const UIMessage& message)
{
    HUDDragAndDropManager* dragAndDrop = DragAndDrop();
    Avatar* avatar = PlayerAvatar();
    VorlaneUI* ui = VorlaneUI::Get();
    VorlaneGame* game = ui != nullptr ? ui->GetGame() : nullptr;
    // Messages of other widgets, or those arriving while there is no player to change, go straight
    // to the base window.
    if (widget == nullptr || widget != mShortcuts || dragAndDrop == nullptr || avatar == nullptr ||
        game == nullptr || game->GetPlayerObject() == nullptr)
        return HUDWindow::OnMessage(widget, message);

    UIPoint cell;
    const bool inGrid = CellAt(*mShortcuts, {message.x, message.y}, cell);
    // The column alone gives the slot number.
    const int32_t slot = cell.x;
    if (!inGrid || message.type == UIMessageMouseLeave) {
        // With hide set the cell is not looked at, so it does not matter that the pointer may be
        // outside the grid.
        UpdateHighlight(cell, true);
    } else {
        switch (message.type) {
        case UIMessageLeftDown: {
            // A dragged object takes precedence over a carried shortcut. Without one, the click
            // swaps the carried shortcut with the slot's: carrying A onto a slot with B stores A
            // and goes on with B.
            GameObject* dragged = dragAndDrop->GetDraggedObject();
            if (dragged == nullptr) {
                const Avatar::Shortcut* held = avatar->GetShortcut(slot);
                // Copied before SetShortcut runs, as the pointer leads to the avatar's own entry,
                // which is about to be replaced.
                const Avatar::Shortcut previous = held != nullptr ? *held : Empty();
                avatar->SetShortcut(dragAndDrop->GetShortcut(), slot);
                // Picking up an empty slot ends the shortcut drag.
                dragAndDrop->StartShortcutDrag(previous);
            } else if (CanBeShortcut(dragged)) {
                // The item replaces whatever the slot held, and the old shortcut is not picked up.
                // An object that cannot be a shortcut leaves the slot unchanged.
                avatar->SetShortcut(Named(kKindItem, dragged->GetClassName()), slot);
            }
            UpdateHighlight(cell, false);
            break;
        }
        case UIMessageRightDown:
            avatar->SetShortcut(Empty(), slot);
            UpdateHighlight(cell, false);
            break;
        case UIMessageMouseMove:
        case UIMessageMouseEnter:
            UpdateHighlight(cell, false);
            break;
        default:
            break;
        }
    }
    // The grid serves as a row of buttons, so no cell stays selected after a message.
    mShortcuts->ClearSelection();
    return HUDWindow::OnMessage(widget, message);
}

// Marks a filled slot while something is dragged over it: green if it can be dropped there, red if
// not. Empty slots get no mark.
void HUDShortcutPage::UpdateHighlight(const UIPoint& cell, bool hide)
{
    if (mHighlight == nullptr || mShortcuts == nullptr || mShortcutPage == nullptr)
        return;
    UIColor color = kRed;
    bool shown = false;
    Avatar* avatar = PlayerAvatar();
    HUDDragAndDropManager* dragAndDrop = DragAndDrop();
    if (!hide && avatar != nullptr && dragAndDrop != nullptr) {
        const Avatar::Shortcut* shortcut = avatar->GetShortcut(cell.x);
        if (shortcut != nullptr && shortcut->kind != kKindEmpty) {
            if (GameObject* dragged = dragAndDrop->GetDraggedObject()) {
                shown = true;
                if (CanBeShortcut(dragged))
                    color = kGreen;
            } else if (dragAndDrop->GetShortcut().kind == kKindEmpty) {
                mHighlight->SetVisible(false);
                return;
            } else {
                shown = true;
                color = kGreen;
            }
        }
    }
    if (shown) {
        const UIPoint size = mShortcuts->GetCellSize();
        const UIPoint grid = mShortcuts->GetLocation();
        const UIPoint scroll = mShortcuts->GetScrollLocation();
        // For a grid at x 100 with cells 32 wide and no scrolling, column 3 is marked from 100 +
        // 32 * 3 + 1 = 197. The size is one less than the cell's, so the mark ends where the next
        // cell begins.
        mHighlight->SetLocation(grid.x + size.x * cell.x - scroll.x + 1,
                                grid.y + size.y * cell.y - scroll.y + 1);
        mHighlight->SetSize({size.x - 1, size.y - 1});
        mHighlight->SetOpacity(kHighlightOpacity);
        mHighlight->SetColor(color);
        // The highlight lies over the cell, so it must let the mouse through to the grid beneath.
        mHighlight->SetGetsInput(false);
    }
    mHighlight->SetVisible(shown);
}

void HUDShortcutPage::RefreshKeyLabels()
{
    HUD* hud = Owner();
    for (size_t i = 0; i < mKeyLabels.size(); ++i) {
        UIString name;
        // Label 0 shows the key of kFirstSlotAction, label 1 that of the action after it. When
        // there is no HUD or the lookup fails, the label is blanked rather than left with an old
        // key.
        if (hud == nullptr || !hud->GetActionKeyName(kFirstSlotAction + static_cast<int32_t>(i), name))
            name.clear();
        mKeyLabels[i]->SetLocalText(name);
    }
}
