// Log devices, their factories and options, and the logging calls that format a message for a device.
#pragma once

#include "utils/LogRecord.h"
#include "utils/LogSink.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

// Option name to option value, ordered bytewise.
using LogDeviceOptions = std::map<std::string, std::string>;

// The type ids under which the device factories are registered.
enum LogDeviceType {
    LOG_DEVICE_NULL = 1000,
    LOG_DEVICE_DEBUG_OUTPUT = 2000,
    LOG_DEVICE_FILE = 3000,
    LOG_DEVICE_GROUP = 5000,
    LOG_DEVICE_NETWORK = 7000,
};

// A destination of log records. Messages below the threshold are dropped by the logging calls before they
// are formatted; Write itself takes every record it is given.
class LogDevice {
public:
    static constexpr int kFlagCount = 3;

    virtual ~LogDevice() = default;
    // Periodic work; the base does nothing.
    virtual void Update() {}
    // The name under which the manager registered the device; the base ignores it.
    virtual void SetName(const std::string& name) { (void)name; }
    virtual void Write(const LogRecord& record) = 0;

    int GetThreshold() const { return m_threshold; }
    void SetThreshold(int level) { m_threshold = level; }
    // Three flags a caller may set (defaults on, off, on); no device reads them.
    bool GetFlag(int index) const { return m_flags[index] != 0; }
    void SetFlag(int index, bool value) { m_flags[index] = value ? 1 : 0; }

    // Formats the message (cut to 65,536 characters) and writes it to the device, unless the level is below
    // the device's threshold or the device is null. Text from outside goes in through "%s".
    static void Log(LogDevice* device, int level, const char* category, const char* source,
                    const char* format, ...) __attribute__((format(printf, 5, 6)));
    static void LogV(LogDevice* device, int level, const char* category, const char* source,
                     const char* format, va_list args);
    // Log with the source "Source Not Specified" and the category "Category Not Specified".
    static void LogWithDefaults(LogDevice* device, int level, const char* format, ...)
        __attribute__((format(printf, 3, 4)));
    // A ready message with the two default texts; nothing is formatted.
    void LogMessage(int level, const char* message);
    // Ready texts; nothing is formatted.
    void LogText(int level, const char* category, const char* source, const char* message);

private:
    int m_threshold = LOG_DEBUG;
    uint8_t m_flags[kFlagCount] = {1, 0, 1};
};

// Builds the devices of one type from options.
class LogDeviceFactory {
public:
    virtual ~LogDeviceFactory() = default;
    // A new device, or null when it can't be built.
    virtual std::unique_ptr<LogDevice> Create(const LogDeviceOptions& options) = 0;
};
