// Quicksort with the middle element as pivot and an explicit stack of pending ranges.
#include "utils/SortPointers.h"

#include <utility>

void SortPointers(void** array, size_t count, PointerComparator& comparator)
{
    if (count < 2)
        return;

    // The larger part is always deferred, so the stack holds at most log2(count) ranges.
    struct Range {
        size_t lo, hi;
    };
    Range stack[64];
    size_t depth = 0;
    size_t lo = 0, hi = count - 1;

    for (;;) {
        std::swap(array[lo], array[lo + (hi - lo + 1) / 2]);
        void** pivot = &array[lo];

        size_t low = lo, high = hi + 1;
        for (;;) {
            do
                ++low;
            while (low <= hi && comparator.Compare(&array[low], pivot) <= 0);
            do
                --high;
            while (high > lo && comparator.Compare(&array[high], pivot) >= 0);
            if (high < low)
                break;
            std::swap(array[low], array[high]);
        }
        std::swap(array[lo], array[high]);

        // Left part lo..high-1, right part low..hi.
        Range left{lo, high - 1};
        Range right{low, hi};
        const size_t leftSize = high - lo;
        const size_t rightSize = low <= hi ? hi - low + 1 : 0;
        const bool leftSmaller = leftSize <= rightSize;
        const Range smaller = leftSmaller ? left : right;
        const Range larger = leftSmaller ? right : left;
        const size_t smallerSize = leftSmaller ? leftSize : rightSize;
        const size_t largerSize = leftSmaller ? rightSize : leftSize;

        if (largerSize >= 2)
            stack[depth++] = larger;
        if (smallerSize >= 2) {
            lo = smaller.lo;
            hi = smaller.hi;
        } else if (depth > 0) {
            --depth;
            lo = stack[depth].lo;
            hi = stack[depth].hi;
        } else {
            break;
        }
    }
}
