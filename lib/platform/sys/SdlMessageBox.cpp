// SDL dialogs for the message boxes.
#include "platform/sys/SdlMessageBox.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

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
    const int result = g_hooks.show ? g_hooks.show(&data, &button) : SDL_ShowMessageBox(&data, &button);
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
