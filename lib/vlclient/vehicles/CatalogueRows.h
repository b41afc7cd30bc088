// The helpers the terminal catalogues build their rows with: a row's text from the string table and the
// stable sorts of row lists.
#pragma once

#include "utils/UIString.h"
#include "vlclient/vehicles/CatalogueItem.h"

#include <string_view>
#include <vector>

// The string table's text of the key; without a string table, the key itself.
UIString CatalogueText(std::string_view key);

// Stable sorts: by displayText (ASCII case folded over UTF-16 units), by sortValue, by armorOrCategory.
void SortRowsByName(std::vector<CatalogueItem*>& rows);
void SortRowsBySortValue(std::vector<CatalogueItem*>& rows);
void SortRowsByCategory(std::vector<CatalogueItem*>& rows);
