// Arbitrary pointer positions, item sizes and grid shapes through the drop rules of the inventory, container
// and corpse panes: a grid widget of 0 to 64 columns and rows of cells 0 to 64 pixels, a container grid of 0
// to 64 columns and rows from a first slot, an item of 0 to 64 cells each way. Every slot a rule gives lies
// in the container's grid; a rule that finds none gives no target.
#include "game_objects/model/InventoryGrid.h"
#include "ui/widgets/UIGrid.h"
#include "vlclient/terminals/ItemDropSlot.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// Reads the bytes one at a time; 0 past the end.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : mData(data), mSize(size) {}
    uint8_t Byte() { return mAt < mSize ? mData[mAt++] : 0; }
    int32_t Side() { return Byte() % 65; }
    int32_t Coordinate()
    {
        const auto high = static_cast<int8_t>(Byte());
        return high * 256 + Byte();
    }
    bool More() const { return mAt < mSize; }

private:
    const uint8_t* mData;
    size_t mSize;
    size_t mAt = 0;
};

void Check(bool found, int32_t slot, const InventoryGrid& grid)
{
    if (!found)
        return;
    const int64_t first = grid.GetFirstSlot();
    if (slot < first || slot >= first + static_cast<int64_t>(grid.GetWidth()) * grid.GetHeight())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Reader in(data, size);
    UIGrid widget;
    widget.SetCellCount({in.Side(), in.Side()});
    widget.SetCellSize({in.Side(), in.Side()});
    const int32_t width64 = in.Side() * 64;
    const int32_t widthRest = in.Side();
    const int32_t height64 = in.Side() * 64;
    const int32_t heightRest = in.Side();
    widget.SetSize({width64 + widthRest, height64 + heightRest});
    widget.SetScrollLocation({in.Coordinate(), in.Coordinate()});
    InventoryGrid grid;
    const uint32_t first = in.Byte();
    const auto width = static_cast<uint32_t>(in.Side());
    const auto height = static_cast<uint32_t>(in.Side());
    grid.Init(first, width, height);
    const int32_t itemWidth = in.Side();
    const int32_t itemHeight = in.Side();
    // The rest are pointer positions.
    do {
        const UIPoint point{in.Coordinate(), in.Coordinate()};
        int32_t slot = -1;
        const bool inContainer =
            ItemDropSlot::ContainerSlot(widget, point, grid, itemWidth, itemHeight, slot);
        Check(inContainer, slot, grid);
        slot = -1;
        const bool inBackpack = ItemDropSlot::BackpackSlot(widget, point, grid, itemWidth, itemHeight, slot);
        Check(inBackpack, slot, grid);
    } while (in.More());
    return 0;
}
