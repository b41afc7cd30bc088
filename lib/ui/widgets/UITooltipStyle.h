// The look of tooltips; widgets refer to one through "TooltipStyle".
#pragma once

#include "ui/core/UIString.h"
#include "ui/core/UITypes.h"
#include "ui/widgets/UIStyle.h"

class UICanvas;

class UITooltipStyle : public UIStyle {
public:
    static constexpr int TypeId = UITypeTooltipStyle;

    bool IsA(int typeId) const override { return typeId == TypeId || UIStyle::IsA(typeId); }
    const char* GetTypeName() const override { return "TooltipStyle"; }

    // The box a text tooltip needs, padding included; 0,0 when it cannot draw text.
    virtual UIPoint GetTextSize(const UIString& text) const = 0;
    // Draws a text tooltip at the canvas origin; ticks animate its pictures.
    virtual void RenderTextTooltip(UICanvas& canvas, const UIString& text, int32_t ticks) const = 0;
    // The size of the template tooltip; 0,0 without a template.
    virtual UIPoint GetTemplateSize() const = 0;
    virtual void RenderTemplateTooltip(UICanvas& canvas, int32_t ticks) const = 0;
};
