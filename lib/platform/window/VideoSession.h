// A hold on SDL's video subsystem (windows, display, events) or on its event queue alone.
#pragma once

#include <memory>
#include <string>

namespace platform {

// While a session is held SDL's part stays up; sessions nest, and the last one to go shuts the part down.
// Both kinds turn SIGINT and SIGTERM into a quit request on the event queue (SDL's own signal handlers,
// installed where no other handler was set), so a run without a display can still be stopped cleanly.
class VideoSession {
public:
    enum class Kind {
        Display, // windows, display modes, cursor, text input and events
        Events,  // the event queue alone, for a run without a display
    };

    // Null, with SDL's reason in `error`, when the part cannot be started (no display, for example).
    static std::unique_ptr<VideoSession> Start(Kind kind, std::string& error);
    ~VideoSession();
    VideoSession(const VideoSession&) = delete;
    VideoSession& operator=(const VideoSession&) = delete;

    Kind GetKind() const { return kind_; }
    // The SDL video driver in use ("x11", "wayland", "offscreen"...); empty for an events-only session.
    std::string DriverName() const;

private:
    VideoSession(Kind kind, bool restricted) : kind_(kind), restricted_(restricted) {}
    Kind kind_;
    // It asked SDL for the drivers of the displays the environment names.
    bool restricted_;
};

} // namespace platform
