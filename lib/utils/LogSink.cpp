// The process-wide log sink and the bounded formatting in front of it.
#include "utils/LogSink.h"

#include "utils/LogRecord.h"

#include <cstdio>

namespace {

class StderrSink final : public LogSink {
public:
    void Write(int level, const char* category, const char* source, const char* text) override
    {
        if (level < LOG_ERROR)
            return;
        std::fprintf(stderr, "%s %s::%s: %s\n", LogRecord::LevelName(level).c_str(), category ? category : "",
                     source ? source : "", text ? text : "");
    }
};

StderrSink g_stderrSink;
LogSink* g_sink = &g_stderrSink;

} // namespace

LogSink* SetLogSink(LogSink* sink)
{
    LogSink* previous = g_sink;
    g_sink = sink ? sink : &g_stderrSink;
    return previous;
}

LogSink* GetLogSink()
{
    return g_sink;
}

void LogWriteV(int level, const char* category, const char* source, const char* format, va_list args)
{
    char text[4096];
    std::vsnprintf(text, sizeof(text), format ? format : "", args);
    g_sink->Write(level, category, source, text);
}

void LogWrite(int level, const char* category, const char* source, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    LogWriteV(level, category, source, format, args);
    va_end(args);
}
