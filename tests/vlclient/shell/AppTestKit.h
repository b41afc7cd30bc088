// What the window and frame-driver tests share: a whole engine, a recording graphics system, fakes of the
// input devices and of the device-object owners, an application that counts frames, and one trace of
// what they all saw, in order.
#pragma once

#include "game_engine/core/RenderApp.h"
#include "platform/gfx/RecordingDevice.h"
#include "platform/gfx/RecordingSystem.h"
#include "platform/window/EventPump.h"
#include "testkit/FakeTimerClock.h"
#include "testkit/MessageBoxRecorder.h"
#include "testkit/OffscreenDisplay.h"
#include "testkit/TestEngine.h"
#include "utils/Timer.h"
#include "vlclient/frontend/ClientOptions.h"
#include "vlclient/shell/App.h"
#include "vlclient/shell/DeviceObjectOwner.h"
#include "vlclient/shell/InputDevices.h"
#include "vlclient/shell/Renderer.h"

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace apptest {

using Trace = std::vector<std::string>;

// A user event the tests push to see where in the event stream it is taken.
inline Uint32 ProbeEventType()
{
    static const Uint32 type = SDL_RegisterEvents(1);
    return type;
}

inline void PushProbe()
{
    SDL_Event probe{};
    probe.type = ProbeEventType();
    SDL_PushEvent(&probe);
}

inline void PushWindowEvent(uint32_t windowId, Uint8 event)
{
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    e.window.windowID = windowId;
    SDL_PushEvent(&e);
}

struct FakeInput final : InputDevices {
    explicit FakeInput(Trace& t) : trace(t) {}
    Trace& trace;
    int32_t createResult = 0;
    // Runs for every SDL event the pump takes.
    std::function<void(const SDL_Event&)> onEvent;

    int32_t CreateMouseInput(void* window) override
    {
        trace.push_back(window ? "CreateMouseInput(window)" : "CreateMouseInput(none)");
        return createResult;
    }
    int32_t AcquireMouse() override
    {
        trace.push_back("AcquireMouse");
        return 0;
    }
    int32_t UpdateInputState() override
    {
        trace.push_back("UpdateInputState");
        return 0;
    }
    void NotifyGotFocus() override { trace.push_back("NotifyGotFocus"); }
    void NotifyLostFocus() override { trace.push_back("NotifyLostFocus"); }
    void QueueCharacter(char16_t character) override
    {
        trace.push_back("QueueCharacter(" + std::to_string(int(character)) + ")");
    }
    void OnSdlEvent(const SDL_Event& event) override
    {
        if (event.type == ProbeEventType())
            trace.push_back("probe");
        if (onEvent)
            onEvent(event);
    }
};

struct FakeOwner final : DeviceObjectOwner {
    FakeOwner(Trace& t, const char* n) : trace(t), name(n) {}
    Trace& trace;
    std::string name;
    void InvalidateDeviceObjects() override { trace.push_back(name + " invalidate"); }
    void RestoreDeviceObjects() override { trace.push_back(name + " restore"); }
};

// Counts frames; a frame past the hundredth posts the quit request, so no pump runs without end.
struct FakeApplication final : RenderApp {
    explicit FakeApplication(Trace& t) : trace(t) {}
    Trace& trace;
    int frames = 0;
    std::function<void(int)> onFrame;

    bool OnStartup(int) override
    {
        trace.push_back("OnStartup");
        return true;
    }
    void OnShutdown() override {}
    bool OnFrame() override
    {
        ++frames;
        trace.push_back("frame " + std::to_string(frames));
        if (onFrame)
            onFrame(frames);
        if (frames >= 100)
            platform::PostQuit(99);
        return true;
    }
};

// The option fields the window reads, restored afterwards.
struct OptionsScope {
    ClientOptions& options = ClientOptions::Global();
    bool windowed = options.windowed;
    int32_t colorDepth = options.colorDepth;
    uint32_t featureFlags = options.featureFlags;
    uint32_t displayFlags = options.displayFlags;
    uint32_t clientFlags = options.clientFlags;
    ~OptionsScope()
    {
        options.windowed = windowed;
        options.colorDepth = colorDepth;
        options.featureFlags = featureFlags;
        options.displayFlags = displayFlags;
        options.clientFlags = clientFlags;
    }
};

struct AppFixture : ::testing::Test {
    OptionsScope optionsScope;
    ClientOptions& options = ClientOptions::Global();
    testkit::FakeTimerClock clock;
    testkit::MessageBoxRecorder boxes;
    Trace trace;
    FakeInput input{trace};
    FakeOwner weather{trace, "weather"};
    FakeOwner world{trace, "world"};
    FakeApplication application{trace};
    testkit::OffscreenVideo offscreen;
    // The system the renderer makes is a copy of this one.
    platform::RecordingSystem prototype;
    platform::RecordingSystem* system = nullptr;
    std::unique_ptr<testkit::TestEngine> engine;
    std::unique_ptr<App> app;

    AppFixture()
    {
        platform::CancelPostedQuit();
        // Events an earlier test pushed and never pumped (a close, a quit) would reach this test's pump.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        Timer::SetInstanceClock(&clock);
        Timer::Destroy();
        Timer::Instance();
        Renderer::SetSystemFactory([this] {
            auto made = std::make_unique<platform::RecordingSystem>(prototype);
            system = made.get();
            return made;
        });
        engine = std::make_unique<testkit::TestEngine>();
        (*engine)->SetRenderApp(&application);
        options.windowed = true;
        options.colorDepth = 32;
        options.featureFlags &= ~(kFeatureVsync | kFeatureTripleBuffer);
        options.displayFlags = 0;
        options.clientFlags = 0;
        app = std::make_unique<App>();
        app->SetInputDevices(&input);
        app->SetDeviceObjectOwners(&weather, &world);
    }
    ~AppFixture() override
    {
        app.reset();
        (*engine)->SetRenderApp(nullptr);
        engine.reset();
        Renderer::SetSystemFactory(nullptr);
        Timer::Destroy();
        Timer::SetInstanceClock(nullptr);
        platform::CancelPostedQuit();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }

    platform::RecordingDevice& Device() const
    {
        return static_cast<platform::RecordingDevice&>(*Renderer::Get()->GetDevice());
    }
    uint32_t WindowId() const { return app->GetWindow() ? app->GetWindow()->Id() : 0; }
    // The trace from the first line that starts with `from`.
    Trace TraceFrom(const std::string& from) const
    {
        for (size_t i = 0; i < trace.size(); ++i)
            if (trace[i].rfind(from, 0) == 0)
                return Trace(trace.begin() + static_cast<std::ptrdiff_t>(i), trace.end());
        return {};
    }
    // Moves the injected clock to a time in milliseconds and lets the timer read it, as the frame does.
    void SetTime(int64_t milliseconds)
    {
        clock.ticks = milliseconds;
        Timer::Instance()->Update();
    }
};

} // namespace apptest
