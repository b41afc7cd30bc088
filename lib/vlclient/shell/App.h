// The application window and frame driver: the main window and the device (through the renderer), the event
// pump that renders one frame whenever the program is idle, active and ready, and the window procedure.
#pragma once

#include "platform/window/EventPump.h"
#include "platform/window/ScreenRect.h"
#include "platform/window/VideoSession.h"
#include "platform/window/Window.h"
#include "utils/CommandHandler.h"
#include "vlclient/shell/FramePacer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class DeviceObjectOwner;
class FrameContent;
class InputDevices;

// Registers no commands. The engine (Engine3d) must exist before Create; the input devices and the owners
// of device objects are optional collaborators, installed before Create.
class App : public CommandHandler {
public:
    // DisplayErrorMsg modes.
    static constexpr int kModeNonFatal = 0;
    static constexpr int kModeFatal = 1;
    // The result of a failed mode change.
    static constexpr int32_t kErrorModeChange = static_cast<int32_t>(0x80004005u);
    // The machine's setting of the frames drawn per second at most ([video], 0 or absent: left open), its
    // highest value, and the cap when the setting leaves it open: a window whose display gives no refresh
    // rate, and a run without a window, whose frames nobody sees: ten a second keep its network and pages
    // going at a tenth of a core where Mesa's software rasteriser draws them.
    static constexpr const char* kFrameCapKey = "max_frame_rate";
    static constexpr int32_t kMaxFrameCap = 1000;
    static constexpr int32_t kDefaultFrameCap = 60;
    static constexpr int32_t kHeadlessFrameCap = 10;
    // The machine's setting ([video]) of the frames per second of a still front end, and its default: its
    // network and pages go on at that rate (the cap at most), its picture drawn when it changes and once a
    // second (0: every frame at the cap, drawn).
    static constexpr const char* kIdleRateKey = "idle_frame_rate";
    static constexpr int32_t kDefaultIdleRate = 10;

    static App* Instance();
    static void Destroy();

    App();
    // Deletes the renderer and the window when they still exist, and lets go of SDL.
    ~App() override;

    void CommandCallback(int, const std::vector<std::string>&) override {}

    // A run without a window: an offscreen device, and frames back to back until the quit request (or
    // SIGINT or SIGTERM). Set before Create.
    void SetHeadless(bool headless) { m_headless = headless; }
    bool IsHeadless() const { return m_headless; }
    // The input devices, fed with the pump's SDL events; null for none.
    void SetInputDevices(InputDevices* devices);
    // The weather's and the world's device objects, told about device resets (either may be null).
    void SetDeviceObjectOwners(DeviceObjectOwner* weather, DeviceObjectOwner* world);
    // The program's frame, told when a picture is due again and asked whether it drew and whether its
    // picture is still; without one every frame draws at the cap.
    void SetFrameContent(FrameContent* content) { m_content = content; }

    // Creates the window and the device and runs the pump until the quit request; 0 when the creation
    // failed (after its error box), else 1.
    int Run(bool alignRight);
    // Builds the window and the device, then lets the engine take the device and start its resources.
    // 0, or the failure's code.
    int32_t Create(bool alignRight);
    // Creates the device for the current window. 0, or the failure's code.
    int32_t Initialize3DEnvironment();
    // Switches resolution and mode at run time; 0, or kErrorModeChange when the reset fails (not ready
    // then).
    int32_t ChangeDisplayMode(uint32_t width, uint32_t height, bool windowed, uint32_t backBufferCount);
    int32_t ToggleFullscreen();
    // Resets the device with new parameters; 0 or the reset's code.
    int32_t Reset3DEnvironment(uint32_t width, uint32_t height, bool windowed, uint32_t backBufferCount);
    // Runs until the quit request; returns its code.
    int MessagePump();
    // One frame: 0, or a negative code (which closes the window). A frame whose content did not draw (its
    // picture unchanged) neither takes a screenshot nor presents.
    int32_t Render3DEnvironment();
    // The text of a code; in fatal mode shown in an error box captioned with the title, and the window
    // closed. Returns the code.
    int32_t DisplayErrorMsg(int32_t code, int mode);
    // The window procedure: one event for the main window.
    void WndProc(const platform::WindowEvent& event);
    // Closes as the close request does: not active, not ready, the renderer and the window deleted, the
    // quit request posted.
    void Close();

    platform::EventPump& Events() { return m_events; }
    platform::Window* GetWindow() const { return m_window.get(); }
    const std::string& GetTitle() const { return m_title; }
    uint32_t GetWidth() const { return m_width; }
    uint32_t GetHeight() const { return m_height; }
    bool IsWindowed() const { return m_windowed; }
    bool IsActive() const { return m_active; }
    bool IsReady() const { return m_ready; }
    uint32_t GetBackBufferCount() const { return m_backBufferCount; }
    uint32_t GetPresentInterval() const { return m_presentInterval; }
    // The client area's place on the screen (windows are placed by their client area), and the client
    // area in client coordinates.
    const platform::ScreenRect& GetWindowRect() const { return m_windowRect; }
    const platform::ScreenRect& GetClientRect() const { return m_clientRect; }
    float GetFrameRate() const { return m_frameRate; }
    // The frames per second the loop draws at most: the machine's setting, else the display's refresh rate,
    // else 60; 10 without a window. Chosen when the window is made and when the display mode changes.
    int32_t GetFrameCap() const { return m_frameCap; }
    const FramePacer& GetPacer() const { return m_pacer; }
    // Frames run, and frames that drew, since the pump started.
    uint64_t GetFramesRun() const { return m_framesRun; }
    uint64_t GetFramesDrawn() const { return m_framesDrawn; }

private:
    // Where the client area goes in windowed mode: the size cut to the work area, centred or at its right.
    platform::ScreenRect PlaceInWorkArea();
    // Steps shared by device creation and reset: cursor, confinement, and the device handed to its users.
    void RestoreDisplay();
    // The system pointer hides over an active, ready full-screen window.
    void UpdateSystemCursor();
    bool IsForMainWindow(const platform::WindowEvent& event) const;
    uint32_t ColourDepthValue() const;
    int32_t ChooseFrameCap() const;
    // The cap and the idle rate from the settings, to the pacer.
    void ApplyFrameRates();

    std::unique_ptr<platform::VideoSession> m_session;
    std::unique_ptr<platform::Window> m_window;
    platform::EventPump m_events;
    InputDevices* m_input = nullptr;
    DeviceObjectOwner* m_weather = nullptr;
    DeviceObjectOwner* m_world = nullptr;
    bool m_headless = false;
    // Renderer::Initialize failed and has shown its own box.
    bool m_rendererReported = false;

    std::string m_title = "Vorlane";
    uint32_t m_width = 1024;
    uint32_t m_height = 768;
    bool m_showDeviceCursor = false;
    bool m_clipCursor = true;
    bool m_windowed = true;
    bool m_alignRight = false;
    bool m_active = false;
    bool m_ready = false;
    uint32_t m_backBufferCount = 2;
    uint32_t m_presentInterval = 0x80000000u;
    platform::ScreenRect m_windowRect;
    platform::ScreenRect m_clientRect;
    float m_frameRate = 0.0f;

    FrameContent* m_content = nullptr;
    // When the next frame is due and whether it draws; the loop waits for events until then.
    FramePacer m_pacer;
    int32_t m_frameCap = kDefaultFrameCap;
    uint64_t m_framesRun = 0;
    uint64_t m_framesDrawn = 0;
    // Frames since the last frame-rate measurement, and its time in seconds.
    uint32_t m_framesCounted = 0;
    double m_lastMeasurement = 0.0;
};
