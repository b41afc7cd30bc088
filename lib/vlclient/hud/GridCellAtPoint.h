// The cell of a grid widget under a point: the one rule the shortcut page and the item panes share.
#pragma once

#include "ui/core/UITypes.h"

class UIGrid;

// The point is in the grid's own coordinates (its top-left corner is 0,0); the grid's scroll offset is added
// here. False when the point lies more than half a cell before or beyond the grid's visible area, or the
// grid has no cells. Otherwise column = round((x + scroll x + 1) / cell width) and row = round((y + scroll y
// + 1) / cell height), to nearest, each clamped to the grid's columns and rows: a point past the middle of
// a cell gives the next one.
bool GridCellAtPoint(const UIGrid& grid, const UIPoint& point, UIPoint& cell);
