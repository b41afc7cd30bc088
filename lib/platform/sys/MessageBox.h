// Modal message boxes: a title and a text shown to the user.
#pragma once

#include <string_view>

namespace platform {

enum class MessageBoxIcon { Information, Warning, Error };

// Shows a message to the user and returns when it has been acknowledged. The line "[title] text" always
// goes to standard error; where a display is available (SetDialogDisplay) the text is also shown, as given,
// in a dialog without an owner window with the icon (a warning unless another is given) and an OK button.
// Headless, standard error alone; a dialog that cannot be shown adds a line on standard error saying why.
void ShowMessageBox(std::string_view title, std::string_view text);
void ShowMessageBox(std::string_view title, std::string_view text, MessageBoxIcon icon);

// Asks a yes-or-no question with a warning icon and returns true for yes. The question goes to standard
// error; where a display is available a dialog asks it, the return key picking the default answer and
// closing it giving the default. Headless, nobody can answer: the default answer is returned.
bool AskYesNo(std::string_view title, std::string_view text, bool defaultYes);

// Where dialogs may appear. SDL can show one before its video starts (or after it stops), on a connection
// of its own to the display that DISPLAY or WAYLAND_DISPLAY names.
enum class DialogDisplay {
    VideoOnly,  // only while SDL's video runs on a real display: the default, so that a test never waits
    AnyDisplay, // also without SDL's video, wherever a display is named: a failure before the window opens
                // still reaches the player
    None,       // never: a run without a display (the program's "-headless"), where nobody could answer
};
// Sets where dialogs may appear and returns the previous setting.
DialogDisplay SetDialogDisplay(DialogDisplay where);

} // namespace platform
