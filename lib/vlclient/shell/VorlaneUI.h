// The client's controller: owns the user interface and ties it to the game, the world and the world-server
// client; builds them in a fixed order, runs the client's frame, moves between the pages and shows dialogs.
#pragma once

#include "game_objects/model/GameObjectObserver.h"
#include "utils/AsciiCase.h"
#include "utils/InputHandler.h"
#include "utils/UIString.h"
#include "vlclient/shell/FrameContent.h"
#include "vlclient/shell/ViewState.h"
#include "vlengine/CameraView.h"
#include "vlengine/VorlaneEngine.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CameraManager;
class ClientGameObject;
class CreateCharacterUI;
class FadeOverlay;
class GameObjectServices;
class GameSoundCanvas;
class HelpUI;
class HUD;
class InstantActionUI;
class InventoryDataSource;
class KeyMapUI;
class KeyMapManager;
class LoadingUI;
class LoginUI;
class PageHandler;
class ScreenCanvas;
class SelectServerUI;
class TextureCanvasFactory;
class UIBaseObject;
class UICommands;
class UIInputAdapter;
class UIManager;
class UIPage;
class UIScriptEngine;
class UIText;
class UIWidget;
class UserOptions;
class VideoOptionsUI;
class VlComm;
class VorlaneFirstPerson;
class VorlaneGame;
class VorlaneLocalizedStringFactory;
class VorlaneUIParts;
class WorldCharacterManagementUI;

// Made once by the application's start-up callback, after the engine; destroyed by the program entry after
// the window. Everything runs on the main thread.
class VorlaneUI : public InputHandler,
                  public GameObjectObserver,
                  public WorldRenderOwner,
                  public FrameContent {
public:
    static constexpr const char* kRootPageFile = "ui_root.ui";
    // The build the version text names.
    static constexpr int kVersionMajor = 0;
    static constexpr int kVersionMinor = 1;
    static constexpr const char* kBuildDate = "May  1 2003";
    // Fade steps per frame.
    static constexpr float kFadeInRate = 0.8333333f;
    static constexpr float kFadeOutRate = -0.8333333f;
    // The frame time never exceeds this many seconds.
    static constexpr float kMaxFrameSeconds = 0.1f;

    // The parts the singleton is built with; set before the first Instance (not owned, outlives it).
    static void SetInstanceParts(VorlaneUIParts* parts);
    // Creates the controller on first use; true when it exists.
    static bool Instance(bool startFlag);
    // The controller, or null.
    static VorlaneUI* Get() { return s_instance; }
    // Deletes it; nothing when there is none.
    static void Destroy();

    // The construction steps in their order; without a root page the process ends through FatalError.
    VorlaneUI(bool startFlag, VorlaneUIParts& parts);
    ~VorlaneUI() override;
    VorlaneUI(const VorlaneUI&) = delete;
    VorlaneUI& operator=(const VorlaneUI&) = delete;

    // Construction helpers.
    void InitializeLogServices();
    // Builds the UI library's side and loads "ui_root.ui"; false when the root page cannot be loaded.
    bool InitializeUI();
    // Makes the HUD and registers it for the page "hud"; false without one.
    bool InitializeHUD();

    // The frame.
    void Update();
    void Render(float seconds);

    // Input routing: who gets the keyboard and the mouse, from the open pages' "WantsInput".
    bool UIWantsMouse() const;
    bool UIWantsKeyboard() const;
    bool GameWantsMouse() const;
    bool GameWantsKeyboard() const;
    // Takes effect at the next update.
    void SetKeyboardCaptured(bool captured) { m_keyboardCaptureRequested = captured; }
    bool IsKeyboardCaptured() const { return m_keyboardCaptured; }
    bool IsKeyboardCaptureRequested() const { return m_keyboardCaptureRequested; }
    bool IsConnected();
    bool IsFreeCamera();
    // The frame's input records, routed to the UI, the key maps and their actions, the camera, the
    // controlled object and the key-binding page.
    void OnMouseState(const MouseState& state) override;
    void OnJoystickEvent(const JoystickEvent& event) override;
    void OnKeyUp(int32_t scanCode, int32_t character) override;
    void OnKeyDown(int32_t scanCode, int32_t character, bool flag) override;
    void OnKeyInput(int32_t scanCode, int32_t character, bool repeat) override;
    // The work of OnKeyInput: returns the character left after the controller's own handlers.
    int32_t RouteKeyInput(int32_t scanCode, int32_t character, bool repeat);
    // The mouse smoothing state, 0 while smoothing is off.
    int32_t GetSmoothedX() const { return m_smoothedX; }
    int32_t GetSmoothedY() const { return m_smoothedY; }

    // Key actions and the views they switch.
    // Runs one key-map action (0..119).
    void HandleKeyAction(int32_t action);
    // Switches the full-screen map view; without force it stays while the player is dead, waiting to
    // respawn or in a station vehicle.
    void ToggleMapView(bool force);
    void HideInterface();
    void ShowInterface();
    bool IsHudOKDialogShown();
    // Opens the options window at a tab when it is not shown yet.
    void OpenOptionsWindow(int32_t tab, bool frontEnd);
    // The key maps were saved and loaded again (reloaded: every one of them loaded): the HUD's key labels
    // show the new keys.
    void RefreshKeyLabels(bool reloaded);
    // During playback: one recorded world-server message, handed to the world client unchanged.
    void OnReservedPair(const uint8_t* bytes, int32_t length) override;

    // Page flow.
    // Shows a page of the root page by name (any case) and returns it; null when there is none.
    UIPage* FindPopup(std::string_view name);
    // Replaces "@" keys in the texts of the widget's children, through child pages; once per widget.
    void LocalizePage(UIBaseObject* widget);
    void PushPageSet();
    // Restores the set on top of the page stack; nothing when the stack is empty.
    void PopPageSet();
    // Sets a property at a dotted path under the root page; the text's "@" keys are expanded first.
    bool SetProperty(std::string_view path, std::string_view text);
    UIBaseObject* FindObject(std::string_view path, int typeId) const;
    void ShowCredits();
    void ApplyGameResolution();
    void ApplyFrontEndResolution();
    void ResizeRootPage();

    // Connection and game callbacks.
    void OnLoginConnected();
    void ShowSelectServer();
    void OnLoginConnectFailed();
    void ShowConnectProgress(int32_t attempts);
    void ShowLoginError(std::string_view key);
    void OnLoginDisconnected(bool quitting);
    void OnWorldConnecting();
    void ShowSelectServerError(std::string_view key);
    void OnWorldDisconnected(bool expected);
    void ShowSelectEmpire();
    // One record of the character list; guid 0 (low 16 bits) ends the list.
    void ShowCharacterManagement(int32_t characterId, int32_t guid, int32_t zoneId);
    void OnActionResult(bool success, int32_t code);
    // The map being loaded names the picture behind the loading page; the page shows none without one.
    void ShowLoadingScreen(std::string_view mapName = {});
    void OnLoadingFinished();
    void Quit();
    void ReturnToLogin();
    int32_t MapHudKey(int32_t key);

    // Dialogs and help.
    // Flags: bit 0 front end, bit 1 OK and Cancel, bit 2 text input, bit 3 the plain front-end dialog.
    bool ShowDialog(uint32_t flags, const UIString& text, const char* okScript, const char* cancelScript,
                    std::string* nameOut = nullptr, UIText** textOut = nullptr, UIWidget** okOut = nullptr,
                    UIWidget** cancelOut = nullptr, UIWidget** inputOut = nullptr);
    bool ShowDialogByName(std::string_view name);
    // Hides the dialog (the top one when null) and moves on to the next dialog still open.
    void HideDialog(UIPage* dialog = nullptr);
    void ShowOKDialog(const UIString& text);
    void ShowOKDialogNarrow(std::string_view text);
    void ConfirmQuit();
    // The first visible dialog of the visible "Dialogs" page, or null.
    UIPage* GetTopDialog(std::string* nameOut = nullptr, UIText** textOut = nullptr,
                         UIWidget** okOut = nullptr, UIWidget** cancelOut = nullptr,
                         UIWidget** inputOut = nullptr);
    // The name of the first visible child page of the root page; false when none is visible.
    bool GetActivePageName(std::string& name) const;
    void SetDialogProperty(std::string_view dialog, std::string_view property, const UIString& value);
    // Detaches the page's controller and removes the page from its parent; the page, or null.
    UIPage* DetachPage(std::string_view name);
    void ShowHelpTopic(std::string_view topic, bool flag);

    // In-game views, called by the render step.
    void UpdateWorldView(float seconds);
    void UpdateTargetInfo(ClientGameObject* avatar);
    // Shows, aims and lays out a weapon's crosshair; the vehicle when the weapon is mounted on one.
    void UpdateCrosshair(ClientGameObject* weapon, ClientGameObject* vehicle);
    // Where the weapon's muzzle aims on the screen, from the screen centre; (0, 0) when it cannot tell.
    void ProjectWeaponAim(ClientGameObject* weapon, float& x, float& y);
    // The first-person arms' running, walking and weapon flags from the player avatar.
    void UpdateFirstPersonMotion(ClientGameObject& avatar);
    void DrawScopeOverlay(float seconds);
    // Whether the frame just run left a still picture.
    void UpdateStillness();
    // A front-end frame whose redraw is not due draws only when its picture changed: the UI is walked
    // without drawing first. True when it need not draw.
    bool PictureUnchanged();
    // Draws the first-person arms and weapon while the world renders.
    void OnOwnerEvent(float seconds) override;

    // Game object events: the controlled object, its deletion, and the mission script's fades.
    void NotifyObjectChanged(const GameObjectEvent& event) override;

    // The open pages, oldest first; the saved sets.
    const std::vector<UIPage*>& GetOpenPages() const { return m_openPages; }
    size_t GetPageStackDepth() const { return m_pageStack.size(); }
    UIPage* GetRootPage() const { return m_rootPage; }
    UIManager* GetUIManager() const { return m_uiManager; }
    ScreenCanvas* GetScreenCanvas() const { return m_screenCanvas.get(); }
    UIInputAdapter* GetInputAdapter() const { return m_inputAdapter.get(); }
    CameraManager* GetCameraManager() const { return m_cameraManager.get(); }
    VorlaneGame* GetGame() const { return m_game.get(); }
    VorlaneEngine* GetWorld() const { return m_world.get(); }
    // The engine seam the world places into, or null.
    WorldEngine* GetWorldEngine();
    // The camera the world is drawn from: the frame's view, followed each frame.
    const CameraView& GetCameraView() const { return m_camera; }
    VlComm* GetVlComm() const { return m_vlComm.get(); }
    HUD* GetHud() const { return m_hud; }
    LoginUI* GetLoginUI() const { return m_login; }
    HelpUI* GetHelpUI() const { return m_help.get(); }
    CreateCharacterUI* GetCreateCharacter() const { return m_createCharacter; }
    WorldCharacterManagementUI* GetCharacterManagement() const { return m_characterManagement; }
    InstantActionUI* GetInstantAction() const { return m_instantAction; }
    GameObjectServices* GetObjectServices() const { return m_objects; }
    VideoOptionsUI* GetVideoOptions() const { return m_videoOptions.get(); }
    UserOptions* GetUserOptions() const { return m_userOptions; }
    KeyMapManager* GetKeyMaps() const { return m_keyMaps; }
    const ViewState& GetView() const { return m_view; }
    // The page's controller, or null.
    PageHandler* GetPageHandler(std::string_view name) const;
    bool IsPageAttached(std::string_view name) const;

    // State read by the frame, the routing and the views.
    bool GameGetsKeyboard() const { return m_gameGetsKeyboard; }
    bool GameGetsMouse() const { return m_gameGetsMouse; }
    bool UIGetsKeyboard() const { return m_uiGetsKeyboard; }
    bool UIGetsMouse() const { return m_uiGetsMouse; }
    bool KeyShortcutsEnabled() const { return m_keyShortcutsEnabled; }
    bool Is3DViewDrawn() const { return m_3dViewDrawn; }
    bool IsZoomedView() const { return m_zoomedView; }
    bool IsMapViewShown() const { return m_mapViewShown; }
    bool IsInterfaceEnabled() const { return m_interfaceEnabled; }
    bool IsCharacterListReceived() const { return m_characterListReceived; }
    // Frames until a requested screenshot is taken.
    uint32_t GetScreenshotCountdown() const { return m_screenshotCountdown; }
    void SetScreenshotCountdown(uint32_t frames) { m_screenshotCountdown = frames; }
    bool IsFadeActive() const { return m_fadeActive; }
    float GetFadeLevel() const { return m_fadeLevel; }
    float GetFadeRate() const { return m_fadeRate; }
    // Starts a fade from the level at the rate per frame; it ends at or below 0.
    void StartFade(float level, float rate);

    // A front end whose picture (what the UI would draw) is the one last drawn is not drawn again until a
    // redraw is due. The picture is still while it is the one before, with no world, fade, map load or
    // screenshot under way and the same pages open.
    void SetRedrawDue(bool due) override { m_redrawDue = due; }
    bool FrameDrew() const override { return m_frameDrew; }
    bool IsFrameStill() const override { return m_frameStill; }
    // The last frame time the update computed, in seconds.
    float GetFrameSeconds() const { return m_frameSeconds; }
    // The rows of the player's avatar's inventory, shortcuts and favourites; null when the controlled object
    // is no avatar.
    InventoryDataSource* GetInventoryRows() const { return m_inventoryRows.get(); }

private:
    struct PageHandlerEntry {
        PageHandler* handler = nullptr;
        bool attached = false;
    };
    using PageHandlerMap = std::map<std::string, PageHandlerEntry, AsciiLessNoCase>;
    using OpenPageList = std::vector<UIPage*>;

    void StartupStep(const char* label);
    void RegisterPage(const char* name, PageHandler* handler);
    // Hides the open pages and empties the list.
    void HideOpenPages();
    // Pops every saved set, shows "hud", pushes the set and shows the page (the login page's return).
    void ResetPagesTo(std::string_view page);
    void UpdateFade();
    void RenderPlayerView(ClientGameObject* player, float seconds);
    // The controlled object changed: stop following the old one, follow the new one.
    void FollowControlledObject(GameObject* previous, GameObject* next);
    // Deletes the inventory rows' builder of the object, and closes every HUD pane with it.
    void DropInventoryRowsOf(GameObject* object);
    // Which of the controlled object's events are observed.
    void ObserveControlledObject(GameObject* object, bool observe);
    void ClearRoutingFlags();
    // The key-mapping page while it waits for a key, else null.
    KeyMapUI* WaitingKeyBinding() const;
    // Presses a key code unless it is down already and runs the event action bound to it.
    void PressBoundCode(uint8_t code);
    void ReleaseCode(uint8_t code);
    // The overhead-map actions (107 to 119).
    void HandleMapAction(int32_t action);
    // The flags of a dialog request, as the dialog page's name.
    static const char* DialogNameForFlags(uint32_t flags);
    UIPage* GetDialogsPage() const;

    static VorlaneUI* s_instance;
    static VorlaneUIParts* s_parts;

    VorlaneUIParts& m_parts;
    GameObjectServices* m_objects = nullptr;
    bool m_startFlag = false;
    OpenPageList m_openPages;
    std::vector<OpenPageList> m_pageStack;
    PageHandlerMap m_pageHandlers;
    std::unique_ptr<InventoryDataSource> m_inventoryRows;
    std::unique_ptr<UICommands> m_commands;
    std::unique_ptr<ScreenCanvas> m_screenCanvas;
    std::unique_ptr<TextureCanvasFactory> m_imageCanvas;
    // The front-end page controllers, owned here; the page handler map points at them.
    std::vector<std::unique_ptr<PageHandler>> m_pageWindows;
    LoadingUI* m_loading = nullptr;
    LoginUI* m_login = nullptr;
    SelectServerUI* m_selectServer = nullptr;
    WorldCharacterManagementUI* m_characterManagement = nullptr;
    InstantActionUI* m_instantAction = nullptr;
    CreateCharacterUI* m_createCharacter = nullptr;
    HUD* m_hud = nullptr;
    std::unique_ptr<HelpUI> m_help;
    std::unique_ptr<VideoOptionsUI> m_videoOptions;
    std::unique_ptr<VlComm> m_vlComm;
    ViewState m_view;
    std::unique_ptr<VorlaneEngine> m_world;
    CameraView m_camera{nullptr, nullptr};
    std::unique_ptr<VorlaneGame> m_game;
    std::unique_ptr<VorlaneFirstPerson> m_firstPerson;
    std::unique_ptr<UIInputAdapter> m_inputAdapter;
    UIManager* m_uiManager = nullptr;
    UIPage* m_rootPage = nullptr;
    KeyMapManager* m_keyMaps = nullptr;
    UserOptions* m_userOptions = nullptr;
    uint32_t m_screenshotCountdown = 0;
    bool m_3dViewDrawn = false;
    bool m_redrawDue = true;
    bool m_frameDrew = true;
    bool m_frameStill = false;
    // The open pages and the picture's signature of the last frame, and the signature last drawn.
    OpenPageList m_shownPages;
    uint64_t m_shownSignature = 0;
    uint64_t m_drawnSignature = 0;
    // Whether the pages' 3D views drew in the last walk of a frame that was not due to draw, and whether they
    // drew in it or the walk before: such a picture moves, and is neither skipped nor taken as still.
    bool m_viewsDraw = false;
    bool m_viewsMoved = false;
    bool m_gameGetsKeyboard = false;
    bool m_gameGetsMouse = false;
    bool m_uiGetsKeyboard = false;
    bool m_uiGetsMouse = false;
    // The system pointer is hidden over the window while the UI draws its own in its place.
    bool m_systemPointerHidden = false;
    bool m_keyShortcutsEnabled = false;
    bool m_mapViewShown = false;
    bool m_keyboardCaptured = false;
    bool m_keyboardCaptureRequested = false;
    bool m_savedCapture = false;
    bool m_interfaceEnabled = true;
    bool m_characterListReceived = false;
    bool m_showHudAfterLoading = true;
    bool m_zoomedView = false;
    std::unique_ptr<CameraManager> m_cameraManager;
    std::unique_ptr<VorlaneLocalizedStringFactory> m_stringFactory;
    std::unique_ptr<FadeOverlay> m_fadeOverlay;
    bool m_fadeActive = false;
    float m_fadeLevel = 0.0f;
    float m_fadeRate = 1.0f;
    // The scope overlay: the material "rocketmotion", its corner and the time since the corner changed.
    struct EngineHandle* m_scopeMaterial = nullptr;
    int32_t m_scopeCorner = 0;
    float m_scopeSeconds = 0.0f;
    std::unique_ptr<UIScriptEngine> m_scriptEngine;
    std::unique_ptr<GameSoundCanvas> m_soundCanvas;
    // The eye position of the last frame whose world was run.
    Vector3d m_eyePosition;
    float m_frameSeconds = 0.0f;
    int32_t m_smoothedX = 0;
    int32_t m_smoothedY = 0;
    // The object whose events 13, 16, 21 and 22 are observed.
    GameObject* m_observedObject = nullptr;
};
