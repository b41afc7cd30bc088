// The deadline-sorted timer list and its firing.
#include "vlclient/game/DeadlineTimer.h"

#include "utils/Timer.h"

#include <algorithm>
#include <limits>

// Threads the armed timers on a doubly linked list through their own pointers, so arming allocates
// nothing and removal needs no search. Start walks from the head to find its place, Unlink is the
// one way out, and ProcessExpired looks only at the head. The list has no lock, so its callers
// must share one thread.
DeadlineTimer* DeadlineTimer::s_head = nullptr;
DeadlineTimer* DeadlineTimer::s_tail = nullptr;

namespace {

int32_t Now()
{
    return static_cast<int32_t>(Timer::Instance()->GetMilliseconds());
}

// a - b in signed 32 bits: negative when a comes before b, whatever the wrap.
int32_t Difference(int32_t a, int32_t b)
{
    // Subtracts unsigned because signed overflow is undefined. With a = -2147483638 and b =
    // 2147483640 the result is 18, so a is later. This holds while the two times lie less than
    // 2^31 ms apart.
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

} // namespace

DeadlineTimer::~DeadlineTimer()
{
    if (m_armed)
        Unlink();
}

void DeadlineTimer::Start(int32_t delayMs)
{
    const int32_t now = Now();
    if (m_armed)
        Unlink();
    m_deadline =
        delayMs > 0 ? static_cast<int32_t>(static_cast<uint32_t>(now) + static_cast<uint32_t>(delayMs)) : now;
    DeadlineTimer* after = s_head;
    while (after != nullptr && Difference(m_deadline, after->m_deadline) > 0)
        after = after->m_next;
    if (after == nullptr) {
        m_prev = s_tail;
        m_next = nullptr;
        (s_tail != nullptr ? s_tail->m_next : s_head) = this;
        s_tail = this;
    } else {
        m_next = after;
        m_prev = after->m_prev;
        (m_prev != nullptr ? m_prev->m_next : s_head) = this;
        after->m_prev = this;
    }
    m_armed = true;
}

void DeadlineTimer::Stop()
{
    if (m_armed)
        Unlink();
    m_deadline = 0;
}

int32_t DeadlineTimer::TimeRemaining() const
{
    if (!m_armed)
        return std::numeric_limits<int32_t>::max();
    return std::max(0, Difference(m_deadline, Now()));
}

void DeadlineTimer::OnExpired()
{
    delete this;
}

void DeadlineTimer::ProcessExpired()
{
    while (s_head != nullptr && s_head->m_armed) {
        DeadlineTimer* timer = s_head;
        if (Difference(timer->m_deadline, Now()) > 0)
            break;
        // Unlinks first because OnExpired may delete the timer or start it again; the pointer must
        // not be used after that call.
        timer->Unlink();
        timer->OnExpired();
    }
}

void DeadlineTimer::Unlink()
{
    (m_prev != nullptr ? m_prev->m_next : s_head) = m_next;
    (m_next != nullptr ? m_next->m_prev : s_tail) = m_prev;
    m_next = m_prev = nullptr;
    m_armed = false;
}
