// The process-wide destination of log lines: a level, a category, a source and a formatted text.
#pragma once

#include <cstdarg>

// Log levels, lowest first.
enum LogLevel {
    LOG_DEBUG = 10000,
    LOG_INFO = 15000,
    LOG_ERROR = 20000,
    LOG_SECURITY = 25000,
    LOG_FATAL = 30000,
};

// Receives every log line. The log device manager installs itself here once it exists; until then, and in
// programs that never create it, lines at LOG_ERROR and above go to standard error, as "Error Category::Source:
// text" (the level by its name).
class LogSink {
public:
    virtual ~LogSink() = default;
    // category is usually the class name and source the method name; text is already formatted.
    virtual void Write(int level, const char* category, const char* source, const char* text) = 0;
};

// Drops every line: for programs, such as fuzz targets and benchmarks, that must stay quiet.
class DiscardingLogSink final : public LogSink {
public:
    void Write(int, const char*, const char*, const char*) override {}
};

// Installs the sink that receives log lines; null restores the standard-error default. Returns the previous one.
LogSink* SetLogSink(LogSink* sink);
LogSink* GetLogSink();

// Formats into a bounded buffer (longer texts are cut) and hands the line to the sink.
// Text that came from outside is passed as an argument of a constant format ("%s"), never as the format.
void LogWrite(int level, const char* category, const char* source, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
void LogWriteV(int level, const char* category, const char* source, const char* format, va_list args);
