// The namespace container: ordered children held by reference.
#include "ui/core/UINamespace.h"

#include <algorithm>

// Keeps an ordered list of non-widget children, index 0 being the front, and pairs each entry with
// a parent link and an Attach made in the namespace's name. Removal and destruction undo both,
// after the entry has left the list. Calls passed on to the children walk a temporary list, so a
// child that changes m_children meanwhile does not upset the loop.
UINamespace::~UINamespace()
{
    while (!m_children.empty()) {
        UIBaseObject* child = m_children.front();
        m_children.erase(m_children.begin());
        // The parent link is cleared first because Detach may destroy the child.
        child->SetParent(nullptr);
        child->Detach(this);
    }
}

bool UINamespace::IsA(int typeId) const
{
    return typeId == TypeId || UIBaseObject::IsA(typeId);
}

const char* UINamespace::GetTypeName() const
{
    return "Namespace";
}

UIBaseObject* UINamespace::NewInstance() const
{
    return new UINamespace;
}

void UINamespace::ResetLocalizedStrings()
{
    for (UIBaseObject* child : UIObjectList(m_children))
        child->ResetLocalizedStrings();
}

bool UINamespace::AddChild(UIBaseObject* child)
{
    // A refused child is left untouched: no entry, parent or Attach.
    if (child == nullptr || child->IsA(UITypeWidget))
        return false;
    m_children.push_back(child);
    child->SetParent(this);
    child->Attach(this);
    return true;
}

bool UINamespace::RemoveChild(UIBaseObject* child)
{
    const auto it = std::find(m_children.begin(), m_children.end(), child);
    // Null ends here too, since AddChild never stores it.
    if (it == m_children.end())
        return false;
    m_children.erase(it);
    child->SetParent(nullptr);
    child->Detach(this);
    return true;
}

UIBaseObject* UINamespace::GetChild(std::string_view path) const
{
    return FindChildByPath(path, m_children);
}

void UINamespace::GetChildren(UIObjectList& children) const
{
    // Replaces the caller's list; no Attach is made for the pointers handed out.
    children = m_children;
}

int UINamespace::GetChildCount() const
{
    return static_cast<int>(m_children.size());
}

void UINamespace::ClearTemplateCache()
{
    for (UIBaseObject* child : UIObjectList(m_children))
        child->ClearTemplateCache();
}

bool UINamespace::CanMoveChild(UIBaseObject* child, int direction) const
{
    const auto it = std::find(m_children.begin(), m_children.end(), child);
    if (child == nullptr || it == m_children.end())
        return false;
    const bool first = it == m_children.begin();
    const bool last = it + 1 == m_children.end();
    switch (direction) {
    case UIMoveTowardFront:
    case UIMoveToFront:
        return !first;
    case UIMoveTowardBack:
    case UIMoveToBack:
        return first || !last;
    default:
        return false;
    }
}

bool UINamespace::MoveChild(UIBaseObject* child, int direction)
{
    const auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it == m_children.end())
        return false;
    const size_t index = static_cast<size_t>(it - m_children.begin());
    const bool first = index == 0;
    const bool last = index + 1 == m_children.size();
    switch (direction) {
    case UIMoveTowardFront:
        if (first)
            return false;
        // Trades places with one neighbour: c in [a, b, c] gives [a, c, b].
        std::swap(m_children[index - 1], m_children[index]);
        return true;
    case UIMoveTowardBack:
        if (!last)
            std::swap(m_children[index], m_children[index + 1]);
        return true;
    case UIMoveToFront:
        if (first)
            return false;
        // The children that stood before it each shift one place back, keeping their order: c in
        // [a, b, c] gives [c, a, b].
        std::rotate(m_children.begin(), it, it + 1);
        return true;
    case UIMoveToBack:
        if (last)
            return false;
        // The reverse rotation: a in [a, b, c] gives [b, c, a].
        std::rotate(it, it + 1, m_children.end());
        return true;
    default:
        return false;
    }
}

void UINamespace::Link()
{
    // The namespace does its own linking before its children do theirs.
    UIBaseObject::Link();
    for (UIBaseObject* child : UIObjectList(m_children))
        child->Link();
}

UIBaseObject* UINamespace::GetChildAt(int index) const
{
    // With three children, 0 to 2 are valid; -1 and 3 give null.
    if (index < 0 || static_cast<size_t>(index) >= m_children.size())
        return nullptr;
    return m_children[static_cast<size_t>(index)];
}
