// A light container of pages that shows one of them, the active tab, and swallows all input.
#pragma once

#include "ui/core/UIObjectRef.h"
#include "ui/core/UIWidget.h"
#include "ui/widgets/UITabSetStyle.h"

class UIPage;

class UITabSet : public UIWidget {
public:
    static constexpr int TypeId = UITypeTabSet;

    UITabSet() = default;
    // Releases the style, the template, the tabs and the active tab.
    ~UITabSet() override;

    bool IsA(int typeId) const override { return typeId == TypeId || UIWidget::IsA(typeId); }
    const char* GetTypeName() const override { return "UITabSet"; }
    UIBaseObject* NewInstance() const override { return new UITabSet; }
    void GetPropertyNames(UIPropertyNameSet& names) const override;
    // "Style" and "Template" replace their reference when the path resolves (or is empty), and are kept as
    // text by the widget in every case.
    bool SetProperty(std::string_view name, const UIString& value) override;
    bool GetProperty(std::string_view name, UIString& value) const override;
    // Pages only, appended to the tabs; their parent is not changed and the active tab stays.
    bool AddChild(UIBaseObject* child) override;
    // The first remaining tab becomes active when the active one goes.
    bool RemoveChild(UIBaseObject* child) override;
    // Makes one of the tabs the active tab; anything else is ignored.
    void SetFocusChild(UIBaseObject* child) override;
    UIBaseObject* GetChild(std::string_view path) const override { return FindChildByPath(path, m_tabs); }
    void GetChildren(UIObjectList& children) const override { children = m_tabs; }
    int GetChildCount() const override { return static_cast<int>(m_tabs.size()); }
    bool CanMoveChild(UIBaseObject* child, int direction) const override;
    bool MoveChild(UIBaseObject* child, int direction) override;
    // Links the tab set itself, then every tab.
    void Link() override;
    // Takes every message and does nothing with it.
    bool ProcessMessage(const UIMessage&) override { return true; }
    UIWidgetStyle* GetWidgetStyle() const override { return m_style.Get(); }
    // Draws only the active tab, and only with a style.
    void Render(UICanvas& canvas) override;
    virtual UITabSet* GetTabSet() { return this; }

    void SetStyle(UITabSetStyle* style) { m_style.Set(style); }
    UITabSetStyle* GetStyle() const { return m_style.Get(); }
    UIPage* GetActiveTab() const { return m_activeTab; }

private:
    void SetActiveTab(UIPage* tab);

    UIObjectRef<UITabSetStyle> m_style{this};
    // Kept for the owner's use; the tab set itself does not read it.
    UIObjectRef<UIBaseObject> m_template{this, UITypeTemplate};
    // Each tab and the active tab are held by a counted reference, so a tab cannot go away while listed.
    UIObjectList m_tabs;
    UIPage* m_activeTab = nullptr;
};
