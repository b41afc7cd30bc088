// The program's event loop source: SDL's queue read without waiting or with waiting, every SDL event handed
// to the input devices, and the window messages made from them; and the quit request.
#pragma once

#include "platform/window/WindowEvent.h"

#include <SDL2/SDL_events.h>

#include <deque>
#include <vector>

namespace platform {

// A receiver of raw SDL events: the keyboard, mouse and joystick devices read their input from these.
class SdlEventSink {
public:
    virtual ~SdlEventSink() = default;
    virtual void OnSdlEvent(const SDL_Event& event) = 0;
};

// Each SDL event taken is first given to every sink, in the order they were added, and then turned into one
// WindowEvent (a typed text becomes one Character event per UTF-16 unit). Needs a VideoSession of either
// kind.
class EventPump {
public:
    // The next event, without waiting; false when none is waiting.
    bool Poll(WindowEvent& out);
    // The next event, waiting for one; false only when SDL's queue cannot be read (no session).
    bool Wait(WindowEvent& out);
    // The next event, waiting at most the milliseconds for one; false when none came.
    bool WaitFor(WindowEvent& out, int32_t milliseconds);

    // Sinks are not owned; remove one before it goes.
    void AddSink(SdlEventSink* sink);
    void RemoveSink(SdlEventSink* sink);

    // Turns an SDL event into its window message. An event that types characters (AppendTypedCharacters)
    // gives its first unit here and queues the others for the next calls.
    WindowEvent Translate(const SDL_Event& event);

private:
    // Waits for ever when timeoutMs is negative, not at all when it is 0.
    bool Take(WindowEvent& out, int32_t timeoutMs);

    std::vector<SdlEventSink*> sinks_;
    std::deque<WindowEvent> pending_;
};

// Asks the event loop to end, as the desktop's quit message does: once the units of a text already taken
// are handed out, the next Poll or Wait of any pump gives one Quit event with the code, waking a pump
// that waits. Later calls before that event is taken keep the first code.
void PostQuit(int32_t code);
// Whether a quit request is waiting to be taken.
bool IsQuitPosted();
// Drops a quit request nobody took (its event loop ended another way).
void CancelPostedQuit();

} // namespace platform
