// A frame-and-fill look of nine image parts laid around and inside a rectangle: what widget backgrounds draw.
#pragma once

#include "ui/core/UITypes.h"
#include "ui/widgets/UIStyle.h"

#include <cstdint>

class UICanvas;
class UIImageStyle;

class UIRectangleStyle : public UIStyle {
public:
    static constexpr int TypeId = UITypeRectangleStyle;

    enum PartIndex : int {
        North = 0,
        South = 1,
        East = 2,
        West = 3,
        Center = 4,
        NorthEast = 5,
        NorthWest = 6,
        SouthEast = 7,
        SouthWest = 8,
    };

    bool IsA(int typeId) const override { return typeId == TypeId || UIStyle::IsA(typeId); }
    const char* GetTypeName() const override { return "RectangleStyle"; }

    // Draws the frame over (0, 0, size) from the canvas's present origin; the ticks animate the parts.
    virtual void Render(int32_t ticks, UICanvas& canvas, const UIPoint& size) const = 0;
    // The image of a part, or null.
    virtual UIImageStyle* GetPart(int index) const = 0;
};
