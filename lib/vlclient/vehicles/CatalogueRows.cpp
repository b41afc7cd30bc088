// Row texts from the string table and the stable sorts of catalogue rows.
#include "vlclient/vehicles/CatalogueRows.h"

#include "utils/AsciiCase.h"
#include "utils/VorlaneStringMap.h"
#include "vlclient/objects/ClientObjectHost.h"

#include <algorithm>

// Supplies the display text of catalogue rows and orders row lists by moving the pointers, not the
// rows.
UIString CatalogueText(std::string_view key)
{
    if (VorlaneStringMap* strings = ClientObjectHost::Get().GetStringMap())
        return strings->LookupString(key);
    return UIString(key.begin(), key.end());
}

void SortRowsByName(std::vector<CatalogueItem*>& rows)
{
    // The comparison reads through both pointers, so the list must hold no null.
    std::stable_sort(rows.begin(), rows.end(), [](const CatalogueItem* a, const CatalogueItem* b) {
        return AsciiCompareNoCase(a->displayText, b->displayText) < 0;
    });
}

void SortRowsBySortValue(std::vector<CatalogueItem*>& rows)
{
    std::stable_sort(rows.begin(), rows.end(), [](const CatalogueItem* a, const CatalogueItem* b) {
        return a->sortValue < b->sortValue;
    });
}

void SortRowsByCategory(std::vector<CatalogueItem*>& rows)
{
    // Rows of equal category keep their order, so sorting by name first and by category afterwards
    // leaves each category in name order.
    std::stable_sort(rows.begin(), rows.end(), [](const CatalogueItem* a, const CatalogueItem* b) {
        return a->armorOrCategory < b->armorOrCategory;
    });
}
