// The log lines of a program's start, kept until its log files are open.
#pragma once

#include "utils/LogSink.h"

#include <string>
#include <vector>

// While held, the sink takes every line and keeps it. Release hands the kept lines, in order, to the sink
// installed after this one (the log files) and stops keeping: lines that still reach this sink go on to the
// sink installed before it. Flush ends the hold where the files never opened: kept lines at LOG_ERROR and
// above go to that earlier sink (standard error by default), and this sink takes itself out. Ending, it takes
// itself out of the installed sinks wherever it stands.
class HeldLogSink final : public LogSink {
public:
    HeldLogSink() = default;
    ~HeldLogSink() override;
    HeldLogSink(const HeldLogSink&) = delete;
    HeldLogSink& operator=(const HeldLogSink&) = delete;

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
    std::vector<Line> m_lines;
};
