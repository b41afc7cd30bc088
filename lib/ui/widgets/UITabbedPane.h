// A row of tab buttons generated from a data source; the active tab's button is disabled and, on a target
// page, only the widget the tab names is shown and enabled.
#pragma once

#include "ui/core/UIDataSource.h"
#include "ui/core/UIObjectRef.h"
#include "ui/core/UIPage.h"
#include "ui/widgets/UITabbedPaneStyle.h"

class UITabbedPane : public UIPage, public UIEventCallback, public UINotification {
public:
    static constexpr int TypeId = UITypeTabbedPane;

    UITabbedPane() = default;
    ~UITabbedPane() override;

    bool IsA(int typeId) const override { return typeId == TypeId || UIPage::IsA(typeId); }
    const char* GetTypeName() const override { return "TabbedPane"; }
    UIBaseObject* NewInstance() const override { return new UITabbedPane; }
    void GetPropertyNames(UIPropertyNameSet& names) const override;
    bool SetProperty(std::string_view name, const UIString& value) override;
    bool GetProperty(std::string_view name, UIString& value) const override;
    // The page's link, the style's, then the buttons are built again and the target page shows the active
    // tab (the target page may have been named after the active tab was set).
    void Link() override;
    // Lays the tabs out again at the new height.
    void SetSize(const UIPoint& size) override;
    // Disabled and input-less children are still hit, so the active tab's button takes its own clicks.
    UIWidget* GetWidgetFromPoint(const UIPoint& point, bool requireInput) override;
    UIWidgetStyle* GetWidgetStyle() const override { return m_style.Get(); }

    // UIEventCallback, registered on every tab button: a press activates that tab; messages are passed on
    // to the pane's own callbacks.
    bool OnMessage(UIWidget* widget, const UIMessage& message) override;
    void OnButtonPressed(UIWidget* widget) override;
    // UINotification: items added, removed or changed rebuild the buttons.
    void Notify(UINotificationServer* server, UIBaseObject* argument, int code) override;

    void RebuildTabs();
    void LayoutTabs();
    // Limited from above to the last tab; -1 (or less) shows no tab.
    void SetActiveTab(int index);
    int GetActiveTab() const { return m_activeTab; }
    void SetStyle(UITabbedPaneStyle* style);
    // Also makes the first tab active.
    void SetDataSource(UIDataSource* source);
    void SetTargetPage(UIPage* page) { m_targetPage.Set(page); }
    UITabbedPaneStyle* GetStyle() const { return m_style.Get(); }
    UIDataSource* GetDataSource() const { return m_dataSource.Get(); }
    UIPage* GetTargetPage() const { return m_targetPage.Get(); }
    int GetTabCount() const;
    UIData* GetTabData(int index) const;
    bool GetTabName(int index, std::string& name) const;

private:
    UIObjectList ButtonChildren() const;
    void RemoveButtons();
    // Enables the buttons and shows the target, for the stored active tab.
    void ShowActiveTab();
    // ShowActiveTab, then fires the change.
    void ApplyActiveTab();

    UIObjectRef<UITabbedPaneStyle> m_style{this};
    int m_activeTab = -1;
    UIObjectRef<UIDataSource> m_dataSource{this};
    UIObjectRef<UIPage> m_targetPage{this};
    bool m_forwarding = false;
    // Set while a new item gets its default name and target.
    bool m_fillingDefaults = false;
};
