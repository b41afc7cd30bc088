// A picture, possibly animated: the part of the image style that widgets draw with.
#pragma once

#include "ui/core/UITypes.h"
#include "ui/widgets/UIStyle.h"

#include <cstdint>

class UICanvas;

class UIImageStyle : public UIStyle {
public:
    static constexpr int TypeId = UITypeImageStyle;

    bool IsA(int typeId) const override { return typeId == TypeId || UIStyle::IsA(typeId); }
    const char* GetTypeName() const override { return "ImageStyle"; }

    // Draws the frame shown at that UI time with its top-left at the offset from the canvas origin.
    virtual void Draw(int32_t ticks, UICanvas& canvas, const UIPoint& offset) const = 0;
    // The size of the first frame's source rectangle; 0,0 without frames.
    virtual UIPoint GetSize() const = 0;

    int32_t GetWidth() const { return GetSize().x; }
    int32_t GetHeight() const { return GetSize().y; }
};
