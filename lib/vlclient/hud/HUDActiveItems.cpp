// The active items bar.
#include "vlclient/hud/HUDActiveItems.h"

#include "game_objects/definitions/VehicleProperties.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/AvatarArmor.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/GameObjectTypes.h"
#include "game_objects/model/Vehicle.h"
#include "game_objects/model/VehicleKind.h"
#include "game_objects/model/Weapon.h"
#include "ui/core/UIPage.h"
#include "ui/core/UIText.h"
#include "ui/core/UITypeIds.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UICheckbox.h"
#include "ui/widgets/UIImage.h"
#include "ui/widgets/UIProgressbar.h"
#include "utils/IniFile.h"
#include "utils/TypedTextFormat.h"
#include "vlclient/hud/EquipmentSlotDisplay.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/hud/HUDShortcutPage.h"
#include "vlclient/hud/HUDSoldierStatus.h"
#include "vlclient/hud/HUDSquadList.h"
#include "vlclient/hud/HUDVehicleIcons.h"
#include "vlclient/map/HUDRadar.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/objects/WeaponRole.h"
#include "vlclient/social/HUDChat.h"

#include <algorithm>
#include <cmath>

namespace {

// The six slot pages in their order, with the holster each shows and the key-map action that draws it.
struct SlotRow {
    // Name of the slot's page, which EquipmentSlotDisplay::Init receives together with the
    // inventory page.
    const char* page;
    // SelectHeldSlot compares this number with the held object's own slot index. The vehicle row
    // carries -1 and is picked by the player having a parent instead, so it takes no part in that
    // comparison.
    int32_t slotIndex;
    int32_t actionId;
};
// The row order is not the holster order: the second row shows holster 2 and the third shows
// holster 1. An object held in holster 1 therefore lights the page "Slot3". Code that starts from
// a holster number has to compare slot indices rather than use the number as a row.
constexpr SlotRow kSlotRows[6] = {{"Slot1", 0, 29}, {"Slot2", 2, 31}, {"Slot3", 1, 28},
                                  {"Slot4", 3, 30}, {"Slot5", 4, 32}, {"SlotVehicle", -1, 32}};
// These values index both kSlotRows and mSlots, so the enumerators, the table rows and the array
// must stay in the same order and keep the same length of six.
enum SlotName { kSlot1, kSlot2, kSlot3, kSlot4, kSlot5, kSlotVehicle };

// The object events the bar watches on the player.
constexpr int32_t kPlayerEvents[] = {kEventObjectDeleted, kEventChildAdded, kEventSlotChanged,
                                     kEventChildSlotChanged, kEventChildRemoved};
// Watched on individual weapons rather than on the player. It is subscribed when a weapon is added
// as a child and dropped when a child is removed, which is why it is absent from kPlayerEvents.
constexpr int32_t kWeaponChangedEvent = 130;
// Kilometres per hour to metres per second.
constexpr float kKphToMetresPerSecond = 0.27778f;
// The client vehicle's drive flag of the cruise control.
constexpr uint32_t kDriveFlagCruise = 0x80;

// Looks a widget up below a parent that may itself be missing. A null parent yields null, so one
// absent page makes the lookups chained below it null too, and the rest of the class tests widgets
// before use. The cast is unchecked: the type id passed in must match T.
template <class T> T* FindIn(UIBaseObject* parent, const char* path, int typeId)
{
    return parent != nullptr ? static_cast<T*>(parent->GetObjectFromPath(path, typeId)) : nullptr;
}

// A missing widget counts as hidden, which lets the layout code test pages that a given screen
// definition may lack.
bool Shown(const UIWidget* widget)
{
    return widget != nullptr && widget->IsVisible();
}

void Show(UIWidget* widget, bool on)
{
    if (widget != nullptr)
        widget->SetVisible(on);
}

bool IsVehicle(const GameObject* object)
{
    return object != nullptr && object->IsKindOf(kGameObjectTypeVehicle);
}

// The vehicle reached by climbing from the object's parent while the parent of the current one is a vehicle.
GameObject* ClimbToVehicle(const GameObject* player)
{
    // An object without a parent is on foot, and the loop below reads the parent directly, so this
    // case has to leave first.
    if (player == nullptr || player->mParent == nullptr)
        return nullptr;
    GameObject* current = player->mParent;
    // The climb stops at the outermost vehicle of an unbroken chain. If the player sits in vehicle
    // A and A is carried by vehicle B, the result is B, not A. Callers that need the player's own
    // seat must compare the result with the player's direct parent, as Refresh does.
    while (IsVehicle(current->mParent))
        current = current->mParent;
    // The direct parent was never tested before the loop, so it may be something other than a
    // vehicle; the test here turns that case into null.
    return IsVehicle(current) ? current : nullptr;
}

Avatar* AsAvatar(GameObject* object)
{
    return object != nullptr && object->IsKindOf(kGameObjectTypeAvatar) ? static_cast<Avatar*>(object)
                                                                        : nullptr;
}

// An object that is null or not an avatar reports no armor, so callers can switch on the result
// without testing the type first.
int32_t ArmorType(GameObject* player)
{
    Avatar* avatar = AsAvatar(player);
    return avatar != nullptr ? avatar->GetArmorType() : Avatar::kArmorNone;
}

} // namespace

HUDActiveItems::HUDActiveItems(HUD* hud) : mHUDController(hud)
{
    // Subscribes by event and not by object, because no player object is known yet. The handler
    // for this event is what later supplies mPlayer.
    if (GameObjectManager* manager = GameObjectManager::Instance())
        manager->StartObservingEvent(this, kEventControlledObjectChanged);
}

HUDActiveItems::~HUDActiveItems()
{
    if (GameObjectManager* manager = GameObjectManager::Instance())
        manager->StopObservingEvent(this, kEventControlledObjectChanged);
    // Runs after the manager subscription is dropped and releases what is tied to the player and
    // the widgets. Detach tests each pointer, so it also works when the bar was never attached or
    // is already detached.
    Detach();
}

HUD* HUDActiveItems::Controller()
{
    // The controller given at construction wins; the global one is a fallback and may be null as
    // well, so callers test the result.
    return mHUDController != nullptr ? mHUDController : GetHUD();
}

EquipmentSlotDisplay* HUDActiveItems::GetSlot(int32_t index) const
{
    return index >= 0 && index < 6 ? mSlots[index].get() : nullptr;
}

UIPoint HUDActiveItems::ScreenSize() const
{
    UIBaseObject* root = mPage != nullptr ? mPage->GetRoot() : nullptr;
    // The root must really be a page before the cast below. Until the bar hangs under one, 800 by
    // 600 stands in, so the layout arithmetic has a usable size.
    if (root == nullptr || !root->IsA(UITypePage))
        return {800, 600};
    return static_cast<UIPage*>(root)->GetSize();
}

bool HUDActiveItems::Attach(UIPage* page)
{
    // Set before anything else because LoadSettings applies the icon setting to the icons window
    // only while this flag is up.
    mArrangeDirty = true;
    if (page == nullptr)
        return true;
    HUDWindow::Attach(page);
    page->AddCallback(this);
    HUD* hud = Controller();

    // From here on the widgets are looked up by path, and each may come back null. The
    // mode-dependent pages start hidden, and ApplyMode or Refresh shows them once the player's
    // state is known.
    mMainPage = FindIn<UIPage>(page, "Main", UITypePage);
    Show(mMainPage, true);
    mVehicleIconToggle = FindIn<UICheckbox>(mMainPage, "ToggleVehicleIcon", UITypeCheckbox);
    if (mVehicleIconToggle != nullptr) {
        mVehicleIconToggle->AddCallback(this);
        mVehicleIconToggle->SetVisible(false);
    }
    // These windows belong to the controller. The bar keeps plain pointers to them so it can size,
    // show and place them along with its own pages, and ForgetWidgets drops the pointers without
    // destroying anything.
    if (hud != nullptr) {
        mVehicleIconsWindow = hud->GetVehicleIcons();
        mShortcutWindow = hud->GetShortcuts();
        mSoldierStatusWindow = hud->GetSoldierStatus();
    }
    mVehicleStatusPage = FindIn<UIPage>(page, "VehicleStatus", UITypePage);
    mVehicleStatusBar = FindIn<UIProgressbar>(mVehicleStatusPage, "Status", UITypeProgressbar);
    Show(mVehicleStatusPage, false);

    mVehiclePage = FindIn<UIPage>(page, "Vehicle", UITypePage);
    mSpeedometerPage = FindIn<UIPage>(mVehiclePage, "Speedometer", UITypePage);
    Show(mSpeedometerPage, true);
    mSpeedText = FindIn<UIText>(mSpeedometerPage, "Speed", UITypeText);
    mForwardIndicator = FindIn<UIImage>(mSpeedometerPage, "ForwardIndicator", UITypeImage);
    mReverseIndicator = FindIn<UIImage>(mSpeedometerPage, "ReverseIndicator", UITypeImage);
    mCruiseMarker = FindIn<UIImage>(mSpeedometerPage, "CruiseMarker", UITypeImage);
    mVehicleStatusInner = FindIn<UIPage>(mVehiclePage, "StatusPage", UITypePage);
    mAfterburnerBar = FindIn<UIProgressbar>(mVehicleStatusInner, "AfterburnerBar", UITypeProgressbar);
    mAfterburnerLabel = FindIn<UIText>(mVehicleStatusInner, "AfterburnerLabel", UITypeText);
    mResourceBar = FindIn<UIProgressbar>(mVehicleStatusInner, "Resource", UITypeProgressbar);
    mResourceLabel = FindIn<UIText>(mVehicleStatusInner, "ResourceLabel", UITypeText);
    mVehicleHealthBar = FindIn<UIProgressbar>(mVehicleStatusInner, "Status", UITypeProgressbar);
    mVehicleHealthLabel = FindIn<UIText>(mVehicleStatusInner, "StatusLabel", UITypeText);
    Show(mVehiclePage, false);

    mStealthPage = FindIn<UIPage>(page, "StealthPage", UITypePage);
    mCloakBar = FindIn<UIProgressbar>(mStealthPage, "Progress", UITypeProgressbar);
    Show(mCloakBar, true);
    mCloakImage = FindIn<UIImage>(mStealthPage, "Image", UITypeImage);
    Show(mStealthPage, false);

    // The altimeter is looked up beside the bar's page, not inside it, and is accepted just when
    // it is a direct child of the same parent. A match found deeper in the tree is discarded, and
    // the altimeter code then does nothing.
    UIBaseObject* parent = page->GetParent();
    mAltimeterPage = parent != nullptr ? FindIn<UIPage>(parent, "Altimeter", UITypePage) : nullptr;
    if (mAltimeterPage != nullptr && mAltimeterPage->GetParent() != parent)
        mAltimeterPage = nullptr;
    Show(mAltimeterPage, false);
    mAltimeterMarker = FindIn<UIImage>(mAltimeterPage, "Marker", UITypeImage);

    mHeavyPage = FindIn<UIPage>(page, "HeavyPage", UITypePage);
    mCapacitorBar = FindIn<UIProgressbar>(mHeavyPage, "Armor", UITypeProgressbar);
    Show(mHeavyPage, false);

    mInventoryPage = FindIn<UIPage>(page, "InventoryPage", UITypePage);
    if (mInventoryPage != nullptr) {
        // The slot displays exist only if the inventory page does. Index i ties mSlots to
        // kSlotRows, which the SlotName values rely on.
        for (int i = 0; i < 6; ++i) {
            mSlots[i] = std::make_unique<EquipmentSlotDisplay>(hud);
            mSlots[i]->Init(mInventoryPage, kSlotRows[i].page, kSlotRows[i].slotIndex, kSlotRows[i].actionId);
        }
        mInventoryPage->SetVisible(false);
    }

    mControlPage = FindIn<UIPage>(page, "Control", UITypePage);
    mManagementButton = FindIn<UIButton>(mControlPage, "Management", UITypeButton);
    if (mManagementButton != nullptr)
        mManagementButton->AddCallback(this);
    Show(mControlPage, true);
    mControlMapPage = FindIn<UIPage>(page, "ControlMap", UITypePage);
    mRadarButton = FindIn<UIButton>(mControlMapPage, "Radar", UITypeButton);
    mChatButton = FindIn<UIButton>(mControlMapPage, "Chat", UITypeButton);
    for (UIButton* button : {mRadarButton, mChatButton})
        if (button != nullptr)
            button->AddCallback(this);
    Show(mControlMapPage, true);

    mUseFullScreen = true;
    mNoAutoPlace = true;
    // Comes after the widget lookups so that the saved settings find the checkbox and the icons
    // window already in place.
    LoadLayout();
    mFocusFollowsPointer = true;
    mEscapeCloses = false;
    return true;
}

void HUDActiveItems::Detach()
{
    // Hiding and callback removal need the widget pointers, so they come before ForgetWidgets
    // clears them. The base class detaches last, once nothing here refers to the widgets.
    if (mPage != nullptr) {
        mPage->SetVisible(false);
        mPage->RemoveCallback(this);
    }
    for (UIWidget* widget : {static_cast<UIWidget*>(mManagementButton), static_cast<UIWidget*>(mRadarButton),
                             static_cast<UIWidget*>(mChatButton), static_cast<UIWidget*>(mVehicleIconToggle)})
        if (widget != nullptr)
            widget->RemoveCallback(this);
    // The player subscriptions must end here, otherwise later object events would go on driving a
    // bar without widgets.
    StopWatchingPlayer();
    ForgetWidgets();
    if (mPage != nullptr)
        HUDWindow::Detach();
}

void HUDActiveItems::ForgetWidgets()
{
    // The slots are the objects owned here. mHeldSlot points into one of them, so it has to be
    // cleared together with them or it would dangle.
    for (auto& slot : mSlots)
        slot.reset();
    mHeldSlot = nullptr;
    mMainPage = nullptr;
    mVehicleIconsWindow = nullptr;
    mVehicleIconToggle = nullptr;
    mVehicleStatusPage = nullptr;
    mVehicleStatusBar = nullptr;
    mVehiclePage = nullptr;
    mSpeedometerPage = nullptr;
    mSpeedText = nullptr;
    mForwardIndicator = mReverseIndicator = mCruiseMarker = nullptr;
    mVehicleStatusInner = nullptr;
    mAfterburnerBar = mResourceBar = mVehicleHealthBar = nullptr;
    mAfterburnerLabel = mResourceLabel = mVehicleHealthLabel = nullptr;
    mAltimeterPage = nullptr;
    mAltimeterMarker = nullptr;
    mInventoryPage = nullptr;
    mHeavyPage = nullptr;
    mCapacitorBar = nullptr;
    mStealthPage = nullptr;
    mCloakBar = nullptr;
    mCloakImage = nullptr;
    mControlPage = nullptr;
    mManagementButton = nullptr;
    mControlMapPage = nullptr;
    mRadarButton = mChatButton = nullptr;
    mShortcutWindow = nullptr;
    mSoldierStatusWindow = nullptr;
}

bool HUDActiveItems::LoadSettings(const std::string& section, IniFile& file)
{
    // The icons default to shown when the file has no entry, which agrees with SaveSettings
    // writing true when the checkbox is missing.
    const bool iconsShown = file.ReadBool(section, "vehicleicon", true);
    if (mVehicleIconToggle != nullptr)
        mVehicleIconToggle->SetChecked(iconsShown);
    // The checkbox is set above before Refresh runs, because ApplyMode reads the checkbox to
    // decide whether the icons window or the bar's own health display is used.
    if (mVehicleIconsWindow != nullptr && mArrangeDirty) {
        mVehicleIconsWindow->SetVisible(iconsShown);
        if (HUD* hud = Controller())
            hud->ShowMouseCursor();
        Refresh();
    }
    // The current value serves as the default, so a file without the entry leaves the bar on the
    // side where it is.
    mBarAtTop = file.ReadBool(section, "bartop", mBarAtTop);
    return true;
}

bool HUDActiveItems::SaveSettings(const std::string& section, IniFile& file)
{
    file.WriteBool(section, "bartop", mBarAtTop);
    file.WriteBool(section, "vehicleicon", mVehicleIconToggle == nullptr || mVehicleIconToggle->IsChecked());
    return true;
}

void HUDActiveItems::OnAreaChanged()
{
    // Layout is called with the mode already in force and would return at once without this flag.
    // The mode is unchanged, but the available width may not be.
    mArrangeDirty = true;
    PlaceVertically();
    Layout(mLayoutMode);
}

void HUDActiveItems::OnWindowRectChanged(UIWidget* widget, const UIRect& /*rect*/)
{
    // Changes to other widgets are ignored, and only the bar's own page decides the docking side.
    if (widget != mPage || mPage == nullptr)
        return;
    mArrangeDirty = true;
    HUDWindow::mLayoutDirty = true;
    // The bar docks to whichever half of the screen holds its middle. On a 600 high screen a 40
    // high bar dropped at y 20 has its middle at 40, below 300, so it goes to the top; dropped at
    // 400 its middle is 420 and it goes to the bottom.
    mBarAtTop = mPage->GetLocation().y + mPage->GetHeight() / 2 < ScreenSize().y / 2;
    PlaceVertically();
    // Called after the bar has its final place, so the controller works from the snapped position
    // and not the dropped one.
    if (HUD* hud = Controller())
        hud->UpdateArea();
}

void HUDActiveItems::OnButtonPressed(UIWidget* widget)
{
    HUD* hud = Controller();
    if (hud == nullptr || widget == nullptr)
        return;
    HUDWindow* window = nullptr;
    if (widget == mManagementButton)
        window = hud->GetSoldierManagement();
    else if (widget == mRadarButton)
        window = hud->GetRadar();
    else if (widget == mChatButton)
        window = hud->GetChat();
    if (window == nullptr)
        return;
    // Each button works as a toggle: a window whose page is visible is minimized, any other is
    // restored. A window without a page counts as not visible.
    window->SetMinimized(window->GetPage() != nullptr && window->GetPage()->IsVisible());
}

void HUDActiveItems::OnCheckboxSet(UIWidget* widget)
{
    if (widget == nullptr || widget != mVehicleIconToggle)
        return;
    // The checkbox changes which widgets take up width even when the mode stays the same, so the
    // next Layout must not be skipped.
    mArrangeDirty = true;
    // The box's state is a setting of the layout file.
    HUDWindow::mLayoutDirty = true;
    const bool checked = mVehicleIconToggle->IsChecked();
    if (mVehicleIconsWindow != nullptr)
        mVehicleIconsWindow->SetVisible(checked);
    if (HUD* hud = Controller())
        hud->ShowMouseCursor();
    Refresh();
}

// Entry point for the object events. The controlled-object event replaces the player, child and
// slot events redraw the slots, and the weapon event touches just the ammunition counts.
void HUDActiveItems::NotifyObjectChanged(const GameObjectEvent& event)
{
    switch (event.id) {
    case kEventControlledObjectChanged:
        SetPlayerObject(event.object);
        break;
    case kEventChildAdded: {
        // The cast holds because the event id says which event type was sent; the same applies to
        // the removal case below.
        GameObject* child = static_cast<const ChildEvent&>(event).child;
        // Children other than weapons get no ammunition watch, but the slots are refreshed for
        // them too.
        if (child != nullptr && child->IsKindOf(kGameObjectTypeWeapon))
            if (GameObjectManager* manager = GameObjectManager::Instance())
                manager->StartObservingObject(this, child, kWeaponChangedEvent);
        RefreshSlots();
        break;
    }
    case kEventSlotChanged:
    case kEventChildSlotChanged:
        RefreshSlots();
        break;
    case kEventChildRemoved: {
        GameObject* child = static_cast<const ChildEvent&>(event).child;
        if (GameObjectManager* manager = GameObjectManager::Instance())
            manager->StopObservingObject(this, child, kWeaponChangedEvent);
        break;
    }
    case kEventObjectDeleted:
        // The deleted object must not stay in mPlayer, since the update methods read through that
        // pointer.
        if (event.object == mPlayer)
            StopWatchingPlayer();
        break;
    case kWeaponChangedEvent:
        UpdateAmmoCounts();
        break;
    default:
        break;
    }
}

void HUDActiveItems::SetPlayerObject(GameObject* object)
{
    // The old player is released while mPlayer still points to it. Assigning the new object first
    // would leave the old subscriptions in place.
    StopWatchingPlayer();
    mPlayer = object;
    // With no object the call ends here: nothing is watched, and the widgets keep the state they
    // had.
    if (object == nullptr)
        return;
    if (GameObjectManager* manager = GameObjectManager::Instance())
        for (int32_t id : kPlayerEvents)
            manager->StartObservingObject(this, object, id);
    mArrangeDirty = true;
    // Goes before the individual updates because it chooses the mode and shows or hides the pages.
    // The speedometer and altimeter updates return early while their pages are hidden.
    Refresh();
    UpdateAltimeter();
    UpdateSpeedometer();
    UpdateVehicleHealth();
    UpdateCapacitor();
    RefreshSlots();
    if (GameObject* vehicle = GetPlayerVehicle(); vehicle != nullptr && mVehicleIconsWindow != nullptr)
        mVehicleIconsWindow->UpdateSeats(vehicle, nullptr);
    UpdateHolsterTexts();
}

void HUDActiveItems::StopWatchingPlayer()
{
    // Uses the same event list as SetPlayerObject, so an id added to kPlayerEvents is both
    // subscribed and released.
    if (mPlayer != nullptr)
        if (GameObjectManager* manager = GameObjectManager::Instance())
            for (int32_t id : kPlayerEvents)
                manager->StopObservingObject(this, mPlayer, id);
    mPlayer = nullptr;
}

GameObject* HUDActiveItems::GetPlayerVehicle() const
{
    return ClimbToVehicle(mPlayer);
}

// Works out the player's situation, stores what ApplyMode needs in mShowSlots, mShowResource and
// mShowAfterburner, then hands a mode to Layout. Call it when the mount, armor or health state
// changes; the update methods cover values that merely move.
void HUDActiveItems::Refresh()
{
    bool mounted = false;
    bool shuttle = false;
    bool driving = false;
    bool heavy = false;
    bool afterburner = false;
    bool altimeter = false;
    mShowResource = false;
    // For a missing or dead player the flags above stay false, while mShowSlots keeps its last
    // value and still takes part in the choice of mode.
    if (mPlayer != nullptr && mPlayer->mHealth > 0.0f) {
        if (GameObject* found = ClimbToVehicle(mPlayer)) {
            mounted = true;
            auto* vehicle = static_cast<Vehicle*>(found);
            // Seat, driver and resource state are read only from the vehicle the player sits in
            // directly. If that vehicle is itself carried by another one, the climb returned the
            // carrier; the player then counts as mounted but not as driving.
            if (found == mPlayer->mParent) {
                // The level arrives in tenths, so 7 fills the bar to 0.7 and anything from 10
                // upward shows as full.
                if (vehicle->GetVehicleKind() == kVehicleKindAnt) {
                    mShowResource = true;
                    if (mResourceBar != nullptr)
                        mResourceBar->SetProgress(std::clamp(
                            static_cast<float>(vehicle->GetResourceLevelTenths()) * 0.1f, 0.0f, 1.0f));
                }
                const auto* seat = vehicle->GetSeatRecordForChild(mPlayer);
                // A mounted player sees the slot bar only if the seat has a record with entries.
                // This separates the gunner mode from the riding mode further down.
                mShowSlots = seat != nullptr && !seat->empty();
                if (vehicle->GetVehicleKind() == kVehicleKindOrbitalShuttle) {
                    shuttle = true;
                } else if (vehicle->IsDriver(mPlayer) && vehicle->GetVehicleKind() != kVehicleKindDropPod) {
                    driving = true;
                    // The altimeter is for the driver of a flying vehicle; passengers leave the
                    // flag false.
                    altimeter = vehicle->IsKindOf(kGameObjectTypeFlightVehicle);
                    afterburner =
                        vehicle->mClientObject != nullptr && vehicle->mClientObject->HasAfterburner();
                }
            }
        } else {
            mShowSlots = true;
            if (ArmorType(mPlayer) == Avatar::kArmorHeavy) {
                heavy = true;
                UpdateCapacitor();
            }
        }
    }
    if (mPlayer != nullptr) {
        // The stealth page needs stealth armor, and when mounted also a vehicle that can cloak. A
        // player in stealth armor inside a vehicle that cannot cloak loses the page.
        bool cloakable = ArmorType(mPlayer) == Avatar::kArmorStealth;
        if (GameObject* vehicle = ClimbToVehicle(mPlayer); vehicle != nullptr && !vehicle->CanCloak())
            cloakable = false;
        SetCloaking(mPlayer->IsCloaking());
        SetStealthPageVisible(cloakable);
    }
    mShowAfterburner = afterburner;
    Show(mAltimeterPage, altimeter);
    // Must precede Layout, because ApplyMode adds up the widths of the slot pages that are visible
    // at that moment.
    RefreshSlots();
    mArrangeDirty = true;

    // The order of the tests is the priority. A shuttle passenger gets no mode, a driver gets the
    // driving mode even if the seat has weapons, and only then do the slots decide. A mounted
    // player with slots becomes gunner, one without becomes riding.
    int32_t mode = kModeNone;
    if (shuttle)
        mode = kModeNone;
    else if (driving)
        mode = kModeDriving;
    else if (mShowSlots)
        mode = mounted ? kModeGunner : heavy ? kModeHeavy : kModeOnFoot;
    else
        mode = mounted ? kModeRiding : heavy ? kModeHeavy : kModeNone;
    Layout(mode);
}

void HUDActiveItems::SetStealthPageVisible(bool visible)
{
    // Returning when nothing changes is what ends the mutual calls: Refresh calls this method,
    // which calls Refresh again after a change, and the inner call then finds the page already in
    // the wanted state.
    if (mStealthPage == nullptr || mStealthPage->IsVisible() == visible)
        return;
    mArrangeDirty = true;
    mStealthPage->SetVisible(visible);
    Refresh();
}

// Hides all slot pages, shows those that fit the player's armor or mount, and then marks the held
// one. It does not place the pages; positions and the width of the inventory page come from
// ApplyMode.
void HUDActiveItems::RefreshSlots()
{
    if (mInventoryPage == nullptr)
        return;
    for (auto& slot : mSlots)
        if (slot != nullptr && slot->mPage != nullptr)
            slot->mPage->SetVisible(false);
    auto showAndRefresh = [this](int index) {
        EquipmentSlotDisplay* slot = mSlots[index].get();
        if (slot == nullptr || slot->mPage == nullptr)
            return;
        slot->mPage->SetVisible(true);
        slot->Refresh(mPlayer);
    };
    // Any parent, vehicle or not, switches to the single vehicle slot, and the armor no longer
    // matters.
    if (mPlayer != nullptr && mPlayer->mParent != nullptr) {
        showAndRefresh(kSlotVehicle);
    } else {
        // The armor decides how many holsters are offered: medium shows five slots, lite four,
        // standard issue three and stealth two. Other armor, and a missing player, get the first
        // slot alone.
        switch (mPlayer != nullptr ? ArmorType(mPlayer) : Avatar::kArmorNone) {
        case Avatar::kArmorMedium:
            for (int index : {kSlot4, kSlot3, kSlot2, kSlot1, kSlot5})
                showAndRefresh(index);
            break;
        case Avatar::kArmorLite:
            for (int index : {kSlot3, kSlot2, kSlot1, kSlot5})
                showAndRefresh(index);
            break;
        case Avatar::kArmorStandardIssue:
            for (int index : {kSlot2, kSlot1, kSlot5})
                showAndRefresh(index);
            break;
        case Avatar::kArmorStealth:
            for (int index : {kSlot1, kSlot5})
                showAndRefresh(index);
            break;
        default:
            showAndRefresh(kSlot1);
            break;
        }
    }
    // Comes last because the highlight belongs on a slot that has just been shown and refreshed.
    SelectHeldSlot();
}

void HUDActiveItems::SelectHeldSlot()
{
    // The old highlight is removed before the early returns below, so an empty hand or a lost
    // player leaves no slot marked.
    if (mHeldSlot != nullptr) {
        mHeldSlot->SetHighlighted(false);
        mHeldSlot->Refresh(mPlayer);
    }
    mHeldSlot = nullptr;
    HUD* hud = Controller();
    if (mPlayer == nullptr || hud == nullptr)
        return;
    GameObject* held = hud->GetHeldObject();
    if (held == nullptr)
        return;
    if (mPlayer->mParent != nullptr) {
        mHeldSlot = mSlots[kSlotVehicle].get();
    } else {
        const int32_t index = static_cast<int32_t>(held->mSlotIndex);
        // Matches by holster number, not by position: an object with slot index 2 finds the page
        // "Slot2", one with index 1 finds "Slot3". The fifth slot is not searched, so an object
        // held from it leaves nothing highlighted.
        for (int slot : {kSlot1, kSlot2, kSlot3, kSlot4})
            if (mSlots[slot] != nullptr && mSlots[slot]->mSlotIndex == index)
                mHeldSlot = mSlots[slot].get();
    }
    if (mHeldSlot != nullptr) {
        mHeldSlot->SetHighlighted(true);
        mHeldSlot->Refresh(mPlayer);
    }
}

void HUDActiveItems::UpdateAmmoCounts()
{
    for (auto& slot : mSlots)
        if (slot != nullptr)
            slot->UpdateAmmoCount(mPlayer);
}

void HUDActiveItems::UpdateReserveAmmo()
{
    for (auto& slot : mSlots)
        if (slot != nullptr)
            slot->UpdateReserveAmmo(mPlayer);
}

void HUDActiveItems::UpdateHeldAmmoIcon()
{
    HUD* hud = Controller();
    GameObject* held = hud != nullptr ? hud->GetHeldObject() : nullptr;
    if (held == nullptr || !held->IsKindOf(kGameObjectTypeWeapon) || mHeldSlot == nullptr)
        return;
    const auto* weapon = static_cast<const Weapon*>(held);
    // The icon is left untouched for weapons whose properties carry this flag and for those whose
    // client side hides the ammunition.
    if (weapon->mWeaponProperties->HasWeaponFlag(0x1) ||
        (weapon->mClientObject != nullptr && weapon->mClientObject->AsWeapon() != nullptr &&
         weapon->mClientObject->AsWeapon()->HidesAmmo()))
        return;
    mHeldSlot->UpdateAmmoIcon(mPlayer);
}

void HUDActiveItems::UpdateHeldFireModes()
{
    HUD* hud = Controller();
    GameObject* held = hud != nullptr ? hud->GetHeldObject() : nullptr;
    if (held != nullptr && held->IsKindOf(kGameObjectTypeWeapon) && mHeldSlot != nullptr)
        mHeldSlot->UpdateFireModeColours(mPlayer);
}

void HUDActiveItems::UpdateVehicleIcons(GameObject* removedChild)
{
    // Gives the icons window the outermost vehicle. The removed child is passed through so that
    // the seat update can take it into account; SetPlayerObject passes null for the same argument.
    GameObject* vehicle = GetPlayerVehicle();
    if (mVehicleIconsWindow != nullptr && vehicle != nullptr)
        mVehicleIconsWindow->UpdateSeats(vehicle, removedChild);
}

void HUDActiveItems::UpdateHolsterTexts()
{
    // The vehicle slot is left out, since its row has no holster.
    for (int slot : {kSlot1, kSlot2, kSlot3, kSlot4, kSlot5})
        if (mSlots[slot] != nullptr)
            mSlots[slot]->UpdateHolsterText();
}

void HUDActiveItems::SetResourceLevel(float fraction)
{
    if (mResourceBar != nullptr)
        mResourceBar->SetProgress(std::clamp(fraction, 0.0f, 1.0f));
}

void HUDActiveItems::UpdateCapacitor()
{
    Avatar* avatar = AsAvatar(mPlayer);
    if (avatar == nullptr || avatar->mArmor == nullptr || mCapacitorBar == nullptr)
        return;
    const float maximum = avatar->mArmor->GetCapacitorMax();
    // A maximum of zero would divide by zero, so the bar then keeps its last value. Otherwise 30
    // of 120 gives 0.25.
    if (maximum > 0.0f)
        mCapacitorBar->SetProgress(avatar->mCapacitor / maximum);
}

void HUDActiveItems::SetCloaking(bool on)
{
    // Changing the cloak state restarts the bar from empty; SetCloakProgress then fills it step by
    // step.
    mCloaking = on;
    if (mCloakBar != nullptr)
        mCloakBar->SetProgress(0.0f);
    Show(mCloakImage, on);
}

void HUDActiveItems::SetCloakProgress(float fraction)
{
    if (mCloakBar == nullptr)
        return;
    mCloakBar->SetProgress(std::clamp(fraction, 0.0f, 1.0f));
    mCloakBar->SetVisible(true);
}

void HUDActiveItems::UpdateSpeedometer()
{
    // Skips the work while the page is hidden or the player is on foot. The readings come from the
    // direct parent, not from the outermost vehicle that GetPlayerVehicle returns.
    if (!Shown(mSpeedometerPage) || mPlayer == nullptr || mPlayer->mParent == nullptr)
        return;
    GameObject* parent = mPlayer->mParent;
    ClientGameObject* client = parent->mClientObject;
    if (client == nullptr)
        return;
    float speed = 0.0f;
    float top = 0.0f;
    // Flying vehicles show the signed speed along their nose, and their top speed is converted
    // from kilometres per hour: 200 becomes about 55.6 metres per second. Others use the length of
    // the velocity vector, which is never negative, so their direction has to be read separately
    // below.
    if (parent->IsKindOf(kGameObjectTypeFlightVehicle)) {
        speed = client->GetForwardSpeed();
        top = client->GetFlightTopSpeed() * kKphToMetresPerSecond;
    } else {
        Vector3d velocity;
        client->GetVelocity(velocity);
        speed = std::sqrt(velocity.x * velocity.x + velocity.y * velocity.y + velocity.z * velocity.z);
        if (IsVehicle(parent))
            top = static_cast<Vehicle*>(parent)->GetMaxForwardSpeed();
    }
    bool forward = false;
    bool reverse = false;
    bool cruise = false;
    if (mSpeedText != nullptr) {
        // Share of the top speed, rounded: 5 of 20 metres per second gives 25. An unknown top
        // speed of zero gives 0 instead of a division by zero.
        int32_t percent = top != 0.0f ? static_cast<int32_t>(std::lround(100.0f / top * speed)) : 0;
        // The small negative threshold keeps a vehicle that stands still or drifts slightly
        // backward on the forward indicator, so the two indicators do not flicker around zero.
        if (client->GetForwardSpeed() >= -0.5f) {
            forward = true;
            cruise = (client->GetDriveFlags() & kDriveFlagCruise) != 0;
        } else {
            reverse = true;
            percent = -percent;
        }
        // The tooltip is rebuilt just when the speed differs from the last one shown, which spares
        // formatting while the vehicle moves evenly or stands.
        if (speed != mLastSpeed) {
            mLastSpeed = speed;
            mSpeedometerPage->SetLocalTooltip(FormatTypedText(u"%3d%%", {percent}, kHintTextUnits));
        }
        // The speed is in metres per second, so 20 reads as 72 KPH.
        const UIString text =
            FormatTypedText(u"%d KPH", {static_cast<int32_t>(std::lround(speed * 3.6f))}, kHintTextUnits);
        if (text != mSpeedText->GetLocalText())
            mSpeedText->SetLocalText(text);
        mSpeedText->SetVisible(true);
    }
    if (Shown(mAfterburnerBar) && parent->IsKindOf(kGameObjectTypeFlightVehicle))
        mAfterburnerBar->SetProgress(client->GetAfterburnerFraction());
    // The three markers are set on each pass, so the ones that no longer apply disappear. Without
    // a speed text none of the flags is raised and all three are hidden.
    Show(mForwardIndicator, forward);
    Show(mReverseIndicator, reverse);
    Show(mCruiseMarker, cruise);
}

void HUDActiveItems::UpdateAltimeter()
{
    if (!Shown(mAltimeterPage) || mPlayer == nullptr)
        return;
    float height = 0.0f;
    // Used when the player is in no flying vehicle with a client object. Together with a height of
    // zero it puts the marker at its ground position.
    float ceiling = 500.0f;
    GameObject* vehicle = ClimbToVehicle(mPlayer);
    if (vehicle != nullptr && vehicle->mClientObject != nullptr &&
        vehicle->IsKindOf(kGameObjectTypeFlightVehicle)) {
        height = static_cast<float>(vehicle->GetPosition().z);
        ceiling = vehicle->mClientObject->GetFlightMaxHeight();
        if (height != mLastAltitude) {
            mLastAltitude = height;
            mAltimeterPage->SetLocalTooltip(FormatTypedText(u"%.1f m", {height}, kHintTextUnits));
        }
    }
    if (mAltimeterMarker == nullptr)
        return;
    const int32_t markerHeight = mAltimeterMarker->GetHeight();
    // The marker is placed by its top edge, so its travel is the page height less its own height.
    const float range = static_cast<float>(mAltimeterPage->GetHeight() - markerHeight);
    // Screen y grows downward, so a greater height gives a smaller y. With a page of 100, a marker
    // of 10 and 250 metres under a ceiling of 500, range is 90, y is 45, and half the marker
    // height brings it to 40. The clamp below holds the marker on the page above the ceiling or
    // below zero.
    float y = ceiling != 0.0f ? range - range * (height / ceiling) : range;
    y = std::round(y - static_cast<float>(markerHeight) * 0.5f);
    y = std::max(std::min(y, range), 0.0f);
    mAltimeterMarker->SetLocation(mAltimeterMarker->GetLocation().x, static_cast<int32_t>(y));
}

void HUDActiveItems::UpdateVehicleHealth()
{
    GameObject* vehicle = ClimbToVehicle(mPlayer);
    if (vehicle == nullptr)
        return;
    // An object without a maximum health shows an empty bar rather than dividing by zero.
    const float fraction = vehicle->mMaxHealth != 0.0f ? vehicle->mHealth / vehicle->mMaxHealth : 0.0f;
    // Health goes to one display at a time: the icons window if visible, else the status page used
    // when riding, else the bar inside the driver's page. ApplyMode decides which of them is
    // shown, so this order has to agree with it.
    if (mVehicleIconsWindow != nullptr && Shown(mVehicleIconsWindow->GetPage()))
        mVehicleIconsWindow->SetBarFraction(fraction);
    else if (Shown(mVehicleStatusPage)) {
        if (mVehicleStatusBar != nullptr)
            mVehicleStatusBar->SetProgress(fraction);
    } else if (mVehicleHealthBar != nullptr) {
        mVehicleHealthBar->SetProgress(fraction);
    }
}

void HUDActiveItems::Layout(int32_t mode)
{
    // Repeated calls with an unchanged mode cost nothing unless something marked the arrangement
    // dirty. Code that alters a width or a visibility must therefore set mArrangeDirty first.
    if (mode == mLayoutMode && !mArrangeDirty)
        return;
    if (mPage == nullptr)
        return;
    // Cleared before the work starts, so a change that marks the bar dirty while the pages are
    // being resized is kept for the next call.
    mArrangeDirty = false;
    mLayoutMode = mode;
    // The three steps depend on each other: ApplyMode shows the pages at full size and sums their
    // widths, Compress shrinks some if the sum exceeds the screen, and Arrange spreads the spare
    // width between them.
    int32_t total = ApplyMode(mode);
    const UIPoint screen = ScreenSize();
    if (total > screen.x)
        total = Compress(total, screen.x);
    Arrange(total, screen.x);
}

// Shows, hides and sizes the parts for the mode and returns their summed width. A part that is
// made visible here must also be added to the total, or Arrange would hand out space that is
// already taken.
int32_t HUDActiveItems::ApplyMode(int32_t mode)
{
    const bool driving = mode == kModeDriving;
    const bool riding = mode == kModeGunner || mode == kModeRiding;
    int32_t total = 0;
    // A missing checkbox counts as icons wanted. toggleUnchecked below needs an existing, cleared
    // checkbox, so exactly one of the two is true, and health appears either in the icons window
    // or in the bar's own displays.
    const bool iconsWanted = mVehicleIconToggle == nullptr || mVehicleIconToggle->IsChecked();
    if (iconsWanted && mVehicleIconsWindow != nullptr) {
        GameObject* vehicle = GetPlayerVehicle();
        if (vehicle != nullptr) {
            mVehicleIconsWindow->ShowVehiclePage(vehicle->GetClassName());
            mVehicleIconsWindow->SetVisible(true);
        } else {
            mVehicleIconsWindow->SetVisible(false);
        }
    }
    const bool toggleUnchecked = mVehicleIconToggle != nullptr && !mVehicleIconToggle->IsChecked();
    if (mVehicleIconToggle != nullptr) {
        mVehicleIconToggle->SetVisible(driving || riding);
        if (driving || riding)
            total += mVehicleIconToggle->GetWidth();
    }
    if (mControlMapPage != nullptr) {
        mControlMapPage->SetVisible(true);
        total += mControlMapPage->GetWidth();
    }
    if (mVehiclePage != nullptr) {
        mVehiclePage->SetVisible(driving);
        if (driving && mVehicleStatusInner != nullptr) {
            Show(mAfterburnerBar, mShowAfterburner);
            Show(mAfterburnerLabel, mShowAfterburner);
            Show(mResourceBar, mShowResource);
            Show(mResourceLabel, mShowResource);
            Show(mVehicleHealthBar, toggleUnchecked);
            Show(mVehicleHealthLabel, toggleUnchecked);
            // Number of readouts in the driver's inner page. With none, the inner page is hidden
            // and the vehicle page falls back to its minimum size; with one or more, both take
            // their maximum size.
            const int count = int(mShowAfterburner) + int(mShowResource) + int(toggleUnchecked);
            if (count == 0) {
                mVehicleStatusInner->SetVisible(false);
                mVehiclePage->SetSize(mVehiclePage->GetMinimumSize());
            } else {
                mVehicleStatusInner->SetVisible(true);
                mVehicleStatusInner->SetSize(mVehicleStatusInner->GetMaximumSize());
                mVehiclePage->SetSize(mVehiclePage->GetMaximumSize());
            }
        }
        if (driving)
            total += mVehiclePage->GetWidth();
    }
    if (mVehicleStatusPage != nullptr) {
        const bool shown = riding && toggleUnchecked;
        mVehicleStatusPage->SetVisible(shown);
        if (shown) {
            // Restores the full size that an earlier Compress may have reduced. Compress also
            // counts on the page being at its maximum when it works out the saving.
            mVehicleStatusPage->SetSize(mVehicleStatusPage->GetMaximumSize());
            total += mVehicleStatusPage->GetWidth();
        }
    }
    if (mHeavyPage != nullptr) {
        const bool shown = mode == kModeHeavy && mPlayer != nullptr && mPlayer->mEmpire != 0;
        mHeavyPage->SetVisible(shown);
        if (shown)
            total += mHeavyPage->GetWidth();
    }
    // The mode does not control this page; SetStealthPageVisible does. Here only its width is
    // counted.
    if (Shown(mStealthPage))
        total += mStealthPage->GetWidth();
    if (mSoldierStatusWindow != nullptr) {
        mSoldierStatusWindow->SetVisible(true);
        if (UIPage* page = mSoldierStatusWindow->GetPage()) {
            // Back to full size on each pass for the same reason as the vehicle status page.
            // Packing must follow the resize, and the width is read after both.
            page->SetSize(page->GetMaximumSize());
            page->Pack();
            mSoldierStatusWindow->ApplyLayoutPosition();
            total += page->GetWidth();
        }
    }
    if (mShortcutWindow != nullptr) {
        mShortcutWindow->SetVisible(true);
        if (UIPage* page = mShortcutWindow->GetPage())
            total += page->GetWidth();
    }
    if (mInventoryPage != nullptr) {
        mInventoryPage->SetVisible(mShowSlots);
        if (mShowSlots) {
            // The visible slots are set side by side without gaps, in array order. Hidden ones
            // take no room, so the armor decides the width.
            int32_t x = 0;
            for (auto& slot : mSlots) {
                if (slot == nullptr || !Shown(slot->mPage))
                    continue;
                slot->mPage->SetLocation(x, 0);
                x += slot->mPage->GetWidth();
            }
            const UIPoint minimum = mInventoryPage->GetMinimumSize();
            // The page's minimum width is the frame around the slots: a minimum of 10 and two
            // slots of 60 give 130.
            mInventoryPage->SetSize(UIPoint{minimum.x + x, minimum.y});
            total += mInventoryPage->GetWidth();
        }
    }
    if (mControlPage != nullptr) {
        mControlPage->SetVisible(true);
        total += mControlPage->GetWidth();
    }
    return total;
}

// Shrinks parts one after another until the total fits: first the driver's page, then the vehicle
// status page, then the soldier status. Each step runs only if the ones before were not enough.
// The result may still exceed the width, and Arrange then moves nothing.
int32_t HUDActiveItems::Compress(int32_t total, int32_t available)
{
    if (total > available && Shown(mVehiclePage) && Shown(mVehicleStatusInner)) {
        const int32_t before = mVehiclePage->GetWidth();
        mVehicleStatusInner->SetSize(mVehicleStatusInner->GetMinimumSize());
        const UIPoint minimum = mVehiclePage->GetMinimumSize();
        mVehiclePage->SetSize(UIPoint{minimum.x + mVehicleStatusInner->GetMinimumSize().x, minimum.y});
        // The saving is measured from the actual widths before and after, since the new width is
        // the sum of two minimum widths: 80 and 40 make a page of 120, and from 200 that saves 80.
        total -= before - mVehiclePage->GetWidth();
    }
    if (total > available && Shown(mVehicleStatusPage)) {
        mVehicleStatusPage->SetSize(mVehicleStatusPage->GetMinimumSize());
        // Relies on ApplyMode having set the page to its maximum. A minimum of 60 against a
        // maximum of 100 lowers the total by 40.
        total += mVehicleStatusPage->GetMinimumSize().x - mVehicleStatusPage->GetMaximumSize().x;
    }
    UIPage* status = mSoldierStatusWindow != nullptr ? mSoldierStatusWindow->GetPage() : nullptr;
    if (total > available && Shown(status)) {
        status->SetSize(status->GetMinimumSize());
        status->Pack();
        mSoldierStatusWindow->ApplyLayoutPosition();
        total += status->GetMinimumSize().x - status->GetMaximumSize().x;
    }
    return total;
}

void HUDActiveItems::Arrange(int32_t total, int32_t available)
{
    // Keeps at least 4 units spare for the margins. On a width of 1000 a total of 996 is still
    // arranged, while 997 leaves the parts where they were.
    if (available - total - 4 < 0)
        return;
    UIPage* status = mSoldierStatusWindow != nullptr ? mSoldierStatusWindow->GetPage() : nullptr;
    UIPage* shortcuts = mShortcutWindow != nullptr ? mShortcutWindow->GetPage() : nullptr;
    int count = 0;
    // Parts that have a gap of their own. The stealth page and the checkbox are missing here
    // because they are tucked in next to a neighbour. The control page is counted but not moved
    // below.
    for (UIWidget* widget : {static_cast<UIWidget*>(mControlMapPage), static_cast<UIWidget*>(status),
                             static_cast<UIWidget*>(mVehiclePage), static_cast<UIWidget*>(mVehicleStatusPage),
                             static_cast<UIWidget*>(mHeavyPage), static_cast<UIWidget*>(shortcuts),
                             static_cast<UIWidget*>(mInventoryPage), static_cast<UIWidget*>(mControlPage)})
        count += Shown(widget) ? 1 : 0;
    // With fewer than two parts there is nothing to spread, and the division below would have a
    // divisor of zero or less.
    if (count < 2)
        return;
    // The spare width is split evenly between neighbours: 1000 available, 700 used and four parts
    // give a gap of 100. Integer division drops the remainder.
    const int32_t gap = (available - total) / (count - 1);
    int32_t x = 2;
    if (Shown(mControlMapPage)) {
        mControlMapPage->SetLocation(2, mControlMapPage->GetLocation().y);
        // Continuing that example, a map page 100 wide puts the next part at 202.
        x = mControlMapPage->GetWidth() + gap + 2;
    }
    if (Shown(status)) {
        status->SetLocation(x, 5);
        mSoldierStatusWindow->UpdateAlignment();
        x += gap + status->GetWidth();
    }
    if (Shown(mStealthPage)) {
        // Takes back the gap already added after the previous part, so the stealth page sits next
        // to it. With x at 402 and a gap of 100 it lands at 300. If that would run off the left
        // edge, it starts at 2.
        x = x - gap - 4 >= 0 ? x - gap - 2 : 2;
        mStealthPage->SetLocation(x, 5);
        x += gap + mStealthPage->GetWidth();
    }
    if (Shown(mVehicleIconToggle)) {
        mVehicleIconToggle->SetLocation(x, 5);
        // Followed by a fixed 2 instead of the gap, which keeps the checkbox beside the vehicle
        // part it belongs to.
        x += mVehicleIconToggle->GetWidth() + 2;
    }
    for (UIWidget* widget : {static_cast<UIWidget*>(mVehiclePage), static_cast<UIWidget*>(mVehicleStatusPage),
                             static_cast<UIWidget*>(mHeavyPage), static_cast<UIWidget*>(shortcuts),
                             static_cast<UIWidget*>(mInventoryPage)}) {
        if (!Shown(widget))
            continue;
        widget->SetLocation(x, 5);
        // The shortcut page belongs to another window, which has to refresh its alignment after
        // being moved, as the soldier status window did above.
        if (widget == shortcuts)
            mShortcutWindow->UpdateAlignment();
        x += gap + widget->GetWidth();
    }
}

void HUDActiveItems::PlaceVertically()
{
    if (mPage == nullptr)
        return;
    // These defaults describe a missing or hidden squad list: with a height of zero it shifts the
    // bar on neither side.
    bool listAtTop = true;
    int32_t listHeight = 0;
    HUD* hud = Controller();
    HUDSquadList* list = hud != nullptr ? hud->GetSquadList() : nullptr;
    if (list != nullptr && Shown(list->GetPage())) {
        listAtTop = list->IsDockedTop();
        listHeight = list->GetPage()->GetHeight();
    }
    int32_t y = 0;
    // The bar gives way to the squad list just when both are docked to the same edge. On a 600
    // high screen a 40 high bar at the bottom sits at 560, or at 540 above a list 20 high that is
    // docked there too.
    if (mBarAtTop)
        y = listAtTop ? listHeight : 0;
    else
        y = ScreenSize().y - mPage->GetHeight() - (listAtTop ? 0 : listHeight);
    mPage->SetLocation(0, y);
}
