// The UI controller's frame: clock, input routing, network, UI, game and page windows, then the render of
// the world view, the UI over it and the fade.
#include "vlclient/shell/VorlaneUI.h"

#include "game_engine/core/Engine3d.h"
#include "game_engine/render/RenderCore.h"
#include "game_objects/model/Weapon.h"
#include "ui/core/UIManager.h"
#include "ui/core/UIPage.h"
#include "utils/LogDeviceManager.h"
#include "utils/PacketPlayer.h"
#include "utils/Timer.h"
#include "vlclient/comm/VlComm.h"
#include "vlclient/frontend/ClientOptionFlags.h"
#include "vlclient/frontend/ClientOptions.h"
#include "vlclient/frontend/KeyMap.h"
#include "vlclient/frontend/KeyMapManager.h"
#include "vlclient/frontend/PageHandler.h"
#include "vlclient/frontend/VideoOptionsUI.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/hud/FadeOverlay.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/objects/AvatarRole.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/scripting/OfflineTraining.h"
#include "vlclient/shell/CameraManager.h"
#include "vlclient/shell/ScreenCanvas.h"
#include "vlclient/shell/VorlaneUIParts.h"
#include "vlclient/shell/Win32Keyboard.h"
#include "vlengine/WeatherManager.h"

#include <cmath>

namespace {

// What a page's "WantsInput" gives one of the four scans: the device, none, or the next page decides.
enum class Routing { Take, Refuse, Next };

struct RoutingRow {
    bool noPage;     // the answer with no open page
    Routing missing; // a page without the property
    Routing isTrue;  // "True"
    Routing mouse;   // "Mouse"
    Routing keyboard;
    Routing shared;
    bool end; // the answer at the end of the list
};

constexpr RoutingRow kUIWantsMouse{false,         Routing::Take, Routing::Take, Routing::Take,
                                   Routing::Next, Routing::Take, false};
constexpr RoutingRow kUIWantsKeyboard{false,         Routing::Take, Routing::Take, Routing::Next,
                                      Routing::Take, Routing::Take, false};
constexpr RoutingRow kGameWantsMouse{
    true, Routing::Refuse, Routing::Refuse, Routing::Refuse, Routing::Next, Routing::Next, true};
constexpr RoutingRow kGameWantsKeyboard{
    true, Routing::Refuse, Routing::Refuse, Routing::Next, Routing::Refuse, Routing::Next, true};

bool Scan(const std::vector<UIPage*>& pages, const RoutingRow& row)
{
    if (pages.empty())
        return row.noPage;
    for (const UIPage* page : pages) {
        std::string value;
        Routing routing = Routing::Next;
        if (!page->GetPropertyNarrow("WantsInput", value))
            routing = row.missing;
        else if (AsciiEqualsNoCase(value, "True"))
            routing = row.isTrue;
        else if (AsciiEqualsNoCase(value, "Mouse"))
            routing = row.mouse;
        else if (AsciiEqualsNoCase(value, "Keyboard"))
            routing = row.keyboard;
        else if (AsciiEqualsNoCase(value, "Shared"))
            routing = row.shared;
        if (routing != Routing::Next)
            return routing == Routing::Take;
    }
    return row.end;
}

// The held actions whose keys move the free camera, and the camera key each gives.
struct CameraKey {
    int32_t action;
    int32_t key;
};
constexpr CameraKey kCameraKeys[] = {{0, ViewState::kKeyUp},
                                     {1, ViewState::kKeyDown},
                                     {3, ViewState::kKeyRight},
                                     {13, ViewState::kKeyPageUp},
                                     {14, ViewState::kKeyPageDown},
                                     {15, ViewState::kKeyLeft},
                                     {16, ViewState::kKeyRight},
                                     {4, 'a'},
                                     {5, 'd'}};

// The fade overlay's size and colours (ARGB).
constexpr float kFadeSize = 25.0f;
constexpr uint32_t kFadeFirstColour = 0x1E252525;
constexpr uint32_t kFadeSecondColour = 0x7F030303;
// The render state of the UI pass.
constexpr uint32_t kUIStateSet = 0x84;
constexpr uint32_t kUIStateClear = 0x414B;
// How far above the controlled object's position its eye is.
constexpr float kEyeHeight = 1.6f;
// A scope narrows the view's vertical scale by this factor.
constexpr float kScopeScale = 1.8f;

// Offline training with no player object to look from (none has been made on the map yet): the view
// stands at the selected mission's start point, at eye height, facing its heading, not at the map's origin
// on the ground.
void ViewFromTrainingStart(CameraManager& camera, Vector3d& eye)
{
    const OfflineTraining* training = OfflineTraining::Get();
    if (training == nullptr || !training->enabled || training->selectedMission < 0 ||
        size_t(training->selectedMission) >= training->missions.size())
        return;
    const OfflineMission& mission = training->missions[size_t(training->selectedMission)];
    eye = mission.startPosition + Vector3d{0.0f, 0.0f, kEyeHeight};
    camera.SetTarget(eye, EulerAngles16{0, 0, mission.startHeading}, false);
}

} // namespace

bool VorlaneUI::UIWantsMouse() const
{
    if (m_uiManager == nullptr || !m_uiManager->IsCursorVisible())
        return false;
    return Scan(m_openPages, kUIWantsMouse);
}

bool VorlaneUI::UIWantsKeyboard() const
{
    return Scan(m_openPages, kUIWantsKeyboard);
}

bool VorlaneUI::GameWantsMouse() const
{
    return Scan(m_openPages, kGameWantsMouse);
}

bool VorlaneUI::GameWantsKeyboard() const
{
    return Scan(m_openPages, kGameWantsKeyboard);
}

bool VorlaneUI::IsConnected()
{
    return m_vlComm && m_vlComm->IsConnected();
}

void VorlaneUI::OnReservedPair(const uint8_t* bytes, int32_t length)
{
    if (m_vlComm)
        m_vlComm->OnReceive(bytes, length);
}

void VorlaneUI::ClearRoutingFlags()
{
    m_gameGetsKeyboard = false;
    m_gameGetsMouse = false;
    m_uiGetsKeyboard = false;
    m_uiGetsMouse = false;
    m_keyShortcutsEnabled = false;
}

void VorlaneUI::Update()
{
    ClientOptions& options = ClientOptions::Global();
    if (m_screenshotCountdown > 0 && --m_screenshotCountdown == 0)
        options.clientFlags |= kClientScreenshotRequested;

    // The clock: the recording's time during playback, else the timer's.
    Timer* timer = Timer::Instance();
    PacketPlayer& player = PacketPlayer::Instance();
    const uint32_t before = timer->GetMilliseconds();
    if (player.IsPlaying())
        player.AdvancePlayback();
    else
        timer->Update();
    const uint32_t now = timer->GetMilliseconds();
    float seconds = 0.0f;
    if (before != 0) {
        seconds = static_cast<float>(now - before) * 0.001f;
        if (seconds > kMaxFrameSeconds)
            seconds = kMaxFrameSeconds;
    }
    timer->SetFrameSeconds(seconds);
    m_frameSeconds = seconds;

    m_keyboardCaptured = m_keyboardCaptureRequested;
    m_gameGetsKeyboard = GameWantsKeyboard();
    m_gameGetsMouse = GameWantsMouse();
    m_uiGetsKeyboard = UIWantsKeyboard();
    m_uiGetsMouse = UIWantsMouse();
    m_keyShortcutsEnabled = true;
    if ((options.clientFlags & (kClientFocusLost | kClientIgnoreMouseButtons)) != 0) {
        ClearRoutingFlags();
        options.clientFlags &= ~kClientIgnoreMouseButtons;
    }

    Win32Keyboard* keyboard = Win32Keyboard::Instance();
    keyboard->BeginFrame();

    // The dispatcher's modifier bits (Shift, Alt, Control) of this frame as the key maps' (Shift 1, Ctrl 2,
    // Alt 4): a key pressed together with its modifier in one frame resolves to the modified binding.
    const uint32_t mask = player.BeginFrame();
    const int32_t modifiers = ((mask & PacketPlayer::kShift) ? ModShift : 0) |
                              ((mask & PacketPlayer::kAlt) ? ModAlt : 0) |
                              ((mask & PacketPlayer::kControl) ? ModCtrl : 0);
    if (m_keyMaps != nullptr)
        m_keyMaps->BeginFrame(modifiers);

    player.ProcessFrame(*this);

    if (player.IsPlaying())
        player.DispatchRecordedEvents(RecordedEvent::kWorldPacket, *this);
    else if (m_vlComm)
        m_vlComm->Update(timer->GetMilliseconds());
    if (LogDeviceManager* logs = LogDeviceManager::Instance())
        logs->UpdateDevices();

    if (m_keyMaps != nullptr) {
        if (m_gameGetsKeyboard) {
            m_keyMaps->UpdateActionStates();
            bool used = false;
            if (m_cameraManager) {
                for (const CameraKey& key : kCameraKeys)
                    if (m_keyMaps->IsActionDown(key.action) && m_cameraManager->HandleKey(key.key) == 0)
                        used = true;
                if (m_cameraManager->GetMode() == 0)
                    used = true;
            }
            if (used)
                m_keyMaps->ResetAll();
        } else {
            m_keyMaps->ResetAll();
        }
        if (m_game)
            m_game->ProcessInput(*m_keyMaps);
    }

    if (m_uiManager != nullptr)
        m_uiManager->Update();
    if (m_game)
        m_game->Update(seconds);

    const uint32_t milliseconds = timer->GetMilliseconds();
    for (auto& [name, entry] : m_pageHandlers)
        if (entry.attached)
            entry.handler->Update(milliseconds);
    if (m_videoOptions && m_videoOptions->IsVisible())
        m_videoOptions->Update(milliseconds);

    if (Engine3d* engine = Engine3d::Get()) {
        if (m_hud != nullptr)
            m_hud->SetFrameRate(engine->GetFrameRate());
        // The gamma fades the options start move on with the frame.
        engine->UpdateGamma(seconds);
    }

    keyboard->EndFrame();
    Render(seconds);
    if (m_keyMaps != nullptr)
        m_keyMaps->EndFrame();
    UpdateStillness();
}

void VorlaneUI::UpdateStillness()
{
    const bool loading = m_game && m_game->IsMapLoadPending();
    const uint64_t signature = m_screenCanvas ? m_screenCanvas->GetSignature() : 0;
    m_frameStill = !m_3dViewDrawn && !m_viewsMoved && !m_fadeActive && !loading && m_screenshotCountdown == 0 &&
                   m_openPages == m_shownPages && signature == m_shownSignature;
    m_shownPages = m_openPages;
    m_shownSignature = signature;
}

bool VorlaneUI::PictureUnchanged()
{
    if (m_redrawDue || m_3dViewDrawn || m_fadeActive)
        return false;
    // A view of a 3D object on the page draws through the engine, unseen by the signature: the primitives
    // it submits mark the picture as moving.
    const int32_t primitives = RenderCounters::primitives;
    // The walk starts from the view a drawn frame starts from.
    m_view.Apply();
    m_screenCanvas->SetDrawing(false);
    m_screenCanvas->BeginFrame();
    m_uiManager->Render(*m_screenCanvas);
    m_screenCanvas->SetDrawing(true);
    // A view that drew its object in the last walk and draws nothing now (its object taken away) changed the
    // picture as much as one that draws.
    const bool viewsDrew = m_viewsDraw;
    m_viewsDraw = RenderCounters::primitives != primitives;
    m_viewsMoved = m_viewsDraw || viewsDrew;
    return !m_viewsMoved && m_screenCanvas->GetSignature() == m_drawnSignature;
}

void VorlaneUI::RenderPlayerView(ClientGameObject* player, float seconds)
{
    Vector3d position;
    player->GetPosition(position);
    m_eyePosition = position + Vector3d{0.0f, 0.0f, kEyeHeight};

    float zoom = player->GetZoomFactor();
    AvatarRole* avatar = player->AsAvatar();
    if (avatar != nullptr && avatar->IsScoped()) {
        m_view.verticalScale = kScopeScale * m_view.verticalScaleBase;
        m_zoomedView = true;
    } else {
        m_view.verticalScale = m_view.verticalScaleBase;
    }

    if (m_cameraManager) {
        Vector3d eye;
        EulerAngles16 angles;
        // The object answers whether it placed the camera's target itself (a guided shot, a seat sequence,
        // a building path): the camera then watches from there, detached, and the body is drawn.
        const bool placed = player->GetEyePoint(eye, angles);
        if (player->GetHealth() > 0.0f && !(m_game && m_game->IsHeld())) {
            m_cameraManager->SetTarget(eye, angles, placed);
            m_cameraManager->SetPlayerPosition(position);
        } else
            m_cameraManager->UpdateDeathCamera(seconds, eye, angles);
    }

    if (!player->IsKindOf(1))
        return;
    const bool freeCamera = m_cameraManager && m_cameraManager->IsFreeCamera();
    if (m_hud != nullptr) {
        // The weapon meter: the held weapon's rounds against its fire mode's most, anchored at the
        // screen's centre, for this frame.
        float meter = 0.0f;
        ClientGameObject* held = player->GetHeldWeapon();
        if (held != nullptr && held->AsWeapon() != nullptr && held->GetGameObject() != nullptr) {
            auto* weapon = static_cast<Weapon*>(held->GetGameObject());
            const int32_t rounds = weapon->GetAmmoCount();
            const int32_t most = weapon->GetFireModeMaxAmmo();
            if (rounds < 0)
                meter = 1.0f; // endless ammunition
            else if (most > 0)
                meter = static_cast<float>(rounds) / static_cast<float>(most);
        }
        Engine3d* engine = Engine3d::Get();
        const UIPoint centre{engine != nullptr ? static_cast<int32_t>(engine->GetScreenWidth()) / 2 : 0,
                             engine != nullptr ? static_cast<int32_t>(engine->GetScreenHeight()) / 2 : 0};
        m_hud->SetWeaponMeter(meter, seconds, centre);
        if (freeCamera)
            zoom = 1.0f;
        m_hud->SetFieldOfView(m_view.fieldOfView / zoom);
    }
}

void VorlaneUI::UpdateFade()
{
    if (!m_fadeActive)
        return;
    if (!m_fadeOverlay)
        m_fadeOverlay = m_parts.CreateFadeOverlay();
    if (m_fadeOverlay)
        m_fadeOverlay->Draw(m_fadeLevel, kFadeSize, kFadeFirstColour, kFadeSecondColour);
    m_fadeLevel += m_fadeRate;
    if (m_fadeLevel > 100.0f)
        m_fadeLevel = 100.0f;
    if (m_fadeLevel <= 0.0f)
        m_fadeActive = false;
}

void VorlaneUI::Render(float seconds)
{
    m_frameDrew = true;
    Engine3d* engine = Engine3d::Get();
    if (engine != nullptr)
        engine->SetFrameTime(seconds);
    m_zoomedView = false;

    // Every open page is shown; the world runs only when each asks for it, the cursor shows unless each
    // hides it.
    bool runWorld = true;
    bool showCursor = false;
    for (UIPage* page : m_openPages) {
        page->SetVisible(true);
        bool value = false;
        if (!page->GetPropertyBoolean("RunEngine", value) || !value)
            runWorld = false;
        if (!page->GetPropertyBoolean("ShowCursor", value) || value)
            showCursor = true;
    }
    const float screenWidth = engine ? engine->GetScreenWidth() : 0.0f;
    const float screenHeight = engine ? engine->GetScreenHeight() : 0.0f;
    if (m_uiManager != nullptr) {
        m_uiManager->SetCursorVisible(showCursor);
        m_uiManager->SetScreenSize(static_cast<int32_t>(screenWidth), static_cast<int32_t>(screenHeight));
    }
    if ((!runWorld || m_mapViewShown) && engine != nullptr)
        engine->SetClearColor(0);

    WeatherManager* weather = m_parts.GetWeather();
    if (runWorld) {
        ClientGameObject* player = m_game ? m_game->GetControlledObject() : nullptr;
        if (player != nullptr)
            RenderPlayerView(player, seconds);
        else if (m_cameraManager)
            ViewFromTrainingStart(*m_cameraManager, m_eyePosition);
        if (m_cameraManager) {
            const bool detached = m_cameraManager->GetCamera(m_view.position, m_view.angles);
            m_view.Update();
            ClientGameObject* seat = player ? player->GetParent() : nullptr;
            if (player != nullptr && !(seat != nullptr && seat->IsKindOf(3))) {
                if (detached)
                    player->ShowTree();
                else
                    player->HideTree();
            }
        }
        float zoom = player ? player->GetZoomFactor() : 1.0f;
        if (zoom <= 0.0f || (m_cameraManager && m_cameraManager->IsFreeCamera()))
            zoom = 1.0f;
        m_view.fieldOfView = ViewState::kBaseFieldOfView / zoom;
        if (weather != nullptr)
            weather->Update(m_eyePosition, seconds);
        UpdateWorldView(seconds);
        if (m_zoomedView) {
            DrawScopeOverlay(seconds);
        } else if (player != nullptr && player->IsKindOf(1) && !m_mapViewShown) {
            UpdateTargetInfo(player);
            if (m_hud != nullptr)
                m_hud->DrawIndicators(player, m_cameraManager && m_cameraManager->IsFreeCamera());
        }
        m_view.fieldOfView = ViewState::kBaseFieldOfView;
        m_view.Apply();
        m_3dViewDrawn = true;
        if (m_zoomedView)
            return; // through a scope the frame shows no UI
    } else {
        if (weather != nullptr)
            weather->Update(m_eyePosition, seconds);
        m_3dViewDrawn = false;
    }

    // While a screenshot is pending the UI is drawn only when captures may show it; otherwise while the
    // engine draws the UI layer.
    const ClientOptions& options = ClientOptions::Global();
    bool drawUI;
    if (m_screenshotCountdown > 0)
        drawUI = (options.displayFlags & kDisplayScreenCaptureHideUI) == 0;
    else
        drawUI = engine == nullptr || engine->IsRenderLayerOn(kRenderLayerUI);
    if (!drawUI || m_uiManager == nullptr || !m_screenCanvas)
        return;
    if (PictureUnchanged()) {
        m_frameDrew = false;
        return;
    }

    if (m_rootPage != nullptr && !m_rootPage->IsVisible() && m_game &&
        (m_game->IsPlayerInStationVehicle() || m_game->IsPlayerDeadOrWaiting()))
        m_rootPage->SetVisible(true);
    if (engine != nullptr) {
        engine->RenderPipelines();
        engine->FlushMeshRenderSorted();
        engine->FlushMeshRender();
        engine->PushRenderState(kUIStateSet, kUIStateClear);
        if (!m_3dViewDrawn) {
            m_view.Apply();
            engine->ClearTarget();
            m_screenCanvas->BeginFrame();
        }
        engine->BeginSharpTextures();
    }
    m_uiManager->Render(*m_screenCanvas);
    m_drawnSignature = m_screenCanvas->GetSignature();
    UpdateFade();
    if (engine != nullptr) {
        engine->RenderPipelines();
        engine->FlushMeshRenderSorted();
        engine->FlushMeshRender();
        engine->PopRenderState();
        engine->EndSharpTextures();
    }
}
