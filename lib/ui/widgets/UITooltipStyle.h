// The look of tooltips; widgets refer to one through "TooltipStyle".
#pragma once

#include "ui/widgets/UIStyle.h"

class UITooltipStyle : public UIStyle {
public:
    static constexpr int TypeId = UITypeTooltipStyle;

    bool IsA(int typeId) const override { return typeId == TypeId || UIStyle::IsA(typeId); }
    const char* GetTypeName() const override { return "TooltipStyle"; }
};
