// Message boxes as SDL dialogs, shown only where SDL's video runs on a real display.
#pragma once

#include "platform/sys/MessageBox.h"

#include <SDL.h>

#include <string_view>

namespace platform {

struct MessageBoxRequest {
    std::string_view title;
    std::string_view text;
    MessageBoxIcon icon = MessageBoxIcon::Warning;
    bool yesNo = false;      // Yes and No buttons rather than OK alone
    bool defaultYes = false; // which of Yes and No the return key picks
};

// The button chosen in a dialog.
enum class MessageBoxAnswer { NotShown, Ok, Yes, No, Closed };

// True when a dialog can appear and be answered: SDL's video is up with a driver that draws on a display
// (not "dummy" or "offscreen"), or, where SetDialogDisplay allows any display, SDL's video is down, DISPLAY
// or WAYLAND_DISPLAY names a display and no driver that draws nowhere is asked for. Never for
// DialogDisplay::None: a headless run never waits on a dialog.
bool SdlMessageBoxDisplayAvailable();

// Shows the dialog without an owner window and waits for the answer; NotShown when no display is
// available or SDL could not show it (then a line on standard error says why). Releases a mouse grab
// first, so the dialog can be clicked. A SIGTERM or SIGINT (see TerminationSignal.h) while it waits takes
// the dialog away and answers Closed, so that the caller goes on to its end.
MessageBoxAnswer ShowSdlMessageBox(const MessageBoxRequest& request);

// Stand-ins for SDL's dialog call and for the display check, so that tests can follow the dialog path
// without a display. A null member uses SDL's own.
struct SdlMessageBoxHooks {
    int (*show)(const SDL_MessageBoxData* data, int* buttonId) = nullptr;
    bool (*displayAvailable)() = nullptr;
};
// Installs the hooks and returns the previous ones.
SdlMessageBoxHooks SetSdlMessageBoxHooks(const SdlMessageBoxHooks& hooks);

} // namespace platform
