// The look of a board of equal cells: tiled cell backgrounds, separators with caps, and junctions. Grids
// draw their boards with it, and boxes (tooltips, text boxes) draw themselves as a board of one cell.
#pragma once

#include "ui/core/UITypes.h"
#include "ui/widgets/UIWidgetStyle.h"

#include <cstdint>

class UICanvas;

class UIGridStyle : public UIWidgetStyle {
public:
    static constexpr int TypeId = UITypeGridStyle;

    bool IsA(int typeId) const override { return typeId == TypeId || UIWidgetStyle::IsA(typeId); }
    const char* GetTypeName() const override { return "GridStyle"; }

    // Draws cellCount.x by cellCount.y cells of cellSize from the canvas origin at that UI time. The
    // selection map holds one byte per cell, row by row, 1 where the cell is covered by a selected item; it
    // may be null.
    virtual void Draw(int32_t ticks, UICanvas& canvas, const UIPoint& cellSize, const UIPoint& cellCount,
                      const uint8_t* selectionMap) const = 0;
};
