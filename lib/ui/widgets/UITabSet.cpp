// The tab set: its list of pages, the active tab and drawing it.
#include "ui/widgets/UITabSet.h"

#include "ui/core/UICanvas.h"
#include "ui/core/UIPage.h"

#include <algorithm>

// Keeps an ordered list of distinct pages and one active page, and draws only the active one. The
// list and the active pointer each hold their own reference, so a page that is both is attached
// twice and must be detached twice. Changes to the active page go through SetActiveTab, which
// keeps that second reference balanced, while AddChild, RemoveChild and the destructor balance the
// first.
UITabSet::~UITabSet()
{
    SetActiveTab(nullptr);
    for (UIBaseObject* tab : m_tabs)
        tab->Detach(this);
    m_tabs.clear();
}

void UITabSet::GetPropertyNames(UIPropertyNameSet& names) const
{
    names.insert({"Style", "Template"});
    UIWidget::GetPropertyNames(names);
}

bool UITabSet::SetProperty(std::string_view name, const UIString& value)
{
    if (AsciiEqualsNoCase(name, "Style")) {
        const bool stored = m_style.SetFromText(value);
        // The widget's call stands first so that it runs even when the reference was already
        // stored; the other order would skip it.
        return UIWidget::SetProperty(name, value) || stored;
    }
    if (AsciiEqualsNoCase(name, "Template")) {
        const bool stored = m_template.SetFromText(value);
        return UIWidget::SetProperty(name, value) || stored;
    }
    return UIWidget::SetProperty(name, value);
}

bool UITabSet::GetProperty(std::string_view name, UIString& value) const
{
    if (AsciiEqualsNoCase(name, "Style"))
        return m_style.Format(value) || UIWidget::GetProperty(name, value);
    if (AsciiEqualsNoCase(name, "Template"))
        return m_template.Format(value) || UIWidget::GetProperty(name, value);
    return UIWidget::GetProperty(name, value);
}

void UITabSet::SetActiveTab(UIPage* tab)
{
    if (tab == m_activeTab)
        return;
    // The new page is held before the old one is let go, so whatever that release sets off cannot
    // destroy the new page.
    if (tab != nullptr)
        tab->Attach(this);
    if (m_activeTab != nullptr)
        m_activeTab->Detach(this);
    m_activeTab = tab;
}

bool UITabSet::AddChild(UIBaseObject* child)
{
    // Refusing duplicates keeps one entry and one list reference per page, which the single search
    // in the other methods relies on.
    if (child == nullptr || !child->IsA(UITypePage) ||
        std::find(m_tabs.begin(), m_tabs.end(), child) != m_tabs.end())
        return false;
    child->Attach(this);
    m_tabs.push_back(child);
    return true;
}

bool UITabSet::RemoveChild(UIBaseObject* child)
{
    const auto it = std::find(m_tabs.begin(), m_tabs.end(), child);
    if (child == nullptr || it == m_tabs.end())
        return false;
    // The entry is erased before a successor is chosen, so front() is a remaining page: with A, B
    // and C and A active, B takes over.
    m_tabs.erase(it);
    if (child == m_activeTab)
        SetActiveTab(m_tabs.empty() ? nullptr : static_cast<UIPage*>(m_tabs.front()));
    // The list's own reference is given up last, since the child may not outlive it.
    child->Detach(this);
    return true;
}

void UITabSet::SetFocusChild(UIBaseObject* child)
{
    if (std::find(m_tabs.begin(), m_tabs.end(), child) == m_tabs.end())
        return;
    SetActiveTab(static_cast<UIPage*>(child));
}

bool UITabSet::CanMoveChild(UIBaseObject* child, int direction) const
{
    const auto it = std::find(m_tabs.begin(), m_tabs.end(), child);
    if (child == nullptr || it == m_tabs.end())
        return false;
    switch (direction) {
    case UIMoveTowardFront:
    case UIMoveToFront:
        return it != m_tabs.begin();
    case UIMoveTowardBack:
    case UIMoveToBack:
        return it + 1 != m_tabs.end();
    default:
        return false;
    }
}

bool UITabSet::MoveChild(UIBaseObject* child, int direction)
{
    if (!CanMoveChild(child, direction))
        return false;
    const auto from = static_cast<size_t>(std::find(m_tabs.begin(), m_tabs.end(), child) - m_tabs.begin());
    // The last index is the target for moving to the back. CanMoveChild has already ruled out
    // steps past either end.
    size_t to = m_tabs.size() - 1;
    if (direction == UIMoveTowardFront)
        to = from - 1;
    else if (direction == UIMoveTowardBack)
        to = from + 1;
    else if (direction == UIMoveToFront)
        to = 0;
    m_tabs.erase(m_tabs.begin() + static_cast<std::ptrdiff_t>(from));
    // The target is an index in the shortened list: moving A toward the back in A, B, C leaves B,
    // C, and inserting at 1 gives B, A, C. The references stay untouched.
    m_tabs.insert(m_tabs.begin() + static_cast<std::ptrdiff_t>(to), child);
    return true;
}

void UITabSet::Link()
{
    UIWidget::Link();
    // The loop runs over a copy, so a page whose Link changes the tab list does not invalidate it.
    for (UIBaseObject* tab : UIObjectList(m_tabs))
        tab->Link();
}

void UITabSet::Render(UICanvas& canvas)
{
    if (!m_style || m_activeTab == nullptr)
        return;
    canvas.PushState();
    RenderChildren(canvas, UIObjectList{m_activeTab});
    canvas.PopState();
}
