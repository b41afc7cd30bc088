// Log records and the names of levels.
#include "utils/LogRecord.h"

#include "utils/LogSink.h"

#include <cstring>

// Fills in a record's level and message, giving a level outside the five known ones its number as
// its name: 12000 becomes "12000".
std::string LogRecord::LevelName(int level)
{
    switch (level) {
    case LOG_DEBUG:
        return "Debug";
    case LOG_INFO:
        return "Info";
    case LOG_ERROR:
        return "Error";
    case LOG_SECURITY:
        return "Security";
    case LOG_FATAL:
        return "Fatal";
    default:
        return std::to_string(level);
    }
}

void LogRecord::SetLevel(int level)
{
    m_level = level;
    m_levelName = LevelName(level);
}

void LogRecord::SetMessage(const char* message)
{
    if (!message) {
        m_message.clear();
        return;
    }
    // strnlen stops at the limit, so a longer text is not read beyond it.
    m_message.assign(message, strnlen(message, kMaxMessageLength));
}
