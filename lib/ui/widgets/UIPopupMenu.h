// A page of menu-item buttons built from a data source, stacked in one column as wide as the widest label;
// choosing an item reports it to the menu's callbacks.
#pragma once

#include "ui/core/UIDataSource.h"
#include "ui/core/UIObjectRef.h"
#include "ui/core/UIPage.h"
#include "ui/widgets/UIPopupMenuStyle.h"

#include <string>
#include <string_view>

class UIButton;

class UIPopupMenu : public UIPage, public UIEventCallback, public UINotification {
public:
    static constexpr int TypeId = UITypePopupMenu;

    UIPopupMenu() = default;
    ~UIPopupMenu() override;

    bool IsA(int typeId) const override { return typeId == TypeId || UIPage::IsA(typeId); }
    const char* GetTypeName() const override { return "PopupMenu"; }
    UIBaseObject* NewInstance() const override { return new UIPopupMenu; }
    void GetPropertyNames(UIPropertyNameSet& names) const override;
    bool SetProperty(std::string_view name, const UIString& value) override;
    bool GetProperty(std::string_view name, UIString& value) const override;
    // The page's link, then the items are built again.
    void Link() override;
    UIWidgetStyle* GetWidgetStyle() const override { return m_style.Get(); }

    // An item button was chosen: remembers it and tells the menu's callbacks.
    void OnButtonPressed(UIWidget* widget) override;
    // Items added, removed or changed rebuild the menu; a re-sort does not.
    void Notify(UINotificationServer* server, UIBaseObject* argument, int code) override;

    void SetDataSource(UIDataSource* source);
    void SetStyle(UIPopupMenuStyle* style);
    UIDataSource* GetDataSource() const { return m_dataSource.Get(); }
    UIPopupMenuStyle* GetStyle() const { return m_style.Get(); }
    // Creates a data source named "DefaultDataSource" first when there is none.
    void AddItem(std::string_view name, std::string_view text);
    void ClearItems();
    int GetItemCount() const;
    // The n-th button child, or null.
    UIButton* GetItem(int index) const;
    // The button's position among the button children; -1 when it is not one.
    int IndexOfItem(const UIWidget* button) const;
    void SetMinimumItemWidth(int32_t width);
    const std::string& GetLastSelectedName() const { return m_lastSelectedName; }
    int GetLastSelectedIndex() const { return m_lastSelectedIndex; }

    void Rebuild();
    void Layout();

    // Makes the widget exactly this size through its limits (also used by the radial menu).
    static void FixSize(UIWidget& widget, const UIPoint& size);
    // A menu-item button of a data item: named after it, labelled with its "Text" ("UNNAMED" without one),
    // enabled by its "Enabled" (true without one), never cloned, with the callback registered.
    static UIButton* MakeItemButton(const UIBaseObject& item, UIEventCallback* callback,
                                    UIButtonStyle* style);

private:
    UIObjectList ButtonChildren() const;

    UIObjectRef<UIPopupMenuStyle> m_style{this};
    UIObjectRef<UIDataSource> m_dataSource{this};
    std::string m_lastSelectedName;
    int32_t m_minimumItemWidth = 0;
    int32_t m_lastSelectedIndex = 0;
};
