// The column-heading sort of the outfit panes' list boxes.
#pragma once

#include <cstdint>

class UIListbox;

// Sorts the list box's data source by the property: at firstOrder (1 or 2, the two directions) and kind (0
// text, 1 integer) when it is sorted by another property, else in the other direction than now. Nothing
// without the list box or its data source.
void SortOutfitColumn(UIListbox* listbox, const char* property, int32_t firstOrder, int32_t kind);
