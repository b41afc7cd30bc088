// Fatal errors: bounded formatting and a replaceable handler in front of the message box and exit.
#include "utils/FatalError.h"

#include "platform/sys/Debugger.h"
#include "platform/sys/MessageBox.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

[[noreturn]] void ShowAndExit(const char* text)
{
    if (platform::IsDebuggerPresent())
        platform::BreakIntoDebugger();
    platform::ShowMessageBox("Fatal Application Error", text);
    std::exit(1); // through the runtime, so exit handlers run
}

FatalErrorHandler g_handler = ShowAndExit;

// The source file as the source tree names it: the compiler's path ("/home/.../lib/x.cpp" or
// "../../lib/x.cpp") from its last top-level folder of the tree on; other texts stand as they are.
const char* SourceTreePlace(const char* file)
{
    static const char* const kTopFolders[] = {"lib/", "src/", "tests/", "bench/", "fuzz/"};
    const char* place = file;
    for (const char* p = file; *p != '\0'; ++p) {
        if (p != file && p[-1] != '/')
            continue;
        for (const char* top : kTopFolders)
            if (std::strncmp(p, top, std::strlen(top)) == 0)
                place = p;
    }
    return place;
}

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
                  file ? SourceTreePlace(file) : "", line);
    g_handler(text);
}
