// Tree view nodes: counting, depth, and the row-numbering walker.
#include "ui/widgets/UITreeViewNode.h"

// Builds trees whose nodes append themselves to their parent, and numbers them with a pre-order
// walk over a stack. A node given a parent must come from new, as the parent will delete it. A
// walker is used by calling SkipStart once, before Next or Advance.
UITreeViewNode::UITreeViewNode(const UIString& text, UITreeViewNode* owner) : label(text), parent(owner)
{
    if (owner != nullptr)
        owner->children.emplace_back(this);
}

int32_t UITreeViewNode::CountDescendants() const
{
    int32_t count = 0;
    for (const auto& child : children)
        count += 1 + child->CountDescendants();
    return count;
}

int32_t UITreeViewNode::CountVisibleDescendants() const
{
    int32_t count = 0;
    for (const auto& child : children)
        count += 1 + (child->expanded ? child->CountVisibleDescendants() : 0);
    return count;
}

int32_t UITreeViewNode::GetDepth() const
{
    int32_t depth = 1;
    for (const UITreeViewNode* node = parent; node != nullptr; node = node->parent)
        ++depth;
    return depth;
}

UITreeViewIterator::UITreeViewIterator(UITreeViewNode* start, bool visibleOnly) : m_visibleOnly(visibleOnly)
{
    if (start != nullptr)
        m_stack.push_back(start);
}

UITreeViewNode* UITreeViewIterator::Next()
{
    if (m_stack.empty())
        return nullptr;
    UITreeViewNode* node = m_stack.back();
    m_stack.pop_back();
    m_row = m_nextRow++;
    if (!m_visibleOnly || node->expanded) {
        // Pushed in reverse so that the first child is popped first.
        for (auto child = node->children.rbegin(); child != node->children.rend(); ++child)
            m_stack.push_back(child->get());
    } else {
        // A node collapsed at row 0 over two descendants makes its next sibling row 3.
        m_nextRow += node->CountDescendants();
    }
    return node;
}

void UITreeViewIterator::SkipStart()
{
    // Next numbers the start node 0; stepping both counters back leaves -1 and 0.
    Next();
    --m_row;
    --m_nextRow;
}

UITreeViewNode* UITreeViewIterator::Advance(int32_t count)
{
    const int32_t start = m_row;
    UITreeViewNode* node = nullptr;
    for (int32_t i = 0; i < count; ++i)
        node = Next();
    // A walk that runs out falls short of the count, and one that skips hidden rows can exceed it.
    return m_row - start == count ? node : nullptr;
}
