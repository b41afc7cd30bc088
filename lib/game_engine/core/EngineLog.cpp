// The engine log's registration and its line formatting.
#include "game_engine/core/EngineLog.h"

#include "utils/LogSink.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// Registers one engine log at a time and passes formatted lines to the process log sink.
EngineLog* g_engineLog = nullptr;

} // namespace

EngineLog::EngineLog(const char* fileName) : m_fileName(fileName ? fileName : "")
{
    g_engineLog = this;
}

EngineLog::~EngineLog()
{
    // Destroying an earlier log leaves a later one registered.
    if (g_engineLog == this)
        g_engineLog = nullptr;
}

EngineLog* GetEngineLog()
{
    return g_engineLog;
}

void EngineLogPrintf(EngineLog* log, const char* format, ...)
{
    if (!log || !format)
        return;
    // Longer text is cut to 8191 characters.
    char text[8192];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    size_t length = std::strlen(text);
    if (length > 0 && text[length - 1] == '\n')
        text[length - 1] = '\0';
    // The text goes in as an argument, so percent signs in it are not formatted again.
    LogWrite(LOG_DEBUG, "EngineLog", log->GetFileName(), "%s", text);
}

void EngineLogFlush(EngineLog*)
{
}
