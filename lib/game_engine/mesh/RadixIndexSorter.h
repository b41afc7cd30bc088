// A stable least-significant-byte-first radix sort of 32-bit keys that answers with ranks.
#pragma once

#include <cstdint>
#include <memory>

// The ranks list the key indices in ascending key order; equal keys keep their order from the previous
// sort. Sorts of the same key count start from the ranks of the one before, so chained sorts order by
// several keys, the last one being the primary key; a sort of another count starts from 0, 1, 2, ... A byte
// pass in which every key agrees is skipped, and keys already in order return at once.
class RadixIndexSorter {
public:
    RadixIndexSorter() = default;
    RadixIndexSorter(const RadixIndexSorter&) = delete;
    RadixIndexSorter& operator=(const RadixIndexSorter&) = delete;

    // Keys read as signed or unsigned 32-bit integers.
    RadixIndexSorter& Sort(const uint32_t* keys, uint32_t count, bool signedKeys);
    RadixIndexSorter& Sort(const int32_t* keys, uint32_t count)
    {
        return Sort(reinterpret_cast<const uint32_t*>(keys), count, true);
    }
    // Floats in ascending order, negative ones first.
    RadixIndexSorter& SortFloats(const float* keys, uint32_t count);

    // The ranks of the last sort; null before any sort of at least one key.
    const uint32_t* GetRanks() const { return m_ranks.get(); }
    // Sets the ranks to 0, 1, 2, ...
    void ResetRanks();
    // The histogram and offsets (5,120 bytes) and both rank arrays.
    uint32_t GetUsedMemory() const { return 5120 + 8 * m_capacity; }

private:
    enum class KeyKind { Unsigned, Signed, Float };

    RadixIndexSorter& SortKeys(const uint32_t* keys, uint32_t count, KeyKind kind);
    // Ranks for count keys: new ones when the count differs from the previous sort's.
    void PrepareRanks(uint32_t count);
    // Counts every key byte and reports whether the keys, read in rank order, never decrease.
    bool CountBytes(const uint32_t* keys, uint32_t count, KeyKind kind);

    uint32_t m_histogram[4][256] = {};
    uint32_t m_offsets[256] = {};
    uint32_t m_capacity = 0;
    uint32_t m_count = 0;
    std::unique_ptr<uint32_t[]> m_ranks;
    std::unique_ptr<uint32_t[]> m_scratch;
};
