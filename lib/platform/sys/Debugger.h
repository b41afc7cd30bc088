// Whether a debugger is attached to the process, and a break into it.
#pragma once

namespace platform {

// True when a debugger (any tracer) is attached to this process.
bool IsDebuggerPresent();

// Stops in the attached debugger (raises SIGTRAP); call only when IsDebuggerPresent() is true, since without
// a debugger the signal ends the process.
void BreakIntoDebugger();

} // namespace platform
