// The column-heading sort of the outfit panes' list boxes.
#include "vlclient/social/OutfitColumnSort.h"

#include "ui/core/UIDataSource.h"
#include "ui/widgets/UIListbox.h"

// Keeps no sort state of its own: the data source's current property and order decide whether a
// call starts afresh or flips the direction.
void SortOutfitColumn(UIListbox* listbox, const char* property, int32_t firstOrder, int32_t kind)
{
    UIDataSource* source = listbox != nullptr ? listbox->GetDataSource() : nullptr;
    if (source == nullptr)
        return;
    int32_t order = firstOrder;
    // Any order other than ascending turns into ascending.
    if (source->GetSortProperty() == property)
        order = source->GetSortOrder() == UISortAscending ? UISortDescending : UISortAscending;
    source->SetSort(order, kind, property);
}
