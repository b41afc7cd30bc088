// The logging calls: threshold test first, then bounded formatting into one record.
#include "utils/LogDevice.h"

#include <cstdio>

namespace {

constexpr const char* kDefaultSource = "Source Not Specified";
constexpr const char* kDefaultCategory = "Category Not Specified";

// Formatted and ready-made messages meet here. Both callers have already tested the threshold, so
// it is not tested again.
void WriteRecord(LogDevice& device, int level, const char* category, const char* source, const char* message)
{
    LogRecord record;
    record.SetTag(0);
    record.SetLevel(level);
    record.SetCategory(category);
    record.SetSource(source);
    record.SetMessage(message);
    device.Write(record);
}

} // namespace

void LogDevice::LogV(LogDevice* device, int level, const char* category, const char* source,
                     const char* format, va_list args)
{
    // The null test must come first, as the threshold is read through device. Testing before
    // formatting spares a dropped message the cost of vsnprintf.
    if (!device || level < device->m_threshold)
        return;
    // The extra byte holds the terminator; vsnprintf cuts longer text to fit.
    char message[LogRecord::kMaxMessageLength + 1];
    std::vsnprintf(message, sizeof(message), format ? format : "", args);
    message[sizeof(message) - 1] = '\0';
    WriteRecord(*device, level, category, source, message);
}

void LogDevice::Log(LogDevice* device, int level, const char* category, const char* source,
                    const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // LogV may return early, but va_end still runs here, in the function that called va_start, as
    // the language requires.
    LogV(device, level, category, source, format, args);
    va_end(args);
}

void LogDevice::LogWithDefaults(LogDevice* device, int level, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // Variadic arguments can't be handed on to Log, so this calls the va_list form directly.
    LogV(device, level, kDefaultCategory, kDefaultSource, format, args);
    va_end(args);
}

void LogDevice::LogMessage(int level, const char* message)
{
    // Going through LogText applies the same threshold test, and a "%" in the message stays as it
    // is.
    LogText(level, kDefaultCategory, kDefaultSource, message);
}

void LogDevice::LogText(int level, const char* category, const char* source, const char* message)
{
    if (level < m_threshold)
        return;
    WriteRecord(*this, level, category, source, message);
}
