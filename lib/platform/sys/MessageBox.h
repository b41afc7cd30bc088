// Modal message boxes: a title and a text shown to the user.
#pragma once

#include <string_view>

namespace platform {

enum class MessageBoxIcon { Information, Warning, Error };

// Shows a message to the user and returns when it has been acknowledged. The line "[title] text" always
// goes to standard error; where a display is available the text is also shown, as given, in a dialog
// without an owner window with the icon (a warning unless another is given) and an OK button. Headless,
// standard error alone.
void ShowMessageBox(std::string_view title, std::string_view text);
void ShowMessageBox(std::string_view title, std::string_view text, MessageBoxIcon icon);

// Asks a yes-or-no question with a warning icon and returns true for yes. The question goes to standard
// error; where a display is available a dialog asks it, the return key picking the default answer and
// closing it giving the default. Headless, nobody can answer: the default answer is returned.
bool AskYesNo(std::string_view title, std::string_view text, bool defaultYes);

} // namespace platform
