// Fatal errors: bounded formatting and a replaceable handler in front of the message box and exit.
#include "utils/FatalError.h"

#include "platform/sys/Debugger.h"
#include "platform/sys/MessageBox.h"

#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void ShowAndExit(const char* text)
{
    if (platform::IsDebuggerPresent())
        platform::BreakIntoDebugger();
    platform::ShowMessageBox("Fatal Application Error", text);
    std::exit(1); // through the runtime, so exit handlers run
}

FatalErrorHandler g_handler = ShowAndExit;

} // namespace

FatalErrorHandler SetFatalErrorHandler(FatalErrorHandler handler)
{
    FatalErrorHandler previous = g_handler;
    g_handler = handler ? handler : ShowAndExit;
    return previous;
}

void FatalError(const char* message, const char* file, int line)
{
    char text[4096];
    std::snprintf(text, sizeof(text), "FATAL ERROR: %s\r\nFILE: %s Line %d\r\n", message ? message : "",
                  file ? file : "", line);
    g_handler(text);
}
