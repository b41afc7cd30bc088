// Tests of the radix sorter: ranks of unsigned, signed and float keys, chained sorts, and rank resets.
#include "game_engine/mesh/RadixIndexSorter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

namespace {

using Ranks = std::vector<uint32_t>;

Ranks RanksOf(const RadixIndexSorter& sorter, size_t count)
{
    const uint32_t* ranks = sorter.GetRanks();
    return Ranks(ranks, ranks + count);
}

TEST(RadixIndexSorter, RanksOfSmallKeySets)
{
    RadixIndexSorter sorter;
    const uint32_t connections[] = {3, 0, 3, 1};
    EXPECT_EQ(RanksOf(sorter.Sort(connections, 4, true), 4), (Ranks{1, 3, 0, 2}));

    RadixIndexSorter signedSorter;
    const int32_t keys[] = {-1, 2, -5};
    EXPECT_EQ(RanksOf(signedSorter.Sort(keys, 3), 3), (Ranks{2, 0, 1}));
    // The same bits unsigned: 2 < 0xFFFFFFFB < 0xFFFFFFFF.
    RadixIndexSorter unsignedSorter;
    const uint32_t bits[] = {0xFFFFFFFFu, 2, 0xFFFFFFFBu};
    EXPECT_EQ(RanksOf(unsignedSorter.Sort(bits, 3, false), 3), (Ranks{1, 2, 0}));
}

TEST(RadixIndexSorter, SortedKeysKeepTheRanksAndChainedSortsOrderBySeveralKeys)
{
    RadixIndexSorter sorter;
    const uint32_t first[] = {3, 0, 3, 1};
    sorter.Sort(first, 4, true);
    // Already ascending in the current rank order (and all equal): the ranks stay.
    const uint32_t ascending[] = {20, 0, 30, 10};
    EXPECT_EQ(RanksOf(sorter.Sort(ascending, 4, true), 4), (Ranks{1, 3, 0, 2}));
    const uint32_t equal[] = {7, 7, 7, 7};
    EXPECT_EQ(RanksOf(sorter.Sort(equal, 4, true), 4), (Ranks{1, 3, 0, 2}));

    // Secondary key first, then the primary one: ties of the primary keep the secondary order.
    RadixIndexSorter chained;
    const uint32_t secondary[] = {2, 1, 0, 1, 0};
    const uint32_t primary[] = {1, 0, 1, 1, 0x10000};
    EXPECT_EQ(RanksOf(chained.Sort(secondary, 5, false).Sort(primary, 5, false), 5), (Ranks{1, 2, 3, 0, 4}));
}

TEST(RadixIndexSorter, AnotherKeyCountStartsFromFreshRanks)
{
    RadixIndexSorter sorter;
    const uint32_t four[] = {3, 0, 3, 1};
    sorter.Sort(four, 4, true);
    const uint32_t three[] = {5, 5, 5};
    EXPECT_EQ(RanksOf(sorter.Sort(three, 3, true), 3), (Ranks{0, 1, 2}));
    const uint32_t fewer[] = {9, 8};
    EXPECT_EQ(RanksOf(sorter.Sort(fewer, 2, true), 2), (Ranks{1, 0}));
    EXPECT_EQ(sorter.GetUsedMemory(), 5120u + 8u * 4u);
    sorter.ResetRanks();
    EXPECT_EQ(RanksOf(sorter, 4), (Ranks{0, 1, 2, 3}));

    RadixIndexSorter empty;
    empty.Sort(four, 0, true);
    EXPECT_EQ(empty.GetRanks(), nullptr);
}

TEST(RadixIndexSorter, FloatsAscendWithNegativesFirst)
{
    RadixIndexSorter sorter;
    const float keys[] = {-1.5f, 2.0f, -0.25f, 0.0f, -3.0f, 1e-3f, -1e30f, 7.0f};
    EXPECT_EQ(RanksOf(sorter.SortFloats(keys, 8), 8), (Ranks{6, 4, 0, 2, 3, 5, 1, 7}));

    // Negative floats that share their top byte still come out ascending.
    RadixIndexSorter sameTop;
    const float negatives[] = {-1.0f, -1.5f, -1.25f};
    EXPECT_EQ(RanksOf(sameTop.SortFloats(negatives, 3), 3), (Ranks{1, 2, 0}));
}

TEST(RadixIndexSorter, AgreesWithAStableSortOnRandomKeys)
{
    std::mt19937 random(5);
    const uint32_t n = 20000;
    std::vector<uint32_t> keys(n);
    for (uint32_t& key : keys)
        key = random() % 3 == 0 ? random() % 64 : random(); // ties in the low range, spread above
    std::vector<float> floats(n);
    std::uniform_real_distribution<float> spread(-1e6f, 1e6f);
    for (float& f : floats)
        f = spread(random);

    const auto stable = [n](auto less) {
        Ranks order(n);
        std::iota(order.begin(), order.end(), 0u);
        std::stable_sort(order.begin(), order.end(), less);
        return order;
    };
    RadixIndexSorter unsignedSorter;
    EXPECT_EQ(RanksOf(unsignedSorter.Sort(keys.data(), n, false), n),
              stable([&](uint32_t a, uint32_t b) { return keys[a] < keys[b]; }));
    RadixIndexSorter signedSorter;
    EXPECT_EQ(RanksOf(signedSorter.Sort(keys.data(), n, true), n),
              stable([&](uint32_t a, uint32_t b) { return int32_t(keys[a]) < int32_t(keys[b]); }));
    // Equal negative floats may come out in either order, so the floats are compared by value.
    RadixIndexSorter floatSorter;
    const uint32_t* ranks = floatSorter.SortFloats(floats.data(), n).GetRanks();
    std::vector<float> sorted(n);
    for (uint32_t i = 0; i < n; ++i)
        sorted[i] = floats[ranks[i]];
    std::vector<float> expected = floats;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sorted, expected);
}

} // namespace
