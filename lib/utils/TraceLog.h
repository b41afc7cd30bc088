// Diagnostics of the file services at debug level: the texts of their developer trace, sent to the log
// where a log device can show them and tests can see them.
#pragma once

// Formats into a bounded buffer, drops one trailing line feed and logs the text at LOG_DEBUG.
void TraceLog(const char* category, const char* source, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
