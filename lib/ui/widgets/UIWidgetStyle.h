// The base of the styles that belong to one widget class; a widget takes sounds, event scripts and event
// effectors from it when it has none of its own (read by name through GetProperty).
#pragma once

#include "ui/widgets/UIStyle.h"

class UIWidgetStyle : public UIStyle {
public:
    static constexpr int TypeId = UITypeWidgetStyle;

    bool IsA(int typeId) const override { return typeId == TypeId || UIStyle::IsA(typeId); }
};
