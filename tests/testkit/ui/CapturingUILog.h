// Collects what the UI library writes to "ui.log" while it exists, instead of the file.
#pragma once

#include "ui/core/UILog.h"

#include <string>

namespace testkit {

class CapturingUILog {
public:
    CapturingUILog()
    {
        m_previous = UILog::Instance().SetWriter([this](std::string_view text) { m_text.append(text); });
    }
    ~CapturingUILog() { UILog::Instance().SetWriter(std::move(m_previous)); }
    CapturingUILog(const CapturingUILog&) = delete;
    CapturingUILog& operator=(const CapturingUILog&) = delete;

    const std::string& Text() const { return m_text; }
    void Clear() { m_text.clear(); }

private:
    std::string m_text;
    UILog::Writer m_previous;
};

} // namespace testkit
