// Message boxes: a line on standard error, and an SDL dialog where there is a display.
#include "platform/sys/MessageBox.h"

#include "platform/sys/SdlMessageBox.h"

#include <cstdio>

namespace platform {

namespace {

// Writes a message to standard error and flushes it before asking SDL for a dialog, so the text is
// out even while a dialog waits. Both ShowMessageBox forms and AskYesNo follow that order.
void WriteLine(std::string_view title, std::string_view text)
{
    // A string_view need not end in a null character, hence the explicit lengths.
    std::fprintf(stderr, "[%.*s] %.*s\n", static_cast<int>(title.size()), title.data(),
                 static_cast<int>(text.size()), text.data());
    std::fflush(stderr);
}

} // namespace

void ShowMessageBox(std::string_view title, std::string_view text)
{
    ShowMessageBox(title, text, MessageBoxIcon::Warning);
}

void ShowMessageBox(std::string_view title, std::string_view text, MessageBoxIcon icon)
{
    WriteLine(title, text);
    ShowSdlMessageBox(MessageBoxRequest{title, text, icon, false, false});
}

bool AskYesNo(std::string_view title, std::string_view text, bool defaultYes)
{
    WriteLine(title, text);
    switch (ShowSdlMessageBox(MessageBoxRequest{title, text, MessageBoxIcon::Warning, true, defaultYes})) {
    case MessageBoxAnswer::Yes:
        return true;
    case MessageBoxAnswer::No:
        return false;
    // Any result but Yes or No takes the caller's default.
    default:
        return defaultYes;
    }
}

} // namespace platform
