// The per-frame set of updatables: walked in insertion order, with removals deferred so that an object may
// leave the set (and be deleted) from inside its own update.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class Timer;
class Updatable;

class UpdateSet {
public:
    UpdateSet();

    // Cancels a pending removal of the object; then inserts it when it is not a member (it is first updated
    // by the next walk).
    void Add(Updatable* object);
    // Marks the object for removal: it is skipped from now on and leaves the set before or after the walk.
    // Nothing for an object that is not a member.
    void Remove(Updatable* object);
    // Drops the pending removals, updates every member in insertion order except those removed during the
    // walk, then drops the removals made during it.
    void UpdateAll(const Timer& timer);
    // Empties the set and its pending removals.
    void Clear();

    // A member that is not pending removal.
    bool Contains(const Updatable* object) const;
    // Members, pending removals included.
    size_t Size() const { return m_count; }
    bool HasPendingRemovals() const { return !m_pending.empty(); }

private:
    struct Entry {
        Updatable* object; // null: a removed entry, dropped by the next compaction
        bool pendingRemoval;
    };
    // An open-addressed slot of the index: the object and its entry's position.
    struct Slot {
        const Updatable* object;
        uint32_t entry;
    };

    void ApplyRemovals();
    void Compact();
    size_t SlotOf(const Updatable* object) const;
    uint32_t* FindEntry(const Updatable* object);
    const uint32_t* FindEntry(const Updatable* object) const;
    void InsertIndex(const Updatable* object, uint32_t entry);
    void EraseIndex(const Updatable* object);
    void GrowIndex();

    std::vector<Entry> m_entries;    // insertion order, with holes until compacted
    std::vector<uint32_t> m_pending; // entries marked for removal (may repeat)
    std::vector<Slot> m_index;       // power-of-two sized, at most half full
    size_t m_count = 0;
    size_t m_holes = 0;
    bool m_walking = false;
};
