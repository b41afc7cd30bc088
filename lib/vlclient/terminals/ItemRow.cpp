// Rows of carried and stored objects.
#include "vlclient/terminals/ItemRow.h"

#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectTypes.h"
#include "game_objects/model/InventoryObject.h"
#include "ui/core/UIData.h"

#include <string>

namespace {

// Turns one object and its cell into a row of text properties for a grid. MakeItemRow reads the
// size and quantity only from inventory objects and gives anything else a single cell; the new row
// is handed back as a raw pointer and is not kept here.
std::string Pair(int64_t a, int64_t b)
{
    return std::to_string(a) + "," + std::to_string(b);
}

} // namespace

void SetRowText(UIData& row, std::string_view name, std::string_view value)
{
    row.SetProperty(name, UIString(value.begin(), value.end()));
}

UIData* MakeItemRow(GameObject* object, int64_t column, int64_t row)
{
    auto* data = new UIData;
    data->id = object->GetGuid();
    SetRowText(*data, "L", Pair(column, row));
    // The kind test is what makes the static_cast valid; a null item selects the one-cell branch.
    auto* item =
        object->IsKindOf(kGameObjectTypeInventoryObject) ? static_cast<InventoryObject*>(object) : nullptr;
    if (item != nullptr) {
        SetRowText(*data, "E", Pair(item->GetGridWidth(), item->GetGridHeight()));
        // Height comes first here but width first in "E": an item 3 wide and 2 high gets "3,2" and
        // "/Icons.2x3".
        SetRowText(*data, "T",
                   "/Icons." + std::to_string(item->GetGridHeight()) + "x" +
                       std::to_string(item->GetGridWidth()));
    } else {
        SetRowText(*data, "E", "1,1");
        SetRowText(*data, "T", "/Icons.1x1");
    }
    SetRowText(*data, "guid", std::to_string(object->GetGuid()));
    if (item != nullptr && item->GetQuantity() >= 2)
        SetRowText(*data, "qty", std::to_string(item->GetQuantity()));
    if (const char* className = object->GetClassName())
        data->SetName(className);
    SetRowText(*data, "handvisible", "false");
    return data;
}
