// The cell of a grid widget under a point.
#include "vlclient/hud/GridCellAtPoint.h"

#include "ui/widgets/UIGrid.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// The nearest cell index along one axis, clamped to the count; false when the position lies more than half
// a cell outside the visible length.
bool AxisCell(int32_t position, int32_t scroll, int32_t cellSize, int32_t visible, int32_t count,
              int32_t& index)
{
    const double half = cellSize / 2.0;
    if (position < -half || position > visible + half)
        return false;
    const double nearest = std::round((static_cast<double>(position) + scroll + 1.0) / cellSize);
    index = static_cast<int32_t>(std::clamp(nearest, 0.0, static_cast<double>(count - 1)));
    return true;
}

} // namespace

bool GridCellAtPoint(const UIGrid& grid, const UIPoint& point, UIPoint& cell)
{
    const UIPoint& size = grid.GetCellSize();
    const UIPoint& count = grid.GetCellCount();
    if (size.x <= 0 || size.y <= 0 || count.x <= 0 || count.y <= 0)
        return false;
    const UIPoint& scroll = grid.GetScrollLocation();
    UIPoint found;
    if (!AxisCell(point.x, scroll.x, size.x, grid.GetWidth(), count.x, found.x) ||
        !AxisCell(point.y, scroll.y, size.y, grid.GetHeight(), count.y, found.y))
        return false;
    cell = found;
    return true;
}
