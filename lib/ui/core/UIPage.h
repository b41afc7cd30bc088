// The widget container: ordered children, focus order and keyboard routing, pressed and hover children,
// hit testing, drawing back to front, packing.
#pragma once

#include "ui/core/UIWidget.h"

#include <vector>

class UIButton;

class UIPage : public UIWidget {
public:
    static constexpr int TypeId = UITypePage;

    UIPage() = default;
    // Releases every child (parent cleared first), the focus, pressed and hover children.
    ~UIPage() override;

    // UIBaseObject
    bool IsA(int typeId) const override { return typeId == TypeId || UIWidget::IsA(typeId); }
    const char* GetTypeName() const override { return "Page"; }
    UIBaseObject* NewInstance() const override { return new UIPage; }
    void GetPropertyNames(UIPropertyNameSet& names) const override;
    // "ClipToPage", the write-only action "Pack", and "child.Property" forwarded to the first child of that
    // name; everything else is a widget property.
    bool SetProperty(std::string_view name, const UIString& value) override;
    bool GetProperty(std::string_view name, UIString& value) const override;
    void ResetLocalizedStrings() override;
    bool AddChild(UIBaseObject* child) override;
    bool RemoveChild(UIBaseObject* child) override;
    void SetFocusChild(UIBaseObject* child) override;
    UIBaseObject* GetChild(std::string_view path) const override { return FindChildByPath(path, m_children); }
    void GetChildren(UIObjectList& children) const override { children = m_children; }
    int GetChildCount() const override { return static_cast<int>(m_children.size()); }
    void ClearTemplateCache() override;
    bool CanMoveChild(UIBaseObject* child, int direction) const override;
    bool MoveChild(UIBaseObject* child, int direction) override;
    void Link() override;

    // UIWidget
    void SetScrollExtent(const UIPoint& extent) override;
    UIWidget* GetWidgetFromPoint(const UIPoint& point, bool requireInput) override;
    bool CanFocus() const override;
    void SetFocused(bool on) override;
    void SetHover(bool on) override;
    UIWidget* GetFocusedWidget() override;
    bool ProcessMessage(const UIMessage& message) override;
    UIWidgetStyle* GetWidgetStyle() const override { return nullptr; }
    void Render(UICanvas& canvas) override;

    // Inserted next to the reference child (at the end when it is not a child); the focus order gets a new
    // widget at its end.
    virtual bool InsertChildBefore(UIBaseObject* child, UIBaseObject* reference);
    virtual bool InsertChildAfter(UIBaseObject* child, UIBaseObject* reference);
    // Sizes then places every widget child by its packing rules, child pages packing themselves in turn.
    virtual void Pack();
    virtual void RemoveAllChildren();

    void SetNeedsPack(bool on) { m_needsPack = on; }
    bool NeedsPack() const { return m_needsPack; }
    bool GetClipToPage() const { return m_clipToPage; }
    void SetClipToPage(bool on) { m_clipToPage = on; }

    UIWidget* GetFocusChild() const { return m_focusChild; }
    UIWidget* GetPressedChild() const { return m_pressedChild; }
    UIWidget* GetHoverChild() const { return m_hoverChild; }
    // The widget that gets mouse messages until a button goes up; it may lie deeper than a direct child.
    void SetPressedChild(UIWidget* widget);
    // Sends the pressed child a mouse leave unless it is under the point, then releases it; child pages do
    // the same with the point in their coordinates.
    void ReleasePressedOutside(const UIPoint& point);
    // Recomputes hover under the point (page coordinates).
    void UpdateHover(const UIPoint& point);
    // Shown in front of every child without becoming a child: no parent, no focus order.
    void PushChildFront(UIWidget* widget);
    void GetWidgetChildren(UIObjectList& widgets) const;
    // Whether the object is in the child list (pushed widgets included).
    bool HasChild(const UIBaseObject* object) const;
    // Appends the children of that type (IsA), in order.
    void GetChildrenOfType(int typeId, UIObjectList& children) const;
    void PackChild(UIWidget* widget);
    const std::vector<UIWidget*>& GetFocusOrder() const { return m_focusOrder; }

    // Focus searches through the focus order; null when nothing can take the focus (no wrap-around).
    UIWidget* FindNextFocusable(UIWidget* after) const;
    UIWidget* FindPreviousFocusable(UIWidget* before) const;
    // Tab and Shift+Tab: on to the next focusable widget, into the parent page at the end of a nested page,
    // round to the start at the root.
    void MoveFocus(const UIMessage& message);
    // The visible, enabled, input-taking button marked default (cancel), looking into the focused page first
    // when descend is set, then the page's own children, then its child pages.
    UIButton* FindDefaultButton(bool descend) const;
    UIButton* FindCancelButton(bool descend) const;

private:
    bool InsertChildAt(UIBaseObject* child, size_t index);
    UIButton* FindButton(bool descend, bool cancel) const;
    bool ProcessKeyboard(const UIMessage& message);
    bool ProcessMouse(const UIMessage& message);
    void ReleaseHeld(UIWidget*& held);
    void PackIfNeeded();

    UIObjectList m_children;
    std::vector<UIWidget*> m_focusOrder;
    UIWidget* m_focusChild = nullptr;
    UIWidget* m_pressedChild = nullptr;
    UIWidget* m_hoverChild = nullptr;
    bool m_clipToPage = false;
    bool m_needsPack = false;
};
