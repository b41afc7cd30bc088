// Keeping and handing on the start's log lines.
#include "utils/HeldLogSink.h"

void HeldLogSink::Hold()
{
    if (m_holding)
        return;
    m_holding = true;
    LogSink* previous = SetLogSink(this);
    if (previous != this)
        m_previous = previous;
}

void HeldLogSink::Release()
{
    if (!m_holding)
        return;
    m_holding = false;
    std::vector<Line> lines;
    lines.swap(m_lines);
    LogSink* target = GetLogSink();
    if (target == this)
        target = m_previous;
    for (const Line& line : lines)
        target->Write(line.level, line.category.c_str(), line.source.c_str(), line.text.c_str());
}

void HeldLogSink::Flush()
{
    if (m_previous == nullptr)
        return;
    m_holding = false;
    std::vector<Line> lines;
    lines.swap(m_lines);
    for (const Line& line : lines)
        if (line.level >= LOG_ERROR)
            m_previous->Write(line.level, line.category.c_str(), line.source.c_str(), line.text.c_str());
    if (GetLogSink() == this)
        SetLogSink(m_previous);
}

void HeldLogSink::Write(int level, const char* category, const char* source, const char* text)
{
    if (m_holding) {
        m_lines.push_back({level, category ? category : "", source ? source : "", text ? text : ""});
        return;
    }
    if (m_previous != nullptr)
        m_previous->Write(level, category, source, text);
}
