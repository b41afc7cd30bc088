// SDL dialogs for the message boxes, shown by a process of their own.
#include "platform/sys/SdlMessageBox.h"

#include "platform/sys/TerminationSignal.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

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

// The dialog's request as the dialog's process reads it: the flags and the texts, each text after its length.
void PutNumber(std::string& out, uint32_t value)
{
    out.append(reinterpret_cast<const char*>(&value), sizeof(value));
}

void PutText(std::string& out, const char* text)
{
    const size_t length = text != nullptr ? std::strlen(text) : 0;
    PutNumber(out, static_cast<uint32_t>(length));
    out.append(text != nullptr ? text : "", length);
}

std::string Request(const SDL_MessageBoxData& data)
{
    std::string out;
    PutNumber(out, data.flags);
    PutText(out, data.title);
    PutText(out, data.message);
    PutNumber(out, static_cast<uint32_t>(data.numbuttons));
    for (int i = 0; i < data.numbuttons; ++i) {
        PutNumber(out, data.buttons[i].flags);
        PutNumber(out, static_cast<uint32_t>(data.buttons[i].buttonid));
        PutText(out, data.buttons[i].text);
    }
    return out;
}

// Reads the request back, for the dialog's process; false when it is cut short.
class RequestReader {
public:
    explicit RequestReader(const std::string& in) : m_in(in) {}
    bool Number(uint32_t& value)
    {
        if (m_in.size() - m_at < sizeof(value))
            return false;
        std::memcpy(&value, m_in.data() + m_at, sizeof(value));
        m_at += sizeof(value);
        return true;
    }
    bool Text(std::string& text)
    {
        uint32_t length = 0;
        if (!Number(length) || m_in.size() - m_at < length)
            return false;
        text.assign(m_in, m_at, length);
        m_at += length;
        return true;
    }

private:
    const std::string& m_in;
    size_t m_at = 0;
};

// Set in the environment of the dialog's process.
constexpr const char* kDialogProcessVariable = "VORLANE_DIALOG_PROCESS";

bool WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= size_t(written);
    }
    return true;
}

// The dialog's process is this program started anew with kDialogProcessVariable set: ahead of the
// program's own start (before any other constructor of the program runs) it shows the dialog its standard
// input asks for, writes the answer to its standard output and ends. Being a new process, it holds no
// thread or lock of the program that asked (a fork of a process with threads may hold a lock for good, and
// the dialog would never appear).
__attribute__((constructor(101))) void RunAsDialogProcess()
{
    const char* marked = std::getenv(kDialogProcessVariable);
    if (marked == nullptr || std::strcmp(marked, "1") != 0)
        return;
    ::unsetenv(kDialogProcessVariable);
    std::string in;
    char block[4096];
    for (;;) {
        const ssize_t got = ::read(0, block, sizeof(block));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        in.append(block, size_t(got));
    }
    RequestReader reader(in);
    uint32_t flags = 0, count = 0;
    std::string title, message;
    if (!reader.Number(flags) || !reader.Text(title) || !reader.Text(message) || !reader.Number(count) ||
        count > 3)
        ::_exit(2);
    std::string texts[3];
    SDL_MessageBoxButtonData buttons[3] = {};
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t id = 0;
        if (!reader.Number(buttons[i].flags) || !reader.Number(id) || !reader.Text(texts[i]))
            ::_exit(2);
        buttons[i].buttonid = static_cast<int>(id);
        buttons[i].text = texts[i].c_str();
    }
    SDL_MessageBoxData data{};
    data.flags = flags;
    data.title = title.c_str();
    data.message = message.c_str();
    data.numbuttons = static_cast<int>(count);
    data.buttons = buttons;
    ChildAnswer answer;
    answer.result = SDL_ShowMessageBox(&data, &answer.button);
    if (answer.result != 0)
        std::snprintf(answer.error, sizeof(answer.error), "%s", SDL_GetError());
    ::_exit(WriteAll(1, reinterpret_cast<const char*>(&answer), sizeof(answer)) ? 0 : 1);
}

// Starts the dialog's process, leading a process group of its own (SDL may show the dialog from a child of
// it), its standard input and output on the given ends; its process id, -1 when it could not start.
pid_t StartDialogProcess(int requestEnd, int answerEnd)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, requestEnd, 0);
    posix_spawn_file_actions_adddup2(&actions, answerEnd, 1);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaulted;
    sigemptyset(&defaulted);
    sigaddset(&defaulted, SIGTERM);
    sigaddset(&defaulted, SIGINT);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaulted);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<char*> environment;
    for (char** variable = environ; *variable != nullptr; ++variable)
        environment.push_back(*variable);
    std::string marker = std::string(kDialogProcessVariable) + "=1";
    environment.push_back(marker.data());
    environment.push_back(nullptr);
    char self[] = "/proc/self/exe";
    char* const argv[] = {self, nullptr};

    pid_t child = -1;
    if (posix_spawn(&child, self, &actions, &attributes, argv, environment.data()) != 0)
        child = -1;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return child;
}

// SDL's dialog shown by the dialog's process, the answer coming back through a pipe. A modal dialog holds
// the thread that asked for it, so a SIGTERM or SIGINT that comes meanwhile would wait for a player who may
// never answer: it ends the process's group instead, which takes the dialog off the display, and the dialog
// counts as closed. Where no process can be started, SDL shows the dialog from this process and a
// termination request waits for the answer.
int ShowEndingOnTermination(const SDL_MessageBoxData& data, int& button)
{
    int requestEnds[2];
    int answerEnds[2];
    if (::pipe2(requestEnds, O_CLOEXEC) != 0)
        return SDL_ShowMessageBox(&data, &button);
    if (::pipe2(answerEnds, O_CLOEXEC) != 0) {
        ::close(requestEnds[0]);
        ::close(requestEnds[1]);
        return SDL_ShowMessageBox(&data, &button);
    }
    const pid_t child = StartDialogProcess(requestEnds[0], answerEnds[1]);
    ::close(requestEnds[0]);
    ::close(answerEnds[1]);
    if (child < 0) {
        ::close(requestEnds[1]);
        ::close(answerEnds[0]);
        return SDL_ShowMessageBox(&data, &button);
    }
    // A dialog process that ended early closes its end: the write fails rather than raising SIGPIPE.
    const std::string request = Request(data);
    void (*pipeAction)(int) = std::signal(SIGPIPE, SIG_IGN);
    WriteAll(requestEnds[1], request.data(), request.size());
    std::signal(SIGPIPE, pipeAction);
    ::close(requestEnds[1]);

    ChildAnswer answer;
    bool ended = false;
    size_t received = 0;
    while (received < sizeof(answer)) {
        if (TerminationRequested()) {
            ::kill(-child, SIGTERM);
            ended = true;
            break;
        }
        pollfd wait{answerEnds[0], POLLIN, 0};
        const int ready = ::poll(&wait, 1, kTerminationPollMs);
        if (ready < 0 && errno != EINTR)
            break;
        if (ready <= 0)
            continue;
        const ssize_t got =
            ::read(answerEnds[0], reinterpret_cast<char*>(&answer) + received, sizeof(answer) - received);
        if (got > 0)
            received += size_t(got);
        else if (got == 0 || errno != EINTR)
            break; // the dialog's process ended without a whole answer
    }
    ::close(answerEnds[0]);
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
