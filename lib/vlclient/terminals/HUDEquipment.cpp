// The order terminal's pane: binding, the use of the terminal, tabs, order rows with their icons, ordering,
// selling and the events that close it. The favourite loadouts are in HUDEquipmentFavorites.cpp.
#include "vlclient/terminals/HUDEquipment.h"

#include "game_objects/definitions/WeaponProperties.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/AvatarProgressionTables.h"
#include "game_objects/model/Building.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectEvent.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/GameObjectTypes.h"
#include "game_objects/model/InventoryGrid.h"
#include "game_objects/model/InventoryObject.h"
#include "game_objects/model/Vehicle.h"
#include "game_objects/model/Weapon.h"
#include "game_objects/model/game_object_events.h"
#include "messages/TerminalMessages.h"
#include "ui/core/UIData.h"
#include "ui/core/UIDataSource.h"
#include "ui/core/UIManager.h"
#include "ui/core/UIMessage.h"
#include "ui/core/UIPage.h"
#include "ui/core/UIText.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIButtonStyle.h"
#include "ui/widgets/UICheckbox.h"
#include "ui/widgets/UIImage.h"
#include "ui/widgets/UIImageStyle.h"
#include "ui/widgets/UIListbox.h"
#include "ui/widgets/UIScrollbar.h"
#include "utils/LogSink.h"
#include "utils/TextFormatting.h"
#include "utils/VorlaneStringMap.h"
#include "vlclient/comm/VlComm.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/objects/ClientGameObjectManager.h"
#include "vlclient/shell/VorlaneUI.h"
#include "vlclient/terminals/TerminalErrorTexts.h"
#include "vlclient/vehicles/ClientOrderTerminal.h"

#include <cstdio>
#include <set>

namespace {

namespace Keys = TerminalRowKeys;

// Row property for the remaining time of an item. SetTime writes it while the timer runs and
// removes the whole property afterwards, so a row without a running timer has no such property at
// all.
constexpr const char* kTime = "time";
// The index here is the tab number: BindWidgets stores each checkbox at its index, and OnTabSet
// hands that same index to SetTab. The order must therefore match the kTab constants.
constexpr const char* kTabPaths[HUDEquipment::kTabCount] = {"WeaponTab", "ArmorTab", "EquipmentTab",
                                                            "VehicleAmmoTab", "FavoritesTab"};
// The avatar events a use observes, and the terminal's.
constexpr int32_t kUserEvents[] = {kEventChildAdded,    kEventChildRemoved,     kEventObjectDestroyed,
                                   kEventObjectDeleted, kEventChildSlotChanged, kEventArmorReplaced};
// Observed on the vehicle that carries the terminal. ObserveRoot walks this one list both to start
// and to stop, so an event added here is released again too. A building is observed for its power
// state instead.
constexpr int32_t kVehicleEvents[] = {kEventObjectDestroyed, kEventEmpireChanged,
                                      kEventVehicleDeployStateChanged};
// Any other deploy state of the carrying vehicle closes the panes.
constexpr int32_t kDeployed = 3;
constexpr int32_t kBuildingUnpowered = 1;
// RefreshList appends the item name directly, so the trailing dot belongs to the path. The leading
// slash is why the lookup goes through the root object and not through the terminal's page.
constexpr const char* kIconRoot = "/ItemIcons1GridHigh.";

// Widens the text one char at a time without decoding it, which is enough for the class names,
// numbers and flags that the rows hold. It does not suit UTF-8 text beyond ASCII.
void EquipSetText(UIData& row, std::string_view key, std::string_view value)
{
    row.SetProperty(key, UIString(value.begin(), value.end()));
}

// A missing property reads as an empty string, so callers cannot tell "absent" from "empty".
std::string EquipGetText(const UIBaseObject& row, std::string_view key)
{
    UIString value;
    if (!row.GetProperty(key, value))
        return {};
    return UIWideToNarrow(value);
}

// Only the exact text "true" counts. A missing flag is therefore false, which lets RefreshList set
// HasItem flags just for the icons that a row really has.
bool EquipIsTrue(const UIBaseObject& row, std::string_view key)
{
    return EquipGetText(row, key) == "true";
}

// The letter is the last part of the most specific icon name in RefreshList. Any other value gives
// "N", the same letter RefreshList uses when there is no avatar.
const char* EquipSexLetter(int32_t sex)
{
    switch (sex) {
    case Avatar::kSexMale:
        return "M";
    case Avatar::kSexFemale:
        return "F";
    default:
        return "N";
    }
}

// An icon path that names an unsized style is reported once.
void EquipReportIcon(const std::string& path, int32_t width, int32_t height)
{
    // The set lives as long as the program and is shared by all panes. The list is rebuilt on many
    // events, and without it each rebuild would log the same style again.
    static std::set<std::string> reported;
    if (reported.insert(path).second)
        LogWrite(LOG_INFO, "HUDEquipment", "RefreshList", "Icon style %s of %dx%d pixels cannot be sized",
                 path.c_str(), static_cast<int>(width), static_cast<int>(height));
}

// Accepts null because BindWidgets leaves a null pointer for each widget that the page does not
// have.
void EquipShow(UIWidget* widget, bool visible)
{
    if (widget != nullptr)
        widget->SetVisible(visible);
}

void EquipEnable(UIWidget* widget, bool enabled)
{
    if (widget != nullptr)
        widget->SetEnabled(enabled);
}

} // namespace

HUDEquipment::HUDEquipment(GameObject* terminal, std::unique_ptr<HUDEquipmentServices> services)
    : HUDTerminalPane(terminal), mServices(std::move(services))
{
    if (!mServices)
        mServices = std::make_unique<HUDEquipmentServices>();
}

// Detach must run here, while the base part with its terminal object still exists. Each of its
// steps tests and then clears what it releases, so it does no harm if the pane was detached
// before.
HUDEquipment::~HUDEquipment()
{
    Detach();
}

// Width of an icon when its style is scaled down to one icon row; 0 means it cannot be sized, and
// RefreshList then reports the style and leaves the icon out. A style three icon rows high and 96
// wide gives 32.
int32_t HUDEquipment::IconWidth(int32_t width, int32_t height)
{
    if (width == kSquareIcon && height == kSquareIcon)
        return kIconHeight;
    // Lower than an icon row, or without width: no size to scale to.
    if (height < kIconHeight || width <= 0)
        return 0;
    // Both divisions drop the remainder, so a style two and a half rows high is scaled as if it
    // had two. The height test above keeps the inner quotient at 1 or more, which rules out a
    // division by zero.
    return width / (height / kIconHeight);
}

// Looked up anew on each call instead of being stored. The result is null without a terminal
// object, without a client side, or when that client side is of another class, so every caller has
// to test it.
ClientOrderTerminal* HUDEquipment::GetTerminalClient() const
{
    return object != nullptr ? dynamic_cast<ClientOrderTerminal*>(object->mClientObject) : nullptr;
}

// The current tab is kept in the terminal's client object, not in the pane. Without one, SetTab
// has no effect and this stays at the weapons tab.
int32_t HUDEquipment::GetTab() const
{
    const ClientOrderTerminal* terminal = GetTerminalClient();
    return terminal != nullptr ? terminal->GetPageOrMode() : kTabWeapons;
}

void HUDEquipment::SetTab(int32_t tab)
{
    if (ClientOrderTerminal* terminal = GetTerminalClient())
        terminal->SetPageOrMode(tab);
}

// The avatar recorded as the terminal's user, which exists only between SetUser in OnShow and
// EndUse. PlayerAvatar in contrast asks the services for the local player and does not depend on a
// running use.
Avatar* HUDEquipment::UserAvatar() const
{
    const ClientOrderTerminal* terminal = GetTerminalClient();
    ClientGameObject* user = terminal != nullptr ? terminal->GetUser() : nullptr;
    GameObject* generic = user != nullptr ? user->GetGameObject() : nullptr;
    return generic != nullptr && generic->IsKindOf(kGameObjectTypeAvatar) ? static_cast<Avatar*>(generic)
                                                                          : nullptr;
}

Avatar* HUDEquipment::PlayerAvatar() const
{
    GameObject* player = mServices->GetPlayerObject();
    return player != nullptr && player->IsKindOf(kGameObjectTypeAvatar) ? static_cast<Avatar*>(player)
                                                                        : nullptr;
}

ClientGameObject* HUDEquipment::PlayerClient() const
{
    GameObject* player = mServices->GetPlayerObject();
    return player != nullptr ? player->mClientObject : nullptr;
}

// Composes the class name of the armour worn from empire, type, sex and subtype, for comparison
// with row names. Callers treat an empty name as no match.
std::string HUDEquipment::WornArmorName(const Avatar& avatar)
{
    std::string name;
    Avatar::BuildArmorClassName(avatar.mEmpire, avatar.GetArmorType(), avatar.GetSex(),
                                avatar.GetArmorSubtype(), name);
    return name;
}

GameObject* HUDEquipment::HandItem() const
{
    Avatar* avatar = UserAvatar();
    return avatar != nullptr ? avatar->GetChildAt(kHandSlot) : nullptr;
}

UIDataSource* HUDEquipment::GetFavoriteRows() const
{
    return mFavoriteRows;
}

// Binding.

bool HUDEquipment::Open(const UIPoint& position)
{
    WatchObject();
    HUD* hud = GetHUD();
    UIPage* hudPage = hud != nullptr ? hud->GetPage() : nullptr;
    UIPage* page = hudPage != nullptr
                       ? static_cast<UIPage*>(hudPage->GetObjectFromPath(kPagePath, UITypePage))
                       : nullptr;
    if (page == nullptr)
        return false;
    // mEquipmentPage, the callback and the widgets must be in place before the page is made
    // visible below: OnShow ignores any page other than mEquipmentPage and fills the lists through
    // mWidgets.
    mEquipmentPage = page;
    page->AddCallback(this);
    page->SetLocation(position);
    // The manager is remembered so that Detach unregisters from the very one used here, whatever
    // the services return by then.
    if (ClientGameObjectManager* manager = mServices->GetObjectManager()) {
        manager->AddUpdatable(this);
        mUpdateSet = manager;
    }
    BindWidgets();
    page->SetProperty("BorderRect.GetsInput", u"false");
    page->SetProperty("OrderPage.ListboxRect.GetsInput", u"false");
    page->SetProperty("FavoritesPage.ListboxRect.GetsInput", u"false");
    page->SetVisible(true);
    // The button's own sound comes first, then that of its style. Clearing the string beforehand
    // means that a failed lookup leaves it empty, and Order then plays nothing.
    mPressSound.clear();
    if (mWidgets.buy != nullptr && !mWidgets.buy->GetProperty("PressSound", mPressSound) &&
        mWidgets.buy->GetStyle() != nullptr)
        mWidgets.buy->GetStyle()->GetProperty("PressSound", mPressSound);
    if (!Attach(page))
        return false;
    mInputFlags = kInputWhileFocused | kInputWhileVisible;
    mShowsCursor = true;
    RefreshInputMode();
    LoadLayout();
    return true;
}

void HUDEquipment::BindWidgets()
{
    UIPage* page = mEquipmentPage;
    // Looks a widget up relative to the page. The type passed in is what the static_cast at each
    // use relies on, so path, type and cast must be changed together. A widget that is not found
    // stays null.
    auto find = [page](const char* path, int type) {
        return static_cast<UIBaseObject*>(page->GetObjectFromPath(path, type));
    };
    Widgets& w = mWidgets;
    w.help = static_cast<UIButton*>(find("HelpButton", UITypeButton));
    w.cancel = static_cast<UIButton*>(find("CancelButton", UITypeButton));
    for (int32_t tab = 0; tab < kTabCount; ++tab)
        w.tabs[tab] = static_cast<UICheckbox*>(find(kTabPaths[tab], UITypeCheckbox));
    w.orderPage = static_cast<UIPage*>(find("OrderPage", UITypePage));
    w.buy = static_cast<UIButton*>(find("OrderPage.BuyButton", UITypeButton));
    w.sell = static_cast<UIButton*>(find("OrderPage.SellButton", UITypeButton));
    w.itemInfo = static_cast<UIText*>(find("OrderPage.ItemInfoText", UITypeText));
    w.orderRows = static_cast<UIDataSource*>(find("OrderPage.OrderTerminalDataSource", UITypeDataSource));
    w.orderList = static_cast<UIListbox*>(find("OrderPage.ListPage.OrderTerminalListbox", UITypeListbox));
    w.orderScroll =
        static_cast<UIScrollbar*>(find("OrderPage.ListPage.ScrollOrderTerminalListbox", UITypeScrollbar));
    w.selection = static_cast<UIImage*>(find("OrderPage.ListPage.Selection", UITypeImage));
    w.favoritesPage = static_cast<UIPage*>(find("FavoritesPage", UITypePage));
    w.load = static_cast<UIButton*>(find("FavoritesPage.LoadButton", UITypeButton));
    w.save = static_cast<UIButton*>(find("FavoritesPage.SaveButton", UITypeButton));
    w.remove = static_cast<UIButton*>(find("FavoritesPage.DeleteButton", UITypeButton));
    w.favoritesList = static_cast<UIListbox*>(find("FavoritesPage.FavoritesListbox", UITypeListbox));
    mOrderRows = w.orderRows;
    // CallbackWidgets reads mWidgets, so this has to follow the lookups above. The favourites list
    // has its rows watched separately, through its data source.
    for (UIWidget* widget : CallbackWidgets())
        widget->AddCallback(this);
    if (w.orderScroll != nullptr)
        w.orderScroll->SetContinuousChange(true);
    mFavoriteRows = w.favoritesList != nullptr ? w.favoritesList->GetDataSource() : nullptr;
    if (mFavoriteRows != nullptr)
        mFavoriteRows->UINotificationServer::Attach(this);
    EquipShow(w.selection, false);
}

// The one list of widgets the pane listens to, used by both BindWidgets and Detach so that
// registering and unregistering cannot drift apart. Widgets the page lacks are dropped, so callers
// need no null test.
std::vector<UIWidget*> HUDEquipment::CallbackWidgets() const
{
    const Widgets& w = mWidgets;
    std::vector<UIWidget*> widgets{w.help,        w.cancel, w.buy,  w.sell,   w.orderList,
                                   w.orderScroll, w.load,   w.save, w.remove, w.favoritesList};
    widgets.insert(widgets.end(), w.tabs.begin(), w.tabs.end());
    std::erase(widgets, nullptr);
    return widgets;
}

void HUDEquipment::Detach()
{
    if (mEquipmentPage != nullptr) {
        // The layout is saved and the page hidden while mEquipmentPage and the callback are still
        // in place, because OnHide compares its widget with that pointer. The EndUse further down
        // may then be a second one, which finds nothing left to stop.
        SaveLayout();
        mEquipmentPage->SetVisible(false);
        mEquipmentPage->RemoveCallback(this);
        mEquipmentPage = nullptr;
    }
    if (mUpdateSet != nullptr) {
        mUpdateSet->RemoveUpdatable(this);
        mUpdateSet = nullptr;
    }
    EndUse();
    ObserveRoot(false);
    // Must come before mWidgets is reset below, since the list is built from it; afterwards the
    // widgets would keep a callback to this pane.
    for (UIWidget* widget : CallbackWidgets())
        widget->RemoveCallback(this);
    mSaveDialog.Unbind();
    mDeleteDialog.Unbind();
    if (mFavoriteRows != nullptr)
        mFavoriteRows->UINotificationServer::Detach(this);
    mFavoriteRows = nullptr;
    mOrderRows = nullptr;
    mWidgets = Widgets{};
    mPressSound.clear();
    HUDTerminalPane::Detach();
}

void HUDEquipment::OnClose()
{
    // The terminal's pane takes the inventory beside it along; the HUD has let go of this pane already.
    CloseAllPanes();
}

// Does nothing without a HUD.
void HUDEquipment::CloseAllPanes()
{
    if (HUD* hud = GetHUD())
        hud->CloseAllPanes();
}

// The use of the terminal.

void HUDEquipment::StartUse()
{
    // Drops the observations of an earlier use first, so that showing the page again neither
    // registers twice nor keeps following a previous avatar.
    StopObservingUse();
    Avatar* avatar = UserAvatar();
    GameObjectManager* manager = object != nullptr ? object->mManager : nullptr;
    if (avatar == nullptr || manager == nullptr)
        return;
    for (int32_t event : kUserEvents)
        manager->StartObservingObject(this, avatar, event);
    manager->StartObservingObject(this, object, kEventObjectAction);
    // Remembered because StopObservingUse has to unregister from exactly these objects, even when
    // the terminal has another user or none by then.
    mObservedAvatar = avatar;
    mObservedTerminal = object;
}

// Ends the use from three sides: hiding the page, detaching the pane and the loss of the user's
// avatar. Once the user is cleared, UserAvatar returns null, so UpdateAt no longer measures
// distance or refreshes timers.
void HUDEquipment::EndUse()
{
    StopObservingUse();
    if (ClientOrderTerminal* terminal = GetTerminalClient())
        terminal->SetUser(nullptr);
}

void HUDEquipment::StopObservingUse()
{
    // An object that no longer has a manager is skipped, but both pointers are cleared in any
    // case, so a repeated call does nothing.
    if (mObservedAvatar != nullptr && mObservedAvatar->mManager != nullptr) {
        for (int32_t event : kUserEvents)
            mObservedAvatar->mManager->StopObservingObject(this, mObservedAvatar, event);
    }
    if (mObservedTerminal != nullptr && mObservedTerminal->mManager != nullptr)
        mObservedTerminal->mManager->StopObservingObject(this, mObservedTerminal, kEventObjectAction);
    mObservedAvatar = nullptr;
    mObservedTerminal = nullptr;
}

void HUDEquipment::ObserveRoot(bool on)
{
    // Stopping has to test the same kind as starting does below: one power event for a building,
    // the vehicle list for everything else that was observed. With nothing observed it just
    // returns.
    if (!on) {
        if (mObservedRoot != nullptr && mObservedRoot->mManager != nullptr) {
            GameObjectManager* manager = mObservedRoot->mManager;
            if (mObservedRoot->IsKindOf(kGameObjectTypeBuilding))
                manager->StopObservingObject(this, mObservedRoot, kEventBuildingPowerStateChanged);
            else
                for (int32_t event : kVehicleEvents)
                    manager->StopObservingObject(this, mObservedRoot, event);
        }
        mObservedRoot = nullptr;
        return;
    }
    // A root already observed is kept, so a second call does not register twice.
    if (mObservedRoot != nullptr || object == nullptr || object->mManager == nullptr)
        return;
    // A terminal that stands on its own is its own root and gets no root observation. A root that
    // is neither building nor vehicle is not observed either.
    GameObject* root = object->GetRootParent();
    if (root == nullptr || root == object)
        return;
    if (root->IsKindOf(kGameObjectTypeBuilding)) {
        object->mManager->StartObservingObject(this, root, kEventBuildingPowerStateChanged);
        mObservedRoot = root;
    } else if (root->IsKindOf(kGameObjectTypeVehicle)) {
        for (int32_t event : kVehicleEvents)
            object->mManager->StartObservingObject(this, root, event);
        mObservedRoot = root;
    }
}

void HUDEquipment::OnShow(UIWidget* widget)
{
    if (widget == nullptr || widget != mEquipmentPage)
        return;
    ClientOrderTerminal* terminal = GetTerminalClient();
    ClientGameObject* player = PlayerClient();
    Avatar* playerAvatar = PlayerAvatar();
    const bool game = mServices->HasGame();
    if (game && terminal != nullptr && player != nullptr && playerAvatar != nullptr) {
        // The user has to be set before StartUse, which takes the avatar from the terminal's user
        // and returns without observing anything when there is none.
        terminal->SetUser(player);
        StartUse();
        ObserveRoot(true);
        // Every tab is first restored, because an earlier showing may have dimmed some of them for
        // a training mode that no longer applies.
        for (UICheckbox* tab : mWidgets.tabs) {
            if (tab != nullptr) {
                tab->SetEnabled(true);
                tab->SetOpacity(1.0f);
            }
        }
        auto dim = [this](int32_t tab) {
            if (UICheckbox* box = mWidgets.tabs[tab]) {
                box->SetEnabled(false);
                box->SetOpacity(0.5f);
            }
        };
        int32_t tab = kTabWeapons;
        // Training modes 1 and 3 dim the vehicle ammunition tab and open on weapons; mode 2 leaves
        // just the vehicle ammunition tab. Favourites are tested last, so an avatar with
        // favourites still opens on weapons in modes 1 and 3.
        const int32_t training = playerAvatar->GetTrainingMode();
        if (training == 1 || training == 3) {
            dim(kTabVehicleAmmo);
        } else if (training == 2) {
            for (int32_t other : {kTabWeapons, kTabArmor, kTabEquipment, kTabFavorites})
                dim(other);
            tab = kTabVehicleAmmo;
        } else if (playerAvatar->HasFavorites()) {
            tab = kTabFavorites;
        }
        SetTab(tab);
        ShowTab();
    }
    // Needs the game but not a started use: without a terminal, RefreshList returns early and
    // leaves the rows as they are.
    if (game) {
        RefreshList();
        SelectFirstRow();
        UpdateBuyButton();
        UpdateSellButton();
        if (mWidgets.favoritesList != nullptr)
            mWidgets.favoritesList->SetSelectedIndex(-1);
        UpdateFavoriteButtons();
        // Starts the interval now, as the rows have just been filled; the first timer refresh in
        // UpdateAt follows after kTimerRefreshMs.
        mLastTimerRefresh = mServices->NowMilliseconds();
    }
    // Focus and keyboard are taken even when no game is running. OnHide gives the keyboard back.
    SetFocused(true, false);
    if (VorlaneUI* ui = VorlaneUI::Get())
        ui->SetKeyboardCaptured(true);
}

void HUDEquipment::OnHide(UIWidget* widget)
{
    if (widget == nullptr || widget != mEquipmentPage)
        return;
    if (VorlaneUI* ui = VorlaneUI::Get())
        ui->SetKeyboardCaptured(false);
    if (!mServices->IsOffline())
        mServices->StopMissionScript();
    EndUse();
}

void HUDEquipment::NotifyObjectChanged(const GameObjectEvent& event)
{
    HUDTerminalPane::NotifyObjectChanged(event);
    // Null once the use has ended, which makes fromUser false for any event that still arrives.
    Avatar* user = UserAvatar();
    const bool fromUser = user != nullptr && event.object == user;
    switch (event.id) {
    case kEventChildAdded: {
        const auto* child = dynamic_cast<const ChildEvent*>(&event);
        if (fromUser && child != nullptr && static_cast<uint32_t>(child->slot) == kHandSlot) {
            // The order matters: refreshing reselects the row, and that ends in UpdateBuyButton,
            // which could enable buying again. Disabling has to come after it, since buying is off
            // while an item arrives in the hand.
            RefreshKeepingSelection();
            EquipEnable(mWidgets.buy, false);
            // What arrived in the hand can be sold back.
            EquipEnable(mWidgets.sell, true);
        }
        break;
    }
    case kEventChildSlotChanged: {
        // The slot change comes as one of two event classes that carry the same pair of slots. An
        // event of neither class leaves both at -1.
        int32_t oldSlot = -1, newSlot = -1;
        if (const auto* moved = dynamic_cast<const ChildSlotChangeEvent*>(&event)) {
            oldSlot = moved->oldSlot;
            newSlot = moved->newSlot;
        } else if (const auto* moved = dynamic_cast<const SlotChangeEvent*>(&event)) {
            oldSlot = moved->oldSlot;
            newSlot = moved->newSlot;
        }
        if (static_cast<uint32_t>(newSlot) == kHandSlot) {
            EquipEnable(mWidgets.buy, false);
            EquipEnable(mWidgets.sell, true);
        } else if (static_cast<uint32_t>(oldSlot) == kHandSlot) {
            // Once the hand is left, buying depends on the selected row again, while there is
            // nothing more to sell.
            UpdateBuyButton();
            EquipEnable(mWidgets.sell, false);
        }
        break;
    }
    case kEventChildRemoved: {
        const auto* child = dynamic_cast<const ChildEvent*>(&event);
        if (!fromUser || child == nullptr || static_cast<uint32_t>(child->slot) != kHandSlot)
            break;
        // Rebuilds the rows first, because the buttons below are judged by the row selected
        // afterwards.
        RefreshKeepingSelection();
        UpdateBuyButton();
        // The event may come while the child is still in its slot: it no longer counts.
        GameObject* held = HandItem();
        EquipEnable(mWidgets.sell, held != nullptr && held != child->child);
        break;
    }
    case kEventArmorReplaced:
        if (fromUser) {
            // The row of the armour now worn is coloured as unavailable and cannot be bought, so
            // both the rows and the buttons depend on this event.
            RefreshKeepingSelection();
            UpdateBuyButton();
            UpdateSellButton();
        }
        break;
    case kEventObjectDestroyed:
    case kEventObjectDeleted:
        if (fromUser) {
            // The loss of the user ends the use but does not close the panes here; the loss of the
            // carrying vehicle closes them.
            EndUse();
        } else if (event.object != nullptr && event.object == mObservedRoot) {
            CloseAllPanes();
        }
        break;
    case kEventObjectAction:
        CloseAllPanes();
        break;
    case kEventEmpireChanged:
        // A change of empire closes the panes when the vehicle no longer belongs to the user's
        // empire, or when there is no user to compare with. If both have the same empire, the
        // terminal stays open.
        if (mObservedRoot != nullptr && event.object == mObservedRoot &&
            (user == nullptr || mObservedRoot->mEmpire != user->mEmpire))
            CloseAllPanes();
        break;
    case kEventVehicleDeployStateChanged:
        if (mObservedRoot != nullptr && event.object == mObservedRoot &&
            mObservedRoot->IsKindOf(kGameObjectTypeVehicle) &&
            static_cast<Vehicle*>(mObservedRoot)->GetDeployState() != kDeployed)
            CloseAllPanes();
        break;
    case kEventBuildingPowerStateChanged:
        if (mObservedRoot != nullptr && event.object == mObservedRoot &&
            mObservedRoot->IsKindOf(kGameObjectTypeBuilding) &&
            static_cast<Building*>(mObservedRoot)->GetPowerState() == kBuildingUnpowered)
            CloseAllPanes();
        break;
    default:
        break;
    }
}

void HUDEquipment::Update(const Timer& /*timer*/)
{
    UpdateAt(mServices->NowMilliseconds());
}

void HUDEquipment::UpdateAt(uint32_t nowMs)
{
    Avatar* user = UserAvatar();
    if (user == nullptr || object == nullptr)
        return;
    // Compares squared lengths, which spares the square root; kMaxUseDistanceSquared must
    // therefore hold the square of the distance. This check runs on every update, ahead of the
    // slower timer interval.
    const Vector3d& a = object->mPosition;
    const Vector3d& b = user->mPosition;
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    if (dx * dx + dy * dy + dz * dz > kMaxUseDistanceSquared) {
        CloseAllPanes();
        return;
    }
    // Unsigned subtraction stays right when the clock wraps: with the last refresh at 4294967290
    // and now at 10, the difference is 16.
    if (nowMs - mLastTimerRefresh <= kTimerRefreshMs)
        return;
    mLastTimerRefresh = nowMs;
    // Only the armour and favourites tabs show times. Favourite availability is worked out again
    // just when RefreshFavoriteTimers returns true.
    if (GetTab() == kTabArmor)
        RefreshArmorTimers();
    else if (GetTab() == kTabFavorites && RefreshFavoriteTimers())
        RefreshFavoriteAvailability();
}

// Input.

bool HUDEquipment::OnMessage(UIWidget* widget, const UIMessage& message)
{
    if (message.type == UIMessageCharacter) {
        // A typed key reaches the page and the focused list both: the page's copy counts.
        if (widget != nullptr && widget == mEquipmentPage && message.key >= '0' && message.key <= '9' &&
            !IsDialogOpen() && WantsInput()) {
            // Follows the order of the keys on a keyboard: '1' gives index 0, '9' gives 8 and '0'
            // gives 9. The key is consumed only if a favourite was picked; otherwise the base
            // class gets it below.
            const int32_t index = message.key == '0' ? 9 : message.key - '1';
            if (PickFavorite(index))
                return true;
        }
    } else if (message.type == UIMessageLeftUp || message.type == UIMessageMiddleUp ||
               message.type == UIMessageRightUp) {
        // The position must be stored before SelectClickedItem, which uses its x to find the icon
        // that was hit. Handling the release here also covers a click on another icon of the row
        // already selected, where the selection itself does not change.
        mClick = UIPoint{message.x, message.y};
        if (widget != nullptr && widget == mWidgets.orderList)
            SelectClickedItem();
        else if (widget != nullptr && widget == mWidgets.favoritesList)
            SetDefaultFavorite();
    }
    return HUDTerminalPane::OnMessage(widget, message);
}

void HUDEquipment::OnButtonPressed(UIWidget* widget)
{
    if (widget == nullptr)
        return;
    const Widgets& w = mWidgets;
    if (widget == w.cancel) {
        CloseAllPanes();
    } else if (widget == w.help) {
        mServices->ShowHelp(kHelpTopic);
    } else if (widget == w.buy) {
        Order(false);
    } else if (widget == w.sell) {
        Sell();
    } else if (widget == w.load) {
        LoadFavorite();
    } else if (widget == w.save) {
        OpenSaveFavoriteDialog();
    } else if (widget == w.remove) {
        OpenDeleteFavoriteDialog();
    } else {
        // Any button not known here is offered to the save and delete dialogs.
        OnDialogButton(widget);
    }
}

void HUDEquipment::OnCheckboxChecked(UIWidget* widget)
{
    // ShowTab sets the checkboxes itself and raises mShowingTab meanwhile, so that its own changes
    // are not taken for the player's choice of a tab.
    if (mShowingTab || widget == nullptr)
        return;
    for (UICheckbox* tab : mWidgets.tabs)
        if (tab != nullptr && widget == tab)
            OnTabSet(tab);
}

void HUDEquipment::OnTabSet(UICheckbox* checkbox)
{
    // The tab has to be set first: the refreshes below and ShowTab all read it back through
    // GetTab. ShowTab comes last, so the page appears with its contents already filled.
    for (int32_t tab = 0; tab < kTabCount; ++tab)
        if (checkbox == mWidgets.tabs[tab])
            SetTab(tab);
    if (GetTab() == kTabFavorites) {
        RefreshFavoriteTimers();
        RefreshFavoriteAvailability();
    } else {
        RefreshList();
        SelectFirstRow();
    }
    ShowTab();
}

void HUDEquipment::OnListboxSelectionChanged(UIWidget* widget)
{
    if (widget == nullptr)
        return;
    if (widget == mWidgets.orderList)
        SelectClickedItem();
    else if (widget == mWidgets.favoritesList)
        UpdateFavoriteButtons();
}

void HUDEquipment::OnListboxDoubleClick(UIWidget* widget)
{
    if (widget == nullptr)
        return;
    if (widget == mWidgets.orderList) {
        // A double click orders under the same condition as the button, so a disabled buy button
        // blocks it as well.
        if (mWidgets.buy != nullptr && mWidgets.buy->IsEnabled() &&
            mWidgets.orderList->GetSelectedIndex() >= 0)
            Order(true);
    } else if (widget == mWidgets.favoritesList) {
        PickFavorite(mWidgets.favoritesList->GetSelectedIndex());
    }
}

void HUDEquipment::OnScrollbarChanged(UIWidget* widget)
{
    // The selection frame is a separate image over the list, so it has to be placed again whenever
    // the list scrolls.
    if (widget != nullptr && widget == mWidgets.orderScroll)
        SelectClickedItem();
}

// Tabs and the order list.

void HUDEquipment::ShowTab()
{
    const int32_t current = GetTab();
    mShowingTab = true;
    for (int32_t tab = 0; tab < kTabCount; ++tab) {
        if (UICheckbox* box = mWidgets.tabs[tab]) {
            box->SetChecked(tab == current);
            // The current tab takes no input, so a click cannot uncheck it and leave no tab
            // chosen.
            box->SetGetsInput(tab != current);
        }
    }
    mShowingTab = false;
    EquipShow(mWidgets.orderPage, current != kTabFavorites);
    if (current == kTabFavorites)
        RefreshFavoriteAvailability();
    EquipShow(mWidgets.favoritesPage, current == kTabFavorites);
}

void HUDEquipment::SelectFirstRow()
{
    if (mWidgets.orderList == nullptr)
        return;
    mWidgets.orderList->ScrollToRow(0);
    mWidgets.orderList->SetSelectedIndex(0);
    // Called directly so that the selected item, the buy button and the description are up to date
    // whether or not the list reports a change.
    SelectClickedItem();
}

void HUDEquipment::RefreshKeepingSelection()
{
    // Read before RefreshList clears the rows. What is restored is the position in the list, not
    // the item, which gives the same item as long as the entries keep their order.
    const int32_t selected = mWidgets.orderList != nullptr ? mWidgets.orderList->GetSelectedIndex() : -1;
    RefreshList();
    if (mWidgets.orderList != nullptr && selected >= 0) {
        mWidgets.orderList->SetSelectedIndex(selected);
        SelectClickedItem();
    }
}

void HUDEquipment::RefreshList()
{
    ClientOrderTerminal* terminal = GetTerminalClient();
    if (terminal == nullptr || mOrderRows == nullptr)
        return;
    ClientGameObject* user = terminal->GetUser();
    Avatar* avatar = UserAvatar();
    // Has the terminal build its entries for this user before they are read. A main entry opens a
    // row and the sub-items after it add icons to that row, so an item with two sub-items makes
    // one row with up to three icons.
    terminal->Populate(user);
    const ClientTerminal::ItemList entries = terminal->GetShownItems();
    mOrderRows->Clear();
    const uint32_t now = mServices->NowSeconds();
    const bool armorTab = GetTab() == kTabArmor;
    const std::string worn = avatar != nullptr ? WornArmorName(*avatar) : std::string();
    const char* tag = avatar != nullptr ? avatar->GetEmpireTag() : nullptr;
    const std::string empire = tag != nullptr ? tag : "";
    const std::string sex = avatar != nullptr ? EquipSexLetter(avatar->GetSex()) : "N";
    const int32_t listWidth = mWidgets.orderList != nullptr ? mWidgets.orderList->GetWidth() : 0;
    UIBaseObject* root = mEquipmentPage != nullptr ? mEquipmentPage->GetRoot() : nullptr;

    UIData* row = nullptr;
    int32_t icons = 0;
    // Icon positions count from 1, as in the property names, so element 0 stays unused and the
    // array has one extra.
    std::array<int32_t, kRowIcons + 1> widths{};
    char key[32];
    // Completes the open row. Icons are placed from the right edge leftwards, which needs all
    // widths and so cannot happen while they are still being added. With a list 400 wide, a gap of
    // 4 and widths 50 and 30, the second icon gets x 366 and the first 312.
    auto finish = [&] {
        if (row == nullptr)
            return;
        int32_t x = listWidth - kIconGap;
        for (int32_t position = icons; position >= 1; --position) {
            x -= widths[position];
            std::snprintf(key, sizeof key, "item%d.x", static_cast<int>(position));
            EquipSetText(*row, key, std::to_string(x));
            x -= kIconGap;
        }
        mOrderRows->AddChild(row);
        // Marks the row as handed over, so another call does not add it twice.
        row = nullptr;
    };
    // Finishes the previous row before opening the next and resets the icon count and widths,
    // which would otherwise carry over into the new row.
    auto startRow = [&](const CatalogueItem& entry) {
        finish();
        row = new UIData;
        row->SetName(entry.className.Text());
        row->SetProperty(Keys::kInternationalize, entry.displayText);
        icons = 0;
        widths.fill(0);
    };
    for (const CatalogueItem* entry : entries) {
        if (entry == nullptr)
            continue;
        // A sub-item normally joins the open row; it starts a row of its own just when none is
        // open yet.
        if (entry->heading || !entry->subItem || row == nullptr)
            startRow(*entry);
        if (entry->heading) {
            EquipSetText(*row, Keys::kIsHeading, "true");
            EquipSetText(*row, Keys::kIsItem, "false");
            EquipSetText(*row, Keys::kIsSubitem, "false");
            continue;
        }
        const std::string name = entry->className.Text();
        if (!entry->subItem) {
            row->SetName(name);
            EquipSetText(*row, Keys::kIsHeading, "false");
            EquipSetText(*row, Keys::kIsItem, "true");
            EquipSetText(*row, Keys::kIsSubitem, "false");
            bool wornArmor = false;
            // The purchase id is stored here because Order reads it back from the selected row.
            // Without an avatar the expiry is 0, which SetTime treats as no running timer.
            if (armorTab) {
                EquipSetText(*row, Keys::kPurchaseId, std::to_string(entry->armorOrCategory));
                SetTime(*row, avatar != nullptr ? avatar->GetItemTimer(entry->className) : 0, now, false);
                wornArmor = !worn.empty() && ArmorNamesMatch(name, worn);
            }
            // This is just the colour of the row. Whether it can be bought is decided separately
            // in UpdateBuyButton and CheckOrder.
            EquipSetText(*row, Keys::kColor,
                         entry->disabled || wornArmor ? Keys::kUnavailableColor : Keys::kActionableColor);
            EquipSetText(*row, Keys::kCertification, entry->requiredCertification.Text());
        }
        // The icon: by empire and sex, by empire, then by name alone.
        const std::string paths[] = {kIconRoot + name + "_" + empire + "_" + sex,
                                     kIconRoot + name + "_" + empire, kIconRoot + name};
        const UIImageStyle* style = nullptr;
        std::string path;
        // The first style found wins, so the most specific name has to be tried first. An entry
        // without any style still keeps its row, just without an icon.
        for (const std::string& candidate : paths) {
            style =
                root != nullptr
                    ? static_cast<const UIImageStyle*>(root->GetObjectFromPath(candidate, UITypeImageStyle))
                    : nullptr;
            if (style != nullptr) {
                path = candidate;
                break;
            }
        }
        if (style == nullptr)
            continue;
        const UIPoint size = style->GetSize();
        const int32_t width = IconWidth(size.x, size.y);
        if (width <= 0) {
            EquipReportIcon(path, size.x, size.y);
            continue;
        }
        // Tested before the count goes up, so position never exceeds kRowIcons and stays within
        // widths.
        if (icons >= kRowIcons) {
            LogWrite(LOG_INFO, "HUDEquipment", "RefreshList", "Row %s keeps %d icons; %s is left out",
                     row->GetName().c_str(), static_cast<int>(kRowIcons), name.c_str());
            continue;
        }
        // Each icon is described by numbered properties, which SelectClickedItem reads back to
        // find what was clicked. The matching ".x" is missing until finish places the icons.
        const int32_t position = ++icons;
        widths[position] = width;
        const std::string prefix = "item" + std::to_string(position);
        EquipSetText(*row, prefix + ".w", std::to_string(width));
        EquipSetText(*row, prefix + ".icon", path);
        EquipSetText(*row, prefix + ".name", name);
        EquipSetText(*row, "HasItem" + std::to_string(position), "true");
    }
    // The last row has no following entry to complete it; without this call it would never reach
    // the list.
    finish();
}

void HUDEquipment::SetTime(UIData& row, uint32_t expiry, uint32_t now, bool onlyClear)
{
    // The comparison also protects the unsigned subtraction below: an expiry of 1000 at time 940
    // shows 60 seconds, and one already past never gets there. With onlyClear a running time keeps
    // its old text and just an expired one is removed.
    if (expiry > now) {
        if (onlyClear)
            return;
        std::string text;
        FormatDurationSeconds(text, expiry - now);
        EquipSetText(row, kTime, text);
    } else if (row.HasProperty(kTime)) {
        row.RemoveProperty(kTime);
    }
}

// Rewrites the times in the existing rows instead of rebuilding them, so selection and scroll
// position survive the regular refresh. It relies on RefreshList naming each row after its item
// class.
void HUDEquipment::RefreshArmorTimers()
{
    Avatar* avatar = PlayerAvatar();
    if (avatar == nullptr || mOrderRows == nullptr)
        return;
    const uint32_t now = mServices->NowSeconds();
    for (UIData* row : mOrderRows->GetItems())
        SetTime(*row, avatar->GetItemTimer(InternedName(row->GetName().c_str())), now, false);
}

// Works out which item of the selected row is meant, moves the frame onto its icon and then
// updates the button and the description. The row's own name is the starting value for rows
// without icons.
void HUDEquipment::SelectClickedItem()
{
    UIListbox* list = mWidgets.orderList;
    UIData* row = list != nullptr ? list->GetSelectedData() : nullptr;
    if (row != nullptr && mWidgets.selection != nullptr) {
        UIImage* frame = mWidgets.selection;
        frame->SetVisible(false);
        mSelectedItem = row->GetName();
        UIPoint page, line;
        list->GetScrollSizes(page, line);
        const int32_t rowHeight = line.y;
        for (int32_t position = 1; position <= kRowIcons; ++position) {
            const std::string prefix = "item" + std::to_string(position);
            if (!EquipIsTrue(*row, "HasItem" + std::to_string(position)))
                continue;
            int x = 0, w = 0;
            row->GetPropertyInteger(prefix + ".x", x);
            row->GetPropertyInteger(prefix + ".w", w);
            // The first icon is accepted without a hit test and so serves as the default; a later
            // icon under the click replaces it. With icons at 312 (50 wide) and 366 (30 wide), a
            // click at 370 selects the second, a click at 100 the first.
            if (position > 1 && (mClick.x < x || mClick.x > x + w))
                continue;
            const UIPoint at = list->GetLocation();
            // The frame is placed outside the list's own scrolling, so the offset is subtracted by
            // hand. For a list at y 100 with rows 20 high, row 5 scrolled by 40 lies at 160.
            frame->SetLocation(
                UIPoint{at.x + x, at.y + list->GetSelectedIndex() * rowHeight - list->GetScrollLocation().y});
            frame->SetSize(UIPoint{w + 1, rowHeight + 1});
            frame->SetVisible(true);
            mSelectedItem = EquipGetText(*row, prefix + ".name");
        }
    } else if (row != nullptr) {
        mSelectedItem = row->GetName();
    }
    // With no row selected, mSelectedItem keeps its former value. Code that uses it for an order
    // or a description therefore checks the selected row first.
    UpdateBuyButton();
    UpdateItemInfo();
}

void HUDEquipment::UpdateBuyButton()
{
    UIListbox* list = mWidgets.orderList;
    if (mWidgets.buy == nullptr || list == nullptr)
        return;
    const UIData* row = list->GetSelectedData();
    const int32_t tab = GetTab();
    if (row == nullptr || EquipIsTrue(*row, Keys::kIsHeading)) {
        // A heading names a group, nothing to buy.
        mWidgets.buy->SetEnabled(false);
    } else if (tab == kTabArmor) {
        const Avatar* avatar = UserAvatar();
        bool wearsIt = false;
        // Armour already worn cannot be bought again, except heavy armour, which stays available.
        // Without a user avatar there is nothing to compare and the button is enabled.
        if (avatar != nullptr && avatar->GetArmorType() != Avatar::kArmorHeavy) {
            const std::string worn = WornArmorName(*avatar);
            wearsIt = !worn.empty() && ArmorNamesMatch(row->GetName(), worn);
        }
        mWidgets.buy->SetEnabled(!wearsIt);
    } else if (tab != kTabFavorites) {
        mWidgets.buy->SetEnabled(true);
    }
}

void HUDEquipment::UpdateSellButton()
{
    EquipEnable(mWidgets.sell, HandItem() != nullptr);
}

void HUDEquipment::UpdateItemInfo()
{
    UIText* info = mWidgets.itemInfo;
    if (info == nullptr)
        return;
    const UIData* row = mWidgets.orderList != nullptr ? mWidgets.orderList->GetSelectedData() : nullptr;
    // The text stays empty for headings or when nothing is selected, which clears the previous
    // description. An item called "x" is looked up as "@x_info".
    UIString text;
    if (row != nullptr && !EquipIsTrue(*row, Keys::kIsHeading)) {
        if (VorlaneStringMap* strings = VorlaneStringMap::Instance())
            text = strings->LookupString("@" + mSelectedItem + "_info");
    }
    info->SetLocalText(text);
    // The previous text may have been scrolled down; the new one starts at its top.
    info->SetScrollLocation(UIPoint{0, 0});
}

// Ordering.

int32_t HUDEquipment::CheckOrder() const
{
    // Returns 0 both when the order is allowed and when there is nothing to check, so Order still
    // has to test tab and row itself.
    const Avatar* avatar = UserAvatar();
    const UIData* row = mWidgets.orderList != nullptr ? mWidgets.orderList->GetSelectedData() : nullptr;
    const int32_t tab = GetTab();
    if (avatar == nullptr || tab == kTabFavorites || row == nullptr)
        return 0;
    if (tab == kTabArmor) {
        const std::string certification = EquipGetText(*row, Keys::kCertification);
        return avatar->HasCertification(InternedName(certification.c_str())) ? 0 : kErrorCertification;
    }
    // Items without weapon properties keep a required rank of 0 and pass. A weapon that asks for
    // rank 3 is refused at rank 2 and allowed at rank 3.
    uint32_t required = 0;
    if (GameObjectManager* manager = object != nullptr ? object->mManager : nullptr)
        if (const WeaponProperties* weapon =
                manager->GetWeaponProperties(InternedName(mSelectedItem.c_str())))
            required = weapon->command_rank_required;
    return GetCommandRankFromExperience(avatar->GetCommandExperience()) < required ? kErrorCommandExperience
                                                                                   : 0;
}

void HUDEquipment::ShowError(int32_t code)
{
    // Built at the first error and kept for all later ones.
    static const TerminalErrorTexts texts;
    UIString text;
    texts.Lookup(code, text);
    if (VorlaneUI* ui = VorlaneUI::Get())
        ui->ShowOKDialog(text);
}

void HUDEquipment::Order(bool doubleClick)
{
    // A refused order stops here with a message, so no request is sent and no sound is played.
    const int32_t code = CheckOrder();
    if (code != 0) {
        ShowError(code);
        return;
    }
    const int32_t tab = GetTab();
    const UIData* row = mWidgets.orderList != nullptr ? mWidgets.orderList->GetSelectedData() : nullptr;
    if (tab != kTabFavorites && row != nullptr && object != nullptr) {
        if (mServices->IsConnected()) {
            // Stays 0 on every tab but armour, where the item name alone does not carry the
            // purchase id. The last argument below is the item to sell, which a purchase does not
            // have.
            int purchaseId = 0;
            if (tab == kTabArmor)
                row->GetPropertyInteger(Keys::kPurchaseId, purchaseId);
            mServices->GetVlComm()->SendItemTransaction(object->GetGuid(), kBuy, tab, mSelectedItem,
                                                        purchaseId, 0);
        } else if (mServices->IsOffline()) {
            OrderOffline();
        }
    }
    // The buy button has its own press sound, but a double click does not press it, so the sound
    // is played here.
    if (doubleClick && !mPressSound.empty())
        mServices->PlaySound(UIWideToNarrow(mPressSound).c_str());
}

void HUDEquipment::OrderOffline()
{
    Avatar* avatar = PlayerAvatar();
    const UIData* row = mWidgets.orderList != nullptr ? mWidgets.orderList->GetSelectedData() : nullptr;
    if (avatar == nullptr || row == nullptr)
        return;
    if (GetTab() == kTabArmor) {
        int purchaseId = 0;
        row->GetPropertyInteger(Keys::kPurchaseId, purchaseId);
        // The purchase id holds the entry's armour type, as RefreshList stored it in the row, and
        // so can be used directly.
        avatar->SetArmorType(purchaseId, 0);
        return;
    }
    ClientGameObjectManager* manager = mServices->GetObjectManager();
    if (manager == nullptr)
        return;
    GameObject* item =
        manager->CreateLocalGameObject(InternedName(mSelectedItem.c_str()), Vector3d{}, EulerAngles16{});
    if (item == nullptr)
        return;
    if (item->IsKindOf(kGameObjectTypeInventoryObject)) {
        auto* inventory = static_cast<InventoryObject*>(item);
        // Stackable items are handed out as a full stack; a weapon that does not stack is
        // initialised instead.
        if (inventory->GetMaxStackSize() >= 2)
            item->SetQuantity(inventory->GetMaxStackSize());
        else if (item->IsKindOf(kGameObjectTypeWeapon))
            static_cast<Weapon*>(item)->Initialize();
    }
    // Tries holsters 0 to 5 in order and takes the first that fits the item, is empty and is
    // available to the avatar. A failed AddChild just moves on to the next one.
    for (uint32_t slot = 0; slot <= 5; ++slot) {
        const auto* inventory = item->IsKindOf(kGameObjectTypeInventoryObject)
                                    ? static_cast<const InventoryObject*>(item)
                                    : nullptr;
        if (inventory != nullptr && inventory->FitsHolster(slot) && avatar->GetChildAt(slot) == nullptr &&
            avatar->IsHolsterSlotAvailable(static_cast<int32_t>(slot)) && avatar->AddChild(item, slot))
            return;
    }
    // The backpack is the second choice, once no holster has taken the item.
    uint32_t free = 0;
    if (InventoryGrid* grid = avatar->GetInventoryGrid())
        if (grid->FindFreeSlot(item, -1, free) && avatar->CanAddChildAt(item, free) &&
            avatar->AddChild(item, free))
            return;
    // Nobody holds the item at this point, so it is removed again; otherwise it would remain in
    // the manager without an owner.
    manager->RemoveObject(item, true);
}

void HUDEquipment::Sell()
{
    // While connected this just sends the request, and the buttons change when the hand slot's
    // events arrive. Offline there is no server to take the item away, so it is removed here.
    GameObject* item = HandItem();
    if (item == nullptr || object == nullptr)
        return;
    if (mServices->IsConnected())
        mServices->GetVlComm()->SendItemTransaction(object->GetGuid(), kSell, GetTab(), "", 0,
                                                    item->GetGuid());
    if (mServices->IsOffline())
        if (ClientGameObjectManager* manager = mServices->GetObjectManager())
            manager->RemoveObject(item, true);
}

void HUDEquipment::OnTransactionResponse(const ItemTransactionResponseMessage& response)
{
    HUDTerminalPane::OnTransactionResponse(response);
    // A successful loading of a favourite is the one response that closes the panes; after
    // purchases, sales and failures the terminal stays open.
    if (!response.GetSuccess() || response.GetTransactionType() != kLoadFavorite)
        return;
    // Fetched before the panes are closed, so that the chat message afterwards needs just this
    // local pointer and nothing of the pane.
    HUD* hud = GetHUD();
    CloseAllPanes();
    if (hud != nullptr)
        hud->PrintToChat(std::string_view(kFavoriteLoadedKey));
}
