// Xvfb started with -displayfd, and X11 key events sent to a window found by its title.
#include "testkit/XvfbDisplay.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace testkit {

namespace {

// Xvfb writes its display number and a newline to the descriptor once it accepts connections.
std::string ReadDisplayNumber(int fd, int timeoutMs)
{
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0)
            continue;
        char c = 0;
        const ssize_t got = read(fd, &c, 1);
        if (got <= 0)
            break;
        if (c == '\n')
            return number;
        number += c;
    }
    return "";
}

int IgnoreError(Display*, XErrorEvent*)
{
    return 0;
}

bool HasTitle(Display* display, Window window, const std::string& title)
{
    XTextProperty name{};
    if (XGetWMName(display, window, &name) == 0 || name.value == nullptr)
        return false;
    const bool same = title == reinterpret_cast<const char*>(name.value);
    XFree(name.value);
    return same;
}

Window FindTitled(Display* display, Window parent, const std::string& title)
{
    if (HasTitle(display, parent, title))
        return parent;
    Window root = 0;
    Window up = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, parent, &root, &up, &children, &count) == 0)
        return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && found == 0; ++i)
        found = FindTitled(display, children[i], title);
    if (children != nullptr)
        XFree(children);
    return found;
}

void SendKey(Display* display, Window window, KeySym key)
{
    XEvent event{};
    event.xkey.display = display;
    event.xkey.window = window;
    event.xkey.root = DefaultRootWindow(display);
    event.xkey.keycode = XKeysymToKeycode(display, key);
    event.xkey.same_screen = True;
    event.xkey.type = KeyPress;
    XSendEvent(display, window, True, KeyPressMask, &event);
    event.xkey.type = KeyRelease;
    XSendEvent(display, window, True, KeyReleaseMask, &event);
    XFlush(display);
}

} // namespace

XvfbDisplay::XvfbDisplay(const std::string& screen)
{
    int fds[2];
    if (pipe(fds) != 0)
        return;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const int devnull = open("/dev/null", O_WRONLY);
        if (devnull >= 0) {
            dup2(devnull, STDOUT_FILENO);
            dup2(devnull, STDERR_FILENO);
        }
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", screen.c_str(),
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return;
    }
    m_pid = pid;
    // A busy machine may take many seconds to start the server; one that never starts skips the test.
    const std::string number = ReadDisplayNumber(fds[0], 60000);
    close(fds[0]);
    if (!number.empty())
        m_name = ":" + number;
}

XvfbDisplay::~XvfbDisplay()
{
    if (m_pid <= 0)
        return;
    kill(m_pid, SIGTERM);
    int status = 0;
    while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
}

struct DialogAnswerer::Connection {
    Display* display = nullptr;
    XErrorHandler previousHandler = nullptr;
};

DialogAnswerer::DialogAnswerer(const std::string& displayName) : m_connection(std::make_unique<Connection>())
{
    m_connection->display = XOpenDisplay(displayName.c_str());
    // Windows come and go while the tree is walked; Xlib's default answer to a vanished one ends the process.
    m_connection->previousHandler = XSetErrorHandler(IgnoreError);
    // The keyboard map is read here too, so that the first key sent does not fetch it from the other thread.
    if (m_connection->display != nullptr)
        XKeysymToKeycode(m_connection->display, XK_Return);
}

DialogAnswerer::~DialogAnswerer()
{
    if (m_connection->display != nullptr)
        XCloseDisplay(m_connection->display);
    XSetErrorHandler(m_connection->previousHandler);
}

bool DialogAnswerer::Answer(const std::string& title, int timeoutMs)
{
    Display* display = m_connection->display;
    if (display == nullptr)
        return false;
    Window window = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (window == 0 && std::chrono::steady_clock::now() < deadline) {
        window = FindTitled(display, DefaultRootWindow(display), title);
        if (window == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // A Return sent before the dialog reads its events may be lost (a loaded machine shows that): it is sent
    // again until the dialog's window is gone or the time is up.
    // A walk of the tree can miss a window that is being mapped or re-stacked: the dialog counts as gone
    // only when two walks in a row do not find it.
    bool answered = window == 0;
    int missed = 0;
    while (!answered) {
        SendKey(display, window, XK_Return);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        missed = FindTitled(display, DefaultRootWindow(display), title) == 0 ? missed + 1 : 0;
        answered = missed >= 2 || std::chrono::steady_clock::now() >= deadline;
    }
    return window != 0;
}

bool DialogAnswerer::Await(const std::string& title, bool shown, int timeoutMs)
{
    Display* display = m_connection->display;
    if (display == nullptr)
        return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int looks = 0;
    for (;;) {
        const bool found = FindTitled(display, DefaultRootWindow(display), title) != 0;
        looks = found == shown ? looks + 1 : 0;
        if (looks >= (shown ? 1 : 2))
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

} // namespace testkit
