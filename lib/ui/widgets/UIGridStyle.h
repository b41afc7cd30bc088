// The look of a board of equal cells: tiled cell backgrounds (another one for selected cells), separators
// with start and end caps, and junctions where separators meet. Grids, list boxes, tooltips and text boxes
// draw with it.
#pragma once

#include "ui/core/UIObjectRef.h"
#include "ui/widgets/UIImageStyle.h"
#include "ui/widgets/UIWidgetStyle.h"

#include <array>
#include <cstdint>
#include <memory>

class UICanvas;

class UIGridStyle : public UIWidgetStyle {
public:
    static constexpr int TypeId = UITypeGridStyle;

    // One image per part; a Selected part is its Normal part + 8.
    enum Part : int {
        NormalBackground = 0,
        NormalJunction = 1,
        NormalVStartCap = 2,
        NormalVBackground = 3,
        NormalVEndCap = 4,
        NormalHStartCap = 5,
        NormalHBackground = 6,
        NormalHEndCap = 7,
        SelectedBackground = 8,
        SelectedJunction = 9,
        SelectedVStartCap = 10,
        SelectedVBackground = 11,
        SelectedVEndCap = 12,
        SelectedHStartCap = 13,
        SelectedHBackground = 14,
        SelectedHEndCap = 15,
        PartCount = 16,
    };

    UIGridStyle();
    UIGridStyle(const UIGridStyle&) = delete;
    UIGridStyle& operator=(const UIGridStyle&) = delete;
    ~UIGridStyle() override;

    bool IsA(int typeId) const override { return typeId == TypeId || UIWidgetStyle::IsA(typeId); }
    const char* GetTypeName() const override { return "GridStyle"; }
    UIBaseObject* NewInstance() const override { return new UIGridStyle; }
    void GetPropertyNames(UIPropertyNameSet& names) const override;
    // A part name takes a path to an image style; a path that does not resolve yet is kept by the widget
    // style (for Link) and the part stays.
    bool SetProperty(std::string_view name, const UIString& value) override;
    bool GetProperty(std::string_view name, UIString& value) const override;

    // 0-15 for a part name (ASCII case ignored), PartCount for anything else.
    static int GetPartIndex(std::string_view name);
    static const char* GetPartName(int index);

    // The part's image; a Selected part without one gives the Normal part. Null outside 0-15.
    UIImageStyle* GetImage(int index) const;
    void SetImage(int index, UIImageStyle* image);

    // Draws the board of cellCount.x by cellCount.y cells of cellSize from the canvas origin at that UI
    // time, only the cells the clip rectangle shows; boxes (tooltips, text boxes) draw themselves as a board
    // of one cell. The selection map, when given, holds one byte per cell, row by row (column + row *
    // columns); 1 selects the cell's background. Nothing is drawn unless both cell sides are positive.
    // Virtual so that a board can be watched in tests.
    virtual void Draw(int32_t ticks, UICanvas& canvas, const UIPoint& cellSize, const UIPoint& cellCount,
                      const uint8_t* selectionMap) const;

private:
    // Held behind pointers: a reference slot cannot move.
    std::array<std::unique_ptr<UIObjectRef<UIImageStyle>>, PartCount> m_parts;
};
