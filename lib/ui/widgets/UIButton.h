// The push button as pages and the manager see it: the default and cancel marks and the press.
#pragma once

#include "ui/core/UIWidget.h"

class UIButton : public UIWidget {
public:
    static constexpr int TypeId = UITypeButton;

    bool IsA(int typeId) const override { return typeId == TypeId || UIWidget::IsA(typeId); }
    const char* GetTypeName() const override { return "Button"; }

    // "IsDefaultButton": Enter on the page presses it.
    virtual bool IsDefaultButton() const = 0;
    // "IsCancelButton": Escape on the page presses it.
    virtual bool IsCancelButton() const = 0;
    // The user's press: fires the button's press event when it is enabled.
    virtual void Press() = 0;
};
