// Data source containers: the child list, its moves and the relay of child changes.
#include "ui/core/UIDataSourceContainer.h"

#include <algorithm>

// Groups data sources and nested containers into a tree whose changes travel upward: each
// container listens to its children and passes on what they report. Adopt and Release pair the
// reference, parent and listener roles, and each insertion goes through Adopt before the child
// enters m_children. Insertions first check that the child does not already contain this
// container, because relaying and the recursive walks count on a tree without loops.
UIDataSourceContainer::~UIDataSourceContainer()
{
    std::vector<UIDataSourceBase*> children;
    children.swap(m_children);
    for (UIDataSourceBase* child : children)
        Release(child);
}

bool UIDataSourceContainer::SetProperty(std::string_view name, const UIString& value)
{
    if (UIBaseObject::SetProperty(name, value))
        NotifyListeners(UIDataChanged, this);
    return false;
}

void UIDataSourceContainer::ResetLocalizedStrings()
{
    // The loop runs over a copy because the children's notifications reach this container's
    // listeners, which may change m_children.
    const std::vector<UIDataSourceBase*> children = m_children;
    for (UIDataSourceBase* child : children)
        child->ResetLocalizedStrings();
}

// Searches downward from the object for this container; a plain data source ends a branch. If
// outer holds inner, inner.AddChild(outer) finds inner among outer's children and is refused. The
// object must not be null, so callers test that first.
bool UIDataSourceContainer::WouldMakeCycle(const UIBaseObject* object) const
{
    if (object == this)
        return true;
    if (!object->IsA(UITypeDataSourceContainer))
        return false;
    for (const UIDataSourceBase* child : static_cast<const UIDataSourceContainer*>(object)->m_children) {
        if (WouldMakeCycle(child))
            return true;
    }
    return false;
}

void UIDataSourceContainer::Adopt(UIDataSourceBase* child)
{
    child->Attach(static_cast<UIBaseObject*>(this));
    child->SetParent(this);
    child->Attach(static_cast<UINotification*>(this));
}

void UIDataSourceContainer::Release(UIDataSourceBase* child)
{
    // Undone in this order so that the child reports nothing more here, and the reference, whose
    // loss may destroy it, goes last.
    child->Detach(static_cast<UINotification*>(this));
    child->SetParent(nullptr);
    child->Detach(static_cast<UIBaseObject*>(this));
}

std::vector<UIDataSourceBase*>::const_iterator UIDataSourceContainer::Find(const UIBaseObject* child) const
{
    return std::find(m_children.begin(), m_children.end(), child);
}

bool UIDataSourceContainer::AddChild(UIBaseObject* child)
{
    // The null test has to come first, as the later ones call through the pointer, and the type
    // test is what permits the cast below.
    if (child == nullptr || !child->IsA(UITypeDataSourceBase) || Find(child) != m_children.end() ||
        WouldMakeCycle(child))
        return false;
    auto* source = static_cast<UIDataSourceBase*>(child);
    Adopt(source);
    m_children.push_back(source);
    NotifyListeners(UIDataItemAdded, source);
    return true;
}

bool UIDataSourceContainer::RemoveChild(UIBaseObject* child)
{
    if (child == nullptr || !child->IsA(UITypeDataSourceBase) || child->GetParent() != this)
        return false;
    auto* source = static_cast<UIDataSourceBase*>(child);
    m_children.erase(std::remove(m_children.begin(), m_children.end(), source), m_children.end());
    // The steps of Release are written out here so that code 2 can go between them: the child has
    // left the list and is no longer listened to, but still has its parent and its reference.
    source->Detach(static_cast<UINotification*>(this));
    NotifyListeners(UIDataItemRemoved, source);
    source->SetParent(nullptr);
    source->Detach(static_cast<UIBaseObject*>(this));
    return true;
}

UIBaseObject* UIDataSourceContainer::GetChild(std::string_view name) const
{
    for (UIDataSourceBase* child : m_children) {
        if (child->IsNamed(name))
            return child;
    }
    return nullptr;
}

void UIDataSourceContainer::GetChildren(UIObjectList& children) const
{
    children.assign(m_children.begin(), m_children.end());
}

bool UIDataSourceContainer::CanMoveChild(UIBaseObject* child, int direction) const
{
    const auto it = Find(child);
    if (child == nullptr || it == m_children.end())
        return false;
    switch (direction) {
    case UIMoveTowardFront:
    case UIMoveToFront:
        return it != m_children.begin();
    case UIMoveTowardBack:
    case UIMoveToBack:
        return it + 1 != m_children.end();
    default:
        return false;
    }
}

bool UIDataSourceContainer::MoveChild(UIBaseObject* child, int direction)
{
    if (!CanMoveChild(child, direction))
        return false;
    // Find gives a const iterator, while swapping and rotating need a mutable one, so the place is
    // carried over as an index. CanMoveChild has already ensured that a neighbour exists on the
    // side the child moves to.
    const auto position = static_cast<size_t>(Find(child) - m_children.begin());
    const auto it = m_children.begin() + static_cast<std::ptrdiff_t>(position);
    switch (direction) {
    case UIMoveTowardFront:
        std::iter_swap(it, it - 1);
        break;
    case UIMoveToFront:
        std::rotate(m_children.begin(), it, it + 1);
        break;
    case UIMoveTowardBack:
        std::iter_swap(it, it + 1);
        break;
    default:
        std::rotate(it, it + 1, m_children.end());
        break;
    }
    NotifyListeners(UIDataChanged, this);
    return true;
}

void UIDataSourceContainer::Clear()
{
    // Emptied by the swap first, so the container already counts no children while they are
    // released. Listeners get the single code 0 below and no code 2 per child.
    std::vector<UIDataSourceBase*> children;
    children.swap(m_children);
    for (UIDataSourceBase* child : children)
        Release(child);
    NotifyListeners(UIDataChanged, this);
}

UIDataSourceBase* UIDataSourceContainer::GetDataSourceAt(int index) const
{
    return static_cast<unsigned>(index) < m_children.size() ? m_children[static_cast<unsigned>(index)]
                                                            : nullptr;
}

void UIDataSourceContainer::InsertDataSourceAt(UIDataSourceBase* child, int index)
{
    // A listed child has this container as its parent, so the parent test also keeps out
    // duplicates.
    if (child == nullptr || index < 0 || child->GetParent() != nullptr || WouldMakeCycle(child))
        return;
    Adopt(child);
    const size_t at =
        static_cast<size_t>(index) < m_children.size() ? static_cast<size_t>(index) : m_children.size();
    m_children.insert(m_children.begin() + static_cast<std::ptrdiff_t>(at), child);
    NotifyListeners(UIDataItemAdded, child);
}
