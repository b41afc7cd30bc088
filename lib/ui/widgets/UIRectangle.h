// A widget drawn as a one-pixel outline of its rectangle in the widget colour.
#pragma once

#include "ui/core/UIWidget.h"

class UIRectangle : public UIWidget {
public:
    static constexpr int TypeId = UITypeRectangle;

    bool IsA(int typeId) const override { return typeId == TypeId || UIWidget::IsA(typeId); }
    const char* GetTypeName() const override { return "Rectangle"; }
    UIBaseObject* NewInstance() const override { return new UIRectangle; }
    bool CanFocus() const override { return false; }
    bool WantsKeyboardMessage(const UIMessage&) const override { return false; }
    UIWidgetStyle* GetWidgetStyle() const override { return nullptr; }
    // A line for a one-pixel-wide or -high widget, else a closed strip through the four corner pixels.
    void Render(UICanvas& canvas) override;
};
