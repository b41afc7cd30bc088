// The one exit for conditions the program cannot continue from: a message box, then exit code 1.
#pragma once

// Receives the formatted fatal-error text. The default handler shows it in a message box titled
// "Fatal Application Error" (breaking into an attached debugger first) and ends the process with exit code 1.
using FatalErrorHandler = void (*)(const char* text);

// Installs the handler that FatalError calls; null restores the default. Returns the previous handler.
// Tests install a handler that records the text and returns, so callers' fatal paths can be checked.
FatalErrorHandler SetFatalErrorHandler(FatalErrorHandler handler);

// Formats "FATAL ERROR: <message>\r\nFILE: <file> Line <line>\r\n" (cut to 4,095 bytes; a file path is cut to
// its place in the source tree, from its last "lib/", "src/", "tests/", "bench/" or "fuzz/" folder on) and
// hands it to the handler. With the default handler it never returns; callers still follow it with their
// failure path, which runs only under a test handler that returns.
void FatalError(const char* message, const char* file, int line);
