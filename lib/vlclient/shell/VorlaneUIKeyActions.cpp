// The UI controller's key actions: the HUD, overhead map, radar and chat actions the key maps produce, the
// full-screen map view and the whole interface switched on and off.
#include "vlclient/shell/VorlaneUI.h"

#include "ui/core/UIPage.h"
#include "utils/VorlaneStringMap.h"
#include "vlclient/frontend/HelpUI.h"
#include "vlclient/frontend/VideoOptionsUI.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/map/HUDOverheadMap.h"
#include "vlclient/map/HUDRadar.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/scripting/MissionScript.h"
#include "vlclient/shell/CameraManager.h"
#include "vlclient/shell/VorlaneUIParts.h"

namespace {

// The key-map actions that do something here, by id.
enum KeyAction : int32_t {
    // The eight quickslot ids must stay consecutive: the handler tests the range from 33 to 40 and
    // subtracts 33 to get a slot index from 0 to 7.
    kUseQuickslot1 = 33,
    kUseQuickslot8 = 40,
    kClearHud = 43,
    kOpenChat = 44,
    kOpenChatSlash = 45,
    kOpenChatReply = 46,
    kChatWindowPageUp = 47,
    kChatWindowPageDown = 48,
    kStatusWindowPageUp = 49,
    kStatusWindowPageDown = 50,
    kOpenVoiceMacros = 57,
    kToggleHelpPage = 58,
    kRadarIncrease = 61,
    kRadarDecrease = 62,
    kToggleInventory = 63,
    kToggleChatPane = 64,
    kToggleCharacterPane = 65,
    kToggleManagementPane = 66,
    kToggleOutfitPane = 67,
    kTogglePlayerPane = 68,
    kToggleVehiclePane = 69,
    kToggleUserInterface = 70,
    kToggleThirdPersonCamera = 71,
    kToggleMouseLook = 72,
    kToggleOverheadMap = 74,
    kToggleProximityMap = 75,
    kScreenshot = 78,
    kToggleHelp = 104,
    kAnnouncerClose = 106,
    // Ids 107 to 119 are passed to HandleMapAction by a range test on the first and last of them,
    // so an id that isn't for the map must not be placed in between.
    kZoomIn = 107,
    kZoomOut = 108,
    kCenterOnPlayer = 109,
    kGlobalView = 110,
    kToggleBattleplans = 111,
    kToggleFacilityWarnings = 112,
    kToggleEquipment = 113,
    kToggleHotSpots = 114,
    kToggleFacilityInfo = 115,
    kToggleSoi = 116,
    kToggleSquad = 117,
    kToggleText = 118,
    kToggleWeather = 119,
};

constexpr uint32_t kScreenshotFrames = 4;

} // namespace

// An action passes through several stages rather than one lookup: Clear HUD, the HUD switch, the
// actions that can work without a HUD, the game's notification, the shortcut group, and last the
// announcer. The HUD switch does not mark an action as handled, so the next stage is tested as
// well; nothing runs twice because the two stages share no ids.
void VorlaneUI::HandleKeyAction(int32_t action)
{
    ClientGameObject* controlled = m_game ? m_game->GetControlledObject() : nullptr;
    // Stays null when the controlled object is not of kind 1. The zoom reset and opening the
    // inventory are then skipped, while the other actions still work.
    ClientGameObject* avatar = controlled != nullptr && controlled->IsKindOf(1) ? controlled : nullptr;

    // "Clear HUD" first leaves a zoom, and then does nothing else.
    bool handled = false;
    if (action == kClearHud) {
        bool unzoomed = false;
        if (avatar != nullptr) {
            // The object's own zoom and the held weapon's zoom are separate, and one press resets
            // both. With a factor of 4.0 and a weapon step of 2, the first press gives 1.0 and 0
            // and leaves the HUD alone; the second finds no zoom and goes on to HandleEscape and
            // the help page.
            if (avatar->GetZoomFactor() > 1.0f) {
                avatar->SetZoomFactor(1.0f);
                unzoomed = true;
            }
            ClientGameObject* held = avatar->GetHeldWeapon();
            if (held != nullptr && held->GetZoomStep() > 0) {
                held->SetZoomStep(0);
                held->SetZoomFactor(1.0f);
                unzoomed = true;
            }
        }
        if (!unzoomed) {
            if (m_hud != nullptr)
                m_hud->HandleEscape(true);
            if (m_help && m_help->IsVisible())
                m_help->SetVisible(false);
        }
        // Set whether or not a zoom was left, so Clear HUD skips the next two stages. The game is
        // still told of the action further down.
        handled = true;
    }

    if (!handled && m_hud != nullptr) {
        HUD& hud = *m_hud;
        switch (action) {
        case kRadarIncrease:
            if (HUDRadar* radar = hud.GetRadar())
                radar->RangeUp(false);
            break;
        case kRadarDecrease:
            if (HUDRadar* radar = hud.GetRadar())
                radar->RangeDown(false);
            break;
        case kToggleInventory:
            // Whichever pane is open, this key closes them all; the inventory opens only when none
            // was open. Closing needs no avatar, opening does.
            if (hud.HasOpenPane())
                hud.CloseAllPanes();
            else if (avatar != nullptr)
                hud.OpenInventory(avatar->GetGameObject());
            break;
        case kToggleChatPane:
            hud.ToggleChatMinimized();
            break;
        case kToggleCharacterPane:
            if (hud.IsCharacterPaneVisible())
                hud.HideCharacterPane();
            else
                hud.ShowCharacterPane();
            break;
        case kToggleManagementPane:
            hud.ToggleButtonBarMinimized();
            break;
        case kToggleOutfitPane:
            hud.ToggleOutfitWindow();
            break;
        case kTogglePlayerPane:
            if (hud.IsPlayerPaneVisible())
                hud.HidePlayerPane();
            else
                hud.ShowPlayerPane();
            break;
        case kToggleVehiclePane:
            hud.ToggleVehicleAccessPane();
            break;
        case kToggleMouseLook:
            if (hud.IsCursorShown())
                hud.RefreshMouseInput(true);
            else
                hud.ShowMouseCursor();
            break;
        case kToggleProximityMap:
            hud.ToggleRadarMinimized();
            break;
        case kScreenshot:
            hud.PrintToChat(VorlaneStringMap::Instance()->LookupString("@TakingScreenshot"));
            // Assigned, not added to, so a repeated press starts again from 4. Being inside the
            // HUD branch, the countdown is not started by this action when there is no HUD.
            m_screenshotCountdown = kScreenshotFrames;
            break;
        case kToggleHelp:
            hud.ToggleExclamationHelp();
            break;
        default:
            break;
        }
    }
    if (!handled) {
        // Id 33 becomes slot 0 and id 40 slot 7.
        if (action >= kUseQuickslot1 && action <= kUseQuickslot8 && m_game)
            m_game->UseQuickSlot(action - kUseQuickslot1);
        else if (action == kToggleUserInterface && m_rootPage != nullptr) {
            // Hiding needs no permission, but showing requires m_interfaceEnabled. The key
            // therefore can't bring back a root page that HideInterface has switched off.
            if (m_rootPage->IsVisible())
                m_rootPage->SetVisible(false);
            else if (m_interfaceEnabled)
                m_rootPage->SetVisible(true);
        } else if (action == kToggleThirdPersonCamera && m_cameraManager)
            m_cameraManager->ToggleThirdPerson();
        else if (action == kToggleOverheadMap)
            ToggleMapView(false);
        else if (action >= kZoomIn && action <= kToggleWeather)
            HandleMapAction(action);
    }

    // The game sees every action, handled here or not.
    if (m_game)
        m_game->OnActionPressed(action);

    // The flag gates this group only: chat, scrolling, voice macros and the help page. The stages
    // above have already run and the game has been notified, whatever its value.
    if (m_keyShortcutsEnabled) {
        switch (action) {
        case kOpenChat:
        // Shares the chat entry with the plain action; only the slash action passes true.
        case kOpenChatSlash:
            if (m_hud != nullptr)
                m_hud->OpenChatEntry(action == kOpenChatSlash);
            break;
        case kOpenChatReply:
            if (m_hud != nullptr)
                m_hud->OpenChatReply();
            break;
        case kChatWindowPageUp:
            if (m_hud != nullptr)
                m_hud->ScrollChatOutputUp();
            break;
        case kChatWindowPageDown:
            if (m_hud != nullptr)
                m_hud->ScrollChatOutputDown();
            break;
        case kStatusWindowPageUp:
            if (m_hud != nullptr)
                m_hud->ScrollStatusOutputUp();
            break;
        case kStatusWindowPageDown:
            if (m_hud != nullptr)
                m_hud->ScrollStatusOutputDown();
            break;
        case kOpenVoiceMacros:
            if (m_hud != nullptr)
                m_hud->ShowVoiceMacro();
            break;
        case kToggleHelpPage:
            if (m_help) {
                // Closes the page if it is up; otherwise the topic follows m_mapViewShown, so the
                // same key gives help for the map or for the HUD.
                if (m_help->IsVisible())
                    m_help->SetVisible(false);
                else
                    ShowHelpTopic(m_mapViewShown ? "MapView" : "HUDView", false);
            }
            break;
        default:
            break;
        }
    }

    // Kept outside the shortcut check, so the announcer can be closed while shortcuts are
    // disabled. A script that isn't running is not reset.
    if (action == kAnnouncerClose)
        if (MissionScript* script = m_parts.GetMissionScript())
            if (script->IsRunning())
                script->Reset();
}

// Works on the HUD's map object and does nothing without one. It does not consult m_mapViewShown,
// so the caller alone decides when a map action applies.
void VorlaneUI::HandleMapAction(int32_t action)
{
    HUDOverheadMap* map = m_hud != nullptr ? m_hud->GetOverheadMap() : nullptr;
    if (map == nullptr)
        return;
    // The continent view is the one with zoom levels and battle plans.
    const bool continentView = !map->IsGlobalView();
    switch (action) {
    case kZoomIn:
        // Checked before stepping, so the level moves by one and stops at kMaxZoomLevel; zooming
        // out likewise stops at 0. In the global view both keys are ignored.
        if (continentView && map->GetZoomLevel() < HUDOverheadMap::kMaxZoomLevel)
            map->SetZoomLevel(map->GetZoomLevel() + 1);
        break;
    case kZoomOut:
        if (continentView && map->GetZoomLevel() > 0)
            map->SetZoomLevel(map->GetZoomLevel() - 1);
        break;
    case kCenterOnPlayer:
        map->CenterOnPlayer();
        break;
    case kGlobalView:
        map->ToggleGlobalView();
        break;
    case kToggleBattleplans:
        // Unlike the other layers, battle plans go through their own setter, which takes the
        // wanted state: the inverse of the current filter.
        if (map->CanFilterBattlePlans())
            map->SetBattlePlansShown(!map->IsLayerFilterOn(HUDOverheadMap::kFilterBattlePlans));
        break;
    case kToggleFacilityWarnings:
        if (map->CanFilterContinentLayers())
            map->ToggleLayerFilter(HUDOverheadMap::kFilterStateTexts);
        break;
    case kToggleEquipment:
        if (map->CanFilterEquipment())
            map->ToggleLayerFilter(HUDOverheadMap::kFilterEquipment);
        break;
    // Hot spots, links, squad and names are switched without asking the map first; the remaining
    // layers each have a CanFilter check that can refuse the key.
    case kToggleHotSpots:
        map->ToggleLayerFilter(HUDOverheadMap::kFilterHotSpots);
        break;
    case kToggleFacilityInfo:
        if (map->CanFilterContinentLayers())
            map->ToggleLayerFilter(HUDOverheadMap::kFilterResourceTexts);
        break;
    case kToggleSoi:
        map->ToggleLayerFilter(HUDOverheadMap::kFilterLinks);
        break;
    case kToggleSquad:
        map->ToggleLayerFilter(HUDOverheadMap::kFilterSquad);
        break;
    case kToggleText:
        map->ToggleLayerFilter(HUDOverheadMap::kFilterNames);
        break;
    case kToggleWeather:
        if (map->CanFilterWeather())
            map->ToggleLayerFilter(HUDOverheadMap::kFilterWeather);
        break;
    default:
        break;
    }
}

// With the interface enabled this flips the map view; with it disabled it can only close an open
// one. The force argument overrides just the station-vehicle and dead-or-waiting check, not a
// disabled interface.
void VorlaneUI::ToggleMapView(bool force)
{
    if (m_interfaceEnabled) {
        const bool held = m_game && (m_game->IsPlayerInStationVehicle() || m_game->IsPlayerDeadOrWaiting());
        // When the toggle is refused, control still reaches the end of the method, and the
        // controlled object is sent the unchanged state again.
        if (!held || force) {
            m_mapViewShown = !m_mapViewShown;
            if (m_hud != nullptr) {
                if (m_mapViewShown)
                    m_hud->ShowOverheadMap();
                else
                    m_hud->HideOverheadMap();
                // The radar is shown exactly when the map view is not, so the two swap places on
                // each toggle.
                m_hud->SetRadarVisible(!m_mapViewShown, false);
            }
        }
    } else {
        // Returns before the controlled object is touched, since nothing changes when the map view
        // is already closed.
        if (!m_mapViewShown)
            return;
        m_mapViewShown = false;
        if (m_hud != nullptr)
            m_hud->HideOverheadMap();
    }
    ClientGameObject* controlled = m_game ? m_game->GetControlledObject() : nullptr;
    // Only an object of kind 1 is given the map state. The flag is set before the refresh, so the
    // refresh comes after the new value is in place.
    if (controlled != nullptr && controlled->IsKindOf(1)) {
        controlled->SetMapView(m_mapViewShown);
        controlled->RefreshMapState();
    }
}

void VorlaneUI::HideInterface()
{
    // Cleared even if the root page is already hidden, because the flag is also what stops the
    // interface key from showing the page and ToggleMapView from opening the map. m_mapViewShown
    // is left as it was.
    m_interfaceEnabled = false;
    if (m_rootPage != nullptr && m_rootPage->IsVisible())
        m_rootPage->SetVisible(false);
}

void VorlaneUI::ShowInterface()
{
    // Lifts the block set by HideInterface and shows the page at once, even if the user had hidden
    // it with the interface key beforehand.
    m_interfaceEnabled = true;
    if (m_rootPage != nullptr && !m_rootPage->IsVisible())
        m_rootPage->SetVisible(true);
}

bool VorlaneUI::IsHudOKDialogShown()
{
    return m_hud != nullptr && m_hud->IsOKDialogVisible();
}

void VorlaneUI::OpenOptionsWindow(int32_t tab, bool frontEnd)
{
    // A window that is already open is left as it is, so a second call does not switch it to the
    // requested tab.
    if (m_videoOptions && !m_videoOptions->IsVisible())
        m_videoOptions->Open(tab, frontEnd);
}

void VorlaneUI::RefreshKeyLabels(bool /*reloaded*/)
{
    // A partial load changed some key maps too: the labels follow whatever is loaded now.
    if (m_hud != nullptr)
        m_hud->RefreshKeyLabels();
}
