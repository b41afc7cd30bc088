// A fixed pool of records with a free list and a used list, allocated once.
#pragma once

#include <cstddef>
#include <vector>

// Taking a record moves the head of the free list to the tail of the used list and makes the record afresh
// (T{}); giving it back moves it to the head of the free list. An empty free list gives no record.
template <typename T> class RecordPool {
public:
    explicit RecordPool(size_t capacity)
        : m_records(capacity), m_next(capacity), m_previous(capacity), m_inUse(capacity, false)
    {
        for (size_t i = 0; i < capacity; ++i)
            m_next[i] = i + 1 < capacity ? static_cast<long>(i + 1) : kNone;
        m_freeHead = capacity ? 0 : kNone;
        m_free = capacity;
    }

    // A fresh record, or null when every record is in use.
    T* Take()
    {
        if (m_freeHead == kNone)
            return nullptr;
        const long index = m_freeHead;
        m_freeHead = m_next[index];
        m_next[index] = kNone;
        m_previous[index] = m_usedTail;
        if (m_usedTail != kNone)
            m_next[m_usedTail] = index;
        else
            m_usedHead = index;
        m_usedTail = index;
        m_inUse[index] = true;
        ++m_used;
        --m_free;
        m_records[index] = T{};
        return &m_records[index];
    }

    // Gives a record back; false (and nothing changes) for a record that is not a used record of this pool.
    bool Give(T* record)
    {
        const long index = IndexOf(record);
        if (index == kNone || !m_inUse[index])
            return false;
        m_inUse[index] = false;
        if (m_previous[index] != kNone)
            m_next[m_previous[index]] = m_next[index];
        else
            m_usedHead = m_next[index];
        if (m_next[index] != kNone)
            m_previous[m_next[index]] = m_previous[index];
        else
            m_usedTail = m_previous[index];
        m_previous[index] = kNone;
        m_next[index] = m_freeHead;
        m_freeHead = index;
        --m_used;
        ++m_free;
        return true;
    }

    // True for a record of this pool that is in use.
    bool Holds(const T* record) const
    {
        const long index = IndexOf(record);
        return index != kNone && m_inUse[index];
    }

    size_t Capacity() const { return m_records.size(); }
    size_t UsedCount() const { return m_used; }
    size_t FreeCount() const { return m_free; }

private:
    static constexpr long kNone = -1;

    long IndexOf(const T* record) const
    {
        if (m_records.empty() || record < m_records.data() || record >= m_records.data() + m_records.size())
            return kNone;
        return static_cast<long>(record - m_records.data());
    }

    std::vector<T> m_records;
    std::vector<long> m_next;
    std::vector<long> m_previous;
    std::vector<bool> m_inUse;
    long m_freeHead = kNone;
    long m_usedHead = kNone;
    long m_usedTail = kNone;
    size_t m_used = 0;
    size_t m_free = 0;
};
