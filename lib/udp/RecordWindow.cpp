// The replay window of one run of a peer's record numbers.
#include "udp/RecordWindow.h"

#include <algorithm>

RecordWindow::RecordWindow(int span) : m_span(std::clamp(span, 1, kSpan))
{
}

RecordWindow::Verdict RecordWindow::Check(uint16_t sequence) const
{
    if (!m_started || sequence > m_highest)
        return Ahead;
    if (m_highest - sequence >= m_span)
        return TooOld;
    return Marked(sequence) ? Seen : Unseen;
}

void RecordWindow::Accept(uint16_t sequence)
{
    if (!m_started || sequence > m_highest) {
        // The numbers passed over have not arrived; those a whole span or more below the new highest drop
        // out.
        const int first = m_started ? m_highest + 1 : 0;
        if (!m_started || sequence - first >= m_span) {
            m_arrived.fill(0);
        } else {
            for (int passed = first; passed < sequence; ++passed)
                Mark(uint16_t(passed), false);
        }
        m_started = true;
        m_highest = sequence;
    }
    Mark(sequence, true);
}

bool RecordWindow::Marked(uint16_t sequence) const
{
    const int bit = sequence % kSpan;
    return (m_arrived[size_t(bit / 64)] >> (bit % 64) & 1) != 0;
}

void RecordWindow::Mark(uint16_t sequence, bool arrived)
{
    const int bit = sequence % kSpan;
    const uint64_t mask = uint64_t(1) << (bit % 64);
    uint64_t& word = m_arrived[size_t(bit / 64)];
    word = arrived ? word | mask : word & ~mask;
}
