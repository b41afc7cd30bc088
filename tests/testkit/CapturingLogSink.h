// A log sink that keeps every line while it is installed, for tests that check what was logged.
#pragma once

#include "utils/LogSink.h"

#include <string>
#include <vector>

namespace testkit {

struct LoggedLine {
    int level;
    std::string category;
    std::string source;
    std::string text;
};

// Installs itself on construction and restores the previous sink on destruction.
class CapturingLogSink final : public LogSink {
public:
    CapturingLogSink();
    ~CapturingLogSink() override;

    void Write(int level, const char* category, const char* source, const char* text) override;

    const std::vector<LoggedLine>& Lines() const { return m_lines; }
    void Clear() { m_lines.clear(); }
    // True when some line's text contains the fragment.
    bool Contains(const std::string& fragment) const;

private:
    LogSink* m_previous;
    std::vector<LoggedLine> m_lines;
};

} // namespace testkit
