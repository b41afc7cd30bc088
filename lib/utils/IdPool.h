// A pool of 16-bit ids over a fixed range that hands them out and takes them back for reuse.
#pragma once

#include "utils/IdAllocator.h"

#include <cstdint>
#include <deque>
#include <vector>

// Ids lie in [base, base + count). An id is fresh until it first leaves the pool; after that it is in use or
// waiting in the free queue. Released ids are preferred over fresh ones and come back first in, first out;
// fresh ids go out in rising order and need no storage.
class IdPool final : public IdAllocator {
public:
    // With fill set, every id of the range starts in the free queue in rising order. A range that would run
    // past 65,535 ends there.
    IdPool(uint16_t base, uint32_t count, bool fill);
    ~IdPool() override;

    bool Allocate(uint16_t& id) override;
    uint16_t AllocateId() override;
    // Removes the first occurrence of id from the free queue. Fresh ids are not in the queue.
    bool Reserve(uint16_t id) override;
    // Appends id to the free queue. An id at or above the limit is ignored; so is an id that is already free
    // (fresh or queued), with a log line, since handing it out twice would give one id to two objects.
    void Release(uint16_t id) override;
    bool HasFree() const override;

private:
    bool IsQueued(uint16_t id) const { return id < m_queued.size() && m_queued[id]; }
    void SetQueued(uint16_t id, bool queued);

    uint32_t m_nextFresh; // the lowest id never handed out
    uint32_t m_limit;     // the first id outside the range
    std::deque<uint16_t> m_free;
    std::vector<bool> m_queued; // which ids wait in m_free; sized on first use
};
