// Sorting of pointer arrays by a virtual comparison: the renderer's sorted queues derive from it.
#pragma once

#include "utils/SortPointers.h"

#include <cstdint>

// Compare receives pointers to the two array slots: negative when a comes first, 0 when equal, positive
// when b comes first. Sorting is an in-place quicksort without recursion; its fixed stack of pending ranges
// cannot overflow because the smaller part is always sorted first.
class PointerSorter : public PointerComparator {
public:
    void Sort(void** items, int32_t count)
    {
        if (count > 1)
            SortPointers(items, static_cast<size_t>(count), *this);
    }
};
