// An X server of a test's own (Xvfb) and a hand on its keyboard for the dialogs that appear on it.
#pragma once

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

// Waits up to timeoutMs for a top-level window titled `title` on the display and presses Return in it, as
// a player acknowledging a dialog would. True when such a window appeared. Callers give a generous time: a
// dialog left unanswered blocks its caller for good, and a loaded machine may take many seconds to show it.
bool AnswerDialog(const std::string& display, const std::string& title, int timeoutMs);

} // namespace testkit
