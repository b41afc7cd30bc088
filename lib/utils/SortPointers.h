// An in-place, non-recursive quicksort of an array of pointers under a caller's comparison.
#pragma once

#include <cstddef>

class PointerComparator {
public:
    virtual ~PointerComparator() = default;
    // Compares the pointers held in two slots of the array: negative, zero or positive.
    virtual int Compare(void* const* a, void* const* b) = 0;
};

// Sorts count pointers in place; not stable. Pending ranges are kept on a small fixed stack, the smaller
// part always sorted first, so no recursion and no allocation takes place.
void SortPointers(void** array, size_t count, PointerComparator& comparator);
