// An X server of a test's own (Xvfb) and a hand on its keyboard for the dialogs that appear on it.
#pragma once

#include <memory>
#include <string>
#include <sys/types.h>

namespace testkit {

// Starts Xvfb on a free display number; stops it on destruction. Name() is empty when Xvfb could not start
// (not installed, for one), and the test then skips.
class XvfbDisplay {
public:
    // The screen as Xvfb's "-screen 0" takes it: width x height x depth.
    explicit XvfbDisplay(const std::string& screen = "800x600x24");
    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    // ":<number>", for DISPLAY.
    const std::string& Name() const { return m_name; }

private:
    pid_t m_pid = -1;
    std::string m_name;
};

// A hand on the display's keyboard for a dialog that is about to appear: Answer waits up to timeoutMs for a
// top-level window titled `title` and presses Return in it, as a player acknowledging a dialog would.
//
// The connection is opened where the answerer is made, on the test's own thread, before the dialog is asked
// for: SDL shows its X11 dialog from a forked child, and a fork taken while another thread is inside Xlib's
// connection set-up leaves Xlib's process-wide lock held in the child for good (the dialog never appears).
// Answer, run on a thread of its own, then uses only calls on its own connection.
class DialogAnswerer {
public:
    explicit DialogAnswerer(const std::string& display);
    ~DialogAnswerer();
    DialogAnswerer(const DialogAnswerer&) = delete;
    DialogAnswerer& operator=(const DialogAnswerer&) = delete;

    // True when such a window appeared. Callers give a generous time: a dialog left unanswered blocks its
    // caller for good, and a loaded machine may take many seconds to show it.
    bool Answer(const std::string& title, int timeoutMs);
    // Waits up to timeoutMs until a top-level window titled `title` is on the display (shown true) or has
    // been off it for two looks in a row (shown false); true when that came about in time.
    bool Await(const std::string& title, bool shown, int timeoutMs);

private:
    struct Connection;
    std::unique_ptr<Connection> m_connection;
};

} // namespace testkit
