// The HUD's button bar.
#include "vlclient/hud/HUDSoldierManagement.h"

#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectEvent.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/GameObjectTypes.h"
#include "ui/core/UIManager.h"
#include "ui/core/UIPage.h"
#include "ui/core/UITypeIds.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIImage.h"
#include "utils/IniFile.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/shell/VorlaneUI.h"
#include "vlclient/social/OutfitManager.h"
#include "vlclient/terminals/FlashOpacityEffector.h"
#include "vlclient/terminals/HUDObjectPane.h"

#include <initializer_list>

namespace {

// The avatar events the bar follows.
constexpr int32_t kAvatarEvents[] = {kEventControlledVehicleChanged, kEventObjectDeleted};
// A new button pulses this many times, over a period of a second.
constexpr int32_t kFlashCount = 12;
constexpr float kFlashPeriod = 1.0f;

// The cast is unchecked, so typeId must be the id that belongs to T. A path that yields null stays
// null, and the callers have to test for it.
template <class T> T* FindIn(UIPage* page, const char* path, int typeId)
{
    return static_cast<T*>(page->GetObjectFromPath(path, typeId));
}

// Null for a null object and for any object that is not an avatar, so callers need one test for
// both cases.
Avatar* AsAvatar(GameObject* object)
{
    return object != nullptr && object->IsKindOf(kGameObjectTypeAvatar) ? static_cast<Avatar*>(object)
                                                                        : nullptr;
}

} // namespace

HUDSoldierManagement::~HUDSoldierManagement()
{
    // The flashes go first, while the widget pointers can still be used to put the opacities back.
    // After a Detach those pointers are null and this does nothing. SetPlayer(nullptr) then ends
    // the observation of the avatar, which Detach leaves running.
    StopAllFlashes();
    SetPlayer(nullptr);
    if (mObservingAll) {
        if (GameObjectManager* manager = GameObjectManager::Instance())
            manager->StopObservingEvent(this, kEventControlledObjectChanged);
    }
}

HUD* HUDSoldierManagement::Owner()
{
    return mOwner != nullptr ? mOwner : GetHUD();
}

// Null as soon as one link of the chain is missing; RefreshStatsButton treats that as no outfit
// rights and disables the button.
OutfitManager* HUDSoldierManagement::GetOutfitManager()
{
    VorlaneUI* ui = VorlaneUI::Get();
    VorlaneGame* game = ui != nullptr ? ui->GetGame() : nullptr;
    return game != nullptr ? game->GetOutfitManager() : nullptr;
}

bool HUDSoldierManagement::Attach(UIPage* page)
{
    // A null page counts as success and changes nothing, not even the observation.
    if (page == nullptr)
        return true;
    HUDWindow::Attach(page);
    mBarPage = page;
    page->SetProperty("WantsInput", u"true");
    // The flag keeps a second Attach from registering the observer twice; Detach and the
    // destructor stop the observation only while it is set.
    if (GameObjectManager* manager = GameObjectManager::Instance(); manager != nullptr && !mObservingAll) {
        manager->StartObservingEvent(this, kEventControlledObjectChanged);
        mObservingAll = true;
    }
    // The two arrays run in parallel: names[i] is looked up for the member buttons[i] points to,
    // so an entry added to or moved in one must be changed in the other. A button the page lacks
    // stays null, which the other methods allow for.
    UIButton** buttons[] = {&mInventoryButton, &mCharacterButton, &mPlayerButton,
                            &mMapButton,       &mVehicleButton,   &mStatsButton};
    const char* names[] = {"button_inventory", "button_character", "button_player",
                           "button_map",       "button_vehicle",   "button_stats"};
    for (size_t i = 0; i < std::size(names); ++i) {
        *buttons[i] = FindIn<UIButton>(page, names[i], UITypeButton);
        if (*buttons[i] != nullptr)
            (*buttons[i])->AddCallback(this);
    }
    mVehicleGlow = FindIn<UIImage>(page, "button_vehicle_background", UITypeImage);
    mStatsGlow = FindIn<UIImage>(page, "button_stats_background", UITypeImage);
    mEscapeCloses = false;
    RefreshStatsButton();
    // The page is shown before the layout is loaded, so that the minimized flag applied by
    // LoadSettings has the last word on visibility.
    page->SetVisible(true);
    mNoAutoPlace = true;
    LoadLayout();
    return true;
}

void HUDSoldierManagement::Detach()
{
    // The order matters: SaveSettings reads the page's visibility and StopAllFlashes walks the
    // widget members, so both must run before ForgetWidgets clears those pointers.
    SaveLayout();
    StopAllFlashes();
    if (mObservingAll) {
        if (GameObjectManager* manager = GameObjectManager::Instance())
            manager->StopObservingEvent(this, kEventControlledObjectChanged);
        mObservingAll = false;
    }
    ForgetWidgets();
    HUDWindow::Detach();
}

void HUDSoldierManagement::ForgetWidgets()
{
    for (UIButton* button :
         {mInventoryButton, mCharacterButton, mPlayerButton, mMapButton, mVehicleButton, mStatsButton})
        if (button != nullptr)
            button->RemoveCallback(this);
    mInventoryButton = mCharacterButton = mPlayerButton = mMapButton = mVehicleButton = mStatsButton =
        nullptr;
    mVehicleGlow = mStatsGlow = nullptr;
    mBarPage = nullptr;
}

void HUDSoldierManagement::OnHide(UIWidget* widget)
{
    HUDWindow::OnHide(widget);
    // Hides of other widgets are ignored. When the bar itself goes, stopping the flashes puts the
    // opacities back, so it does not reappear with a button caught in mid-pulse.
    if (widget != nullptr && widget == mBarPage)
        StopAllFlashes();
}

bool HUDSoldierManagement::LoadSettings(const std::string& /*section*/, IniFile& /*file*/)
{
    // LoadLayout has just read the minimised flag.
    SetVisible(!mMinimized);
    return true;
}

bool HUDSoldierManagement::SaveSettings(const std::string& section, IniFile& file)
{
    // A bar without a page is written as minimized, so saving after ForgetWidgets would store true
    // even for a bar that was showing.
    file.WriteBool(section, "minimized", mBarPage == nullptr || !mBarPage->IsVisible());
    return true;
}

// A controlled object that is not an avatar leaves mPlayer null. The previous pointer is kept
// until the end because the observation of kAvatarEvents is moved from it to the new avatar.
void HUDSoldierManagement::SetPlayer(GameObject* player)
{
    GameObject* previous = mPlayer;
    mPlayer = AsAvatar(player);
    if (GameObjectManager* manager = GameObjectManager::Instance())
        manager->MoveObjectObservation(this, previous, mPlayer, kAvatarEvents);
}

void HUDSoldierManagement::NotifyObjectChanged(const GameObjectEvent& event)
{
    switch (event.id) {
    case kEventControlledObjectChanged:
        SetPlayer(event.object);
        if (mPlayer != nullptr)
            RefreshVehicleButton();
        break;
    case kEventObjectDeleted:
        // Dropping the player here keeps mPlayer from pointing at a deleted object; deletions of
        // other objects are ignored.
        if (event.object != nullptr && event.object == mPlayer)
            SetPlayer(nullptr);
        break;
    case kEventControlledVehicleChanged:
        if (event.object != nullptr && event.object == mPlayer)
            RefreshVehicleButton();
        break;
    default:
        break;
    }
}

void HUDSoldierManagement::RefreshVehicleButton()
{
    Avatar* avatar = AsAvatar(mPlayer);
    if (mVehicleButton == nullptr || avatar == nullptr)
        return;
    GameObject* vehicle = avatar->GetControlledVehicle();
    if (vehicle != nullptr) {
        mVehicleButton->SetEnabled(true);
        // Only a change of guid flashes. Leaving vehicle 5 and entering it again enables the
        // button quietly, while entering vehicle 9 next makes it flash. Without a glow image
        // neither widget flashes, though the button is still enabled.
        if (vehicle->GetGuid() != mLastVehicle && mVehicleGlow != nullptr) {
            StartFlash(mVehicleButton, -1.0f, kFlashPeriod, kFlashCount, true);
            StartFlash(mVehicleGlow, 1.0f, kFlashPeriod, kFlashCount, true);
        }
        mLastVehicle = vehicle->GetGuid();
    } else {
        // mLastVehicle is kept while there is no vehicle; clearing it here would make each return
        // to the same vehicle flash.
        mVehicleButton->SetEnabled(false);
        if (mVehicleGlow != nullptr) {
            StopFlash(mVehicleButton);
            StopFlash(mVehicleGlow);
        }
    }
}

void HUDSoldierManagement::RefreshStatsButton()
{
    if (mStatsButton == nullptr)
        return;
    OutfitManager* outfits = GetOutfitManager();
    // One of the three is enough: membership, an outfit being created, or the right to create one.
    const bool enabled = outfits != nullptr && (outfits->IsOutfitMember() || outfits->IsCreatingOutfit() ||
                                                outfits->CanCreateOutfit());
    // Without this return, every call while the button is enabled would start the flash again; as
    // it is, only the change from disabled to enabled does.
    if (enabled == mStatsButton->IsEnabled())
        return;
    mStatsButton->SetEnabled(enabled);
    if (enabled && mStatsGlow != nullptr) {
        // The button pulses downwards from its colour's alpha and the glow upwards from its own,
        // so one fades as the other lights up.
        StartFlash(mStatsButton, -1.0f, kFlashPeriod, kFlashCount, true);
        StartFlash(mStatsGlow, 1.0f, kFlashPeriod, kFlashCount, true);
    } else if (!enabled) {
        StopFlash(mStatsButton);
        StopFlash(mStatsGlow);
    }
}

FlashOpacityEffector* HUDSoldierManagement::GetFlash(const UIWidget* widget) const
{
    const auto found = mFlashes.find(widget);
    // An entry is removed only by StopFlash, not when the pulses run out, so the effector returned
    // may already have finished.
    return found != mFlashes.end() ? found->second.effector : nullptr;
}

void HUDSoldierManagement::StartFlash(UIWidget* widget, float amplitude, float period, int32_t count,
                                      bool fromColorAlpha)
{
    if (widget == nullptr || period == 0.0f)
        return;
    // An older flash must end first: its entry would otherwise be overwritten and the bar's hold
    // on its effector lost. It also puts the opacity back, so a start read from the opacity is not
    // a mid-pulse value.
    StopFlash(widget);
    // Alpha is scaled from 0-255 to 0-1, so 51 gives 0.2 and 255 gives 1.
    const float start = fromColorAlpha ? widget->GetColor().a / 255.0f : widget->GetOpacity();
    // The third argument is twice the amplitude per period, the distance out and back, and carries
    // the amplitude's sign: with a period of 1, amplitude -1 gives -2 and amplitude 1 gives 2.
    auto* effector = new FlashOpacityEffector(start, amplitude, 2.0f / period * amplitude, count, false);
    // The bar holds the effector while the entry lasts; the UI manager holds it while it runs.
    effector->Attach(nullptr);
    widget->SetOpacity(start);
    mFlashes[widget] = {effector, start};
    UIManager::Instance().ExecuteEffector(effector, widget);
}

void HUDSoldierManagement::StopFlash(UIWidget* widget)
{
    const auto found = mFlashes.find(widget);
    if (found == mFlashes.end())
        return;
    // Copied because erasing the entry invalidates the iterator, and both the start value and the
    // effector are still needed.
    const Flash flash = found->second;
    mFlashes.erase(found);
    widget->SetOpacity(flash.start);
    if (UIManager* manager = UIManager::Existing())
        manager->CancelEffector(flash.effector, widget);
    // The bar's own hold is released last, so the effector is still held while the UI manager
    // cancels it. Without a UI manager this is the only release made here.
    flash.effector->Detach(nullptr);
}

void HUDSoldierManagement::StopAllFlashes()
{
    // Only these four widgets are ever given a flash; one that flashes in future must be added
    // here, or its entry would outlive Detach.
    for (UIWidget* widget :
         std::initializer_list<UIWidget*>{mVehicleButton, mVehicleGlow, mStatsButton, mStatsGlow})
        if (widget != nullptr)
            StopFlash(widget);
}

void HUDSoldierManagement::OnButtonPressed(UIWidget* widget)
{
    HUD* hud = Owner();
    // Without a HUD no button works, not even the map button, which goes through the UI
    // controller.
    if (widget == nullptr || hud == nullptr)
        return;
    // The first three buttons toggle. Closing needs no player, but opening does, so without an
    // avatar a press can still close an open pane. The inventory button closes all panes, not just
    // the inventory.
    if (widget == mInventoryButton) {
        if (hud->IsInventoryOpen())
            hud->CloseAllPanes();
        else if (mPlayer != nullptr)
            hud->OpenInventory(mPlayer);
    } else if (widget == mCharacterButton) {
        if (hud->IsCharacterPaneVisible())
            hud->HideCharacterPane();
        else if (mPlayer != nullptr)
            hud->ShowCharacterPane();
    } else if (widget == mPlayerButton) {
        if (hud->IsPlayerPaneVisible())
            hud->HidePlayerPane();
        else if (mPlayer != nullptr)
            hud->ShowPlayerPane();
    } else if (widget == mMapButton) {
        if (VorlaneUI* ui = VorlaneUI::Get())
            ui->ToggleMapView(false);
    } else if (widget == mVehicleButton) {
        // This button only opens: the pane belongs to the player, not to the vehicle, and a second
        // press repeats the request.
        if (mPlayer != nullptr)
            hud->OpenPane(mPlayer, HUDObjectPane::kVehicleAccess);
    } else if (widget == mStatsButton) {
        hud->ToggleOutfitWindow();
    }
}
