// The in-game HUD controller, as the UI controller drives it and the world-server client reaches it.
#pragma once

#include "ui/core/UIEventCallback.h"
#include "ui/core/UITypes.h"
#include "utils/UIString.h"
#include "vlclient/frontend/PageHandler.h"
#include "vlclient/hud/HUDClasses.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class ChatMessage;
class ClientGameObject;
class Crosshair;
class GameObject;
class HUDCSManagement;
class HUDMinimizeBar;
class HUDOKDialog;
class HUDOverheadMap;
class HUDPlayerPane;
class HUDRadar;
class HUDTrade;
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
// handler. What the world client calls and the HUD does not show yet does nothing.
class HUD : public PageHandler {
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
    // The frame-rate readout ("%.1f f/s").
    virtual void SetFrameRate(float /*framesPerSecond*/) {}
    // The zoom readout: the view's field of view divided by the zoom factor.
    virtual void SetFieldOfView(float /*fieldOfView*/) {}
    // The heading readout: the avatar's two view angles.
    virtual void SetHeading(int32_t /*yaw*/, int32_t /*pitch*/) {}
    // Where the targeted object's centre lies from the screen centre, in pixels.
    virtual void SetCrosshairOffset(int32_t /*x*/, int32_t /*y*/) {}
    // The engine-drawn indicators of the player avatar (the target marker), after the world has drawn.
    virtual void DrawIndicators(ClientGameObject* /*player*/, bool /*freeCamera*/) {}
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
    // A line in the chat window's output; the localised text of a string-table key.
    virtual void PrintToChat(const UIString& /*text*/) {}
    virtual void PrintLocalizedToChat(const char* key);
    // Flips the user option of the context help popup and says so in the chat.
    virtual void ToggleExclamationHelp();
    virtual void OpenChatEntry(bool /*withSlash*/) {}
    virtual void OpenChatReply() {}
    virtual void ScrollChatOutputUp();
    virtual void ScrollChatOutputDown();
    virtual void ScrollStatusOutputUp();
    virtual void ScrollStatusOutputDown();
    virtual void ShowVoiceMacro();
    virtual void ShowOverheadMap();
    virtual void HideOverheadMap();
    virtual void SetRadarVisible(bool /*show*/, bool /*evenIfMinimized*/) {}
    // The OK-dialog window exists and its page is visible.
    virtual bool IsOKDialogVisible();
    // The crosshairs: the weapons', the unarmed one and the base one; a weapon's crosshair by its name.
    virtual void HideAllCrosshairs() {}
    virtual void ShowUnarmedCrosshair() {}
    virtual void HideUnarmedCrosshair() {}
    virtual void ShowBaseCrosshair() {}
    virtual void HideBaseCrosshair() {}
    virtual Crosshair* GetCrosshair(const char* /*name*/) { return nullptr; }
    // The HUD's windows, or null.
    virtual HUDOverheadMap* GetOverheadMap() { return mOverheadMap.get(); }
    virtual HUDRadar* GetRadar() { return mRadar.get(); }

    // What the world client hands the HUD.
    // The two network readouts, "%d B/s", red above 2000, yellow above 1500, else green.
    virtual void SetUpstreamRate(int32_t /*bytesPerSecond*/) {}
    virtual void SetDownstreamRate(int32_t /*bytesPerSecond*/) {}
    // A chat line for the chat window: one received (type 18), or one the client keeps to itself.
    virtual void AddChatMessage(ChatMessage& /*message*/) {}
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
    virtual void ShowKillMessage(const KillReportParty& /*killer*/, const KillReportParty& /*weapon*/,
                                 const KillReportParty& /*victim*/)
    {
    }
    // The game's frame of the HUD: the windows' per-frame steps, then the closed panes and dialogs are
    // deleted, and a drag ends unless the cursor shows.
    virtual void UpdateFrame(float seconds);
    // A new session: every pane and exclusive window closes.
    virtual void Reset();
    // The round trip to the world server on both ping displays ("%d ms").
    virtual void SetPingText(const char* /*text*/) {}
    // A flash of the damage display (amount 0: the hard-landing flash).
    virtual void ShowDamageFlash(int32_t /*amount*/) {}
    // A hit of the player from a direction (a 16-bit angle): the flash and the marker of the source's guid;
    // refreshOnly marks the server's plain hit notice.
    virtual void OnDamage(uint16_t /*sourceGuid*/, float /*amount*/, int32_t /*direction*/,
                          bool /*refreshOnly*/)
    {
    }
    // Whether the chat window shows the damage one does and takes (its damage-feedback switch).
    virtual bool IsDamageFeedbackShown() { return true; }
    // Message-line notices of the game controller's server handlers.
    virtual void ShowSomeoneAttemptingHeal() {}
    virtual void ShowSomeoneAttemptingRepair() {}
    virtual void ShowCargoIsDismounting() {}
    virtual void ShowDeployingMessage() {}
    virtual void ShowUndeployingMessage() {}
    virtual void ShowPlayerBound() {}
    virtual void ShowPlayerUnbound() {}
    // The capture banner: the building's full name and the key of its new empire's name.
    virtual void ShowBuildingEmpireChange(const UIString& /*firstText*/, const char* /*secondKey*/) {}
    // The driver's link state, each with the vehicle's class name.
    virtual void ShowDriverLinkDead(bool /*confirmed*/, const char* /*className*/, bool /*aircraft*/) {}
    virtual void ShowDriverLinkDeadHasParent(bool /*confirmed*/, const char* /*className*/) {}
    virtual void ShowDriverParentLinkDead(bool /*confirmed*/, const char* /*className*/) {}
    virtual void ShowDriverParentBackInControl(const char* /*className*/) {}
    virtual void ShowVehicleIsNowLanding(const char* /*className*/) {}
    virtual void ShowVehicleBadPositionBailingOccupants(const char* /*className*/) {}
    // The maximum-health award of the player's empire, printed when it is not 0.
    virtual void ShowMaxHealthAdjustment() {}
    // The context help popup with the text of a key for holdMs.
    virtual void ShowExclamationText(const char* /*key*/, int32_t /*holdMs*/) {}
    // The soulmark window takes the server's statistics.
    virtual void ShowSoulmark(SoulmarkMessage& /*message*/) {}
    // The drop-pod launch chosen on the map: the zone id with its short name and map name, and the landing
    // point; false without a selection.
    virtual bool GetDropPodSelection(int32_t& /*zoneId*/, std::string& /*shortName*/,
                                     std::string& /*mapName*/, uint32_t& /*x*/, uint32_t& /*y*/)
    {
        return false;
    }
    // The progress bar. Kinds: 1 hack, 2 repair, 3 heal, 5 revive; 0 hides whatever shows. The label is the
    // localised text of a key; a percentage above 100 counts as full.
    virtual void SetProgressText(const char* /*key*/) {}
    virtual void ShowProgressBar(bool /*show*/, int32_t /*kind*/) {}
    virtual void SetProgress(int32_t /*kind*/, int32_t /*percentage*/) {}
    // The trade pane while one is open, else null (the pane sets and clears it itself); OpenTrade closes
    // the other windows and opens it on the other avatar, the initiator inviting, the other one asked.
    virtual HUDTrade* GetTradePane() { return mTradePane; }
    void SetTradePane(HUDTrade* pane) { mTradePane = pane; }
    virtual void OpenTrade(GameObject* player, GameObject* other, bool initiator);
    // The player pane, null until the HUD has made it.
    virtual HUDPlayerPane* GetPlayerPane() { return mPlayerPane.get(); }

    // The colour of the HUD's windows ("ui_sethudcolor"); a HUD without coloured windows keeps its look.
    virtual void SetHudColor(const UIColor& /*color*/) {}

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
    // A received chat message, for the voice macro it may name.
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
    HUDWindow* GetOutfitCreationPane() { return mOutfitCreationPane.get(); }
    HUDWindow* GetOutfitListPane() { return mOutfitListPane.get(); }
    HUDWindow* GetSoldierStatus() { return mSoldierStatus.get(); }
    HUDChat* GetChat() { return mChat.get(); }
    HUDVoiceMacro* GetVoiceMacro() { return mVoiceMacro.get(); }
    HUDShortcutPage* GetShortcuts() { return mShortcuts.get(); }
    HUDWindow* GetSoldierManagement() { return mSoldierManagement.get(); }
    HUDPlayerInterfaceMenu* GetPlayerInterfaceMenu() { return mPlayerInterfaceMenu.get(); }
    HUDEscapeMenu* GetEscapeMenu() { return mEscapeMenu.get(); }
    HUDWindow* GetBugReport() { return mBugReport.get(); }
    HUDWindow* GetCSNewRequest() { return mCSNewRequest.get(); }
    HUDAlarm* GetAlarm() { return mAlarm.get(); }
    HUDWindow* GetSoulMark() { return mSoulMark.get(); }
    HUDWindow* GetAddSoulMark() { return mAddSoulMark.get(); }
    HUDRespawnMenu* GetRespawnMenu() { return mRespawnMenu.get(); }
    HUDIndicatorDisplay* GetIndicatorDisplay() { return mIndicatorDisplay.get(); }
    HUDActiveItems* GetActiveItems() { return mActiveItems.get(); }
    HUDWindow* GetVehicleIcons() { return mVehicleIcons.get(); }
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
    HUDWindow* GetRankPopup() { return mRankPopup.get(); }
    HUDStatusIcon* GetRadarIcon() { return mRadarIcon.get(); }
    HUDStatusIcon* GetMosquitoIcon() { return mMosquitoIcon.get(); }
    HUDStatusIcon* GetCrouchIcon() { return mCrouchIcon.get(); }
    HUDGriefIndicator* GetGriefIndicator() { return mGriefIndicator.get(); }
    UIText* GetFramerateCopy() { return mFramerateCopy; }

private:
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
    // Deletes the closed panes and dialogs.
    void DeleteClosedWindows();

    HUDClasses mClasses;
    PageEvents mPageEvents{*this};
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

    std::unique_ptr<HUDMinimizeBar> mMinimizeBar;
    std::unique_ptr<HUDRadar> mRadar;
    std::unique_ptr<HUDCharacterPane> mCharacterPane;
    std::unique_ptr<HUDWindow> mStatisticsPane;
    std::unique_ptr<HUDOutfitPane> mOutfitPane;
    std::unique_ptr<HUDWindow> mOutfitCreationPane;
    std::unique_ptr<HUDWindow> mOutfitListPane;
    std::unique_ptr<HUDPlayerPane> mPlayerPane;
    std::unique_ptr<HUDWindow> mSoldierStatus;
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
    std::unique_ptr<HUDWindow> mSoulMark;
    std::unique_ptr<HUDWindow> mAddSoulMark;
    std::unique_ptr<HUDRespawnMenu> mRespawnMenu;
    std::unique_ptr<HUDIndicatorDisplay> mIndicatorDisplay;
    std::unique_ptr<HUDActiveItems> mActiveItems;
    std::unique_ptr<HUDWindow> mVehicleIcons;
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
    std::unique_ptr<HUDWindow> mRankPopup;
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
