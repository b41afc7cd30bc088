// Modal message boxes: a title and a text shown to the user.
#pragma once

#include <string_view>

namespace platform {

// Shows a message to the user and returns when it has been acknowledged. Until the window layer has its
// own dialog, the message is written to standard error.
void ShowMessageBox(std::string_view title, std::string_view text);

// Asks a yes-or-no question and returns true for yes. Until the window layer has its own dialog, nobody
// can answer: the question is written to standard error and the default answer is returned.
bool AskYesNo(std::string_view title, std::string_view text, bool defaultYes);

} // namespace platform
