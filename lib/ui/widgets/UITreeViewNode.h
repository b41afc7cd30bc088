// The nodes a tree view builds from its container, and the walker that numbers them as rows.
#pragma once

#include "ui/core/UIString.h"

#include <cstdint>
#include <memory>
#include <vector>

class UITreeViewNode {
public:
    // A node made with a parent is appended to the parent's children, which own it.
    UITreeViewNode(const UIString& label, UITreeViewNode* parent);
    UITreeViewNode(const UITreeViewNode&) = delete;
    UITreeViewNode& operator=(const UITreeViewNode&) = delete;

    // Every node below this one.
    int32_t CountDescendants() const;
    // The children, and the visible descendants of each expanded child.
    int32_t CountVisibleDescendants() const;
    // 1 for a node without parent.
    int32_t GetDepth() const;

    UIString label;
    bool expanded = false;
    bool underline = false;
    UITreeViewNode* parent;
    std::vector<std::unique_ptr<UITreeViewNode>> children;
};

// Walks a tree in pre-order, numbering each node by its position among all nodes, hidden ones included.
// A visible-only walker does not enter collapsed nodes but still counts their descendants, so that the rows
// after them keep their numbers.
class UITreeViewIterator {
public:
    UITreeViewIterator(UITreeViewNode* start, bool visibleOnly);

    // The next node, or null at the end.
    UITreeViewNode* Next();
    // Takes the start node off without counting it, so that its first child is row 0.
    void SkipStart();
    // Calls Next n times; the last node only when the row number grew by exactly n, null otherwise.
    UITreeViewNode* Advance(int32_t count);
    int32_t GetRow() const { return m_row; }

private:
    std::vector<UITreeViewNode*> m_stack;
    bool m_visibleOnly;
    int32_t m_row = -1;
    int32_t m_nextRow = 0;
};
