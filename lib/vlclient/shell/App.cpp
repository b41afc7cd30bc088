// The main window, its procedure, the event pump and the frame driver.
#include "vlclient/shell/App.h"

#include "game_engine/core/Engine3d.h"
#include "platform/gfx/GfxTypes.h"
#include "platform/sys/Clock.h"
#include "platform/sys/Debugger.h"
#include "platform/sys/FloatingPointTraps.h"
#include "platform/sys/MessageBox.h"
#include "platform/window/Cursor.h"
#include "platform/window/Display.h"
#include "platform/window/ScreenSaver.h"
#include "platform/window/TextInput.h"
#include "utils/Timer.h"
#include "vlclient/frontend/ClientOptions.h"
#include "vlclient/shell/DeviceErrorText.h"
#include "vlclient/shell/DeviceObjectOwner.h"
#include "vlclient/shell/FrameContent.h"
#include "vlclient/shell/InputDevices.h"
#include "vlclient/shell/ModelessDialogList.h"
#include "vlclient/shell/Renderer.h"

#include <algorithm>
#include <cstdio>

namespace {

// Owns the main window, the video session and the life of the render device, and turns events into
// frames. Run builds everything through Create and then stays in MessagePump, which gives each
// event to the modeless dialogs or WndProc and renders when none is waiting and the pacer's next
// frame is due. Frames run only while m_active and m_ready are both set; mode changes and resizes
// clear m_ready around a device reset. Close tears down the renderer and window and posts the quit
// that ends the pump.
App* g_app = nullptr;

using Kind = platform::WindowEvent::Kind;

const char* ErrorText(int32_t code)
{
    // The cast lets codes with the top bit set match unsigned hexadecimal labels. Codes known
    // neither here nor to DeviceErrorText get the generic line, so the result is never null.
    switch (static_cast<uint32_t>(code)) {
    case 0x8200000Cu:
        return "Warning: Nothing will be rendered.\nThe reference rendering device was selected, but your\n"
               "computer only has a reduced-functionality reference device\ninstalled.  Install the DirectX "
               "SDK to get the full\nreference device.\n";
    default:
        if (const char* text = DeviceErrorText(code))
            return text;
        return "Generic Vorlane application error.";
    }
}

// The options' trap bits as the platform's.
uint32_t TrapsOf(uint32_t displayFlags)
{
    // Each option bit is mapped on its own, and bits not named here are ignored.
    uint32_t traps = 0;
    if (displayFlags & kDisplayTrapOverflow)
        traps |= platform::kFpTrapOverflow;
    if (displayFlags & kDisplayTrapUnderflow)
        traps |= platform::kFpTrapUnderflow;
    if (displayFlags & kDisplayTrapInvalid)
        traps |= platform::kFpTrapInvalid;
    if (displayFlags & kDisplayTrapDivideByZero)
        traps |= platform::kFpTrapDivideByZero;
    if (displayFlags & kDisplayTrapInexact)
        traps |= platform::kFpTrapInexact;
    return traps;
}

} // namespace

App* App::Instance()
{
    // Made on first use, so a call after Destroy builds a fresh App.
    if (!g_app)
        g_app = new App();
    return g_app;
}

void App::Destroy()
{
    delete g_app;
    g_app = nullptr;
}

App::App() = default;

App::~App()
{
    // The input devices are not owned here; they are only unhooked from the events.
    if (m_input)
        m_events.RemoveSink(m_input);
    // Get is used because Close may already have destroyed the renderer. The engine drops its
    // device pointer first, but only if it is this renderer's device.
    if (Renderer::Get()) {
        if (Engine3d* engine = Engine3d::Get())
            if (engine->GetDevice() == Renderer::Get()->GetDevice())
                engine->SetDevice(nullptr);
        Renderer::Destroy();
    }
    // The window goes after the device that was made for it and before the session it was opened
    // in.
    m_window.reset();
    // A quit request this window's pump never took goes with it.
    platform::CancelPostedQuit();
    m_session.reset();
}

void App::SetInputDevices(InputDevices* devices)
{
    // Removing the old sink first means that setting the same devices twice does not register them
    // twice. Null just unhooks the current ones.
    if (m_input)
        m_events.RemoveSink(m_input);
    m_input = devices;
    if (m_input)
        m_events.AddSink(m_input);
}

// Both owners are borrowed and either may be null; the restore and invalidate steps check before
// each call.
void App::SetDeviceObjectOwners(DeviceObjectOwner* weather, DeviceObjectOwner* world)
{
    m_weather = weather;
    m_world = world;
}

int App::Run(bool alignRight)
{
    // Returns 0 when creation failed and 1 after the pump has ended; the pump's quit code is
    // dropped.
    if (Create(alignRight) != 0)
        return 0;
    MessagePump();
    return 1;
}

uint32_t App::ColourDepthValue() const
{
    // Anything above 16 becomes 24, so an option of 32 asks for 24.
    return ClientOptions::Global().colorDepth <= 16 ? 16 : 24;
}

// Shrinks m_width and m_height to fit, so it must run before the device takes its size from them.
// A 1024 by 768 window in a 1920 by 1040 area starting at 0,0 lands at 448,136, or at 896,136 when
// aligned right.
platform::ScreenRect App::PlaceInWorkArea()
{
    const platform::ScreenRect work = platform::UsableBounds();
    // A negative extent is raised to 0 first, since the cast would turn it into a huge unsigned
    // limit.
    m_width = std::min<uint32_t>(m_width, static_cast<uint32_t>(std::max(work.Width(), 0)));
    m_height = std::min<uint32_t>(m_height, static_cast<uint32_t>(std::max(work.Height(), 0)));
    const auto width = static_cast<int32_t>(m_width), height = static_cast<int32_t>(m_height);
    const int32_t x = m_alignRight ? work.right - width : work.left + (work.Width() - width) / 2;
    const int32_t y = work.top + (work.Height() - height) / 2;
    return platform::ScreenRect{x, y, x + width, y + height};
}

// Builds in order of dependence: session, window, device, then input and engine. Returns 0 or the
// code of the step that failed; a session or window that already exists is kept.
int32_t App::Create(bool alignRight)
{
    m_alignRight = alignRight;
    m_width = 1024;
    m_height = 768;
    // A headless run counts as windowed, so no full screen mode is asked for.
    m_windowed = m_headless || ClientOptions::Global().windowed;

    if (!m_session) {
        std::string error;
        using SessionKind = platform::VideoSession::Kind;
        m_session =
            platform::VideoSession::Start(m_headless ? SessionKind::Events : SessionKind::Display, error);
        if (!m_session) {
            platform::OutputToDebugger(("The display could not be opened: " + error + "\n").c_str());
            return DisplayErrorMsg(platform::kGfxFail, kModeFatal);
        }
    }
    if (!m_window && !m_headless) {
        // A full screen window first covers the desktop; the mode itself is switched in
        // Initialize3DEnvironment.
        const platform::ScreenRect place = m_windowed ? PlaceInWorkArea() : platform::DesktopBounds();
        std::string error;
        m_window = platform::Window::Create(m_title, place, false, error);
        if (!m_window) {
            platform::OutputToDebugger(("The window could not be created: " + error + "\n").c_str());
            return DisplayErrorMsg(platform::kGfxFail, kModeFatal);
        }
        platform::StartTextInput();
        platform::InhibitScreenSaver(true);
    }
    if (m_window) {
        int32_t x = 0, y = 0;
        m_window->ClientOrigin(x, y);
        m_clientRect = m_window->GetClientRect();
        // Pairs the client origin with the client size, so the rectangle covers the drawing area
        // and not the outer frame.
        m_windowRect = platform::ScreenRect{x, y, x + m_clientRect.Width(), y + m_clientRect.Height()};
    } else {
        m_clientRect =
            platform::ScreenRect{0, 0, static_cast<int32_t>(m_width), static_cast<int32_t>(m_height)};
        m_windowRect = m_clientRect;
    }

    if (const int32_t result = Initialize3DEnvironment()) {
        // A failed enumeration has shown the renderer's own box.
        if (m_rendererReported)
            Close();
        else
            DisplayErrorMsg(result, kModeFatal);
        return result;
    }

    // Set only once the device exists, and before UpdateSystemCursor, which reads it.
    m_ready = true;
    ApplyFrameRates();
    UpdateSystemCursor();
    void* handle = m_window ? m_window->Handle() : nullptr;
    if (m_input) {
        if (const int32_t result = m_input->CreateMouseInput(handle))
            return result;
        m_input->AcquireMouse();
    }
    if (Engine3d* engine = Engine3d::Get()) {
        engine->SetDevice(Renderer::Instance()->GetDevice());
        engine->InitResources();
    }
    return 0;
}

// Returns 0 with the app active, or the failing code. m_rendererReported tells Create whether the
// user has already seen a box for it.
int32_t App::Initialize3DEnvironment()
{
    const ClientOptions& options = ClientOptions::Global();
    Renderer* renderer = Renderer::Instance();
    m_rendererReported = false;
    if (const int32_t result = renderer->Initialize(m_windowed, m_width, m_height, ColourDepthValue(),
                                                    options.WantsFpuExceptions())) {
        m_rendererReported = true;
        return result;
    }
    // A refused mode switch is only logged; the device is still created at the requested size.
    if (m_window &&
        !m_window->SetFullScreen(!m_windowed, static_cast<int32_t>(m_width), static_cast<int32_t>(m_height)))
        platform::OutputToDebugger(("Display mode not changed: " + m_window->LastError() + "\n").c_str());

    m_presentInterval = (options.featureFlags & kFeatureVsync) ? platform::kPresentIntervalOne
                                                               : platform::kPresentIntervalImmediate;
    // The front buffer is not counted, so triple buffering needs two back buffers and double
    // buffering one.
    m_backBufferCount = (options.featureFlags & kFeatureTripleBuffer) ? 2 : 1;

    const int32_t result =
        renderer->CreateDevice(m_window ? m_window->Handle() : nullptr, m_width, m_height, ColourDepthValue(),
                               m_windowed, m_backBufferCount, m_presentInterval, platform::kSwapDiscard);
    if (platform::GfxFailed(result))
        return result;

    if (m_windowed && m_window)
        m_window->Place(m_windowRect);
    RestoreDisplay();
    m_active = true;
    return 0;
}

// Runs after the first device creation and after each successful reset, undoing the releases in
// Reset3DEnvironment. The engine receives the window, screen size and device before the world
// restores its objects.
void App::RestoreDisplay()
{
    Renderer* renderer = Renderer::Instance();
    if (!m_windowed && m_showDeviceCursor)
        renderer->ShowCursor(true);
    // Passing false while windowed also releases a cursor confined earlier in full screen.
    if (m_clipCursor && m_window)
        m_window->ConfineCursor(!m_windowed);
    if (m_weather)
        m_weather->RestoreDeviceObjects();
    if (Engine3d* engine = Engine3d::Get()) {
        engine->SetWindowHandle(m_window ? m_window->Handle() : nullptr);
        engine->SetScreenWidth(static_cast<float>(m_width));
        engine->SetScreenHeight(static_cast<float>(m_height));
        engine->RestoreDevice(renderer->GetDevice());
    }
    if (m_world)
        m_world->RestoreDeviceObjects();
}

// Everything holding device objects must let go before ResetDevice; a new holder needs a release
// here and a restore in RestoreDisplay. On failure nothing is restored, and m_ready is left to the
// caller.
int32_t App::Reset3DEnvironment(uint32_t width, uint32_t height, bool windowed, uint32_t backBufferCount)
{
    if (m_weather)
        m_weather->InvalidateDeviceObjects();
    if (m_world)
        m_world->InvalidateDeviceObjects();
    if (Engine3d* engine = Engine3d::Get())
        engine->ReleaseDeviceResources();
    const int32_t result = Renderer::Instance()->ResetDevice(width, height, ColourDepthValue(), windowed,
                                                             backBufferCount, platform::kSwapDiscard);
    if (platform::GfxFailed(result)) {
        if (result == platform::kGfxDeviceLost)
            platform::OutputToDebugger("DEVICE_LOST error resetting D3D Device, something hasn't gotten an "
                                       "InvalidateDeviceObjects() call.\n");
        return result;
    }
    RestoreDisplay();
    return 0;
}

int32_t App::ChangeDisplayMode(uint32_t width, uint32_t height, bool windowed, uint32_t backBufferCount)
{
    // Holds frames back until the new mode is complete. If the reset fails it stays false, and the
    // pump waits for events instead of rendering.
    m_ready = false;
    m_width = width;
    m_height = height;
    m_windowed = windowed;
    m_backBufferCount = backBufferCount;
    // A window never outgrows the work area: the device takes the size the window will have.
    platform::ScreenRect place;
    // Asking for 1920 by 1080 in a 1920 by 1040 work area leaves m_height at 1040, and the reset
    // below uses that.
    if (m_windowed && m_window)
        place = PlaceInWorkArea();
    if (m_window &&
        !m_window->SetFullScreen(!m_windowed, static_cast<int32_t>(m_width), static_cast<int32_t>(m_height)))
        platform::OutputToDebugger(("Display mode not changed: " + m_window->LastError() + "\n").c_str());
    if (platform::GfxFailed(Reset3DEnvironment(m_width, m_height, m_windowed, m_backBufferCount)))
        return kErrorModeChange;
    if (m_windowed && m_window) {
        // Placed only after the reset, when the window has left full screen and the device has the
        // matching size.
        m_window->Place(place);
        m_windowRect = place;
        m_clientRect = m_window->GetClientRect();
    }
    m_ready = true;
    ApplyFrameRates(); // the window may be on another display now
    UpdateSystemCursor();
    return 0;
}

int32_t App::ToggleFullscreen()
{
    // Flips only the windowed flag, though going windowed may still shrink the stored size.
    return ChangeDisplayMode(m_width, m_height, !m_windowed, m_backBufferCount);
}

// Each pass handles one event or runs at most one frame, and waiting events come first. Returns
// the quit event's code, or 0 when a wait outside rendering yields no event.
int App::MessagePump()
{
    platform::WindowEvent event;
    for (;;) {
        // Idle passes render only while active and ready, when the pacer says the next frame is due: until
        // then the pump waits for events; otherwise it sleeps until an event comes.
        const bool rendering = m_active && m_ready;
        const uint64_t now = platform::MonotonicNs();
        // The time left is rounded up to whole milliseconds below: 1200000 ns becomes 2 ms.
        // Rounding down would wake the pump before the frame is due and make it spin.
        const uint64_t nextFrameNs = m_pacer.NextFrameNs();
        bool taken = false;
        if (!rendering)
            taken = m_events.Wait(event);
        else if (now < nextFrameNs && !m_window) {
            // Without a window SDL can only poll for events, waking every millisecond: a headless run sleeps
            // until its frame is due and takes what came meanwhile then.
            platform::SleepMs(static_cast<uint32_t>((nextFrameNs - now + 999999) / 1000000));
            taken = m_events.Poll(event);
        } else if (now < nextFrameNs)
            taken = m_events.WaitFor(event, static_cast<int32_t>((nextFrameNs - now + 999999) / 1000000));
        else
            taken = m_events.Poll(event);
        if (taken) {
            // Checked before the dialogs and WndProc, so neither can swallow a quit.
            if (event.kind == Kind::Quit)
                return event.code;
            // Noted before dispatch, so events that a dialog takes count as activity too.
            m_pacer.NoteActivity(platform::MonotonicNs());
            if (!ModelessDialogList::PreTranslateMessage(event))
                WndProc(event);
        } else if (rendering) {
            const uint64_t start = platform::MonotonicNs();
            // A wait that ended early goes round again instead of rendering ahead of time.
            if (start < m_pacer.NextFrameNs())
                continue;
            // The content learns this before the frame runs, and FrameDrew is asked only
            // afterwards. With no content, each frame counts as drawn.
            const bool redraw = m_pacer.RedrawDue(start);
            if (m_content)
                m_content->SetRedrawDue(redraw);
            // A negative result is a device failure. Close clears m_active and posts a quit, so
            // the loop leaves through the quit event and not from here.
            if (Render3DEnvironment() < 0)
                Close();
            const bool drew = m_content == nullptr || m_content->FrameDrew();
            m_pacer.FrameDone(start, drew, m_content != nullptr && m_content->IsFrameStill());
            ++m_framesRun;
            m_framesDrawn += drew ? 1 : 0;
        } else {
            // No event queue to wait on: nothing can ever come.
            return 0;
        }
    }
}

// Called after creation and after each mode change, because the cap may depend on the display's
// refresh rate.
void App::ApplyFrameRates()
{
    m_frameCap = ChooseFrameCap();
    const int32_t idle =
        ClientOptions::Global().MachineIni().ReadInt("video", kIdleRateKey, kDefaultIdleRate);
    m_pacer.SetRates(m_frameCap, std::clamp(idle, 0, kMaxFrameCap));
}

// A positive setting wins, then the fixed headless rate, then the display's refresh rate, then the
// default. With the setting at 0, a 144 Hz display gives 144, and one reporting 0 gives the
// default.
int32_t App::ChooseFrameCap() const
{
    // Negative settings are clamped to 0 and so mean an automatic choice.
    const int32_t setting =
        std::clamp(ClientOptions::Global().MachineIni().ReadInt("video", kFrameCapKey, 0), 0, kMaxFrameCap);
    if (setting > 0)
        return setting;
    if (!m_window)
        return kHeadlessFrameCap;
    const int32_t refresh = m_window->RefreshRate();
    return refresh > 0 ? refresh : kDefaultFrameCap;
}

// Runs one frame: device check, input, engine, optional screenshot, present. Returns 0 also for
// frames it skips; a negative code makes the pump close the app.
int32_t App::Render3DEnvironment()
{
    ClientOptions& options = ClientOptions::Global();
    // With no trap option set, the current floating-point state is left alone.
    if (options.displayFlags & kDisplayFpuTrapMask)
        platform::SetFloatingPointTraps(TrapsOf(options.displayFlags));

    Renderer* renderer = Renderer::Get();
    if (!renderer || !renderer->GetDevice())
        return platform::kGfxInvalidCall;
    const int32_t level = renderer->TestCooperativeLevel();
    // A lost device cannot be reset yet, so the frame is skipped and a later one asks again.
    if (level == platform::kGfxDeviceLost)
        return 0;
    // This pass only resets the device; drawing resumes with the next frame.
    if (level == platform::kGfxDeviceNotReset)
        return Reset3DEnvironment(m_width, m_height, m_windowed, m_backBufferCount);
    if (platform::GfxFailed(level))
        return level;

    const double now = Timer::Instance()->GetMilliseconds() * 0.001;
    // Input is read before the engine runs, so the frame works with the current state.
    if (m_input)
        m_input->UpdateInputState();
    if (Engine3d* engine = Engine3d::Get()) {
        engine->SetFrameRate(m_frameRate);
        engine->EndFrame();
    }
    // The frame may have closed the window (a fatal error box), and the renderer with it.
    renderer = Renderer::Get();
    if (!renderer || !renderer->GetDevice())
        return 0;
    // A frame whose picture did not change drew nothing: nothing to take or show. A requested picture waits
    // for a frame that draws.
    const bool drew = m_content == nullptr || m_content->FrameDrew();
    if (drew && (options.clientFlags & kClientScreenshotRequested)) {
        // Cleared first, so one request gives one picture. It is taken before Present because a
        // discard swap does not keep the back buffer's contents.
        options.clientFlags &= ~kClientScreenshotRequested;
        renderer->SaveScreenshot("VLScreenShot", false, 0);
    }
    ++m_framesCounted;
    // Averages over just more than a second: 90 frames in 1.5 s give 60. Frames that drew nothing
    // are counted too.
    if (now - m_lastMeasurement > 1.0) {
        m_frameRate = static_cast<float>(m_framesCounted / (now - m_lastMeasurement));
        m_lastMeasurement = now;
        m_framesCounted = 0;
    }
    if (drew)
        renderer->Present();
    return 0;
}

// Hands the code back in every mode, so callers can return the result directly; only the fatal
// mode shows a box and may close.
int32_t App::DisplayErrorMsg(int32_t code, int mode)
{
    if (mode != kModeFatal)
        return code;
    char text[512];
    // snprintf cuts an overlong text to the buffer and still terminates it.
    std::snprintf(text, sizeof text, "%s\n\nVorlane will now exit.", ErrorText(code));
    platform::ShowMessageBox(m_title, text, platform::MessageBoxIcon::Error);
    // When window creation fails there is nothing to close, and Run returns before reaching the
    // pump.
    if (m_window || m_headless)
        Close();
    return code;
}

bool App::IsForMainWindow(const platform::WindowEvent& event) const
{
    // An id of 0 counts as the main window's, which is the only id a headless run accepts.
    return event.windowId == 0 || (m_window && event.windowId == m_window->Id());
}

void App::WndProc(const platform::WindowEvent& event)
{
    if (!IsForMainWindow(event))
        return;
    // May be null once Close has run, so the cases that use it check first.
    Renderer* renderer = Renderer::Get();
    switch (event.kind) {
    case Kind::Minimised:
        // Stops rendering, so the pump sleeps until an event such as Restored arrives.
        m_active = false;
        UpdateSystemCursor();
        break;
    case Kind::Restored:
        m_active = true;
        UpdateSystemCursor();
        break;
    case Kind::FocusGained:
        if (m_window && m_input)
            m_input->NotifyGotFocus();
        break;
    case Kind::FocusLost:
        if (m_window && m_input)
            m_input->NotifyLostFocus();
        break;
    case Kind::Exposed:
        // While a mode change or a lost device holds frames back, a window shows its last picture again.
        if (renderer && renderer->GetDevice() && !m_ready && m_windowed)
            renderer->Present();
        break;
    case Kind::CloseRequested:
        Close();
        break;
    case Kind::Character:
        if (m_input)
            m_input->QueueCharacter(event.character);
        break;
    case Kind::MouseMoved:
        if (m_active && m_ready && renderer) {
            int32_t x = event.x, y = event.y;
            // In a window the client position becomes a screen position: 10,20 with the origin at
            // 300,200 gives 310,220. Full screen positions pass unchanged.
            if (m_windowed && m_window) {
                int32_t originX = 0, originY = 0;
                m_window->ClientOrigin(originX, originY);
                x += originX;
                y += originY;
            }
            renderer->SetCursorPosition(x, y);
        }
        break;
    case Kind::SizeMoveEnded:
        if (m_active && m_windowed && m_window) {
            int32_t x = 0, y = 0;
            m_window->ClientOrigin(x, y);
            m_clientRect = m_window->GetClientRect();
            m_windowRect = platform::ScreenRect{x, y, x + m_clientRect.Width(), y + m_clientRect.Height()};
            const auto width = static_cast<uint32_t>(m_clientRect.Width());
            const auto height = static_cast<uint32_t>(m_clientRect.Height());
            // A plain move only refreshes the rectangles; the device is reset when the size really
            // differs.
            if (width != m_width || height != m_height) {
                m_width = width;
                m_height = height;
                m_ready = false;
                if (platform::GfxFailed(
                        Reset3DEnvironment(m_width, m_height, m_windowed, m_backBufferCount))) {
                    DisplayErrorMsg(Renderer::kErrorResetFailed, kModeFatal);
                    // The fatal box has already closed the window and renderer, so m_ready must
                    // not be set again.
                    return;
                }
                m_ready = true;
            }
        }
        break;
    case Kind::Other:
    case Kind::Quit:
        break;
    }
}

// Can run in the middle of a frame or an event, so callers must fetch the renderer again
// afterwards. A repeated call finds no renderer or window and only posts another quit. The session
// stays until the App is destroyed.
void App::Close()
{
    m_active = false;
    m_ready = false;
    if (Renderer::Get()) {
        // The engine lets go of the device before it goes.
        if (Engine3d* engine = Engine3d::Get())
            if (engine->GetDevice() == Renderer::Get()->GetDevice())
                engine->SetDevice(nullptr);
        Renderer::Destroy();
    }
    m_window.reset();
    platform::PostQuit(0);
}

void App::UpdateSystemCursor()
{
    // Hidden only while a full screen app is active and ready; minimising it or starting a mode
    // change brings the cursor back at the next update.
    if (m_window)
        platform::ShowSystemCursor(!(m_active && m_ready && !m_windowed));
}
