// Debugger detection through the tracer named in /proc/self/status.
#include "platform/sys/Debugger.h"

#include <csignal>
#include <cstdio>
#include <cstring>

namespace platform {

namespace {

// Debugger text goes to this hook when one is set, whether or not a tracer is attached; only
// without a hook does the tracer check decide.
DebuggerOutputHook g_outputHook = nullptr;

} // namespace

bool IsDebuggerPresent()
{
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return false;
    char line[256];
    bool traced = false;
    while (std::fgets(line, sizeof(line), status)) {
        if (std::strncmp(line, "TracerPid:", 10) == 0) {
            int pid = 0;
            // The line carries the tracer's process id, or 0 for none: "TracerPid: 0" gives false,
            // "TracerPid: 4211" true.
            traced = std::sscanf(line + 10, "%d", &pid) == 1 && pid != 0;
            break;
        }
    }
    std::fclose(status);
    return traced;
}

void BreakIntoDebugger()
{
    std::raise(SIGTRAP);
}

void OutputToDebugger(const char* text)
{
    if (!text)
        return;
    if (g_outputHook) {
        g_outputHook(text);
        return;
    }
    // Asked again for each text, so attaching or detaching midway takes effect.
    if (IsDebuggerPresent()) {
        std::fputs(text, stderr);
        std::fflush(stderr);
    }
}

DebuggerOutputHook SetDebuggerOutputHook(DebuggerOutputHook hook)
{
    DebuggerOutputHook previous = g_outputHook;
    g_outputHook = hook;
    return previous;
}

} // namespace platform
