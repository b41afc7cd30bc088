// Keeping and handing on the start's log lines.
#include "utils/HeldLogSink.h"

#include "utils/LogSinkChain.h"

// Buffers log lines until a later sink can take them, then turns into a pass-through to the sink
// installed before it. m_holding decides which of the two Write does. Release and Flush both clear
// it before they forward a line.
HeldLogSink::~HeldLogSink()
{
    RemoveLogSink(this);
}

void HeldLogSink::Hold()
{
    if (m_holding)
        return;
    m_holding = true;
    // Held again after a release, it goes back on top of whatever was installed since.
    RemoveLogSink(this);
    SetLogSink(this);
}

void HeldLogSink::Release()
{
    if (!m_holding)
        return;
    m_holding = false;
    std::vector<Line> lines;
    // The lines move to a local first, so nothing the target calls can change the list being
    // walked.
    lines.swap(m_lines);
    LogSink* target = GetLogSink();
    // With nothing installed on top, the lines go straight to the sink before this one.
    if (target == this)
        target = LogSinkBefore(this);
    for (const Line& line : lines)
        target->Write(line.level, line.category.c_str(), line.source.c_str(), line.text.c_str());
}

void HeldLogSink::Flush()
{
    LogSink* before = LogSinkBefore(this);
    // Without an earlier sink nothing changes: the lines stay kept and the hold goes on.
    if (before == nullptr)
        return;
    m_holding = false;
    std::vector<Line> lines;
    lines.swap(m_lines);
    for (const Line& line : lines)
        if (line.level >= LOG_ERROR)
            before->Write(line.level, line.category.c_str(), line.source.c_str(), line.text.c_str());
    RemoveLogSink(this);
}

void HeldLogSink::Write(int level, const char* category, const char* source, const char* text)
{
    if (m_holding) {
        m_lines.push_back({level, category ? category : "", source ? source : "", text ? text : ""});
        return;
    }
    if (LogSink* before = LogSinkBefore(this))
        before->Write(level, category, source, text);
}
