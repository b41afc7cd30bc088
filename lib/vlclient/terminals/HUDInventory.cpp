// The inventory pane: its armour pages, intro, drop areas, drag and drop, quick action and "inv_clear".
#include "vlclient/terminals/HUDInventory.h"

#include "game_objects/definitions/GameObjectProperties.h"
#include "game_objects/definitions/InventoryObjectProperties.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectEvent.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/GameObjectTypes.h"
#include "game_objects/model/InventoryGrid.h"
#include "game_objects/model/InventoryObject.h"
#include "ui/core/UIManager.h"
#include "ui/core/UIMessage.h"
#include "ui/core/UIPage.h"
#include "ui/core/UIText.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIGrid.h"
#include "utils/InternedName.h"
#include "vlclient/comm/VlComm.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/hud/HUDDragAndDropManager.h"
#include "vlclient/hud/ItemObjects.h"
#include "vlclient/shell/VorlaneUI.h"
#include "vlclient/terminals/ItemPaneDrag.h"
#include "vlclient/terminals/ItemPaneServices.h"
#include "vlclient/terminals/RepeatingLocationEffector.h"
#include "vlclient/terminals/WinkOnEffector.h"

#include <cmath>
#include <cstdlib>
#include <iterator>
#include <string>

namespace {

constexpr int32_t kEventArmorChanged = 47;
constexpr int32_t kHeavyArmor = 2;
constexpr int32_t kHolsterSlots = 6;
// Holster slots 4 and 5 are left alone by "inv_clear"; the heavy armour's first six slots too.
constexpr uint32_t kFirstBackpackSlot = 6;

// The armour pages by armour type; a type without a name looks for "SoldierArmor", which no page is.
constexpr const char* kArmorParts[] = {"Light", "Medium", "Heavy", "Stealth", nullptr, "Standard"};
// ApplyArmorLayout hides all of these before it shows one, so a new armour page must be listed
// here as well as in kArmorParts. The list is only walked, not indexed by armour type, so its
// order may differ from that table's.
constexpr const char* kArmorPages[] = {"SoldierStandardArmor", "SoldierLightArmor", "SoldierMediumArmor",
                                       "SoldierHeavyArmor", "SoldierStealthArmor"};
// The position in this table is the avatar's slot number: HolsterOf returns it, and drops and
// lookups use it as a slot. Reordering the names would send items to the wrong holster.
constexpr const char* kHolsterNames[HUDInventory::kHolsterGrids] = {"righthipholster", "lefthipholster",
                                                                    "rightbackholster", "leftbackholster"};
// The holster key texts and the key-map actions whose first key each shows.
struct KeyText {
    const char* name;
    int32_t action;
};
// Entry i belongs to mKeyTexts[i]. The order differs from kHolsterNames, so the two tables must
// not share an index.
constexpr KeyText kKeyTexts[] = {
    {"lefthiptext", 28}, {"righthiptext", 29}, {"leftbacktext", 30}, {"rightbacktext", 31}};
// The widgets of the intro, in the order they wink on.
constexpr const char* kIntroNames[] = {"backpackRect",
                                       "backpack",
                                       "righthipholsterRect",
                                       "righthipholster",
                                       "lefthipholsterRect",
                                       "lefthipholster",
                                       "rightbackholsterRect",
                                       "rightbackholster",
                                       "leftbackholsterRect",
                                       "leftbackholster",
                                       "btn_save",
                                       "btn_destroy",
                                       "btn_drop",
                                       "btn_use",
                                       "creditsRect",
                                       "credits"};

using ItemObjects::AsInventory;
using ItemObjects::GuidOf;

// Rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
int32_t Nearest(float value)
{
    return static_cast<int32_t>(std::lround(value));
}

} // namespace

// The avatar is kept twice: as the base's object, which the pane works on, and as mWatchedAvatar,
// which records whose events are observed and is cleared when the watching ends.
HUDInventory::HUDInventory(GameObject* avatar, std::unique_ptr<ItemPaneServices> services)
    : HUDObjectPane(kInventory, avatar), mServices(std::move(services)), mWatchedAvatar(avatar)
{
    if (!mServices)
        mServices = std::make_unique<ItemPaneServices>();
}

HUDInventory::~HUDInventory()
{
    StopWatchingAvatar();
    // Detach runs while the page is still known and shown: it saves the layout, puts animated
    // widgets back and removes the callbacks from the armour page's widgets. Only the inventory
    // page's own callback is left to remove below.
    Detach();
    if (mInventoryPage != nullptr) {
        mInventoryPage->SetVisible(false);
        mInventoryPage->RemoveCallback(this);
    }
    // The avatar was watched here, not by the base: nothing of it is left for the base to stop.
    object = nullptr;
}

// Checks the object's kind before the cast, so callers need to test only for null.
Avatar* HUDInventory::PlayerAvatar() const
{
    return object != nullptr && object->IsKindOf(kGameObjectTypeAvatar) ? static_cast<Avatar*>(object)
                                                                        : nullptr;
}

void HUDInventory::StopWatchingAvatar()
{
    // Clearing mWatchedAvatar at the end makes a second call do nothing. That matters because the
    // avatar's deletion calls this first and the destructor calls it again later.
    if (mWatchedAvatar == nullptr)
        return;
    if (GameObjectManager* manager = mWatchedAvatar->mManager) {
        manager->StopObservingObject(this, mWatchedAvatar, kEventObjectDeleted);
        manager->StopObservingObject(this, mWatchedAvatar, kEventArmorChanged);
    }
    mWatchedAvatar = nullptr;
}

bool HUDInventory::Open(const UIPoint& position)
{
    // The id 0 given here is the one CommandCallback compares against to run ClearInventory.
    AddToken(InternedName(kClearCommand), 0);
    HUD* hud = GetHUD();
    UIPage* hudPage = hud != nullptr ? hud->GetPage() : nullptr;
    mInventoryPage = hudPage != nullptr
                         ? static_cast<UIPage*>(hudPage->GetObjectFromPath(kPagePath, UITypePage))
                         : nullptr;
    if (mInventoryPage != nullptr) {
        mInventoryPage->SetVisible(true);
        mInventoryPage->AddCallback(this);
    }
    // Both observations must succeed: the armour one is tried only after the deletion one has
    // started, and without both Open returns false.
    bool watching = false;
    if (mWatchedAvatar != nullptr && mWatchedAvatar->mManager != nullptr &&
        mWatchedAvatar->mManager->StartObservingObject(this, mWatchedAvatar, kEventObjectDeleted))
        watching = mWatchedAvatar->mManager->StartObservingObject(this, mWatchedAvatar, kEventArmorChanged);
    ApplyArmorLayout(&position);
    if (mInventoryPage == nullptr || !watching)
        return false;
    if (!Attach(mInventoryPage))
        return false;
    // The frame is the armour's page and not the inventory page attached above, which only holds
    // it.
    if (mArmorPage != nullptr)
        SetFrameWidget(mArmorPage);
    mShowsCursor = true;
    LoadLayout();
    return true;
}

// Swaps in the page for the avatar's current armour. Open passes a position; an armour change
// passes null, which leaves the window where the player has it. Without an inventory page or an
// avatar nothing is touched.
void HUDInventory::ApplyArmorLayout(const UIPoint* position)
{
    Avatar* avatar = PlayerAvatar();
    if (mInventoryPage == nullptr || avatar == nullptr)
        return;
    // The old armour page is let go first: its layout is saved, its widgets are restored and their
    // callbacks removed while the members still point to them. Binding first would overwrite those
    // pointers.
    Detach();
    for (const char* page : kArmorPages)
        mInventoryPage->SetProperty(std::string(page) + ".Visible", u"False");
    const int32_t armor = avatar->GetArmorType();
    // The range check comes before the index, so a negative type or one past the table counts as a
    // type without a name. Type 2 gives "SoldierHeavyArmor"; types 4 and 9 both give
    // "SoldierArmor".
    const char* part =
        armor >= 0 && armor < static_cast<int32_t>(std::size(kArmorParts)) ? kArmorParts[armor] : nullptr;
    const std::string name = std::string("Soldier") + (part != nullptr ? part : "") + "Armor";
    // If no such page is found, mArmorPage stays null and so do the widget members that Detach
    // cleared; the code that uses them checks for null.
    mArmorPage = static_cast<UIPage*>(mInventoryPage->GetObjectFromPath(name, UITypePage));
    if (mArmorPage != nullptr) {
        BindArmorWidgets();
        if (position != nullptr)
            mInventoryPage->SetLocation(*position);
        // The window takes the size of the armour's page, which then sits at its origin and covers
        // it whole. FindDropArea counts on this when it treats both backgrounds as empty space.
        mInventoryPage->SetSize(mArmorPage->GetSize());
        mArmorPage->SetLocation(0, 0);
        mArmorPage->SetVisible(true);
        SetFrameWidget(mArmorPage);
    }
    mInventoryPage->SetVisible(true);
}

// Needs a non-null mArmorPage and a Detach beforehand, since callbacks are added to each widget
// found. A widget missing from the page gives a null member and is passed over in the steps below.
void HUDInventory::BindArmorWidgets()
{
    auto find = [this](const char* name, int type) {
        return static_cast<UIWidget*>(mArmorPage->GetObjectFromPath(name, type));
    };
    mHelp = static_cast<UIButton*>(find("HelpButton", UITypeButton));
    mClose = static_cast<UIButton*>(find("CloseButton", UITypeButton));
    mMinimize = static_cast<UIButton*>(find("Minimize", UITypeButton));
    mUse = static_cast<UIButton*>(find("btn_use", UITypeButton));
    mDrop = static_cast<UIButton*>(find("btn_drop", UITypeButton));
    mDestroy = static_cast<UIButton*>(find("btn_destroy", UITypeButton));
    mClear = static_cast<UIButton*>(find("btn_clear", UITypeButton));
    mBackpack = static_cast<UIGrid*>(find("backpack", UITypeGrid));
    for (int32_t slot = 0; slot < kHolsterGrids; ++slot)
        mHolsters[slot] = static_cast<UIGrid*>(find(kHolsterNames[slot], UITypeGrid));
    for (size_t i = 0; i < std::size(kKeyTexts); ++i)
        mKeyTexts[i] = static_cast<UIText*>(find(kKeyTexts[i].name, UITypeText));
    for (UIWidget* widget :
         {static_cast<UIWidget*>(mHelp), static_cast<UIWidget*>(mClose), static_cast<UIWidget*>(mMinimize),
          static_cast<UIWidget*>(mUse), static_cast<UIWidget*>(mDrop), static_cast<UIWidget*>(mDestroy),
          static_cast<UIWidget*>(mClear), static_cast<UIWidget*>(mBackpack)})
        if (widget != nullptr)
            widget->AddCallback(this);
    for (UIGrid* holster : mHolsters)
        if (holster != nullptr)
            holster->AddCallback(this);

    HUD* hud = GetHUD();
    for (size_t i = 0; i < std::size(kKeyTexts); ++i) {
        if (mKeyTexts[i] == nullptr)
            continue;
        UIString key;
        // Without a HUD or a key for the action the text is emptied, so no stale key name is left
        // on the page.
        if (hud == nullptr || !hud->GetActionKeyName(kKeyTexts[i].action, key))
            key.clear();
        mKeyTexts[i]->SetLocalText(key);
    }

    // Every grid shows the same rows: each holster grid the band where its slot's item lies.
    if (mBackpack != nullptr)
        mBackpack->SetScrollLocation({0, 0});
    // The bands are three rows apart, starting 15 rows down. With cells 32 high, slot 0 scrolls to
    // 32 * 3 * 5 = 480 and slot 1 to 576. This must come before the intro below, because
    // StartWinkOn records the current scroll as the one to return to.
    for (int32_t slot = 0; slot < kHolsterGrids; ++slot)
        if (UIGrid* holster = mHolsters[slot])
            holster->SetScrollLocation({0, holster->GetCellSize().y * 3 * (slot + 5)});
    // The border and the moving line are decoration; if they took input, they could catch clicks
    // and drops meant for the widgets beneath them.
    mArmorPage->SetProperty("BorderRect.GetsInput", u"false");
    mArmorPage->SetProperty("BlurLine.GetsInput", u"false");

    // Counts only the widgets found, so a missing one leaves no gap in the sequence: the third one
    // found waits 2 * kIntroStep, whatever its place in the table.
    int32_t animated = 0;
    for (const char* name : kIntroNames) {
        auto* widget = static_cast<UIWidget*>(mArmorPage->GetObjectFromPath(name, UITypeWidget));
        if (widget == nullptr)
            continue;
        // The rectangles take no input, so that the pointer reaches the grids and not their
        // frames.
        if (widget->IsA(UITypeRectangle))
            widget->SetGetsInput(false);
        StartWinkOn(widget, kIntroStep * static_cast<float>(animated++));
    }
    if (auto* blur = static_cast<UIWidget*>(mArmorPage->GetObjectFromPath("BlurLine", UITypeWidget)))
        StartBlurLine(blur);
}

// Records the widget's resting state, moves the widget to its starting state and hands it to the
// UI manager with an effector. The resting state must be read before anything is changed, because
// RestoreAnimatedWidgets puts back exactly what is stored here.
void HUDInventory::StartWinkOn(UIWidget* widget, float delaySeconds)
{
    Animation entry;
    entry.widget = widget;
    entry.opacity = widget->GetOpacity();
    entry.size = widget->GetSize();
    entry.location = widget->GetLocation();
    entry.scroll = widget->GetScrollLocation();
    const float o = entry.opacity;
    const int32_t h = entry.size.y;
    // With opacity 0.9 and height 40 the effector is given 1.2 for the opacity, 160 for the size
    // and 120 for both location and scroll; the drop below is then 30.
    auto* effector = new WinkOnEffector(o, 4.0f * o / 3.0f, entry.size, {0, 4 * h}, entry.location,
                                        {0, 3 * h}, entry.scroll, {0, 3 * h}, delaySeconds);
    entry.effector = effector;
    // The widget starts clear, flat and three quarters of its height lower.
    const int32_t drop = Nearest(0.75f * static_cast<float>(h));
    widget->SetOpacity(0.0f);
    widget->SetSize({entry.size.x, 0});
    widget->SetLocation(entry.location.x, entry.location.y + drop);
    widget->SetScrollLocation({entry.scroll.x, entry.scroll.y + drop});
    // These two Attach calls are paired with the two Detach calls in RestoreAnimatedWidgets;
    // changing one side means changing the other.
    effector->Attach(nullptr);
    widget->Attach(nullptr);
    mAnimations.push_back(entry);
    UIManager::Instance().ExecuteEffector(effector, widget);
}

void HUDInventory::StartBlurLine(UIWidget* widget)
{
    // The line's travel is measured from the parent page's height, so without a parent page it is
    // left still.
    auto* parent = dynamic_cast<UIPage*>(widget->GetParent());
    if (parent == nullptr)
        return;
    Animation entry;
    // Marks the entry so that only the location is put back later; opacity, size and scroll are
    // not recorded for it.
    entry.winkOn = false;
    entry.widget = widget;
    entry.location = widget->GetLocation();
    const int32_t height = parent->GetHeight();
    // A tenth of the way from the parent's bottom edge to the line's resting place, made positive.
    // With a height of 300 and a resting y of 20, (20 - 300) * 0.1 = -28 gives a step of 28.
    const int32_t step = std::abs(Nearest(static_cast<float>(entry.location.y - height) * 0.1f));
    const UIPoint start{0, height};
    auto* effector = new RepeatingLocationEffector(start, entry.location, {0, step});
    entry.effector = effector;
    widget->SetLocation(start);
    effector->Attach(nullptr);
    widget->Attach(nullptr);
    mAnimations.push_back(entry);
    UIManager::Instance().ExecuteEffector(effector, widget);
}

void HUDInventory::RestoreAnimatedWidgets()
{
    std::vector<Animation> animations;
    // The list is emptied before any widget is touched, so a repeated call finds nothing. OnClose
    // and Detach can therefore both run this without detaching anything twice.
    animations.swap(mAnimations);
    // Entries are undone last first: if a widget had two, the state recorded earliest would be the
    // one left standing.
    for (auto it = animations.rbegin(); it != animations.rend(); ++it) {
        UIWidget* widget = it->widget;
        if (it->winkOn) {
            widget->SetOpacity(it->opacity);
            widget->SetSize(it->size);
            widget->SetLocation(it->location);
            widget->SetScrollLocation(it->scroll);
        } else {
            widget->SetLocation(it->location);
        }
        UIManager::Instance().CancelEffector(it->effector, widget);
        // Detaching comes last, after the final use of both pointers.
        it->effector->Detach(nullptr);
        widget->Detach(nullptr);
    }
}

void HUDInventory::OnClose()
{
    // Only the animations end here; the widgets stay bound and keep their callbacks until Detach.
    RestoreAnimatedWidgets();
}

void HUDInventory::Detach()
{
    // The layout is saved before the members are cleared, while the armour page is still bound.
    // mInventoryPage is kept on purpose: ApplyArmorLayout goes on to use it after this returns.
    SaveLayout();
    RestoreAnimatedWidgets();
    for (UIWidget* widget :
         {static_cast<UIWidget*>(mHelp), static_cast<UIWidget*>(mClose), static_cast<UIWidget*>(mMinimize),
          static_cast<UIWidget*>(mUse), static_cast<UIWidget*>(mDrop), static_cast<UIWidget*>(mDestroy),
          static_cast<UIWidget*>(mClear), static_cast<UIWidget*>(mBackpack)})
        if (widget != nullptr)
            widget->RemoveCallback(this);
    for (UIGrid*& holster : mHolsters) {
        if (holster != nullptr)
            holster->RemoveCallback(this);
        holster = nullptr;
    }
    mHelp = mClose = mMinimize = mUse = mDrop = mDestroy = mClear = nullptr;
    mBackpack = nullptr;
    mKeyTexts.fill(nullptr);
    mArmorPage = nullptr;
}

void HUDInventory::NotifyObjectChanged(const GameObjectEvent& event)
{
    HUDObjectPane::NotifyObjectChanged(event);
    // The base sees every event; from here on only those of the watched avatar count. After its
    // deletion mWatchedAvatar is null, so later events stop at this test.
    if (event.object == nullptr || event.object != mWatchedAvatar)
        return;
    if (event.id == kEventObjectDeleted)
        StopWatchingAvatar();
    else if (event.id == kEventArmorChanged)
        ApplyArmorLayout(nullptr);
}

void HUDInventory::CommandCallback(int id, const std::vector<std::string>& /*args*/)
{
    if (id == 0)
        ClearInventory();
}

// The use, drop and destroy buttons have no branch here: they are drop areas for a dragged item,
// found by FindDropArea and acted on in OnMessage.
void HUDInventory::OnButtonPressed(UIWidget* widget)
{
    if (widget == nullptr)
        return;
    if (widget == mClose) {
        if (HUD* hud = GetHUD())
            hud->CloseAllPanes();
    } else if (widget == mHelp) {
        mServices->ShowHelp(kHelpTopic);
    } else if (widget == mMinimize) {
        SetMinimized(true);
    } else if (widget == mClear && PlayerAvatar() != nullptr) {
        // The clear button destroys nothing by itself. It opens a dialog with the confirm text and
        // hands it kClearScript; the items go only when ClearInventory runs.
        if (VorlaneUI* ui = VorlaneUI::Get()) {
            const std::string key = kConfirmClearKey;
            ui->ShowDialog(2, UIString(key.begin(), key.end()), kClearScript, nullptr);
        }
    }
}

int32_t HUDInventory::HolsterOf(const UIWidget* widget) const
{
    // The null test matters: a holster missing from the page is a null entry, and a null widget
    // would match it. The result -1 means not a holster.
    for (int32_t slot = 0; slot < kHolsterGrids; ++slot)
        if (widget != nullptr && mHolsters[slot] == widget)
            return slot;
    return -1;
}

// Finds what lies under a world point. The container is set only for a holster or for a backpack
// place that BackpackDropSlot accepts; otherwise it stays null and the caller must not read the
// slot as a target.
int32_t HUDInventory::FindDropArea(const UIPoint& point, GameObject*& container, int32_t& slot) const
{
    container = nullptr;
    slot = 0;
    if (mInventoryPage == nullptr)
        return kAreaNone;
    const UIPoint pageAt = mInventoryPage->GetWorldLocation();
    // The lookup wants a point relative to the page: with the page at (100, 50), the world point
    // (300, 220) becomes (200, 170).
    UIWidget* widget = mInventoryPage->GetWidgetFromPoint({point.x - pageAt.x, point.y - pageAt.y}, true);
    // The armour's page fills the window: its bare background is empty space too.
    if (widget == nullptr || widget == mInventoryPage || widget == mArmorPage)
        return kAreaNone;
    // The hit may be something inside a grid, so the nearest grid above it is taken. The buttons
    // are considered only when there is none.
    UIWidget* grid =
        widget->IsA(UITypeGrid) ? widget : static_cast<UIWidget*>(widget->GetAncestorOfType(UITypeGrid));
    if (grid == nullptr) {
        if (widget == mUse)
            return kAreaUse;
        if (widget == mDrop)
            return kAreaDrop;
        if (widget == mDestroy)
            return kAreaDestroy;
        return kAreaRefused;
    }
    if (const int32_t holster = HolsterOf(grid); holster >= 0) {
        container = object;
        slot = holster;
        return kAreaSlot;
    }
    if (grid != mBackpack)
        return kAreaRefused;
    // The backpack counts as a slot area even when no place is found there. The container then
    // stays null, which tells this case from a usable place.
    if (ItemPaneDrag::BackpackDropSlot(ItemPaneDrag::ManagerOf(const_cast<HUDInventory*>(this)->GetHUD()),
                                       *mBackpack, object, point, slot))
        container = object;
    return kAreaSlot;
}

// Finds the area and stores its target in the drag manager. It must run before DropOnSlot, which
// is given no target of its own. Outside the slot areas the target becomes a null container and
// slot 0, replacing the one from the last move.
int32_t HUDInventory::TrackDrag(const UIPoint& point)
{
    HUDDragAndDropManager* drag = ItemPaneDrag::ManagerOf(GetHUD());
    GameObject* container = nullptr;
    int32_t slot = 0;
    const int32_t area = FindDropArea(point, container, slot);
    if (drag != nullptr)
        ItemPaneDrag::SetTarget(*drag, container, slot);
    return area;
}

void HUDInventory::SetButtonHighlights(int32_t area)
{
    if (mDrop != nullptr && area == kAreaDrop)
        mDrop->SetHover(true);
    if (mUse != nullptr && area == kAreaUse)
        mUse->SetHover(true);
    if (mDestroy != nullptr && area == kAreaDestroy)
        mDestroy->SetHover(true);
}

GameObject* HUDInventory::ItemAt(UIWidget* widget, const UIPoint& point) const
{
    if (widget == nullptr || (widget != mBackpack && HolsterOf(widget) < 0) || object == nullptr ||
        object->mManager == nullptr)
        return nullptr;
    // The row's id is the object's GUID, cut to 16 bits for the manager's lookup.
    if (const UIData* row = ItemPaneDrag::RowAt(*static_cast<UIGrid*>(widget), point))
        return object->mManager->GetObject(static_cast<uint16_t>(row->id));
    // In a holster a point that hits no row still yields the item in that slot, so the whole
    // holster can be clicked. An empty backpack cell yields null.
    if (const int32_t slot = HolsterOf(widget); slot >= 0)
        return object->GetChildAt(static_cast<uint32_t>(slot));
    return nullptr;
}

bool HUDInventory::OnMessage(UIWidget* widget, const UIMessage& message)
{
    HUDDragAndDropManager* drag = ItemPaneDrag::ManagerOf(GetHUD());
    if (widget == nullptr || drag == nullptr)
        return HUDWindow::OnMessage(widget, message);
    const UIPoint world = widget->GetWorldLocation();
    // The message's coordinates are relative to the widget that got it, while TrackDrag works in
    // world coordinates; a click at (5, 5) in a widget at (100, 50) is (105, 55).
    const UIPoint pointer{world.x + message.x, world.y + message.y};
    GameObject* held = drag->GetDraggedObject();

    // While an item is held, the moves and drops are taken from the inventory page alone. A
    // refused area leaves the switch by its default, so the item stays held and the message goes
    // on to the base.
    if (widget == mInventoryPage && held != nullptr) {
        if (message.type == UIMessageLeftDown && held->mMembership.empty()) {
            switch (TrackDrag(pointer)) {
            case kAreaNone:
            case kAreaDrop:
                drag->Drop();
                return false;
            case kAreaSlot:
                ItemPaneDrag::DropOnSlot(*drag);
                return false;
            case kAreaUse:
                drag->UseDragged();
                return false;
            case kAreaDestroy:
                drag->DestroyDragged();
                return false;
            default:
                break;
            }
        } else if (message.type == UIMessageMouseMove) {
            SetButtonHighlights(TrackDrag(pointer));
            return false;
        }
    } else if (message.type == UIMessageLeftDown && held == nullptr) {
        InventoryObject* item = AsInventory(ItemAt(widget, {message.x, message.y}));
        if (item != nullptr && item->mMembership.empty()) {
            drag->StartDrag(item);
            // The target is set at once, so that a drop without any mouse move in between does not
            // use an old one.
            TrackDrag(pointer);
        }
    } else if (message.type == UIMessageRightDown) {
        QuickAction(widget, {message.x, message.y});
    }
    return HUDWindow::OnMessage(widget, message);
}

// Tries one action in a fixed order: use the item, move it to the open container, put it in an
// empty holster, or swap it with a holstered one. The first case that applies ends the search,
// even if nothing could be sent for it.
void HUDInventory::QuickAction(UIWidget* widget, const UIPoint& point)
{
    Avatar* avatar = PlayerAvatar();
    // Only grids lying directly on the armour page count, so a right click on a button or on a
    // nested grid does nothing.
    if (avatar == nullptr || mArmorPage == nullptr || widget == nullptr || !widget->IsA(UITypeGrid) ||
        widget->GetParent() != mArmorPage || avatar->mManager == nullptr)
        return;
    const UIData* row = ItemPaneDrag::RowAt(*static_cast<UIGrid*>(widget), point);
    if (row == nullptr)
        return;
    InventoryObject* item = AsInventory(avatar->mManager->GetObject(static_cast<uint16_t>(row->id)));
    if (item == nullptr)
        return;

    // A class usable from the inventory is used at once.
    if ((item->GetInventoryProperties()->inventory_flags &
         InventoryObjectProperties::kFlagUsableFromInventory) != 0) {
        if (mServices->IsConnected()) {
            mServices->GetVlComm()->SendUseItem(avatar->GetGuid(), item->GetGuid(), avatar->GetGuid(),
                                                avatar->mProperties->class_code, -1, false, nullptr, nullptr,
                                                nullptr);
            mUseRequested = true;
        }
        return;
    }
    // An open container takes it.
    HUD* hud = GetHUD();
    // An open trunk pane settles the matter even when it has no object or no room: the item does
    // not go to a holster instead.
    if (HUDObjectPane* container = hud != nullptr ? hud->GetTrunkPane() : nullptr) {
        if (container->object != nullptr)
            MoveToContainer(item, container->object);
        return;
    }
    // Else the first empty holster it fits, or when every fitting holster is taken, a swap.
    bool fitting = false;
    for (int32_t slot = 0; slot < 5; ++slot) {
        if (!avatar->IsHolsterSlotAvailable(slot) || !item->FitsHolster(static_cast<uint32_t>(slot)))
            continue;
        fitting = true;
        // The first empty holster wins. Without a connection nothing is sent, but the search still
        // ends here, so no swap is tried either.
        if (avatar->GetChildAt(static_cast<uint32_t>(slot)) == nullptr) {
            if (mServices->IsConnected())
                mServices->GetVlComm()->SendMoveItem(avatar->GetGuid(), avatar->GetGuid(), slot,
                                                     item->GetGuid(), item->GetQuantity());
            return;
        }
    }
    // No swap when no holster fits at all, in heavy armour, or for a heavy weapon. Past this line,
    // at least one holster fits and every fitting one among slots 0 to 4 is taken.
    if (!fitting || avatar->GetArmorType() == kHeavyArmor || item->IsKindOf(kGameObjectTypeHeavyWeapon))
        return;
    for (int32_t slot = 0; slot < kHolsterSlots; ++slot) {
        if (!avatar->IsHolsterSlotAvailable(slot) || !item->FitsHolster(static_cast<uint32_t>(slot)))
            continue;
        if (GameObject* holstered = avatar->GetChildAt(static_cast<uint32_t>(slot)))
            SwapIntoHolster(item, holstered);
        // Only the first fitting holster is considered for the swap; the loop does not go on to a
        // second.
        return;
    }
}

void HUDInventory::MoveToContainer(InventoryObject* item, GameObject* container)
{
    const InventoryGrid* grid = container->GetInventoryGrid();
    uint32_t slot = 0;
    // The slot is valid only when FindFreeSlot succeeds, so a full container ends the move here,
    // before the sound and the message.
    if (grid == nullptr || !grid->FindFreeSlot(item, -1, slot) || !mServices->IsConnected())
        return;
    mServices->PlaySound(kDropSound);
    mServices->GetVlComm()->SendMoveItem(GuidOf(item->mParent), container->GetGuid(),
                                         static_cast<int32_t>(slot), item->GetGuid(), item->GetQuantity());
}

void HUDInventory::SwapIntoHolster(GameObject* item, GameObject* holsterItem)
{
    // An item without a parent has no place to give the holstered one, so there is no swap.
    GameObject* container = item->mParent;
    if (container == nullptr || !mServices->IsConnected())
        return;
    VlComm* comm = mServices->GetVlComm();
    // Both slots and the holster's owner are read before the first message, since the later ones
    // need the places held before the swap. With the item in slot 20 and the holstered one in slot
    // 1, the moves are item to hand, holstered item to 20, item to 1.
    const int32_t itemSlot = static_cast<int32_t>(item->mSlotIndex);
    const int32_t holsterSlot = static_cast<int32_t>(holsterItem->mSlotIndex);
    GameObject* holsterOwner = holsterItem->mParent;
    // Into the hand first, so that the item's cells are free for the holstered one.
    comm->SendMoveItem(container->GetGuid(), container->GetGuid(),
                       static_cast<int32_t>(HUDDragAndDropManager::kHandSlot), item->GetGuid(),
                       item->GetQuantity());
    mServices->PlaySound(kDropSound);
    comm->SendMoveItem(GuidOf(holsterOwner), container->GetGuid(), itemSlot, holsterItem->GetGuid(),
                       holsterItem->GetQuantity());
    // The item now leaves from the hand, which is a slot of the same container, so the container
    // is still named as the source.
    comm->SendMoveItem(container->GetGuid(), GuidOf(holsterOwner), holsterSlot, item->GetGuid(),
                       item->GetQuantity());
}

void HUDInventory::ClearInventory()
{
    Avatar* avatar = PlayerAvatar();
    if (avatar == nullptr)
        return;
    // In light armour with items in slots 0, 4 and 7, those in 0 and 7 go; in heavy armour only
    // the one in 7 does.
    const uint32_t from = avatar->GetArmorType() == kHeavyArmor ? kFirstBackpackSlot : 0;
    // Destroying changes the list of children: the items are collected first.
    std::vector<GameObject*> doomed;
    for (GameObject* child : avatar->mChildren) {
        // The 0 for a null child only avoids reading through it; the test below rejects that child
        // whatever its slot.
        const uint32_t slot = child != nullptr ? child->mSlotIndex : 0;
        if (child != nullptr && slot >= from && slot != 4 && slot != 5 && AsInventory(child) != nullptr)
            doomed.push_back(child);
    }
    for (GameObject* item : doomed) {
        // With a connection each destruction is only requested; without one the item's own manager
        // destroys it on the spot, and an item with no manager is left alone.
        if (mServices->IsConnected()) {
            mServices->GetVlComm()->SendRequestDestroy(*item);
        } else if (GameObjectManager* manager = item->mManager) {
            manager->DestroyGameObject(item, true);
        }
    }
}
