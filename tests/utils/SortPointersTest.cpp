// Tests of the pointer quicksort.
#include "utils/SortPointers.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Orders pointers to ints by the values they point at, counting comparisons.
class IntComparator final : public PointerComparator {
public:
    // The count builds up over the comparator's lifetime. SortValues makes a new comparator on
    // each call, so counts from separate sorts don't add up.
    long comparisons = 0;
    int Compare(void* const* a, void* const* b) override
    {
        ++comparisons;
        // The arguments are addresses of array slots, so one dereference gives the stored pointer
        // and the cast then reaches the int.
        const int x = *static_cast<const int*>(*a);
        const int y = *static_cast<const int*>(*b);
        // Comparing instead of returning x - y avoids signed overflow when the two values lie far
        // apart.
        return x < y ? -1 : (x > y ? 1 : 0);
    }
};

std::vector<int> SortValues(std::vector<int> values, long* comparisons = nullptr)
{
    // The pointers refer to elements of the by-value copy, so that vector must not be resized
    // before the results are read back.
    std::vector<void*> pointers;
    for (int& value : values)
        pointers.push_back(&value);
    IntComparator comparator;
    SortPointers(pointers.data(), pointers.size(), comparator);
    if (comparisons)
        *comparisons = comparator.comparisons;
    std::vector<int> sorted;
    for (void* pointer : pointers)
        sorted.push_back(*static_cast<int*>(pointer));
    return sorted;
}

} // namespace

TEST(SortPointers, SortsAssortedInputs)
{
    std::vector<std::vector<int>> inputs = {
        {},
        {5},
        {2, 1},
        {1, 2},
        {3, 1, 2},
        {5, 4, 3, 2, 1, 0},
        {1, 3, 1, 3, 1, 3, 2},
        {0, -1, 7, 7, -1, 0, 9},
    };
    std::vector<int> scrambled;
    // The fixed seed gives the same 1000 values on each run. Reducing them modulo 50 guarantees
    // many duplicates.
    unsigned state = 12345;
    for (int i = 0; i < 1000; ++i) {
        state = state * 1103515245u + 12345u;
        scrambled.push_back(static_cast<int>((state >> 16) % 50));
    }
    inputs.push_back(scrambled);
    for (const auto& input : inputs) {
        std::vector<int> expected = input;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(SortValues(input), expected);
    }
}

TEST(SortPointers, EqualAndSortedRunsFinishQuickly)
{
    long comparisons = 0;
    EXPECT_EQ(SortValues(std::vector<int>(10000, 4), &comparisons), std::vector<int>(10000, 4));
    // Three comparisons per element is the ceiling here, below even n log2 n, which is about
    // 133000 for 10000 elements.
    EXPECT_LT(comparisons, 30000);

    std::vector<int> ascending(10000);
    for (int i = 0; i < 10000; ++i)
        ascending[i] = i;
    EXPECT_EQ(SortValues(ascending, &comparisons), ascending);
    // This allows about three times n log2 n, while a quadratic sort would need around 50 million
    // comparisons.
    EXPECT_LT(comparisons, 400000);
}
