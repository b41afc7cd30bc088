// The look of popup menus: the button style of the items and their height.
#pragma once

#include "ui/core/UIObjectRef.h"
#include "ui/widgets/UIButtonStyle.h"
#include "ui/widgets/UIWidgetStyle.h"

#include <cstdint>

// Holds what a popup menu needs to build its rows: a reference to the button style and the row
// height. The menu reads the button style when it rebuilds and the height when it lays out, and
// without a button style it makes no buttons. Setting the height just stores the number, so a menu
// that is already laid out keeps its rows until its next layout.
class UIPopupMenuStyle : public UIWidgetStyle {
public:
    static constexpr int TypeId = UITypePopupMenuStyle;

    bool IsA(int typeId) const override { return typeId == TypeId || UIWidgetStyle::IsA(typeId); }
    const char* GetTypeName() const override { return "PopupMenuStyle"; }
    UIBaseObject* NewInstance() const override { return new UIPopupMenuStyle; }
    void GetPropertyNames(UIPropertyNameSet& names) const override;
    bool SetProperty(std::string_view name, const UIString& value) override;
    bool GetProperty(std::string_view name, UIString& value) const override;
    // The base's link, then the button style's.
    void Link() override;

    UIButtonStyle* GetButtonStyle() const { return m_buttonStyle.Get(); }
    void SetButtonStyle(UIButtonStyle* style) { m_buttonStyle.Set(style); }
    int32_t GetItemHeight() const { return m_itemHeight; }
    void SetItemHeight(int32_t height) { m_itemHeight = height; }

private:
    UIObjectRef<UIButtonStyle> m_buttonStyle{this};
    int32_t m_itemHeight = 16;
};
