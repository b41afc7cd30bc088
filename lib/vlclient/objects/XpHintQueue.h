// The avatar's queue of experience hints waiting to be shown: entries {object guid, event name} in buckets by
// guid, an entry placed right after the first one of its bucket with the same guid, else at the bucket's
// head.
#pragma once

#include "utils/InternedName.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class XpHintQueue {
public:
    struct Entry {
        uint16_t guid = 0;
        InternedName name;
    };

    explicit XpHintQueue(size_t buckets = kInitialBuckets);

    // Grows the table first when the entry would exceed its size.
    void Insert(uint16_t guid, InternedName name);
    bool IsEmpty() const { return m_count == 0; }
    size_t Size() const { return m_count; }
    // The first entry of the first non-empty bucket; the queue must not be empty.
    const Entry& Front() const;
    void PopFront();
    void Clear();

private:
    static constexpr size_t kInitialBuckets = 101;

    void Grow();

    std::vector<std::vector<Entry>> m_buckets;
    size_t m_count = 0;
};
