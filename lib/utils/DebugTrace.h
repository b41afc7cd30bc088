// Developer trace operations: switched off, they accept their arguments and do nothing.
#pragma once

#include <cstdarg>
#include <string>

class OutputLog;

// The formats are checked like printf's so that a trace line can never take outside text as its format.
inline void DebugPrint(OutputLog*, const char*, ...) __attribute__((format(printf, 2, 3)));
inline void DebugPrint(OutputLog*, const char*, ...)
{
}
inline void DebugPrintTo(OutputLog*, const char*, ...) __attribute__((format(printf, 2, 3)));
inline void DebugPrintTo(OutputLog*, const char*, ...)
{
}
inline void DebugMessage(const char*, ...) __attribute__((format(printf, 1, 2)));
inline void DebugMessage(const char*, ...)
{
}
inline void StartupTrace(OutputLog*, const char*)
{
}
inline void DebugTrace(const char*)
{
}
inline void DebugTraceEnd()
{
}

// Formats into a bounded buffer of 65,536 bytes (longer results are cut) and appends the result to text.
// The first argument is ignored.
void FormatAppend(const void* ignored, std::string& text, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
