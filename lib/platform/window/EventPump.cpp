// The event pump over SDL2's queue.
#include "platform/window/EventPump.h"

#include "platform/window/TextInput.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <string>

namespace platform {

namespace {

// Hands out one WindowEvent per call from three sources in a fixed order: units left from an
// earlier text, then a posted quit, then SDL's queue. The public calls differ only in the timeout
// they give Take, which passes each raw event to the sinks before Translate turns it into a
// message. The quit request is shared by all pumps, while leftover units and sinks belong to one
// pump.
bool g_quitPosted = false;
int32_t g_quitCode = 0;

// The event type that wakes a waiting pump for a quit request; registered on first use.
Uint32 WakeEventType()
{
    // Each registration hands out a new number, so it is done once: PostQuit and Take must agree
    // on the type.
    static const Uint32 type = SDL_RegisterEvents(1);
    return type;
}

WindowEvent Message(WindowEvent::Kind kind, uint32_t windowId)
{
    WindowEvent event;
    event.kind = kind;
    event.windowId = windowId;
    return event;
}

WindowEvent::Kind KindOfWindowEvent(Uint8 event)
{
    using Kind = WindowEvent::Kind;
    switch (event) {
    case SDL_WINDOWEVENT_CLOSE:
        return Kind::CloseRequested;
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:
        return Kind::Minimised;
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
        return Kind::Restored;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        return Kind::FocusGained;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        return Kind::FocusLost;
    case SDL_WINDOWEVENT_MOVED:
    // SIZE_CHANGED also comes when the program itself sets the size.
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        return Kind::SizeMoveEnded;
    case SDL_WINDOWEVENT_EXPOSED:
        return Kind::Exposed;
    default:
        return Kind::Other;
    }
}

} // namespace

WindowEvent EventPump::Translate(const SDL_Event& event)
{
    using Kind = WindowEvent::Kind;
    switch (event.type) {
    case SDL_QUIT:
        // A quit from SDL is only a request to close, addressed to no window; Kind::Quit comes
        // from PostQuit alone.
        return Message(Kind::CloseRequested, 0);
    case SDL_WINDOWEVENT:
        return Message(KindOfWindowEvent(event.window.event), event.window.windowID);
    case SDL_MOUSEMOTION: {
        WindowEvent moved = Message(Kind::MouseMoved, event.motion.windowID);
        moved.x = event.motion.x;
        moved.y = event.motion.y;
        return moved;
    }
    default:
        break;
    }
    // Typed text (and whatever else types characters) gives one Character message per unit.
    std::u16string units;
    AppendTypedCharacters(event, units);
    if (units.empty())
        return Message(Kind::Other, 0);
    uint32_t windowId = 0;
    if (event.type == SDL_TEXTINPUT)
        windowId = event.text.windowID;
    else if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP)
        windowId = event.key.windowID;
    for (char16_t unit : units) {
        WindowEvent character = Message(Kind::Character, windowId);
        character.character = unit;
        pending_.push_back(character);
    }
    // The units pass through the queue to keep their order: "ab" returns 'a' now and leaves 'b',
    // which Take hands out before it reads SDL again.
    WindowEvent first = pending_.front();
    pending_.pop_front();
    return first;
}

bool EventPump::Take(WindowEvent& out, int32_t timeoutMs)
{
    for (;;) {
        if (!pending_.empty()) {
            out = pending_.front();
            pending_.pop_front();
            return true;
        }
        // Tested before SDL's queue is touched, so a posted quit is delivered even when no session
        // is running.
        if (g_quitPosted) {
            g_quitPosted = false;
            out = Message(WindowEvent::Kind::Quit, 0);
            out.code = g_quitCode;
            return true;
        }
        SDL_Event event;
        if (SDL_WasInit(SDL_INIT_EVENTS) == 0)
            return false;
        const int got = timeoutMs < 0    ? SDL_WaitEvent(&event)
                        : timeoutMs == 0 ? SDL_PollEvent(&event)
                                         : SDL_WaitEventTimeout(&event, timeoutMs);
        if (got == 0)
            return false;
        // The wake event carries nothing itself; going round again finds the flag. If that quit
        // was already taken or cancelled, the loop simply reads on, and neither sinks nor callers
        // see the event.
        if (event.type == WakeEventType())
            continue;
        // A sink must not add or remove sinks from inside this call, since that would invalidate
        // the iteration.
        for (SdlEventSink* sink : sinks_)
            sink->OnSdlEvent(event);
        out = Translate(event);
        return true;
    }
}

bool EventPump::Poll(WindowEvent& out)
{
    return Take(out, 0);
}

bool EventPump::Wait(WindowEvent& out)
{
    return Take(out, -1);
}

bool EventPump::WaitFor(WindowEvent& out, int32_t milliseconds)
{
    // A negative time is raised to 0 because Take would read it as waiting for ever.
    return Take(out, std::max(milliseconds, 0));
}

void EventPump::AddSink(SdlEventSink* sink)
{
    if (sink && std::find(sinks_.begin(), sinks_.end(), sink) == sinks_.end())
        sinks_.push_back(sink);
}

void EventPump::RemoveSink(SdlEventSink* sink)
{
    sinks_.erase(std::remove(sinks_.begin(), sinks_.end(), sink), sinks_.end());
}

void PostQuit(int32_t code)
{
    if (!g_quitPosted) {
        g_quitPosted = true;
        g_quitCode = code;
    }
    // The flag is set before the push, so a pump woken by the event finds it.
    if (SDL_WasInit(SDL_INIT_EVENTS) != 0) {
        SDL_Event wake{};
        wake.type = WakeEventType();
        SDL_PushEvent(&wake);
    }
}

bool IsQuitPosted()
{
    return g_quitPosted;
}

void CancelPostedQuit()
{
    g_quitPosted = false;
    g_quitCode = 0;
}

} // namespace platform
