// The UI data row of one carried or stored object, as inventory and container grids show it.
#pragma once

#include <cstdint>
#include <string_view>

class GameObject;
class UIData;

// A new row for the object at the cell: id the object's guid, "L" the cell, "E" the extent in cells and "T"
// the icon template ("/Icons.<height>x<width>" for an inventory object, "/Icons.1x1" and one cell for
// anything else), "guid", "qty" for a stack of 2 or more, the class as the row's name and "handvisible"
// false.
UIData* MakeItemRow(GameObject* object, int64_t column, int64_t row);

// Sets a row property to a narrow text, each byte its own unit.
void SetRowText(UIData& row, std::string_view name, std::string_view value);
