// A page of menu-item buttons built from a data source, stacked in one column as wide as the widest label;
// choosing an item reports it to the menu's callbacks.
#pragma once

#include "ui/core/UIObjectRef.h"
#include "ui/widgets/UIItemMenu.h"
#include "ui/widgets/UIPopupMenuStyle.h"

#include <string_view>

class UIPopupMenu : public UIItemMenu {
public:
    static constexpr int TypeId = UITypePopupMenu;

    UIPopupMenu() = default;
    ~UIPopupMenu() override;

    bool IsA(int typeId) const override { return typeId == TypeId || UIItemMenu::IsA(typeId); }
    const char* GetTypeName() const override { return "PopupMenu"; }
    UIBaseObject* NewInstance() const override { return new UIPopupMenu; }
    void GetPropertyNames(UIPropertyNameSet& names) const override;
    bool SetProperty(std::string_view name, const UIString& value) override;
    bool GetProperty(std::string_view name, UIString& value) const override;
    UIWidgetStyle* GetWidgetStyle() const override { return m_style.Get(); }

    // An item button was chosen: remembers it and tells the menu's callbacks.
    void OnButtonPressed(UIWidget* widget) override;

    void SetStyle(UIPopupMenuStyle* style);
    UIPopupMenuStyle* GetStyle() const { return m_style.Get(); }
    // Creates a data source named "DefaultDataSource" first when there is none.
    void AddItem(std::string_view name, std::string_view text);
    void ClearItems();
    void SetMinimumItemWidth(int32_t width);
    int GetLastSelectedIndex() const { return m_lastSelectedIndex; }

    // Items only with a style that has a button style.
    void Rebuild() override;
    void Layout();

private:
    UIObjectRef<UIPopupMenuStyle> m_style{this};
    int32_t m_minimumItemWidth = 0;
    int32_t m_lastSelectedIndex = 0;
};
