// A log that drops every line while it lives and then gives the program back the sink it had, for
// benchmarks whose work logs on purpose (missing files, refused input) and must leave the log as they found
// it.
#pragma once

#include "utils/LogSink.h"

namespace bench_support {

class QuietLog {
public:
    QuietLog() : m_previous(SetLogSink(&m_sink)) {}
    ~QuietLog() { SetLogSink(m_previous); }
    QuietLog(const QuietLog&) = delete;
    QuietLog& operator=(const QuietLog&) = delete;

private:
    DiscardingLogSink m_sink;
    LogSink* m_previous;
};

} // namespace bench_support
