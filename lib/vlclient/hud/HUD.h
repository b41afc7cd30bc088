// The in-game HUD controller, as the UI controller drives it and the world-server client reaches it.
#pragma once

#include "ui/core/UITypes.h"
#include "utils/UIString.h"
#include "vlclient/frontend/PageHandler.h"

#include <cstdint>
#include <string>

class ChatMessage;
class ClientGameObject;
class Crosshair;
class GameObject;
class HUDCSManagement;
class HUDMinimizeBar;
class HUDOverheadMap;
class HUDPlayerPane;
class HUDRadar;
class HUDTrade;
class SetChatFilterMessage;
class UIPage;

// The controller of the page "hud": it makes its windows when the page is attached. What the world client
// calls does nothing by default: the HUD overrides what it shows.
class HUD : public PageHandler {
public:
    // The page "hud" once attached, else null: its "WantsInput" and "ShowCursor" say what the HUD takes.
    virtual UIPage* GetPage() { return nullptr; }
    // The bar that holds the minimised windows' restore buttons, or null.
    virtual HUDMinimizeBar* GetMinimizeBar() { return nullptr; }
    // The frame-rate readout ("%.1f f/s").
    virtual void SetFrameRate(float framesPerSecond) = 0;
    // The zoom readout: the view's field of view divided by the zoom factor.
    virtual void SetFieldOfView(float fieldOfView) = 0;
    // The heading readout: the avatar's two view angles.
    virtual void SetHeading(int32_t yaw, int32_t pitch) = 0;
    // Where the targeted object's centre lies from the screen centre, in pixels.
    virtual void SetCrosshairOffset(int32_t x, int32_t y) = 0;
    // The engine-drawn indicators of the player avatar (the target marker), after the world has drawn.
    virtual void DrawIndicators(ClientGameObject* player, bool freeCamera) = 0;
    // Decides whether the HUD page keeps the mouse; with release set it lets it go.
    virtual void RefreshMouseInput(bool release) = 0;
    // The HUD page takes the mouse and shows the cursor.
    virtual void ShowMouseCursor() = 0;
    // Lays the HUD's windows out again for the screen size.
    virtual void UpdateArea() = 0;
    virtual void OnActionResult(bool success, int32_t code) = 0;
    // The HUD's key translation of a key-map key value.
    virtual int32_t TranslateKey(int32_t key) = 0;

    // What the key actions do with the HUD; each does nothing while the window it needs is missing.
    // Closes the open panes, else the map view, else opens the escape menu when allowed.
    virtual void HandleEscape(bool /*allowMenu*/) {}
    // An on-demand pane is open.
    virtual bool HasOpenPane() { return false; }
    virtual void CloseAllPanes() {}
    virtual void OpenInventory(GameObject* /*avatar*/) {}
    virtual void ToggleChatMinimized() {}
    virtual bool IsCharacterPaneVisible() { return false; }
    virtual void ShowCharacterPane() {}
    virtual void HideCharacterPane() {}
    virtual void ToggleButtonBarMinimized() {}
    virtual void ToggleOutfitWindow() {}
    virtual bool IsPlayerPaneVisible() { return false; }
    virtual void ShowPlayerPane() {}
    virtual void HidePlayerPane() {}
    virtual void ToggleVehicleAccessPane() {}
    virtual bool IsCursorShown() { return false; }
    virtual void ToggleRadarMinimized() {}
    virtual void PrintToChat(const UIString& /*text*/) {}
    // Flips the chat window's help-dialog flag and says so in the chat.
    virtual void ToggleExclamationHelp() {}
    virtual void OpenChatEntry(bool /*withSlash*/) {}
    virtual void OpenChatReply() {}
    virtual void ScrollChatOutputUp() {}
    virtual void ScrollChatOutputDown() {}
    virtual void ScrollStatusOutputUp() {}
    virtual void ScrollStatusOutputDown() {}
    virtual void ShowVoiceMacro() {}
    virtual void ShowOverheadMap() {}
    virtual void HideOverheadMap() {}
    virtual void SetRadarVisible(bool /*show*/, bool /*evenIfMinimized*/) {}
    // The OK-dialog window exists and its page is visible.
    virtual bool IsOKDialogVisible() { return false; }
    // The crosshairs: the weapons', the unarmed one and the base one; a weapon's crosshair by its name.
    virtual void HideAllCrosshairs() {}
    virtual void ShowUnarmedCrosshair() {}
    virtual void HideUnarmedCrosshair() {}
    virtual void ShowBaseCrosshair() {}
    virtual void HideBaseCrosshair() {}
    virtual Crosshair* GetCrosshair(const char* /*name*/) { return nullptr; }
    // The HUD's windows, or null.
    virtual HUDOverheadMap* GetOverheadMap() { return nullptr; }
    virtual HUDRadar* GetRadar() { return nullptr; }

    // What the world client hands the HUD.
    // The two network readouts, "%d B/s", red above 2000, yellow above 1500, else green.
    virtual void SetUpstreamRate(int32_t /*bytesPerSecond*/) {}
    virtual void SetDownstreamRate(int32_t /*bytesPerSecond*/) {}
    // A chat line for the chat window: one received (type 18), or one the client keeps to itself.
    virtual void AddChatMessage(ChatMessage& /*message*/) {}
    // Shows or hides the training grief warning window ("@TrainingGriefWarning").
    virtual void SetGriefWarningVisible(bool /*visible*/) {}
    // The chat window's channel filter from the server (type 98).
    virtual void ApplyChatSettings(SetChatFilterMessage& /*message*/) {}
    // The customer-service window, null until the HUD has made it.
    virtual HUDCSManagement* GetCustomerServiceWindow() { return nullptr; }

    // One party of a kill line: a name, a character id, an object class, an empire (-1 none) and whether the
    // name is shown without its empire colour.
    struct KillReportParty {
        std::u16string name;
        int32_t id = 0;
        int32_t objectClass = 0;
        int32_t empire = -1;
        bool uncoloured = false;
    };
    // The kill line of a destroy notice (type 129), for the chat window's status output.
    virtual void ShowKillMessage(const KillReportParty& /*killer*/, const KillReportParty& /*weapon*/,
                                 const KillReportParty& /*victim*/)
    {
    }
    // The progress bar. Kinds: 1 hack, 2 repair, 3 heal, 5 revive; 0 hides whatever shows. The label is the
    // localised text of a key; a percentage above 100 counts as full.
    // The game's frame of the HUD (after the page's own update), and its reset for a new session.
    virtual void UpdateFrame(float /*seconds*/) {}
    virtual void Reset() {}
    // The round trip to the world server on both ping displays ("%d ms").
    virtual void SetPingText(const char* /*text*/) {}
    // A flash of the damage display (amount 0: the hard-landing flash).
    virtual void ShowDamageFlash(int32_t /*amount*/) {}
    // The drop-pod launch chosen on the map: the zone id with its short name and map name, and the landing
    // point; false without a selection.
    virtual bool GetDropPodSelection(int32_t& /*zoneId*/, std::string& /*shortName*/,
                                     std::string& /*mapName*/, uint32_t& /*x*/, uint32_t& /*y*/)
    {
        return false;
    }
    virtual void SetProgressText(const char* /*key*/) {}
    virtual void ShowProgressBar(bool /*show*/, int32_t /*kind*/) {}
    virtual void SetProgress(int32_t /*kind*/, int32_t /*percentage*/) {}
    // The trade pane while one is open, else null; OpenTrade closes the other panes and opens it for the
    // player and the other avatar, the initiator waiting for the other.
    virtual HUDTrade* GetTradePane() { return nullptr; }
    virtual void OpenTrade(GameObject* /*player*/, GameObject* /*other*/, bool /*initiator*/) {}
    // The player pane, null until the HUD has made it.
    virtual HUDPlayerPane* GetPlayerPane() { return nullptr; }

    // The colour of the HUD's windows ("ui_sethudcolor"); a HUD without coloured windows keeps its look.
    virtual void SetHudColor(const UIColor& /*color*/) {}
};
