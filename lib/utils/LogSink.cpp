// The process-wide log sink and the bounded formatting in front of it.
#include "utils/LogSink.h"

#include "utils/LogRecord.h"
#include "utils/LogSinkChain.h"

#include <algorithm>
#include <cstdio>
#include <vector>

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

// The installed sinks, first installed first; the last one is current. Never destroyed: sinks of static
// lifetime take themselves out at exit, after this file's statics may have gone.
std::vector<LogSink*>& Installed()
{
    static auto* installed = new std::vector<LogSink*>;
    return *installed;
}

void UseLast()
{
    const std::vector<LogSink*>& installed = Installed();
    g_sink = installed.empty() ? &g_stderrSink : installed.back();
}

} // namespace

// Installing a sink that is already installed returns to it: the sinks installed after it are left out, as
// the usual "install, then put back what was there" pair expects.
LogSink* SetLogSink(LogSink* sink)
{
    LogSink* previous = g_sink;
    std::vector<LogSink*>& installed = Installed();
    if (sink == nullptr || sink == &g_stderrSink) {
        installed.clear();
    } else if (const auto found = std::find(installed.begin(), installed.end(), sink);
               found != installed.end()) {
        installed.erase(found + 1, installed.end());
    } else {
        installed.push_back(sink);
    }
    UseLast();
    return previous;
}

void RemoveLogSink(LogSink* sink)
{
    std::vector<LogSink*>& installed = Installed();
    installed.erase(std::remove(installed.begin(), installed.end(), sink), installed.end());
    UseLast();
}

LogSink* LogSinkBefore(const LogSink* sink)
{
    const std::vector<LogSink*>& installed = Installed();
    const auto found = std::find(installed.begin(), installed.end(), sink);
    if (found == installed.end())
        return nullptr;
    return found == installed.begin() ? &g_stderrSink : *(found - 1);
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
