// Fixed-capacity pools of engine records: constant-time take and return, and a walk over the records in use.
#pragma once

#include "game_engine/core/EngineLog.h"
#include "game_engine/core/MyMem.h"

#include <cassert>
#include <cstdint>

// A pool of capacity records allocated as one memory-manager block under the record type's kind. Free records
// form a stack; records in use form a doubly linked list, newest first, that the owner can walk with a
// cursor. The pool only answers null when it is empty; what that means is the owner's decision.
//
// The two link words live in the slot beside each record, so constructing or destroying a record never
// disturbs them. The storage is reserved whole but each record is built when it is first handed out (or
// reached by GetStorageItem), in storage order, so a large pool touches only the memory of the records it
// has given out. Once built, a record stays constructed for the whole life of the storage: Acquire hands
// out a returned record as the last user left it, and Init and Destroy run the clean-up of every record
// built, in use or not.
template <class T> class ObjectPool {
public:
    struct Slot {
        T item;
        Slot* next;
        Slot* prev;
#ifndef NDEBUG
        bool inUse; // catches a record given back twice, or one that is not from this pool
#endif
    };

    ObjectPool() = default;
    ~ObjectPool()
    {
        Destroy();
    }
    ObjectPool(const ObjectPool&) = delete;
    ObjectPool& operator=(const ObjectPool&) = delete;

    // (Re)makes the pool with room for capacity records, all free, none built yet. Old storage is cleaned up
    // and freed first; the most records ever in use is kept.
    void Init(int32_t capacity)
    {
        MyMem* memory = MyMem::Get();
        assert(memory && "pools take their storage from the memory manager, which must exist");
        if (m_storage)
            memory->DeleteBuilt(m_storage, static_cast<size_t>(m_built));
        m_capacity = capacity > 0 ? capacity : 0;
        m_storage = memory->NewUnbuilt<Slot, KindOf<T>()>(static_cast<size_t>(m_capacity));
        if (!m_storage)
            m_capacity = 0;
        m_built = m_fresh = 0;
        m_freeHead = nullptr;
        m_inUseHead = nullptr;
        m_cursor = nullptr;
        m_inUse = 0;
        m_free = m_capacity;
    }

    // The last returned record, or else the next one never handed out (built now if it is not yet), now the
    // newest in use; null when none is free.
    T* Acquire()
    {
        Slot* slot = m_freeHead;
        if (slot)
            m_freeHead = slot->next;
        else if (m_fresh < m_capacity) {
            if (m_fresh == m_built)
                BuildNext();
            slot = &m_storage[m_fresh++];
        } else
            return nullptr;
        slot->next = m_inUseHead;
        if (m_inUseHead)
            m_inUseHead->prev = slot;
        slot->prev = nullptr;
        m_inUseHead = slot;
        if (++m_inUse > m_maxInUse)
            m_maxInUse = m_inUse;
        --m_free;
#ifndef NDEBUG
        slot->inUse = true;
#endif
        return &slot->item;
    }

    // Puts a record in use back on the free list; returns the new free count. A walk's cursor on the record
    // moves on to the next older one.
    int32_t Release(T* item)
    {
        Slot* slot = SlotOf(item);
#ifndef NDEBUG
        assert(slot && slot->inUse && "record released twice or not taken from this pool");
        slot->inUse = false;
#endif
        if (!slot)
            return m_free;
        if (m_cursor == slot)
            m_cursor = slot->next;
        if (slot->prev)
            slot->prev->next = slot->next;
        else
            m_inUseHead = slot->next;
        if (slot->next)
            slot->next->prev = slot->prev;
        slot->prev = nullptr;
        slot->next = m_freeHead;
        m_freeHead = slot;
        --m_inUse;
        return ++m_free;
    }

    // Cyclic walk over the records in use, newest to oldest; after the oldest it starts again from the
    // newest.
    T* GetNext()
    {
        if (m_inUse == 0)
            return nullptr;
        Slot* slot = m_cursor ? m_cursor : m_inUseHead;
        m_cursor = slot->next;
        return &slot->item;
    }
    // The walk step under the name the spatial code uses.
    T* NextInWalk()
    {
        return GetNext();
    }
    // Starts a full walk at the newest record; GetNext then returns each record in use once per GetInUse()
    // calls.
    void BeginWalk()
    {
        m_cursor = m_inUseHead;
    }

    // Forgets everything without touching storage; for a pool record that has never been initialised.
    void Clear()
    {
        m_storage = m_freeHead = m_inUseHead = m_cursor = nullptr;
        m_capacity = m_built = m_fresh = m_inUse = m_free = m_maxInUse = 0;
    }

    // Cleans up every record built, in use or not, and frees the storage.
    void Destroy()
    {
        if (m_storage)
            MyMem::Get()->DeleteBuilt(m_storage, static_cast<size_t>(m_built));
        m_storage = nullptr;
        m_freeHead = m_inUseHead = m_cursor = nullptr;
        m_capacity = m_built = m_fresh = m_inUse = m_free = 0;
    }

    // Writes the pool's memory-report line and adds its bytes in use, free and reserved to the sums.
    void ReportLine(const char* name, int64_t& usedBytes, int64_t& freeBytes, int64_t& reservedBytes) const
    {
        const int64_t size = static_cast<int64_t>(sizeof(Slot));
        EngineLogPrintf(
            GetEngineLog(),
            "%-30s : Used: %6d (%6dk) MaxUsed: %6d Free: %6d (%6dk) Reserved: %6d @ %4d = (%6dk)\n", name,
            m_inUse, static_cast<int>(m_inUse * size / 1000), m_maxInUse, m_free,
            static_cast<int>(m_free * size / 1000), m_capacity, static_cast<int>(size),
            static_cast<int>(m_capacity * size / 1000));
        usedBytes += m_inUse * size;
        freeBytes += m_free * size;
        reservedBytes += m_capacity * size;
    }

    int32_t GetCapacity() const
    {
        return m_capacity;
    }
    int32_t GetInUse() const
    {
        return m_inUse;
    }
    int32_t GetFree() const
    {
        return m_free;
    }
    int32_t GetMaxInUse() const
    {
        return m_maxInUse;
    }
    // The record at a storage index, in use or not; the records up to it are built first.
    T* GetStorageItem(int32_t index)
    {
        while (m_built <= index && m_built < m_capacity)
            BuildNext();
        return &m_storage[index].item;
    }
    // Records built so far.
    int32_t GetBuilt() const
    {
        return m_built;
    }

private:
    // Builds the next record in storage order; its links are set when it is handed out.
    void BuildNext()
    {
        [[maybe_unused]] Slot* slot = ::new (static_cast<void*>(m_storage + m_built)) Slot;
        ++m_built;
#ifndef NDEBUG
        slot->inUse = false;
#endif
    }
    Slot* SlotOf(T* item) const
    {
        if (!m_storage)
            return nullptr;
        ptrdiff_t offset = reinterpret_cast<char*>(item) - reinterpret_cast<char*>(m_storage);
        if (offset < 0 || offset >= static_cast<ptrdiff_t>(m_capacity * sizeof(Slot)) ||
            offset % sizeof(Slot))
            return nullptr;
        return m_storage + offset / static_cast<ptrdiff_t>(sizeof(Slot));
    }

    int32_t m_capacity = 0;
    int32_t m_built = 0; // records [0, m_built) are constructed
    int32_t m_fresh = 0; // records [m_fresh, m_capacity) have never been handed out
    Slot* m_cursor = nullptr;
    Slot* m_storage = nullptr;
    Slot* m_inUseHead = nullptr;
    Slot* m_freeHead = nullptr;
    int32_t m_inUse = 0;
    int32_t m_free = 0;
    int32_t m_maxInUse = 0;
};
