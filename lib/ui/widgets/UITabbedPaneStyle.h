// The look of a tabbed pane: the button style of its tab buttons.
#pragma once

#include "ui/core/UIObjectRef.h"
#include "ui/widgets/UIButtonStyle.h"
#include "ui/widgets/UIWidgetStyle.h"

class UITabbedPaneStyle : public UIWidgetStyle {
public:
    static constexpr int TypeId = UITypeTabbedPaneStyle;

    bool IsA(int typeId) const override { return typeId == TypeId || UIWidgetStyle::IsA(typeId); }
    const char* GetTypeName() const override { return "TabbedPaneStyle"; }
    UIBaseObject* NewInstance() const override { return new UITabbedPaneStyle; }
    void GetPropertyNames(UIPropertyNameSet& names) const override;
    bool SetProperty(std::string_view name, const UIString& value) override;
    bool GetProperty(std::string_view name, UIString& value) const override;
    // The base's link, then the button style's.
    void Link() override;

    UIButtonStyle* GetButtonStyle() const { return m_buttonStyle.Get(); }
    void SetButtonStyle(UIButtonStyle* style) { m_buttonStyle.Set(style); }

private:
    UIObjectRef<UIButtonStyle> m_buttonStyle{this};
};
