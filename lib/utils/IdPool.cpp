// Hand-out order, reservation and release of pooled 16-bit ids.
#include "utils/IdPool.h"

#include "utils/LogSink.h"

#include <algorithm>

// Serves ids from two sources: the m_free queue, and the m_nextFresh counter that rises to
// m_limit. Allocate empties the queue before it moves the counter, and Release feeds only the
// queue. m_queued mirrors the queue, so membership is a lookup rather than a search. The limit is
// 32 bits wide because it can be 65,536: base 65,000 with count 1,000 stops there, and the last id
// is 65,535.
IdPool::IdPool(uint16_t base, uint32_t count, bool fill)
    : m_nextFresh(base), m_limit(std::min<uint32_t>(uint32_t{base} + std::min<uint32_t>(count, 65536), 65536))
{
    if (!fill)
        return;
    for (uint32_t id = base; id < m_limit; ++id) {
        m_free.push_back(static_cast<uint16_t>(id));
        SetQueued(static_cast<uint16_t>(id), true);
    }
    // With the counter at its limit no id counts as fresh, so none is both queued and fresh.
    m_nextFresh = m_limit;
}

IdPool::~IdPool() = default;

void IdPool::SetQueued(uint16_t id, bool queued)
{
    // Sized up to m_limit at once, so an id is its own index.
    if (m_queued.empty())
        m_queued.resize(m_limit, false);
    m_queued[id] = queued;
}

bool IdPool::Allocate(uint16_t& id)
{
    if (!m_free.empty()) {
        id = m_free.front();
        m_free.pop_front();
        SetQueued(id, false);
        return true;
    }
    if (m_nextFresh < m_limit) {
        id = static_cast<uint16_t>(m_nextFresh++);
        return true;
    }
    return false;
}

uint16_t IdPool::AllocateId()
{
    uint16_t id = 0;
    return Allocate(id) ? id : 0;
}

bool IdPool::Reserve(uint16_t id)
{
    // Past this test the find below must succeed; erase must not be given end().
    if (!IsQueued(id))
        return false;
    // deque::erase closes the gap by moving the shorter side.
    m_free.erase(std::find(m_free.begin(), m_free.end(), id));
    SetQueued(id, false);
    return true;
}

void IdPool::Release(uint16_t id)
{
    if (id >= m_limit)
        return;
    // With base 10 and ids 10 to 12 handed out, m_nextFresh is 13, so a release of 13 is refused.
    if (IsQueued(id) || id >= m_nextFresh) {
        LogWrite(LOG_ERROR, "IdPool", "Release", "id %u is already free; release ignored", unsigned{id});
        return;
    }
    m_free.push_back(id);
    SetQueued(id, true);
}

bool IdPool::HasFree() const
{
    return !m_free.empty() || m_nextFresh < m_limit;
}
