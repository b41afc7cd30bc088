// A mouse cursor picture; widgets refer to cursors through "Cursor", "DragBadCursor" and "DragGoodCursor".
#pragma once

#include "ui/core/UIBaseObject.h"
#include "ui/core/UITypes.h"

class UICanvas;

class UICursor : public UIBaseObject {
public:
    static constexpr int TypeId = UITypeCursor;

    bool IsA(int typeId) const override { return typeId == TypeId || UIBaseObject::IsA(typeId); }
    const char* GetTypeName() const override { return "Cursor"; }

    // "HotSpot": the pixel of the picture that sits on the pointer.
    virtual UIPoint GetHotSpot() const = 0;
    // The picture's size; 0,0 without one.
    virtual UIPoint GetSize() = 0;
    // Draws the picture with its top-left corner at the point.
    virtual void Render(UICanvas& canvas, const UIPoint& point) = 0;
};
