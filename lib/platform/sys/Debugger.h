// Whether a debugger is attached to the process, a break into it, and text sent to its output.
#pragma once

namespace platform {

// True when a debugger (any tracer) is attached to this process.
bool IsDebuggerPresent();

// Stops in the attached debugger (raises SIGTRAP); call only when IsDebuggerPresent() is true, since without
// a debugger the signal ends the process.
void BreakIntoDebugger();

// Passes one text to the attached debugger's output. Linux debuggers have no such channel, so the text goes
// to standard error while a debugger is attached and nowhere otherwise.
void OutputToDebugger(const char* text);

// Replaces where OutputToDebugger sends its texts (null restores the default); returns the previous hook.
using DebuggerOutputHook = void (*)(const char* text);
DebuggerOutputHook SetDebuggerOutputHook(DebuggerOutputHook hook);

} // namespace platform
