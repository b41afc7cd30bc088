// The log lines of a program's start, kept until its log files are open.
#pragma once

#include "utils/LogSink.h"

#include <string>
#include <vector>

// While held, the sink takes every line and keeps it. Release hands the kept lines, in order, to the sink
// installed after this one (the log files) and stops keeping: lines that still reach this sink go on to the
// sink that was in place before it. Flush ends the hold where the files never opened: kept lines at
// LOG_ERROR and above go to that earlier sink (standard error by default), and the earlier sink is put back.
// Meant to live as long as the process, since a sink installed after it keeps a pointer to it.
class HeldLogSink final : public LogSink {
public:
    // Installs this sink and starts keeping lines; nothing when it already holds.
    void Hold();
    void Release();
    void Flush();
    bool IsHolding() const { return m_holding; }

    void Write(int level, const char* category, const char* source, const char* text) override;

private:
    struct Line {
        int level;
        std::string category, source, text;
    };

    bool m_holding = false;
    LogSink* m_previous = nullptr;
    std::vector<Line> m_lines;
};
