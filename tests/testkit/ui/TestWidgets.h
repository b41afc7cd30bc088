// Concrete widgets for tests: a plain widget and a minimal container that routes the mouse to its children.
#pragma once

#include "ui/core/UIWidget.h"

#include <functional>
#include <vector>

namespace testkit {

// A widget that records what it is asked to draw and handle; its style and its answer to messages are set
// by the test.
class TestWidget : public UIWidget {
public:
    UIBaseObject* NewInstance() const override { return new TestWidget; }
    const char* GetTypeName() const override { return "TestWidget"; }
    UIWidgetStyle* GetWidgetStyle() const override { return style; }
    void Render(UICanvas& canvas) override;
    bool ProcessMessage(const UIMessage& message) override;

    UIWidgetStyle* style = nullptr; // not owned
    // When set, ProcessMessage answers this after the widget's own handling; otherwise the widget's answer.
    std::function<bool(TestWidget&, const UIMessage&)> onMessage;
    std::vector<UIMessage> received;
    int renders = 0;
    // The canvas alpha byte and colour at each Render.
    std::vector<UIColor> renderColors;
};

// Holds widget children by reference in front-to-back order, draws them with RenderChildren and routes
// mouse messages with DispatchMouseToChildren; a stand-in for pages in tests of the widget core.
class TestContainer : public TestWidget {
public:
    ~TestContainer() override;

    UIBaseObject* NewInstance() const override { return new TestContainer; }
    bool AddChild(UIBaseObject* child) override;
    bool RemoveChild(UIBaseObject* child) override;
    void GetChildren(UIObjectList& children) const override { children = m_children; }
    int GetChildCount() const override { return static_cast<int>(m_children.size()); }
    UIBaseObject* GetChild(std::string_view path) const override { return FindChildByPath(path, m_children); }
    void SetFocusChild(UIBaseObject* child) override;
    UIWidget* GetWidgetFromPoint(const UIPoint& point, bool requireInput) override;
    void Render(UICanvas& canvas) override;
    bool ProcessMessage(const UIMessage& message) override;

    UIWidget* pressedChild = nullptr;
    UIWidget* hoverChild = nullptr;
    UIWidget* focusChild = nullptr;
    bool lastChildWasHit = false;

private:
    UIObjectList m_children;
};

} // namespace testkit
