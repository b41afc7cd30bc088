// The radix sorter: byte histograms, the already-sorted check, and the byte passes for unsigned, signed
// and float keys.
#include "game_engine/mesh/RadixIndexSorter.h"

#include <algorithm>
#include <bit>
#include <numeric>

namespace {

// Sorts indices instead of keys: the keys stay in place and m_ranks ends up listing their
// positions in ascending key order. SortKeys prepares the ranks, lets CountBytes build four byte
// histograms and check whether the present order already fits, and otherwise runs up to four
// passes from the lowest byte to the highest, where signed and float keys get offsets of their
// own. The ranks survive between calls, so sorting the same number of keys again starts from the
// earlier order.
bool Less(uint32_t a, uint32_t b, bool isSigned, bool isFloat)
{
    if (isFloat)
        return std::bit_cast<float>(a) < std::bit_cast<float>(b);
    if (isSigned)
        return int32_t(a) < int32_t(b);
    return a < b;
}

} // namespace

void RadixIndexSorter::ResetRanks()
{
    std::iota(m_ranks.get(), m_ranks.get() + m_capacity, 0u);
}

// With an unchanged count the earlier ranks are kept, which lets CountBytes end the sort early
// when that order still fits the new keys. Otherwise they restart as 0, 1, 2 and so on.
void RadixIndexSorter::PrepareRanks(uint32_t count)
{
    if (count == m_count && count <= m_capacity)
        return;
    if (count > m_capacity) {
        m_ranks = std::make_unique_for_overwrite<uint32_t[]>(count);
        m_scratch = std::make_unique_for_overwrite<uint32_t[]>(count);
        m_capacity = count;
    }
    std::iota(m_ranks.get(), m_ranks.get() + count, 0u);
    m_count = count;
}

bool RadixIndexSorter::CountBytes(const uint32_t* keys, uint32_t count, KeyKind kind)
{
    std::fill(&m_histogram[0][0], &m_histogram[0][0] + 4 * 256, 0u);
    const bool isSigned = kind == KeyKind::Signed;
    const bool isFloat = kind == KeyKind::Float;
    bool sorted = true;
    // Reads the first rank, so count must be at least 1; SortKeys tests for 0 before it calls.
    uint32_t previous = keys[m_ranks[0]];
    for (uint32_t i = 0; i < count; ++i) {
        // The histograms take the keys in storage order, since counts do not depend on it; only
        // the sorted check goes through the ranks.
        const uint32_t key = keys[i];
        ++m_histogram[0][key & 0xFF];
        ++m_histogram[1][(key >> 8) & 0xFF];
        ++m_histogram[2][(key >> 16) & 0xFF];
        ++m_histogram[3][key >> 24];
        if (sorted) {
            const uint32_t next = keys[m_ranks[i]];
            sorted = !Less(next, previous, isSigned, isFloat);
            previous = next;
        }
    }
    return sorted;
}

RadixIndexSorter& RadixIndexSorter::Sort(const uint32_t* keys, uint32_t count, bool signedKeys)
{
    return SortKeys(keys, count, signedKeys ? KeyKind::Signed : KeyKind::Unsigned);
}

RadixIndexSorter& RadixIndexSorter::SortFloats(const float* keys, uint32_t count)
{
    static_assert(sizeof(float) == sizeof(uint32_t));
    return SortKeys(reinterpret_cast<const uint32_t*>(keys), count, KeyKind::Float);
}

RadixIndexSorter& RadixIndexSorter::SortKeys(const uint32_t* keys, uint32_t count, KeyKind kind)
{
    PrepareRanks(count);
    if (count == 0 || CountBytes(keys, count, kind))
        return *this;

    // A top byte of 128 or more has the sign bit set, so for signed and float keys this is the
    // number of negatives and the slot of the first non-negative key.
    uint32_t negatives = 0;
    for (uint32_t b = 128; b < 256; ++b)
        negatives += m_histogram[3][b];

    uint32_t* ranks = m_ranks.get();
    uint32_t* scratch = m_scratch.get();
    for (int pass = 0; pass < 4; ++pass) {
        const uint32_t* counts = m_histogram[pass];
        const int shift = pass * 8;
        const uint32_t firstByte = (keys[0] >> shift) & 0xFF;
        const bool lastFloatPass = kind == KeyKind::Float && pass == 3;
        if (counts[firstByte] == count) {
            // Every key has this byte. Negative floats sharing their top byte are ordered by magnitude so
            // far, which is descending by value: they still need turning round.
            if (lastFloatPass && firstByte >= 128)
                std::reverse(ranks, ranks + count);
            continue;
        }

        if (lastFloatPass) {
            // Positive floats after all negative ones, in ascending byte order. Negative floats from the
            // top byte 255 down, each counter filled from its end, which reverses the magnitude order.
            m_offsets[0] = negatives;
            for (uint32_t b = 1; b < 128; ++b)
                m_offsets[b] = m_offsets[b - 1] + counts[b - 1];
            m_offsets[255] = counts[255];
            for (uint32_t b = 254; b >= 128; --b)
                m_offsets[b] = m_offsets[b + 1] + counts[b];
            // Floats 1, -1, -2 have top bytes 63, 191 and 192, whose offsets are 2, 2 and 1: -2
            // goes to slot 0, -1 to slot 1 and 1 to slot 2.
            for (uint32_t i = 0; i < count; ++i) {
                const uint32_t rank = ranks[i];
                const uint32_t b = keys[rank] >> 24;
                if (b < 128)
                    scratch[m_offsets[b]++] = rank;
                else
                    scratch[--m_offsets[b]] = rank;
            }
        } else {
            // Negative keys come first. For 5, -1, -3, byte 0 starts at slot 2 and byte 255 at
            // slot 0; the lower passes have already put -3 before -1, so the result is -3, -1, 5.
            if (kind == KeyKind::Signed && pass == 3) {
                m_offsets[0] = negatives;
                for (uint32_t b = 1; b < 128; ++b)
                    m_offsets[b] = m_offsets[b - 1] + counts[b - 1];
                m_offsets[128] = 0;
                for (uint32_t b = 129; b < 256; ++b)
                    m_offsets[b] = m_offsets[b - 1] + counts[b - 1];
            } else {
                m_offsets[0] = 0;
                for (uint32_t b = 1; b < 256; ++b)
                    m_offsets[b] = m_offsets[b - 1] + counts[b - 1];
            }
            // Going forward and advancing the offset keeps keys with equal bytes in the order the
            // lower passes gave them, which the whole method depends on.
            for (uint32_t i = 0; i < count; ++i) {
                const uint32_t rank = ranks[i];
                scratch[m_offsets[(keys[rank] >> shift) & 0xFF]++] = rank;
            }
        }
        // Only passes that move ranks swap, so the sorted result can end in either array.
        std::swap(ranks, scratch);
    }
    // The passes alternate between the two arrays; keep the names on the sorted one.
    if (ranks != m_ranks.get())
        m_ranks.swap(m_scratch);
    return *this;
}
