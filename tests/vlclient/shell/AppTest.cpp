// The window and frame driver on SDL's offscreen driver with a recording device: placement, start-up order,
// the pump's active and ready rules, resets, lost devices, the frame rate, screenshots and error boxes.
#include "AppTestKit.h"

#include "vlclient/frontend/UserOptions.h"
#include "vlclient/shell/AppOptionsDisplay.h"

#include "platform/sys/FloatingPointTraps.h"
#include "platform/window/Cursor.h"
#include "testkit/TempDir.h"

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

using apptest::AppFixture;
using apptest::Trace;
using platform::ScreenRect;

using AppTest = AppFixture;

TEST_F(AppTest, AWindowIsCentredOrRightAlignedInTheWorkAreaAndCutToIt)
{
    // Right and bottom edges are exclusive. In 1280 x 1024 the centred window starts at ((1280 -
    // 1024) / 2, (1024 - 768) / 2) = (128, 128), and the right-aligned one at x = 1280 - 1024 =
    // 256. The 801 x 601 work area is smaller both ways, so the alignment makes no difference
    // there.
    const struct {
        ScreenRect work;
        bool alignRight;
        ScreenRect client;
    } cases[] = {
        {{0, 0, 1280, 1024}, false, {128, 128, 1152, 896}},
        {{0, 0, 1280, 1024}, true, {256, 128, 1280, 896}},
        {{100, 50, 901, 651}, false, {100, 50, 901, 651}}, // smaller than 1024 x 768: the work area's size
        {{100, 50, 901, 651}, true, {100, 50, 901, 651}},
    };
    for (const auto& c : cases) {
        // These bounds last for one iteration, so the App is made anew after them and placed by
        // this case's work area.
        testkit::DisplayBounds desktop(ScreenRect{0, 0, 1280, 1024}, c.work);
        app = std::make_unique<App>();
        ASSERT_EQ(app->Create(c.alignRight), 0);
        EXPECT_EQ(app->GetWindowRect(), c.client);
        int32_t x = 0, y = 0;
        app->GetWindow()->ClientOrigin(x, y);
        // The window rectangle is that of the client area, so its corner must equal the client
        // origin on the screen.
        EXPECT_EQ(x, c.client.left);
        EXPECT_EQ(y, c.client.top);
        EXPECT_EQ(app->GetClientRect(), (ScreenRect{0, 0, c.client.Width(), c.client.Height()}));
        EXPECT_EQ(app->GetWidth(), uint32_t(c.client.Width()));
        const platform::PresentParams& params = Device().GetPresentParams();
        // The back buffer takes the size after cutting, 801 x 601 in the last two cases, not the
        // 1024 x 768 asked for.
        EXPECT_EQ(params.backBufferWidth, uint32_t(c.client.Width()));
        EXPECT_EQ(params.backBufferHeight, uint32_t(c.client.Height()));
        EXPECT_TRUE(params.windowed);
        EXPECT_EQ(params.window, app->GetWindow()->Handle());
    }
}

TEST_F(AppTest, StartUpHandsTheDeviceToItsUsersAndRunsTheEnginesStartUp)
{
    // Vsync shows up below as the present interval of one, and triple buffering as two back
    // buffers.
    options.featureFlags |= kFeatureVsync | kFeatureTripleBuffer;
    ASSERT_EQ(app->Create(false), 0);
    // The order is part of the contract: the device's users restore their resources first, then
    // the mouse is created and acquired, and the engine's own start-up comes last.
    EXPECT_EQ(trace, (Trace{"weather restore", "world restore", "CreateMouseInput(window)", "AcquireMouse",
                            "OnStartup"}));
    EXPECT_TRUE(app->IsActive());
    EXPECT_TRUE(app->IsReady());
    EXPECT_EQ((*engine)->GetDevice(), Renderer::Get()->GetDevice());
    EXPECT_EQ((*engine)->GetWindowHandle(), app->GetWindow()->Handle());
    EXPECT_EQ((*engine)->GetScreenWidth(), 1024.0f);
    EXPECT_EQ((*engine)->GetScreenHeight(), 768.0f);
    EXPECT_EQ(app->GetBackBufferCount(), 2u);
    EXPECT_EQ(app->GetPresentInterval(), platform::kPresentIntervalOne);
    EXPECT_EQ(Device().GetPresentParams().backBufferCount, 2u);
    EXPECT_EQ(app->GetTitle(), "Vorlane");
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(AppTest, FullScreenTakesTheDesktopAndTheDeviceModeOfTheSize)
{
    options.windowed = false;
    // A colour depth of 16 selects the R5G6B5 back buffer checked below.
    options.colorDepth = 16;
    ASSERT_EQ(app->Create(false), 0);
    EXPECT_FALSE(app->IsWindowed());
    EXPECT_TRUE(app->GetWindow()->IsFullScreen());
    const platform::PresentParams& params = Device().GetPresentParams();
    EXPECT_FALSE(params.windowed);
    EXPECT_EQ(params.backBufferWidth, 1024u);
    EXPECT_EQ(params.backBufferFormat, platform::Format::R5G6B5);
    EXPECT_FALSE(platform::ShowSystemCursor(true)) << "the pointer hides over an active full-screen window";
}

TEST_F(AppTest, FramesRunOnlyWhileActiveAndTheMinimisedWindowWaitsForEvents)
{
    ASSERT_EQ(app->Create(false), 0);
    input.onEvent = [this](const SDL_Event& event) {
        // Once minimised, the next events arrive only while the pump waits.
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_MINIMIZED) {
            // The probe is queued ahead of the restore, so it marks a moment when the window is
            // still minimised. No input update or frame may stand before it in the trace.
            apptest::PushProbe();
            apptest::PushWindowEvent(WindowId(), SDL_WINDOWEVENT_RESTORED);
        }
    };
    application.onFrame = [this](int frame) {
        // The event is queued during frame 2 and handled before another frame can start. The quit
        // code 7 posted in frame 4 becomes the pump's return value.
        if (frame == 2)
            apptest::PushWindowEvent(WindowId(), SDL_WINDOWEVENT_MINIMIZED);
        if (frame == 4)
            platform::PostQuit(7);
    };
    trace.clear();
    EXPECT_EQ(app->MessagePump(), 7);
    EXPECT_EQ(TraceFrom("frame 2"),
              (Trace{"frame 2", "probe", "UpdateInputState", "frame 3", "UpdateInputState", "frame 4"}));
    EXPECT_TRUE(app->IsActive());
    // One present for each of the four frames, the quitting one included; waiting while minimised
    // adds none.
    EXPECT_EQ(Device().PresentCount(), 4u);
}

TEST_F(AppTest, AFailedModeChangeLeavesTheDeviceNotReadyAndNoFrameRuns)
{
    ASSERT_EQ(app->Create(false), 0);
    // A texture held in the default pool makes the device's reset fail, as in Direct3D, where such
    // resources must be released first. It stays held until the end of the test.
    platform::Texture* held = nullptr;
    ASSERT_EQ(Device().CreateTexture(16, 16, 1, platform::kUsageRenderTarget, platform::Format::A8R8G8B8,
                                     platform::Pool::Default, &held),
              0);
    application.onFrame = [&](int frame) {
        if (frame == 1) {
            // The failed change returns its error to the caller and shows no box by itself; the
            // pump goes on with the device marked not ready.
            EXPECT_EQ(app->ChangeDisplayMode(800, 600, true, 1), App::kErrorModeChange);
            EXPECT_FALSE(app->IsReady());
            // Three events in this order: the exposure makes the pump present again, the probe
            // shows that no input update or frame follows, and the close ends the run.
            apptest::PushWindowEvent(WindowId(), SDL_WINDOWEVENT_EXPOSED);
            apptest::PushProbe();
            apptest::PushWindowEvent(WindowId(), SDL_WINDOWEVENT_CLOSE);
        }
    };
    // While not ready, an exposed window shows its last picture again; the device is gone after the close.
    uint32_t presents = 0;
    // The count is taken in the event callback because the renderer no longer exists once
    // MessagePump returns.
    input.onEvent = [&](const SDL_Event& event) {
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE)
            presents = Device().PresentCount();
    };
    EXPECT_EQ(app->MessagePump(), 0);
    EXPECT_EQ(application.frames, 1);
    EXPECT_EQ(presents, 2u) << "the frame's and the exposed window's";
    EXPECT_EQ(TraceFrom("probe"), (Trace{"probe"}));
    EXPECT_EQ(app->GetWindow(), nullptr) << "the close request closed the window";
    EXPECT_EQ(Renderer::Get(), nullptr);
    EXPECT_EQ((*engine)->GetDevice(), nullptr) << "the engine lets go of the device before it goes";
    held->Release();
}

TEST_F(AppTest, AResizeResetsTheDeviceOnlyWhenTheClientSizeChanged)
{
    ASSERT_EQ(app->Create(false), 0);
    // Frame 1 reports a size change with the size unchanged, which must not reset. Frame 2 really
    // resizes the window, and frame 3 sees the result and quits.
    application.onFrame = [this](int frame) {
        if (frame == 1)
            apptest::PushWindowEvent(WindowId(), SDL_WINDOWEVENT_SIZE_CHANGED); // same size
        if (frame == 2)
            SDL_SetWindowSize(static_cast<SDL_Window*>(app->GetWindow()->Handle()), 640, 480);
        if (frame == 3)
            platform::PostQuit(0);
    };
    trace.clear();
    // Cleared after Create, so that the calls compared below come from the pump alone.
    Device().ClearCalls();
    EXPECT_EQ(app->MessagePump(), 0);
    // The recorded values are width, height, format, back buffer count and windowed. Exactly one
    // entry proves that the same-size event was ignored.
    EXPECT_EQ(Device().CallsStartingWith("Reset("),
              (std::vector<std::string>{"Reset(640, 480, X8R8G8B8, 1, 1)"}));
    EXPECT_EQ(app->GetWidth(), 640u);
    EXPECT_EQ(app->GetHeight(), 480u);
    EXPECT_EQ((*engine)->GetScreenWidth(), 640.0f);
    // Both users let go of their resources before either restores them, and all of this is
    // finished before frame 3 reads its input.
    EXPECT_EQ(TraceFrom("weather invalidate"),
              (Trace{"weather invalidate", "world invalidate", "weather restore", "world restore",
                     "UpdateInputState", "frame 3"}));
    EXPECT_TRUE(app->IsReady());
}

TEST_F(AppTest, AFailedResetAfterAResizeShowsTheResetErrorAndCloses)
{
    ASSERT_EQ(app->Create(false), 0);
    // Usage 0 is enough here: it is the default pool, not the render target use, that blocks the
    // reset.
    platform::Texture* held = nullptr;
    ASSERT_EQ(
        Device().CreateTexture(16, 16, 1, 0, platform::Format::A8R8G8B8, platform::Pool::Default, &held), 0);
    application.onFrame = [this](int frame) {
        if (frame == 1)
            SDL_SetWindowSize(static_cast<SDL_Window*>(app->GetWindow()->Handle()), 500, 400);
    };
    EXPECT_EQ(app->MessagePump(), 0);
    // The resize is queued in frame 1 and its reset fails before a second frame, so the count
    // stays at one. Unlike a failed ChangeDisplayMode, this failure is fatal and closes the
    // window.
    EXPECT_EQ(application.frames, 1);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Could not reset the Direct3D device.\n\nVorlane will now exit.");
    EXPECT_EQ(boxes.Boxes()[0].title, "Vorlane");
    EXPECT_EQ(boxes.Boxes()[0].icon, platform::MessageBoxIcon::Error);
    EXPECT_EQ(app->GetWindow(), nullptr);
    held->Release();
}

TEST_F(AppTest, ALostDeviceSkipsFramesAndANotResetOneIsResetFirst)
{
    ASSERT_EQ(app->Create(false), 0);
    // A lost device can't be reset yet. The call reports success, but it stops after the
    // cooperative level test, with no input update, frame or present.
    Device().SetCooperativeLevel(platform::kGfxDeviceLost);
    trace.clear();
    Device().ClearCalls();
    EXPECT_EQ(app->Render3DEnvironment(), 0);
    EXPECT_TRUE(trace.empty());
    EXPECT_EQ(Device().Calls(), (std::vector<std::string>{"TestCooperativeLevel()"}));

    // Now the device can be reset, and this call does only that: no frame runs and nothing is
    // presented. The level is not set again before the next call, which draws, so the reset itself
    // has made the device usable.
    Device().SetCooperativeLevel(platform::kGfxDeviceNotReset);
    EXPECT_EQ(app->Render3DEnvironment(), 0);
    EXPECT_EQ(trace, (Trace{"weather invalidate", "world invalidate", "weather restore", "world restore"}));
    EXPECT_EQ(Device().CallsStartingWith("Reset(").size(), 1u);
    EXPECT_EQ(Device().PresentCount(), 0u);

    trace.clear();
    EXPECT_EQ(app->Render3DEnvironment(), 0);
    EXPECT_EQ(trace, (Trace{"UpdateInputState", "frame 1"}));
    EXPECT_EQ(Device().PresentCount(), 1u);

    // Only the lost and not-reset states are absorbed; another failure code goes back to the
    // caller unchanged.
    Device().SetCooperativeLevel(platform::kGfxInvalidCall);
    EXPECT_EQ(app->Render3DEnvironment(), platform::kGfxInvalidCall) << "any other failure is returned";
}

TEST_F(AppTest, EachFrameReadsInputThenRunsTheEngineFrameThenPresents)
{
    ASSERT_EQ(app->Create(false), 0);
    // The clear serves as a marker in the device's call list: it must fall between the cooperative
    // level test and the present.
    application.onFrame = [this](int) { Device().Clear(platform::kClearTarget, 0xFF102030, 1.0f, 0); };
    Device().ClearCalls();
    trace.clear();
    ASSERT_EQ(app->Render3DEnvironment(), 0);
    EXPECT_EQ(trace, (Trace{"UpdateInputState", "frame 1"}));
    EXPECT_EQ(Device().Calls(), (std::vector<std::string>{"TestCooperativeLevel()",
                                                          "Clear(1, 0xff102030, 1, 0)", "Present()"}));
}

TEST_F(AppTest, TheFrameRateIsMeasuredOnlyOnceMoreThanASecondHasPassed)
{
    ASSERT_EQ(app->Create(false), 0);
    // The rate is the frames since the last measurement divided by the time passed. At 1000 ms
    // exactly one second has passed, so it stays 0. At 1500 ms there are 3 frames in 1.5 s, giving
    // 2. At 2500 ms again just one second has passed, and at 2600 ms there are 3 frames in 1.1 s,
    // about 2.73.
    const struct {
        int64_t milliseconds;
        float rate;
    } frames[] = {{500, 0.0f}, {1000, 0.0f}, {1500, 2.0f}, {2000, 2.0f}, {2500, 2.0f}, {2600, 3.0f / 1.1f}};
    for (const auto& f : frames) {
        SetTime(f.milliseconds);
        ASSERT_EQ(app->Render3DEnvironment(), 0);
        EXPECT_FLOAT_EQ(app->GetFrameRate(), f.rate) << f.milliseconds;
    }
    // In the last frame the App already reports about 2.73, while the engine was given the 2 from
    // before.
    EXPECT_FLOAT_EQ((*engine)->GetFrameRate(), 2.0f) << "the engine gets the rate measured before its frame";
}

TEST_F(AppTest, FramesAreCappedByTheMachineSettingElseTheDisplayElseSixtyAndThirtyWithoutAWindow)
{
    testkit::TempDir dir;
    // The fixture's ini paths are kept and put back at the end, while the temporary directory
    // still exists.
    const std::string machine = options.MachineIni().GetPath(), client = options.ClientIni().GetPath();
    // The new files hold no cap yet, so the first two Apps show the fallbacks: the display's
    // refresh rate, or the default if that is not positive, and the headless value.
    options.SetIniFiles(dir.File("machine.ini"), dir.File("client.ini"));
    ASSERT_EQ(app->Create(false), 0);
    const int32_t refresh = app->GetWindow()->RefreshRate();
    EXPECT_EQ(app->GetFrameCap(), refresh > 0 ? refresh : App::kDefaultFrameCap);
    app = std::make_unique<App>();
    app->SetHeadless(true);
    ASSERT_EQ(app->Create(false), 0);
    EXPECT_EQ(app->GetFrameCap(), App::kHeadlessFrameCap);
    // Zero and negative settings count as not set and fall back to the headless cap, while 99999
    // is cut to 1000.
    for (const auto& [text, cap] : std::vector<std::pair<const char*, int32_t>>{
             {"144", 144}, {"0", App::kHeadlessFrameCap}, {"-5", App::kHeadlessFrameCap}, {"99999", 1000}}) {
        // Written before the new App is created, because each App is expected to pick up the cap
        // in force at its own Create.
        options.MachineIni().WriteString("video", App::kFrameCapKey, text);
        app = std::make_unique<App>();
        app->SetHeadless(true);
        ASSERT_EQ(app->Create(false), 0);
        EXPECT_EQ(app->GetFrameCap(), cap) << text;
    }
    app.reset();
    options.SetIniFiles(machine, client);
}

TEST_F(AppTest, ARequestedScreenshotTakesTheFirstFreeNumberAndClearsTheRequest)
{
    ASSERT_EQ(app->Create(false), 0);
    // Numbers 0000 to 0009 are taken, so the first free one is 0010. That also checks that the
    // four-digit padding holds past one digit.
    for (int n = 0; n <= 9; ++n)
        std::ofstream("VLScreenShot000" + std::to_string(n) + ".bmp") << "taken";
    // The second flag is there to show that only the request bit is cleared.
    options.clientFlags |= kClientScreenshotRequested | kClientFocusLost;
    ASSERT_EQ(app->Render3DEnvironment(), 0);
    EXPECT_EQ(options.clientFlags, kClientFocusLost);
    EXPECT_TRUE(std::filesystem::exists("VLScreenShot0010.bmp"));
    EXPECT_FALSE(std::filesystem::exists("VLScreenShot0011.bmp"));
    ASSERT_EQ(app->Render3DEnvironment(), 0);
    EXPECT_FALSE(std::filesystem::exists("VLScreenShot0011.bmp")) << "one picture per request";
}

TEST_F(AppTest, TheWindowsErrorTextsShowOnlyInFatalModeAndCloseTheWindow)
{
    // The first three codes have texts of their own, and the last three share the generic one. The
    // codes are kept unsigned because they don't fit a positive int32_t, and are cast in the loop.
    const struct {
        uint32_t code;
        const char* text;
    } cases[] = {
        {0x82000003, "Could not find any compatible Direct3D\ndevices."},
        {0x8200000A,
         "A D3D object has a non-zero reference\ncount (meaning things were not properly\ncleaned up)."},
        {0x8200000C,
         "Warning: Nothing will be rendered.\nThe reference rendering device was selected, but your\n"
         "computer only has a reduced-functionality reference device\ninstalled.  Install the DirectX "
         "SDK to get the full\nreference device.\n"},
        {0x82000002, "Generic Vorlane application error."},
        {0x82000009, "Generic Vorlane application error."},
        {0x8200000D, "Generic Vorlane application error."},
    };
    for (const auto& c : cases) {
        const auto code = static_cast<int32_t>(c.code);
        // The code is returned in both modes, so a caller can pass the result straight on. No App
        // has been created at this point, so the boxes must also work without a window.
        EXPECT_EQ(app->DisplayErrorMsg(code, App::kModeNonFatal), code);
        EXPECT_TRUE(boxes.Boxes().empty());
        EXPECT_EQ(app->DisplayErrorMsg(code, App::kModeFatal), code);
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_EQ(boxes.Boxes()[0].text, std::string(c.text) + "\n\nVorlane will now exit.");
        EXPECT_EQ(boxes.Boxes()[0].title, "Vorlane");
        boxes.Clear();
    }

    // A fatal box from inside a frame closes the window; the frame ends without the renderer it had.
    ASSERT_EQ(app->Create(false), 0);
    application.onFrame = [this](int) { app->DisplayErrorMsg(Renderer::kErrorResetFailed, App::kModeFatal); };
    EXPECT_EQ(app->MessagePump(), 0) << "the close posted the quit request";
    // The box comes up inside the first frame, and with the window closed no second frame may
    // start.
    EXPECT_EQ(application.frames, 1);
    EXPECT_EQ(app->GetWindow(), nullptr);
    EXPECT_FALSE(app->IsActive());
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Could not reset the Direct3D device.\n\nVorlane will now exit.");
}

TEST_F(AppTest, CreationFailuresShowOneBoxAndRunReturnsZero)
{
    // Set on the prototype before Run, since the device is created inside it. The failure has no
    // text of its own and shows the generic one.
    prototype.createResult = platform::kGfxOutOfVideoMemory;
    EXPECT_EQ(app->Run(false), 0);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Generic Vorlane application error.\n\nVorlane will now exit.");
    EXPECT_EQ(app->GetWindow(), nullptr);

    boxes.Clear();
    prototype.createResult = platform::kGfxOk;
    // Without display modes the renderer finds no usable device and shows its own box. Run must
    // not add a second one for the same failure.
    prototype.adapters[0].modes.clear();
    app = std::make_unique<App>();
    EXPECT_EQ(app->Run(false), 0);
    ASSERT_EQ(boxes.Boxes().size(), 1u) << "the renderer's box alone";
    EXPECT_EQ(boxes.Boxes()[0].text,
              "Could not find any compatible Direct3D\ndevices.\n\nVorlane will now exit.");

    boxes.Clear();
    // The adapters come back from a default-built system, so that creation gets past the renderer
    // and fails at the mouse.
    prototype.adapters = platform::RecordingSystem().adapters;
    input.createResult = static_cast<int32_t>(0x80040154u);
    app = std::make_unique<App>();
    app->SetInputDevices(&input);
    // Create hands back the mouse's error code unchanged, whereas Run, tried with another new App,
    // turns it into 0 without a box.
    EXPECT_EQ(app->Create(false), input.createResult);
    app = std::make_unique<App>();
    app->SetInputDevices(&input);
    EXPECT_EQ(app->Run(false), 0);
    EXPECT_TRUE(boxes.Boxes().empty()) << "the mouse shows its own box";
    // The count covers all the runs above: a failed creation never reaches a frame.
    EXPECT_EQ(application.frames, 0);
}

TEST_F(AppTest, FocusTextAndPointerEventsReachTheInputDevicesAndTheDeviceCursor)
{
    ASSERT_EQ(app->Create(false), 0);
    application.onFrame = [this](int frame) {
        // Everything is queued in frame 1, and the pump then handles it in this order, which the
        // trace must repeat. The close comes last and ends the run before a second frame.
        if (frame != 1)
            return;
        apptest::PushWindowEvent(WindowId(), SDL_WINDOWEVENT_FOCUS_GAINED);
        SDL_Event text{};
        text.type = SDL_TEXTINPUT;
        text.text.windowID = WindowId();
        // The text is UTF-8: "a" is 97, and the two bytes C3 A9 are the single character U+00E9,
        // 233. The input must therefore get two characters, not three.
        std::strcpy(text.text.text, "a\xC3\xA9");
        SDL_PushEvent(&text);
        SDL_Event motion{};
        motion.type = SDL_MOUSEMOTION;
        motion.motion.windowID = WindowId();
        // These are client coordinates. The device cursor is expected at the window's corner plus
        // (5, 6).
        motion.motion.x = 5;
        motion.motion.y = 6;
        SDL_PushEvent(&motion);
        apptest::PushWindowEvent(WindowId(), SDL_WINDOWEVENT_FOCUS_LOST);
        // An id that is not this window's. If the App didn't compare ids, it would become inactive
        // here.
        apptest::PushWindowEvent(WindowId() + 100, SDL_WINDOWEVENT_MINIMIZED); // another window's
        apptest::PushWindowEvent(WindowId(), SDL_WINDOWEVENT_CLOSE);
    };
    // What the device saw, read when the close request comes (the sinks see it before the window does).
    std::vector<std::string> cursor;
    bool activeAtClose = false;
    input.onEvent = [&](const SDL_Event& event) {
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE) {
            cursor = Device().CallsStartingWith("SetCursorPosition");
            // Still true although focus was lost before: losing focus does not make the App
            // inactive, while minimising does.
            activeAtClose = app->IsActive();
        }
    };
    // Read before the pump runs, because the close request destroys the window.
    const ScreenRect place = app->GetWindowRect();
    trace.clear();
    EXPECT_EQ(app->MessagePump(), 0);
    EXPECT_EQ(trace, (Trace{"UpdateInputState", "frame 1", "NotifyGotFocus", "QueueCharacter(97)",
                            "QueueCharacter(233)", "NotifyLostFocus"}));
    EXPECT_EQ(cursor, (std::vector<std::string>{"SetCursorPosition(" + std::to_string(place.left + 5) + ", " +
                                                std::to_string(place.top + 6) + ")"}))
        << "a window puts the device cursor at the pointer's screen position";
    EXPECT_TRUE(activeAtClose) << "another window's minimising is not this one's";
}

TEST_F(AppTest, ModeChangesResetTheDeviceAndPlaceTheWindowAgain)
{
    // The work area is 24 rows shorter than the desktop, so placing by the desktop would give
    // other numbers. An 800 x 600 window goes to ((1280 - 800) / 2, (1000 - 600) / 2) = (240,
    // 200).
    testkit::DisplayBounds desktop(ScreenRect{0, 0, 1280, 1024}, ScreenRect{0, 0, 1280, 1000});
    ASSERT_EQ(app->Create(false), 0);
    trace.clear();
    // The last argument is the back buffer count, which appears as the fourth value of the
    // recorded reset.
    EXPECT_EQ(app->ChangeDisplayMode(800, 600, true, 2), 0);
    EXPECT_EQ(app->GetWindowRect(), (ScreenRect{240, 200, 1040, 800}));
    EXPECT_EQ(trace, (Trace{"weather invalidate", "world invalidate", "weather restore", "world restore"}));
    EXPECT_EQ(Device().CallsStartingWith("Reset(").back(), "Reset(800, 600, X8R8G8B8, 2, 1)");
    EXPECT_TRUE(app->IsReady());

    // Toggling keeps the size and the two back buffers; only the last recorded value, windowed,
    // changes from 1 to 0.
    EXPECT_EQ(app->ToggleFullscreen(), 0);
    EXPECT_FALSE(app->IsWindowed());
    EXPECT_TRUE(app->GetWindow()->IsFullScreen());
    EXPECT_EQ(Device().CallsStartingWith("Reset(").back(), "Reset(800, 600, X8R8G8B8, 2, 0)");
    EXPECT_EQ(app->ToggleFullscreen(), 0);
    EXPECT_TRUE(app->IsWindowed());
    EXPECT_FALSE(app->GetWindow()->IsFullScreen());

    EXPECT_EQ(app->ChangeDisplayMode(1600, 1200, true, 1), 0);
    EXPECT_EQ(app->GetWindowRect(), (ScreenRect{0, 0, 1280, 1000})) << "cut to the work area";
    // The cut reaches the device too: the back buffer is 1280 x 1000, not the 1600 x 1200 asked
    // for.
    EXPECT_EQ(Device().CallsStartingWith("Reset(").back(), "Reset(1280, 1000, X8R8G8B8, 1, 1)");
}

TEST_F(AppTest, FloatingPointTrapsFollowTheDisplayFlagsEachFrame)
{
    ASSERT_EQ(app->Create(false), 0);
    options.displayFlags = kDisplayTrapOverflow | kDisplayTrapDivideByZero;
    uint32_t during = 0;
    application.onFrame = [&](int) {
        // The traps are read inside the frame, where the flags must already be in force, and are
        // switched off at once so that the rest of the callback runs without them.
        during = platform::GetFloatingPointTraps();
        platform::SetFloatingPointTraps(0);
    };
    ASSERT_EQ(app->Render3DEnvironment(), 0);
    EXPECT_EQ(during, platform::kFpTrapOverflow | platform::kFpTrapDivideByZero);
    options.displayFlags = 0;
}

TEST_F(AppTest, AHeadlessRunHasNoWindowAndStopsOnTheQuitRequestOrASignal)
{
    // A shell starts a background job with SIGINT ignored, and the program rightly keeps a signal it was
    // started ignoring: such a run is asked to end by the other two only.
    struct sigaction startedWith {};
    // With a null new action the call only reads how SIGINT is handled at present and changes
    // nothing.
    sigaction(SIGINT, nullptr, &startedWith);
    // Zero stands for no signal: that round ends through PostQuit instead.
    std::vector<int> signals{0, SIGTERM};
    if (startedWith.sa_handler != SIG_IGN)
        signals.push_back(SIGINT);
    for (int signal : signals) {
        app = std::make_unique<App>();
        app->SetHeadless(true);
        app->SetInputDevices(&input);
        application.frames = 0;
        std::string creation;
        // Starts as some non-null address, so the null check at the end passes only if frame 1
        // really stored the engine's handle.
        void* windowHandle = &creation;
        application.onFrame = [&](int frame) {
            if (frame == 1) {
                creation = system->Calls().back();
                windowHandle = (*engine)->GetWindowHandle();
            }
            if (frame == 3) {
                // The signal arrives during frame 3, which still finishes. The count of 3 shows
                // that no further frame starts.
                if (signal)
                    std::raise(signal);
                else
                    platform::PostQuit(0);
            }
        };
        trace.clear();
        // An orderly end returns 1, whether by quit request or by signal; a failed creation
        // returns 0.
        EXPECT_EQ(app->Run(false), 1) << signal;
        EXPECT_EQ(application.frames, 3) << signal;
        EXPECT_EQ(app->GetWindow(), nullptr);
        ASSERT_FALSE(trace.empty());
        // The mouse comes first in the trace here, whereas a start with a window begins with the
        // weather and world restores.
        EXPECT_EQ(trace.front(), "CreateMouseInput(none)");
        EXPECT_EQ(creation, "CreateDevice(0, 1, 0x80, 1024x768 X8R8G8B8, windowed)");
        EXPECT_EQ(windowHandle, nullptr);
    }
}

TEST_F(AppTest, TheOptionStoresResolutionReachesTheWindowAndThenTheScreenSize)
{
    ASSERT_EQ(app->Create(false), 0);
    AppOptionsDisplay display(*app, [this] { trace.push_back("UpdateScreenSize"); });
    // A separate set of options from the fixture's. Its windowed and triple buffer settings supply
    // the final 2 and 1 of the expected reset.
    ClientOptions client;
    client.windowed = true;
    client.featureFlags |= kFeatureTripleBuffer;
    UserOptionsServices services;
    services.display = &display;
    UserOptions userOptions(client, services);
    trace.clear();
    userOptions.SetResolution(800, 600);
    EXPECT_EQ(Device().CallsStartingWith("Reset(").back(), "Reset(800, 600, X8R8G8B8, 2, 1)");
    // Being the last entry, it shows that the screen size is updated after the device's users have
    // been restored, so it can rely on the new size.
    EXPECT_EQ(trace.back(), "UpdateScreenSize");
    EXPECT_EQ(app->GetWidth(), 800u);

    // A width of -1 is turned down before it reaches the App, so the 800 set above stays.
    display.ChangeDisplayMode(-1, 600, true, 1);
    EXPECT_EQ(app->GetWidth(), 800u) << "no size below 1";
}

} // namespace
