// The test widgets.
#include "testkit/ui/TestWidgets.h"

#include "ui/core/UICanvas.h"

#include <algorithm>

namespace testkit {

// Widgets that log what reaches them while keeping the real base behaviour. TestWidget notes
// renders and messages; TestContainer adds an owned child list with focus, hit testing and mouse
// dispatch. Messages are logged first, then handled, and an onMessage hook has the last word on
// the result.
void TestWidget::Render(UICanvas& canvas)
{
    ++renders;
    const UICanvasState& state = canvas.GetState();
    renderColors.push_back({state.colorR, state.colorG, state.colorB, state.colorA});
}

bool TestWidget::ProcessMessage(const UIMessage& message)
{
    received.push_back(message);
    // The base runs even when onMessage is set; the hook replaces only the returned value.
    const bool handled = UIWidget::ProcessMessage(message);
    return onMessage ? onMessage(*this, message) : handled;
}

TestContainer::~TestContainer()
{
    // The container's hold on the pressed and hovered widgets is given up before the children go.
    for (UIWidget** held : {&pressedChild, &hoverChild}) {
        if (*held != nullptr)
            (*held)->Detach(this);
        *held = nullptr;
    }
    // RemoveChild erases from m_children, which would break an iterator loop; taking the front
    // each time ends when the list is empty.
    while (!m_children.empty())
        RemoveChild(m_children.front());
}

bool TestContainer::AddChild(UIBaseObject* child)
{
    // Only widgets get in, which is what makes the static_cast in GetWidgetFromPoint valid.
    if (child == nullptr || !child->IsA(UITypeWidget))
        return false;
    m_children.push_back(child);
    child->SetParent(this);
    child->Attach(this);
    return true;
}

bool TestContainer::RemoveChild(UIBaseObject* child)
{
    const auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it == m_children.end())
        return false;
    // Called while the child is still in the list, so the index is its current position.
    OnDispatchChildRemoved(static_cast<size_t>(it - m_children.begin()));
    m_children.erase(it);
    if (focusChild == child)
        focusChild = nullptr;
    child->SetParent(nullptr);
    // Comes last because it gives up the hold taken in AddChild, and the child may not outlive it.
    child->Detach(this);
    return true;
}

void TestContainer::SetFocusChild(UIBaseObject* child)
{
    if (focusChild != nullptr)
        focusChild->SetFocused(false);
    // Null or a non-widget simply leaves nothing focused.
    focusChild = child != nullptr && child->IsA(UITypeWidget) ? static_cast<UIWidget*>(child) : nullptr;
    if (focusChild != nullptr)
        focusChild->SetFocused(true);
}

UIWidget* TestContainer::GetWidgetFromPoint(const UIPoint& point, bool requireInput)
{
    // A point outside the container finds nothing, even where a child sticks out. Inside, the
    // first child added wins where children overlap.
    if (UIWidget::GetWidgetFromPoint(point, requireInput) == nullptr)
        return nullptr;
    for (UIBaseObject* object : m_children) {
        UIWidget* child = static_cast<UIWidget*>(object);
        if (!child->IsVisible())
            continue;
        // Point (50,40) with scroll (0,10) and a child at (20,30) becomes (30,20) in the child.
        const UIPoint local = point + GetScrollLocation() - child->GetLocation();
        if (UIWidget* hit = child->GetWidgetFromPoint(local, requireInput))
            return hit;
    }
    return this;
}

void TestContainer::Render(UICanvas& canvas)
{
    TestWidget::Render(canvas);
    RenderChildren(canvas, m_children);
}

bool TestContainer::ProcessMessage(const UIMessage& message)
{
    received.push_back(message);
    // Types in this range go to the children first. If they take the message, neither the base
    // handling nor onMessage sees it, though it is already in received.
    if (message.type >= 6 && message.type <= 22) {
        lastChildWasHit = false;
        if (DispatchMouseToChildren(message, m_children, pressedChild, hoverChild, focusChild,
                                    lastChildWasHit))
            return true;
    }
    // Calls UIWidget directly, as TestWidget's version would log the message a second time.
    const bool handled = UIWidget::ProcessMessage(message);
    return onMessage ? onMessage(*this, message) : handled;
}

} // namespace testkit
