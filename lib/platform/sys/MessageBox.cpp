// Message boxes written to standard error.
#include "platform/sys/MessageBox.h"

#include <cstdio>

namespace platform {

void ShowMessageBox(std::string_view title, std::string_view text)
{
    std::fprintf(stderr, "[%.*s] %.*s\n", static_cast<int>(title.size()), title.data(), static_cast<int>(text.size()),
                 text.data());
    std::fflush(stderr);
}

bool AskYesNo(std::string_view title, std::string_view text, bool defaultYes)
{
    ShowMessageBox(title, text);
    return defaultYes;
}

} // namespace platform
