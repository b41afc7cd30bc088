// Debug-level diagnostics through the log sink.
#include "utils/TraceLog.h"

#include "utils/LogSink.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

// Formats into a 4096-byte stack buffer, where a longer text is cut, and passes the result as a
// "%s" argument, so percent signs in it stay text.
void TraceLog(const char* category, const char* source, const char* format, ...)
{
    char text[4096];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    const size_t length = std::strlen(text);
    if (length > 0 && text[length - 1] == '\n')
        text[length - 1] = '\0';
    LogWrite(LOG_DEBUG, category, source, "%s", text);
}
