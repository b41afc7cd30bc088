// SDL dialogs for the message boxes.
#include "platform/sys/SdlMessageBox.h"

#include "platform/sys/TerminationSignal.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {

namespace {

SdlMessageBoxHooks g_hooks;

enum ButtonId { kButtonOk = 0, kButtonYes = 1, kButtonNo = 2 };

DialogDisplay g_where = DialogDisplay::VideoOnly;

bool DrawsOnADisplay(const char* driver)
{
    return driver != nullptr && std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "offscreen") != 0;
}

bool IsSet(const char* variable)
{
    const char* value = std::getenv(variable);
    return value != nullptr && value[0] != '\0';
}

bool SdlDisplayCheck()
{
    if (g_where == DialogDisplay::None)
        return false;
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0)
        return DrawsOnADisplay(SDL_GetCurrentVideoDriver());
    if (g_where != DialogDisplay::AnyDisplay)
        return false;
    // The video driver asked for by hint or by SDL_VIDEODRIVER; one that draws nowhere rules dialogs out.
    const char* wanted = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (wanted != nullptr && wanted[0] != '\0' && !DrawsOnADisplay(wanted))
        return false;
    return IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY");
}

// SDL's error after a failed dialog names its last attempt only (on X11 often the zenity helper), so the
// line also names what SDL's own X11 dialog needs.
void ReportNotShown(std::string_view title)
{
    const bool x11 = IsSet("DISPLAY") && !IsSet("WAYLAND_DISPLAY");
    std::fprintf(stderr, "[%.*s] could not be shown as a dialog: %s%s\n", static_cast<int>(title.size()),
                 title.data(), SDL_GetError(),
                 x11 ? " (SDL's X11 dialog needs the X server's core fonts, Debian package xfonts-base)"
                     : "");
    std::fflush(stderr);
}

Uint32 IconFlag(MessageBoxIcon icon)
{
    switch (icon) {
    case MessageBoxIcon::Information:
        return SDL_MESSAGEBOX_INFORMATION;
    case MessageBoxIcon::Warning:
        return SDL_MESSAGEBOX_WARNING;
    case MessageBoxIcon::Error:
        break;
    }
    return SDL_MESSAGEBOX_ERROR;
}

// A grabbed or relative mouse would keep the pointer from the dialog's buttons.
void ReleaseMouse()
{
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return;
    SDL_SetRelativeMouseMode(SDL_FALSE);
    if (SDL_Window* grabbed = SDL_GetGrabbedWindow())
        SDL_SetWindowGrab(grabbed, SDL_FALSE);
}

// How often a waiting dialog looks for a termination request, at the latest (a signal wakes it at once).
constexpr int kTerminationPollMs = 100;

// What the dialog's process sends back: SDL's result, the button, and SDL's error when it could not show it.
struct ChildAnswer {
    int result = -1;
    int button = -1;
    char error[256] = {};
};

// SDL's dialog shown by a child process that leads a process group of its own (SDL may show it from a child
// of that child), the answer coming back through a pipe. A modal dialog holds the thread that asked for it,
// so a SIGTERM or SIGINT that comes meanwhile would wait for a player who may never answer: it ends the
// group instead, which takes the dialog off the display, and the dialog counts as closed. Where no child can
// be made, SDL shows the dialog from this process and a termination request waits for the answer.
int ShowEndingOnTermination(const SDL_MessageBoxData& data, int& button)
{
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0)
        return SDL_ShowMessageBox(&data, &button);
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        return SDL_ShowMessageBox(&data, &button);
    }
    if (child == 0) {
        ::setpgid(0, 0);
        std::signal(SIGTERM, SIG_DFL);
        std::signal(SIGINT, SIG_DFL);
        ::close(pipeEnds[0]);
        ChildAnswer answer;
        answer.result = SDL_ShowMessageBox(&data, &answer.button);
        if (answer.result != 0)
            std::snprintf(answer.error, sizeof(answer.error), "%s", SDL_GetError());
        const ssize_t written = ::write(pipeEnds[1], &answer, sizeof(answer));
        ::_exit(written == ssize_t(sizeof(answer)) ? 0 : 1);
    }
    // Set on both sides, so that the group exists before either side acts on it.
    ::setpgid(child, child);
    ::close(pipeEnds[1]);
    ChildAnswer answer;
    bool ended = false;
    size_t received = 0;
    while (received < sizeof(answer)) {
        if (TerminationRequested()) {
            ::kill(-child, SIGTERM);
            ended = true;
            break;
        }
        pollfd wait{pipeEnds[0], POLLIN, 0};
        const int ready = ::poll(&wait, 1, kTerminationPollMs);
        if (ready < 0 && errno != EINTR)
            break;
        if (ready <= 0)
            continue;
        const ssize_t got =
            ::read(pipeEnds[0], reinterpret_cast<char*>(&answer) + received, sizeof(answer) - received);
        if (got > 0)
            received += size_t(got);
        else if (got == 0 || errno != EINTR)
            break; // the child ended without a whole answer
    }
    ::close(pipeEnds[0]);
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    if (ended) {
        button = -1;
        return 0;
    }
    if (received < sizeof(answer)) {
        SDL_SetError("the dialog's process ended without an answer");
        return -1;
    }
    if (answer.result != 0) {
        answer.error[sizeof(answer.error) - 1] = '\0';
        SDL_SetError("%s", answer.error);
    }
    button = answer.button;
    return answer.result;
}

} // namespace

bool SdlMessageBoxDisplayAvailable()
{
    return g_hooks.displayAvailable ? g_hooks.displayAvailable() : SdlDisplayCheck();
}

MessageBoxAnswer ShowSdlMessageBox(const MessageBoxRequest& request)
{
    if (!SdlMessageBoxDisplayAvailable())
        return MessageBoxAnswer::NotShown;
    const std::string title(request.title);
    const std::string text(request.text);

    const Uint32 onYes = request.defaultYes ? SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT : 0;
    const Uint32 onNo = SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT |
                        (request.defaultYes ? 0 : SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT);
    const SDL_MessageBoxButtonData yesNo[] = {{onYes, kButtonYes, "Yes"}, {onNo, kButtonNo, "No"}};
    const SDL_MessageBoxButtonData ok[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, kButtonOk, "OK"}};

    SDL_MessageBoxData data{};
    data.flags = IconFlag(request.icon) | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    data.window = nullptr;
    data.title = title.c_str();
    data.message = text.c_str();
    data.numbuttons = request.yesNo ? 2 : 1;
    data.buttons = request.yesNo ? yesNo : ok;

    ReleaseMouse();
    int button = -1;
    const int result = g_hooks.show ? g_hooks.show(&data, &button) : ShowEndingOnTermination(data, button);
    if (result != 0) {
        ReportNotShown(request.title);
        return MessageBoxAnswer::NotShown;
    }
    switch (button) {
    case kButtonOk:
        return MessageBoxAnswer::Ok;
    case kButtonYes:
        return MessageBoxAnswer::Yes;
    case kButtonNo:
        return MessageBoxAnswer::No;
    default:
        return MessageBoxAnswer::Closed;
    }
}

DialogDisplay SetDialogDisplay(DialogDisplay where)
{
    const DialogDisplay previous = g_where;
    g_where = where;
    return previous;
}

SdlMessageBoxHooks SetSdlMessageBoxHooks(const SdlMessageBoxHooks& hooks)
{
    const SdlMessageBoxHooks previous = g_hooks;
    g_hooks = hooks;
    return previous;
}

} // namespace platform
