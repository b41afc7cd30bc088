// The update set: a dense vector in insertion order, indexed by an open-addressed table of addresses, so that
// a frame of removals and re-adds allocates nothing once the set has reached its size.
#include "vlclient/objects/UpdateSet.h"

#include "vlclient/objects/Updatable.h"

#include <algorithm>

namespace {

constexpr size_t kInitialIndexSize = 4096; // room for 2048 members before the first growth

} // namespace

UpdateSet::UpdateSet()
{
    m_index.assign(kInitialIndexSize, Slot{nullptr, 0});
    m_entries.reserve(kInitialIndexSize / 2);
    m_pending.reserve(128);
}

size_t UpdateSet::SlotOf(const Updatable* object) const
{
    // Objects are at least 16-byte aligned: the low bits carry nothing.
    uint64_t key = reinterpret_cast<uintptr_t>(object) >> 4;
    key *= 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(key >> 32) & (m_index.size() - 1);
}

const uint32_t* UpdateSet::FindEntry(const Updatable* object) const
{
    size_t mask = m_index.size() - 1;
    for (size_t slot = SlotOf(object);; slot = (slot + 1) & mask) {
        if (m_index[slot].object == object)
            return &m_index[slot].entry;
        if (m_index[slot].object == nullptr)
            return nullptr;
    }
}

uint32_t* UpdateSet::FindEntry(const Updatable* object)
{
    return const_cast<uint32_t*>(static_cast<const UpdateSet*>(this)->FindEntry(object));
}

void UpdateSet::InsertIndex(const Updatable* object, uint32_t entry)
{
    if ((m_count + 1) * 2 > m_index.size())
        GrowIndex();
    size_t mask = m_index.size() - 1;
    size_t slot = SlotOf(object);
    while (m_index[slot].object != nullptr)
        slot = (slot + 1) & mask;
    m_index[slot] = Slot{object, entry};
}

void UpdateSet::EraseIndex(const Updatable* object)
{
    size_t mask = m_index.size() - 1;
    size_t hole = SlotOf(object);
    while (m_index[hole].object != object) {
        if (m_index[hole].object == nullptr)
            return;
        hole = (hole + 1) & mask;
    }
    // Backward shift: pull later slots of the probe run into the hole so that lookups need no tombstones.
    for (size_t next = (hole + 1) & mask; m_index[next].object != nullptr; next = (next + 1) & mask) {
        size_t home = SlotOf(m_index[next].object);
        bool between = hole <= next ? (home > hole && home <= next) : (home > hole || home <= next);
        if (!between) {
            m_index[hole] = m_index[next];
            hole = next;
        }
    }
    m_index[hole] = Slot{nullptr, 0};
}

void UpdateSet::GrowIndex()
{
    std::vector<Slot> old(m_index.size() * 2, Slot{nullptr, 0});
    old.swap(m_index);
    size_t mask = m_index.size() - 1;
    for (const Slot& entry : old) {
        if (entry.object == nullptr)
            continue;
        size_t slot = SlotOf(entry.object);
        while (m_index[slot].object != nullptr)
            slot = (slot + 1) & mask;
        m_index[slot] = entry;
    }
}

void UpdateSet::Add(Updatable* object)
{
    if (object == nullptr)
        return;
    if (const uint32_t* entry = FindEntry(object)) {
        // A member: a pending removal is cancelled; its stale mark in m_pending is ignored when applied.
        m_entries[*entry].pendingRemoval = false;
        return;
    }
    InsertIndex(object, static_cast<uint32_t>(m_entries.size()));
    m_entries.push_back(Entry{object, false});
    ++m_count;
}

void UpdateSet::Remove(Updatable* object)
{
    const uint32_t* entry = object != nullptr ? FindEntry(object) : nullptr;
    if (entry == nullptr || m_entries[*entry].pendingRemoval)
        return;
    m_entries[*entry].pendingRemoval = true;
    m_pending.push_back(*entry);
}

bool UpdateSet::Contains(const Updatable* object) const
{
    const uint32_t* entry = object != nullptr ? FindEntry(object) : nullptr;
    return entry != nullptr && !m_entries[*entry].pendingRemoval;
}

void UpdateSet::ApplyRemovals()
{
    for (uint32_t position : m_pending) {
        if (position >= m_entries.size())
            continue;
        Entry& entry = m_entries[position];
        if (entry.object == nullptr || !entry.pendingRemoval)
            continue;
        EraseIndex(entry.object);
        entry = Entry{nullptr, false};
        --m_count;
        ++m_holes;
    }
    m_pending.clear();
    if (m_holes > 64 && m_holes * 4 > m_entries.size())
        Compact();
}

void UpdateSet::Compact()
{
    size_t kept = 0;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].object == nullptr)
            continue;
        if (kept != i) {
            m_entries[kept] = m_entries[i];
            *FindEntry(m_entries[kept].object) = static_cast<uint32_t>(kept);
        }
        ++kept;
    }
    m_entries.resize(kept);
    m_holes = 0;
}

void UpdateSet::UpdateAll(const Timer& timer)
{
    if (m_walking)
        return; // an update that runs the walk again would revisit the same objects
    if (!m_pending.empty())
        ApplyRemovals();
    m_walking = true;
    // Objects added during the walk wait for the next frame.
    size_t end = m_entries.size();
    for (size_t i = 0; i < end && i < m_entries.size(); ++i) {
        Entry entry = m_entries[i];
        if (entry.object != nullptr && !entry.pendingRemoval)
            entry.object->Update(timer);
    }
    m_walking = false;
    if (!m_pending.empty())
        ApplyRemovals();
}

void UpdateSet::Clear()
{
    m_entries.clear();
    m_pending.clear();
    std::fill(m_index.begin(), m_index.end(), Slot{nullptr, 0});
    m_count = 0;
    m_holes = 0;
}
