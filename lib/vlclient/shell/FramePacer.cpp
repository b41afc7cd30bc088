// Frame timing at the cap and at the idle rate.
#include "vlclient/shell/FramePacer.h"

#include <algorithm>

uint64_t FramePacer::Period(int32_t rate) const
{
    return 1000000000ull / static_cast<uint64_t>(std::max(rate, 1));
}

void FramePacer::SetRates(int32_t cap, int32_t idle)
{
    m_cap = std::max(cap, 1);
    m_idleRate = idle > 0 ? std::min(idle, m_cap) : 0;
}

void FramePacer::NoteActivity(uint64_t now)
{
    m_lastActivityNs = now;
    m_drawOwed = true;
    if (m_idle) {
        // Out of idle at once, but no sooner than a frame at the cap would come.
        m_idle = false;
        m_nextNs = std::min(m_nextNs, std::max(now, m_lastFrameNs + Period(m_cap)));
    }
}

bool FramePacer::RedrawDue(uint64_t now) const
{
    return m_idleRate == 0 || m_drawOwed || now - m_lastDrawNs >= kStillRedrawNs;
}

void FramePacer::FrameDone(uint64_t now, bool drew, bool still)
{
    m_lastFrameNs = now;
    if (drew) {
        m_lastDrawNs = now;
        m_drawOwed = false;
    }
    if (!still)
        m_lastChangeNs = now;
    m_idle =
        m_idleRate != 0 && now - m_lastActivityNs >= kActivityHoldNs && now - m_lastChangeNs >= kChangeHoldNs;
    // The next frame is due a period after this one was, or a period from now when the loop fell behind.
    const uint64_t period = Period(m_idle ? m_idleRate : m_cap);
    const uint64_t due = m_nextNs + period;
    m_nextNs = due > now ? due : now + period;
}
