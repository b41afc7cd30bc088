// The engine log: the destination of the engine's traces and memory reports.
#pragma once

#include "game_engine/core/MyMemKind.h"

#include <string>

// Built on a file name ("engine3d.txt" at engine start-up) and registered as the engine log while it lives.
// It opens no file: its lines go to the process log sink at debug level, category "EngineLog", where the
// configured log devices drop or keep them.
class EngineLog {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Log;

    explicit EngineLog(const char* fileName);
    ~EngineLog();
    EngineLog(const EngineLog&) = delete;
    EngineLog& operator=(const EngineLog&) = delete;

    const char* GetFileName() const { return m_fileName.c_str(); }

private:
    std::string m_fileName;
};

// The registered engine log, or null.
EngineLog* GetEngineLog();

// Formats one line into the log (one trailing line feed is dropped: the sink takes lines). Nothing without a
// log.
void EngineLogPrintf(EngineLog* log, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Lines reach the sink as they are written; there is nothing to flush.
void EngineLogFlush(EngineLog* log);
