// The in-game HUD controller, as the UI controller drives it and the world-server client reaches it.
#pragma once

#include "game_objects/model/GameObjectObserver.h"
#include "ui/core/UIEventCallback.h"
#include "ui/core/UITypes.h"
#include "utils/CommandHandler.h"
#include "utils/EventScheduler.h"
#include "utils/TypedTextFormat.h"
#include "utils/UIString.h"
#include "vlclient/frontend/PageHandler.h"
#include "vlclient/hud/HUDClasses.h"

#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class ChatMessage;
class EventScheduler;
enum class HUDMessage : int;
class ClientGameObject;
class Crosshair;
struct EngineStatistics;
class VorlaneStringMap;
class GameObject;
class GameObjectServices;
class HUDCSManagement;
class HUDMinimizeBar;
class HUDOKDialog;
class HUDOverheadMap;
class HUDPlayerPane;
class HUDRadar;
class HUDRankPopup;
class HUDSoldierStatus;
class HUDTrade;
class HUDVehicleIcons;
class ItemTransactionResponseMessage;
class SetChatFilterMessage;
class SoulmarkMessage;
class UIPage;
class UIText;
class UIWidget;

// The controller of the page "hud". When the page is first attached it makes every in-game window from its
// classes, in a fixed order, binds each to its child page and owns them from then on: it shows, hides and
// toggles them, keeps one on-demand pane per game object, decides whether the HUD page takes the mouse, and
// runs their per-frame steps. Windows are made once; a later attach binds the same set again. Closed panes
// and dialogs are deleted at the start of the next game frame, so a window may close itself from its own
// handler. What the world client calls and the HUD does not show yet does nothing. It follows the player's
// object, avatar, held object and the vehicles it rides in through their object events.
class HUD : public PageHandler, public CommandHandler, public GameObjectObserver {
public:
    // Makes no window: a HUD for tests and tools.
    HUD();
    explicit HUD(HUDClasses classes);
    ~HUD() override;
    HUD(const HUD&) = delete;
    HUD& operator=(const HUD&) = delete;

    // PageHandler: the page "hud" is put on the screen, taken off it, and the UI frame.
    void Attach(UIPage* page) override { CreateWindows(page); }
    void Detach() override { DetachWindows(); }
    void Update(uint32_t milliseconds) override { Tick(milliseconds); }

    // Makes the windows the first time, then binds them to their pages under the HUD page and lays them
    // out; the HUD page ends hidden.
    void CreateWindows(UIPage* page);
    // Lets go of the HUD page: every window is unbound, none deleted.
    void DetachWindows();
    // The timer's milliseconds: the HUD's tick in 16 ms steps, and the ticks of the map, the respawn menu
    // and the alarm while they show.
    void Tick(uint32_t now);
    int32_t GetLastTick() const { return static_cast<int32_t>(mLastTick); }
    // Whether an open window needs the mouse.
    bool IsMouseModeNeeded();

    // The page "hud" once attached, else null: its "WantsInput" and "ShowCursor" say what the HUD takes.
    virtual UIPage* GetPage() { return mHUDPage; }
    // The bar that holds the minimised windows' restore buttons, or null.
    virtual HUDMinimizeBar* GetMinimizeBar() { return mMinimizeBar.get(); }
    // The frame-rate readout ("%.1f f/s"): red below 20, yellow below 40, else green.
    virtual void SetFrameRate(float framesPerSecond);
    // The view's field of view divided by the zoom factor, each frame: the radar and the crosshairs follow
    // it, and the zoom text shows the whole zoom factor while it is above 1.
    virtual void SetFieldOfView(float fieldOfView);
    // The engine-drawn indicators of the player avatar (the target marker), after the world has drawn.
    virtual void DrawIndicators(ClientGameObject* player, bool freeCamera);
    // Decides whether the HUD page keeps the mouse; with release set it lets it go (unless a drag is on).
    virtual void RefreshMouseInput(bool release);
    // The HUD page takes the mouse and shows the cursor.
    virtual void ShowMouseCursor();
    // Lays the HUD page and its windows out again for the screen size and the docked bars.
    virtual void UpdateArea();
    virtual void OnActionResult(bool /*success*/, int32_t /*code*/) {}
    // The HUD's key translation of a key-map key value.
    virtual int32_t TranslateKey(int32_t key) { return key; }

    // UIEventCallback of the HUD page: the pointer entering the page itself ends the hover suppression.
    void OnMouseEnter(UIWidget* widget);

    // What the key actions do with the HUD; each does nothing while the window it needs is missing.
    // Closes the open windows (then, offline, opens the escape menu), else the map view, else opens the
    // escape menu when allowed.
    virtual void HandleEscape(bool allowMenu);
    // An on-demand pane is open.
    virtual bool HasOpenPane() { return !mOpenPanes.empty(); }
    // Closes every pane: each is told, hidden and queued for deletion.
    virtual void CloseAllPanes();
    // The player's inventory alone, at a third of the HUD page.
    virtual void OpenInventory(GameObject* avatar);
    virtual void ToggleChatMinimized();
    virtual bool IsCharacterPaneVisible();
    virtual void ShowCharacterPane();
    virtual void HideCharacterPane();
    virtual void ToggleButtonBarMinimized();
    // Closes the shown outfit window, else shows the one the player's outfit standing calls for.
    virtual void ToggleOutfitWindow();
    virtual bool IsPlayerPaneVisible();
    virtual void ShowPlayerPane();
    virtual void HidePlayerPane();
    virtual void ToggleVehicleAccessPane();
    virtual bool IsCursorShown();
    virtual void ToggleRadarMinimized();
    // A line in the chat window's output (a narrow text widened byte by byte); nothing without the window.
    virtual void PrintToChat(const UIString& text);
    void PrintToChat(std::string_view text);
    // The localised text of a key, a format filled with the arguments (at most 2048 units, or 1024 for the
    // short form), printed into the chat.
    virtual void PrintLocalizedToChat(const char* key);
    void PrintLocalizedToChat(const char* key, std::initializer_list<TextArgument> arguments);
    void PrintLocalizedToChatShort(const char* key, std::initializer_list<TextArgument> arguments = {});
    // Flips the user option of the context help popup and says so in the chat.
    virtual void ToggleExclamationHelp();
    // Chat entry: the mouse cursor shows and the chat window opens its input line, starting with "/" when
    // withSlash is set; a reply to the last private message; the input line closes.
    virtual void OpenChatEntry(bool withSlash);
    virtual void OpenChatReply();
    void CloseChatEntry();
    virtual void ScrollChatOutputUp();
    virtual void ScrollChatOutputDown();
    virtual void ScrollStatusOutputUp();
    virtual void ScrollStatusOutputDown();
    virtual void ShowVoiceMacro();
    virtual void ShowOverheadMap();
    virtual void HideOverheadMap();
    // Shows the radar unless it is minimised (shown all the same with evenIfMinimized), or hides it.
    virtual void SetRadarVisible(bool show, bool evenIfMinimized);
    // The statistics page "PingInfo".
    void SetStatsVisible(bool shown);
    // The OK-dialog window exists and its page is visible.
    virtual bool IsOKDialogVisible();
    // The crosshairs: the weapons', the unarmed one and the base one.
    virtual void HideAllCrosshairs();
    virtual void ShowUnarmedCrosshair();
    virtual void HideUnarmedCrosshair();
    virtual void ShowBaseCrosshair();
    virtual void HideBaseCrosshair();
    // The crosshair of a weapon by its crosshair name: an existing one bound to a page of that name, else a
    // new one ("AceCrosshair" and "REKCrosshair" their own kinds, any other name the cone of fire) bound to
    // "DefaultCrosshair", shown and kept for the HUD's life; null when it can't be made.
    virtual Crosshair* GetCrosshair(const char* name);
    const std::vector<std::unique_ptr<Crosshair>>& GetCrosshairs() const { return mCrosshairs; }
    // The line naming the targeted object under the crosshair, styled text whose outside parts the caller made
    // inert (its distance is coloured); an empty line hides it.
    void SetTargetName(const UIString& name);
    const UIString& GetTargetName() const { return mTargetName; }
    // The weapon meter of the held weapon (a fraction, clamped to 0..1), with its duration and anchor; kept
    // for a display that the HUD markup does not have.
    void SetWeaponMeter(float value, float seconds, const UIPoint& anchor);
    float GetWeaponMeter() const { return mWeaponMeter; }
    // The HUD's windows, or null.
    virtual HUDOverheadMap* GetOverheadMap() { return mOverheadMap.get(); }
    virtual HUDRadar* GetRadar() { return mRadar.get(); }

    // What the world client hands the HUD.
    // The two network readouts, "%d B/s", red above 2000, yellow above 1500, else green.
    virtual void SetUpstreamRate(int32_t bytesPerSecond);
    virtual void SetDownstreamRate(int32_t bytesPerSecond);
    // The ping readouts, "%d ms", red above 500, yellow above 300, else green.
    virtual void SetPing(int32_t milliseconds);
    void SetAveragePing(int32_t milliseconds);
    // The engine's statistics lines on the frame-rate page, each in its colour; hidden when the engine
    // keeps none.
    void RefreshEngineStatistics();
    // A chat line for the chat window: one received (type 18), or one the client keeps to itself.
    virtual void AddChatMessage(ChatMessage& message);
    // Shows or hides the training grief warning window ("@TrainingGriefWarning").
    virtual void SetGriefWarningVisible(bool visible);
    // The chat window's channel filter from the server (type 98).
    virtual void ApplyChatSettings(SetChatFilterMessage& message);
    // The customer-service window, null until the HUD has made it.
    virtual HUDCSManagement* GetCustomerServiceWindow() { return mCSManagement.get(); }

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
    virtual void ShowKillMessage(const KillReportParty& killer, const KillReportParty& weapon,
                                 const KillReportParty& victim);
    // The game's frame of the HUD: the windows' per-frame steps, then the closed panes and dialogs are
    // deleted, and a drag ends unless the cursor shows.
    virtual void UpdateFrame(float seconds);
    // A new session: every pane and exclusive window closes.
    virtual void Reset();
    // A hit of the player from a direction (a 16-bit angle): the damage flash, the direction display's marker
    // of the source's guid, and the view's flinch for more than 5 at most once a second; refreshOnly marks
    // the server's plain hit notice, which only refreshes the direction display.
    virtual void OnDamage(uint16_t sourceGuid, float amount, int32_t direction, bool refreshOnly);
    // The damage flash alone with the flinch rule (amount 0: the hard-landing flash).
    virtual void OnDamageFeedback(float amount);
    // Damage done to a friend: the grief flash, the grief indicator and, at most every 5 s, the grief sound.
    void OnGriefFeedback(float amount);
    // Whether the chat window shows the damage one does and takes (its damage-feedback switch).
    virtual bool IsDamageFeedbackShown();
    // Message-line notices of the game controller's server handlers (rows of the feedback table).
    virtual void ShowSomeoneAttemptingHeal();
    virtual void ShowSomeoneAttemptingRepair();
    virtual void ShowCargoIsDismounting();
    virtual void ShowPlayerBound();
    virtual void ShowPlayerUnbound();
    // The context help popup with the text of a key for holdMs.
    virtual void ShowExclamationText(const char* key, int32_t holdMs);
    // The soulmark window takes the server's statistics.
    virtual void ShowSoulmark(SoulmarkMessage& message);
    // The drop-pod launch chosen on the map: the zone id with its short name and map name, and the landing
    // point; false without a selection.
    virtual bool GetDropPodSelection(int32_t& zoneId, std::string& shortName, std::string& mapName, uint32_t& x,
                                     uint32_t& y);
    // The progress bar. Kinds: 1 hack, 2 repair, 3 heal, 5 revive (each with its colour, repair and heal
    // with their labels); 6 to 8 go to the character pane. A percentage above 100 counts as full, below 0
    // as empty. The label is a text, or the localised text of a key.
    virtual void SetProgressText(const char* key);
    void SetProgressLabel(const UIString& text);
    virtual void ShowProgressBar(bool show, int32_t kind);
    void HideProgressBar() { ShowProgressBar(false, 0); }
    virtual void SetProgress(int32_t kind, int32_t percentage);
    void SetProgressFraction(int32_t percentage);

    // The message line at the top of the HUD: the text at full opacity, fading out over fadeSeconds at once
    // (hold 0) or after holdMilliseconds; an empty text hides the line.
    virtual void ShowTimedMessage(const UIString& text, float fadeSeconds, uint32_t holdMilliseconds);
    void ShowBusy();
    void ShowLocalizedMessage(const char* key);
    virtual void ShowDeployingMessage();
    virtual void ShowUndeployingMessage();
    // The time most messages fade over, in seconds; some fade over a multiple of it.
    static float sDefaultMessageTime;

    // The feedback messages without arguments and the key hints that name the key of one action, by row.
    void ShowMessage(HUDMessage message);
    // A key hint: the key's text with the name of the first key bound to the action, not shown over a
    // different message still clearly visible unless forced, and not at all while a pane is open unless
    // forced or when no key is bound; alsoToChat prints it too.
    void ShowKeyHint(const char* key, int32_t action, float fadeSeconds, bool alsoToChat, bool force);
    void ShowEnableCloakHint();
    // Hints that name the use key and an object's display name ("@" + its class name).
    void ShowUseHint(const char* formatKey, const char* objectClassName);
    void ShowTrunkHint(const char* objectClassName);
    void ShowCannotMountInvalidArmor(const char* vehicleClassName);
    void ShowCannotCargoMountInvalidVehicle(const char* vehicleClassName);
    // Messages that name a class's display name; the first two show nothing without a name.
    void ShowDifferingVehicleEmpire(const char* vehicleClassName);
    void ShowCannotBailFromObject(const char* vehicleClassName);
    void ShowBuildingHacked(const char* objectClassName);
    virtual void ShowDriverLinkDead(bool confirmed, const char* vehicleClassName, bool aircraft);
    virtual void ShowDriverLinkDeadHasParent(bool confirmed, const char* vehicleClassName);
    virtual void ShowDriverParentLinkDead(bool confirmed, const char* vehicleClassName);
    virtual void ShowDriverParentBackInControl(const char* vehicleClassName);
    virtual void ShowVehicleIsNowLanding(const char* vehicleClassName);
    virtual void ShowVehicleBadPositionBailingOccupants(const char* vehicleClassName);
    // The flight messages with their numbers: a speed, and a height with the flight ceiling.
    void ShowFlyingTooFastToLand(float speed);
    void ShowFlyingAboveFlightCeiling(float ceiling, float height);
    void ShowFlyingNowBelowFlightCeiling(float ceiling, float height);
    void ShowFlyingApproachingFlightCeiling(float ceiling, float height);
    // A capture terminal hacked by, or back with, an empire (0 to 2; any other has the empty name), on the
    // message line and in the chat; the hack's time left.
    void ShowCaptureTerminalHacked(const UIString& facilityName, const UIString& zoneName, int32_t empire);
    void ShowCaptureTerminalUnhacked(const UIString& facilityName, const UIString& zoneName, int32_t empire);
    void ShowCaptureTerminalTimeRemaining(int32_t empire, int32_t milliseconds);
    // "@BuildingEmpireChangeHUD" with %1 the text and %2 the second key's text.
    virtual void ShowBuildingEmpireChange(const UIString& firstText, const char* secondKey);
    // "@NoHealRequired" while the player holds an applicator, else "@NoRepairRequired"; hides the line
    // without a player.
    void ShowNoRepairRequired();
    // The maximum-health bonus of the player's empire (a fraction of the game controller's last incentives),
    // as a whole percentage in the chat unless it rounds to 0.
    virtual void ShowMaxHealthAdjustment();
    void ShowMaxHealthAdjustment(float adjustment);
    // The default OK dialog with the key's text; its OK quits the game with quitOnOk, else closes it.
    virtual void ShowNoticeDialog(const char* textKey, bool quitOnOk);
    // A received text in the escape menu's OK dialog.
    void ShowChatDialog(const UIString& text);
    bool IsEscapeMenuOpen();

    // The console command "hprint" (id 0): prints its text word into the chat.
    void CommandCallback(int id, const std::vector<std::string>& words) override;
    // The trade pane while one is open, else null (the pane sets and clears it itself); OpenTrade closes
    // the other windows and opens it on the other avatar, the initiator inviting, the other one asked.
    virtual HUDTrade* GetTradePane() { return mTradePane; }
    void SetTradePane(HUDTrade* pane) { mTradePane = pane; }
    virtual void OpenTrade(GameObject* player, GameObject* other, bool initiator);
    // The player pane, null until the HUD has made it.
    virtual HUDPlayerPane* GetPlayerPane() { return mPlayerPane.get(); }

    // The colour of the HUD ("ui_sethudcolor"): every widget of the HUD page whose "colorize" is true takes
    // it, text boxes for their text too.
    virtual void Colorize(const UIColor& color);

    // On-demand panes: one per game object. Kinds: 0 inventory, 1 the object's own pane (corpse, terminal,
    // container), 2 trade, 3 vehicle access.
    // The object's open pane, or its pane closed since the last frame (taken back from the closing list).
    HUDObjectPane* FindPane(GameObject* object);
    // Shows the object's pane of that kind, or makes one (closing a pane of another kind first) and opens
    // it at the position, (100, 100) without one; false when no pane fits or it cannot open.
    bool OpenPane(GameObject* object, int32_t kind, const UIPoint* position = nullptr);
    // Closes the object's pane of that kind, else closes the exclusive windows and opens it.
    bool TogglePane(GameObject* object, int32_t kind, const UIPoint* position = nullptr);
    // Hides the object's pane, tells it, and queues it for deletion; closedByServer is recorded on the pane
    // (set only when the server ended what the pane showed).
    void ClosePane(GameObject* object, bool closedByServer);
    void ClosePaneWindow(HUDObjectPane* pane);
    // Closes every terminal's pane but the one of keep.
    void CloseOtherTerminalPanes(GameObject* keep);
    bool IsInventoryOpen();
    // The container beside the owner's inventory.
    void OpenContainerWithInventory(GameObject* owner, GameObject* container);
    // The terminal's pane alone (vehicle, implant and certification terminals) or beside the owner's
    // inventory.
    void OpenTerminal(GameObject* owner, GameObject* terminal);
    // The implant terminal of the vehicle the avatar sits in, else the active items refresh.
    void OpenMountedTerminal();
    // An item transaction's answer, to the panes open on that terminal.
    void DeliverTransactionResponse(GameObject* terminal, const ItemTransactionResponseMessage& response);
    HUDObjectPane* GetTrunkPane() { return mTrunkPane; }
    void SetTrunkPane(HUDObjectPane* pane) { mTrunkPane = pane; }

    // Exclusive windows: opening one closes the panes and hides the others first.
    void CloseExclusiveWindows();
    void ShowStatisticsPane();
    void ShowOutfitCreationPane();
    void OpenPlayerInterfaceMenu(GameObject* target);
    void ShowRespawnMenu(int32_t totalMs, int32_t remainingMs);

    // Show, hide and visibility tests of the other windows.
    void HideStatisticsPane();
    void HideOutfitPane();
    bool IsOutfitPaneVisible();
    void HideOutfitCreationPane();
    bool IsOutfitCreationPaneVisible();
    void ShowOutfitListPane();
    void HideOutfitListPane();
    bool IsOutfitListPaneVisible();
    bool IsOverheadMapVisible();
    void HidePlayerInterfaceMenu();
    void HideRespawnMenu();
    void ShowFriends();
    void HideFriends();
    bool IsFriendsVisible();
    void ShowBugReport();
    void HideBugReport();
    void ShowCSManagement();
    void ShowCSNewRequest();
    void ShowAlarm();
    void HideVoiceMacro();
    // A received voice macro chat message (type 51), played by the voice macro menu.
    void PassVoiceMacroMessage(ChatMessage& message, const UIString& sender);
    // The invitations: the inviting player's name, or the voice invitation's text, then shown.
    void ShowOutfitInvitation(const UIString& playerName);
    void ShowSquadInvitation(const UIString& playerName);
    void ShowVoiceInvitation();
    void HideOutfitInvitation();
    void HideSquadInvitation();
    void HideVoiceInvitation();
    bool IsVoiceInvitationVisible();
    void SetSquadListVisible(bool show);
    void SetSquadListKeyHeld(bool held);
    void CloseExclamation();
    // Shows (for holdMs) or hides the context help popup while its user option is on.
    void ShowExclamationHelp(bool show, int32_t holdMs);
    void SetTrainingZoneVisible(bool show);
    void SetMosquitoDetected(bool detected);
    void RefreshActiveItems();
    void RefreshVehicleIcons(GameObject* removedChild);
    // The key names on the shortcut page and the holsters, after the key map was saved.
    void RefreshKeyLabels();
    // Before a map load: the escape menu's message and the character pane close.
    void CloseTransientWindows();

    // Message dialogs made from the HUD page's "OKDialog" or "OKCancelDialog": a hidden copy in front, its
    // Cancel button shown only with withCancel; the caller shows it. Without the page the dialog comes back
    // unbound.
    HUDOKDialog* CreateOKDialog(bool withCancel);
    // A shown OK dialog with the text.
    void ShowOKMessage(const UIString& text);
    // Queues a dialog for deletion by the next frame (once).
    void ReleaseDialog(HUDWindow* dialog);

    // The windows, null before the first attach or while their class is not made.
    HUDCharacterPane* GetCharacterPane() { return mCharacterPane.get(); }
    HUDWindow* GetStatisticsPane() { return mStatisticsPane.get(); }
    HUDOutfitPane* GetOutfitPane() { return mOutfitPane.get(); }
    HUDOutfitCreationPane* GetOutfitCreationPane() { return mOutfitCreationPane.get(); }
    HUDWindow* GetOutfitListPane() { return mOutfitListPane.get(); }
    HUDSoldierStatus* GetSoldierStatus() { return mSoldierStatus.get(); }
    HUDChat* GetChat() { return mChat.get(); }
    HUDVoiceMacro* GetVoiceMacro() { return mVoiceMacro.get(); }
    HUDShortcutPage* GetShortcuts() { return mShortcuts.get(); }
    HUDWindow* GetSoldierManagement() { return mSoldierManagement.get(); }
    HUDPlayerInterfaceMenu* GetPlayerInterfaceMenu() { return mPlayerInterfaceMenu.get(); }
    HUDEscapeMenu* GetEscapeMenu() { return mEscapeMenu.get(); }
    HUDWindow* GetBugReport() { return mBugReport.get(); }
    HUDWindow* GetCSNewRequest() { return mCSNewRequest.get(); }
    HUDCSManagement* GetCSManagement() { return mCSManagement.get(); }
    HUDAlarm* GetAlarm() { return mAlarm.get(); }
    HUDSoulMarkPane* GetSoulMark() { return mSoulMark.get(); }
    HUDAddSoulMark* GetAddSoulMark() { return mAddSoulMark.get(); }
    HUDRespawnMenu* GetRespawnMenu() { return mRespawnMenu.get(); }
    HUDIndicatorDisplay* GetIndicatorDisplay() { return mIndicatorDisplay.get(); }
    HUDActiveItems* GetActiveItems() { return mActiveItems.get(); }
    HUDVehicleIcons* GetVehicleIcons() { return mVehicleIcons.get(); }
    HUDOutfitInvitation* GetOutfitInvitation() { return mOutfitInvitation.get(); }
    HUDSquadInvitation* GetSquadInvitation() { return mSquadInvitation.get(); }
    HUDVoiceInvitation* GetVoiceInvitation() { return mVoiceInvitation.get(); }
    HUDSquadList* GetSquadList() { return mSquadList.get(); }
    HUDWindow* GetFriends() { return mFriends.get(); }
    HUDExclamation* GetExclamation() { return mExclamation.get(); }
    HUDWindow* GetGriefWarningDialog() { return mOKDialog.get(); }
    HUDWindow* GetTrainingZone() { return mTrainingZone.get(); }
    PerformancePane* GetPerformancePane() { return mPerformance.get(); }
    HUDDragAndDropManager* GetDragAndDrop() { return mDragAndDrop.get(); }
    HUDWindow* GetAvatarOxygen() { return mAvatarOxygen.get(); }
    HUDWindow* GetVehicleOxygen() { return mVehicleOxygen.get(); }
    HUDDamageDirection* GetDamageDirection() { return mDamageDirection.get(); }
    HUDRankPopup* GetRankPopup() { return mRankPopup.get(); }
    HUDStatusIcon* GetRadarIcon() { return mRadarIcon.get(); }
    HUDStatusIcon* GetMosquitoIcon() { return mMosquitoIcon.get(); }
    HUDStatusIcon* GetCrouchIcon() { return mCrouchIcon.get(); }
    HUDGriefIndicator* GetGriefIndicator() { return mGriefIndicator.get(); }
    UIText* GetFramerateCopy() { return mFramerateCopy; }

    // Player tracking. The object services the HUD observes through (the UI controller's unless given);
    // event 0 of every object is observed through them.
    void SetObjectServices(GameObjectServices* services);
    // Tracks the object (null: none) as the player: its avatar, held object, mount and the mount's carrier,
    // each observed for the events the HUD shows.
    void SetPlayerObject(GameObject* object);
    GameObject* GetPlayerTracked() const { return mPlayer; }
    GameObject* GetMount() const { return mMount; }
    GameObject* GetMountCarrier() const { return mMountCarrier; }
    // The held object, or null while it is destroyed or deleted.
    GameObject* GetHeldObject() const;
    // The object events of the tracked objects: the status refreshes, awards and grief texts.
    void NotifyObjectChanged(const GameObjectEvent& event) override;
    // The soldier status bars from the tracked player and avatar; each does nothing without its inputs.
    void RefreshHealth();
    void RefreshMaxHealth();
    void RefreshArmor();
    void RefreshMaxArmor();
    void RefreshStamina();
    void RefreshMaxStamina();
    // The active items bar's gauges and slots.
    void RefreshAltimeter();
    void RefreshSpeedometer();
    void SelectHeldSlot();
    void RefreshAmmoCounts();
    void RefreshReserveAmmo();
    void RefreshHeldAmmoIcon();
    void RefreshHeldFireModes();
    void SetResourceLevel(float value);

    // The string table the HUD's texts come from (the program's unless a test gives one).
    void SetStringMap(VorlaneStringMap* map) { mStringMap = map; }
    // The localised text of a key; "(key)" when the key or the table is missing.
    UIString Localize(std::string_view key);
    // The string table itself (the given one, else the program's), or null.
    VorlaneStringMap* GetStringMap();
    // The name of the first key bound to a key-map action; false when none is bound.
    virtual bool GetActionKeyName(int32_t action, UIString& name);
    // The game's event scheduler, which runs the message line's hold; null without a game.
    virtual EventScheduler* GetEventScheduler();

protected:
    // The engine's statistics record, or null (the engine keeps none).
    virtual const EngineStatistics* QueryEngineStatistics();
    // The timer's whole seconds.
    virtual uint32_t GetWholeSeconds();
    // Plays a 2D sound.
    virtual void PlaySound(const char* name);
    // The client avatar's view kick (a flinch), unless its definition forbids it.
    virtual void Flinch();
    // Whether the player's avatar holds an applicator (a tool of type 13); false without one.
    virtual bool IsHoldingApplicator();
    // The game controller's experience adjustment of the empire (0 to 2; 0 for any other).
    virtual float GetExperienceAdjustment(int32_t empire);

private:
    // The message line's hold: the fade starts when it fires.
    class MessageHold final : public EventOwner {
    public:
        explicit MessageHold(HUD& hud) : mHud(hud) {}
        bool OnEvent(uint32_t time, ScheduledEvent* event) override;

    private:
        HUD& mHud;
    };

    // The HUD's callback on its page.
    class PageEvents final : public UIEventCallback {
    public:
        explicit PageEvents(HUD& hud) : mHud(hud) {}
        void OnMouseEnter(UIWidget* widget) override { mHud.OnMouseEnter(widget); }

    private:
        HUD& mHud;
    };

    // Makes every window of the classes, in the fixed order.
    void MakeWindows();
    // Binds the windows to their pages under the HUD page.
    void AttachWindows();
    // Binds a window to the page at the path under the HUD page; hides it after with hide.
    void AttachWindow(HUDWindow* window, const char* path, bool hide = false);
    // The pane of a kind for an object, when one fits.
    std::unique_ptr<HUDObjectPane> MakePane(GameObject* object, int32_t kind);
    // The visibility test of a window: the HUD page and the window's page show.
    bool IsShown(HUDWindow* window);
    // The hide operations that need the HUD page.
    void HideWithPage(HUDWindow* window);
    GameObject* PlayerObject();
    void ForgetWidgets();
    // Finds the HUD's own widgets under the page.
    void FindWidgets(UIPage* page);
    // Shows a text by the key-hint rule: over a different message only once it faded below 0.2.
    void ShowHintText(const UIString& text, float fadeSeconds, bool force);
    // The text of "@" + a class name: its display name.
    UIString DisplayName(const char* className);
    // The empire's name, or the empty text for a number outside 0 to 2.
    UIString EmpireName(int32_t empire);
    void ShowCaptureTerminal(const char* hudKey, const char* chatKey, const UIString& facilityName,
                             const UIString& zoneName, int32_t empire);
    void ShowNamedMessage(const char* key, const char* className, float fadeSeconds);
    void ShowFlightCeiling(const char* key, float ceiling, float height);
    // A flash of a feedback widget; starts its fade when it was clear.
    void Flash(UIWidget* widget, float amount, float base, float maximum, float factor, float rate);
    // A readout's text and its colour.
    void SetReadout(UIText* text, const UIString& shown, const UIColor& color);
    // Deletes the closed panes and dialogs.
    void DeleteClosedWindows();

    HUDClasses mClasses;
    PageEvents mPageEvents{*this};
    MessageHold mMessageHold{*this};
    ScheduledEvent* mMessageHoldEvent = nullptr;
    float mMessageFadeSeconds = 0.0f;
    uint32_t mLastFlinchTime = 0;
    uint32_t mLastGriefSoundTime = 0;

    // Observation of the tracked objects: on (start) or off (stop) for each event id on the object.
    void Observe(GameObject* object, std::initializer_list<int32_t> events, bool on);
    void ObserveHeld(bool on);
    void ObserveMounts(bool on);
    // Stops observing every tracked object.
    void StopTracking();
    // Reads the mount and its carrier from the avatar and observes them, with the held object they give.
    void TrackMounts();
    // The refreshes of a new player or mount, in their order.
    void RefreshPlayerStatus();
    void RefreshHeldSlot();
    // The grief points of the avatar changed from the old value.
    void OnGriefChanged(GameObject* object, float oldPoints);
    // A rank's change: the texts printed and shown in the rank popup.
    void ReportRankChange(uint32_t newRank, int32_t oldRank, const char* increasedKey,
                          const char* decreasedKey);

    GameObjectServices* mObjects = nullptr;
    GameObject* mPlayer = nullptr;
    GameObject* mAvatar = nullptr;
    GameObject* mHeldObject = nullptr;
    GameObject* mMount = nullptr;
    GameObject* mMountCarrier = nullptr;
    bool mWindowsMade = false;

    UIPage* mHUDPage = nullptr;
    UIPage* mUnarmedCrosshairPage = nullptr;
    UIWidget* mDamageFeedback = nullptr;
    UIWidget* mGriefFeedback = nullptr;
    UIPage* mStatsPage = nullptr;
    UIText* mPingText = nullptr;
    UIText* mAvgPingText = nullptr;
    UIText* mFramerateText = nullptr;
    UIText* mPolygonsText = nullptr;
    UIText* mUpstreamText = nullptr;
    UIText* mDownstreamText = nullptr;
    UIText* mFramerateCopy = nullptr;
    UIPage* mFrameratePage = nullptr;
    UIPage* mBaseCrosshairPage = nullptr;
    UIText* mZoomText = nullptr;
    UIText* mTargetNameText = nullptr;
    UIText* mMessageText = nullptr;
    UIPage* mProgressView = nullptr;
    UIText* mProgressLabel = nullptr;
    UIWidget* mProgressBar = nullptr;
    VorlaneStringMap* mStringMap = nullptr;

    std::vector<std::unique_ptr<Crosshair>> mCrosshairs;
    float mFieldOfView = 0.0f;
    UIString mTargetName;
    float mWeaponMeter = 0.0f;
    float mWeaponMeterSeconds = 0.0f;
    UIPoint mWeaponMeterAnchor;

    std::unique_ptr<HUDMinimizeBar> mMinimizeBar;
    std::unique_ptr<HUDRadar> mRadar;
    std::unique_ptr<HUDCharacterPane> mCharacterPane;
    std::unique_ptr<HUDWindow> mStatisticsPane;
    std::unique_ptr<HUDOutfitPane> mOutfitPane;
    std::unique_ptr<HUDOutfitCreationPane> mOutfitCreationPane;
    std::unique_ptr<HUDWindow> mOutfitListPane;
    std::unique_ptr<HUDPlayerPane> mPlayerPane;
    std::unique_ptr<HUDSoldierStatus> mSoldierStatus;
    std::unique_ptr<HUDChat> mChat;
    std::unique_ptr<HUDVoiceMacro> mVoiceMacro;
    std::unique_ptr<HUDOverheadMap> mOverheadMap;
    std::unique_ptr<HUDShortcutPage> mShortcuts;
    std::unique_ptr<HUDWindow> mSoldierManagement;
    std::unique_ptr<HUDPlayerInterfaceMenu> mPlayerInterfaceMenu;
    std::unique_ptr<HUDEscapeMenu> mEscapeMenu;
    std::unique_ptr<HUDWindow> mBugReport;
    std::unique_ptr<HUDCSManagement> mCSManagement;
    std::unique_ptr<HUDWindow> mCSNewRequest;
    std::unique_ptr<HUDAlarm> mAlarm;
    std::unique_ptr<HUDSoulMarkPane> mSoulMark;
    std::unique_ptr<HUDAddSoulMark> mAddSoulMark;
    std::unique_ptr<HUDRespawnMenu> mRespawnMenu;
    std::unique_ptr<HUDIndicatorDisplay> mIndicatorDisplay;
    std::unique_ptr<HUDActiveItems> mActiveItems;
    std::unique_ptr<HUDVehicleIcons> mVehicleIcons;
    std::unique_ptr<HUDOutfitInvitation> mOutfitInvitation;
    std::unique_ptr<HUDSquadInvitation> mSquadInvitation;
    std::unique_ptr<HUDVoiceInvitation> mVoiceInvitation;
    std::unique_ptr<HUDSquadList> mSquadList;
    std::unique_ptr<HUDWindow> mFriends;
    std::unique_ptr<HUDExclamation> mExclamation;
    std::unique_ptr<HUDWindow> mOKDialog;
    std::unique_ptr<HUDWindow> mTrainingZone;
    std::unique_ptr<PerformancePane> mPerformance;
    std::unique_ptr<HUDDragAndDropManager> mDragAndDrop;
    std::unique_ptr<HUDWindow> mAvatarOxygen;
    std::unique_ptr<HUDWindow> mVehicleOxygen;
    std::unique_ptr<HUDDamageDirection> mDamageDirection;
    std::unique_ptr<HUDRankPopup> mRankPopup;
    std::unique_ptr<HUDStatusIcon> mRadarIcon;
    std::unique_ptr<HUDStatusIcon> mMosquitoIcon;
    std::unique_ptr<HUDStatusIcon> mCrouchIcon;
    std::unique_ptr<HUDGriefIndicator> mGriefIndicator;

    // One pane per object, in the order of the objects; panes and dialogs closed since the last frame.
    std::map<GameObject*, HUDObjectPane*> mOpenPanes;
    std::vector<HUDObjectPane*> mClosingPanes;
    std::vector<HUDWindow*> mClosingDialogs;
    // Every dialog made and not yet deleted: those still open go with the HUD.
    std::vector<HUDWindow*> mDialogs;
    HUDTrade* mTradePane = nullptr;
    HUDObjectPane* mTrunkPane = nullptr;
    uint32_t mLastTick = 0;
};
