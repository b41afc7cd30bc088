// An indented, expandable list of the nested containers of a data source container, one row per container,
// with one or several rows selected by mouse, keys, wheel or drag.
#pragma once

#include "ui/core/UIDataSourceContainer.h"
#include "ui/core/UIObjectRef.h"
#include "ui/widgets/UIRowWidget.h"
#include "ui/widgets/UITreeViewNode.h"
#include "ui/widgets/UITreeViewStyle.h"

#include <cstdint>
#include <memory>

// Rows are numbered in pre-order over every node, hidden ones included, so a row keeps its number while an
// ancestor is collapsed. Selecting a row always replaces the selection, and a release inside the view always
// reports the selection.
class UITreeView : public UIRowWidget {
public:
    static constexpr int TypeId = UITypeTreeView;

    UITreeView();
    ~UITreeView() override;

    bool IsA(int typeId) const override { return typeId == TypeId || UIWidget::IsA(typeId); }
    const char* GetTypeName() const override { return "TreeView"; }
    UIBaseObject* NewInstance() const override { return new UITreeView; }
    void GetPropertyNames(UIPropertyNameSet& names) const override;
    bool SetProperty(std::string_view name, const UIString& value) override;
    bool GetProperty(std::string_view name, UIString& value) const override;
    UITreeViewStyle* GetWidgetStyle() const override { return GetStyle(); }
    void Render(UICanvas& canvas) override;

    // The container (rebuilds the tree, empties the selection) and the clock (auto-scrolling while dragging).
    void Notify(UINotificationServer* server, UIBaseObject* argument, int code) override;

    void SetDataSourceContainer(UIDataSourceContainer* container);
    UIDataSourceContainer* GetDataSourceContainer() const { return m_container.Get(); }
    void SetStyle(UITreeViewStyle* style) { SetRowStyle(style); }
    // Only a tree view style is ever stored: "Style" paths must name one.
    UITreeViewStyle* GetStyle() const { return static_cast<UITreeViewStyle*>(m_style.Get()); }

    // Scrolls vertically just enough to show the row; nothing for a hidden row.
    void ScrollRowIntoView(int32_t row);
    // The nested container that makes the row; null for a negative row or none.
    UIDataSourceContainer* GetContainerAtRow(int32_t row) const;
    // Flips the node's expansion; collapsing moves a selection inside it onto the node's own row.
    void ToggleExpanded(int32_t row, UITreeViewNode* node);
    // Moves the cursor to the target (clamped, then moved onto a visible row); with extend, a range
    // selection from the anchor, else anchor and cursor move and an arrow key selects the target. True when
    // anything changed.
    bool MoveCursor(int32_t target, bool arrowKey, bool extend) override;
    void RebuildTree();

    UITreeViewNode* GetRoot() const { return m_root.get(); }
    // The node of a row counted over all rows, or null.
    UITreeViewNode* GetNodeAtRow(int32_t row) const;
    // All rows, hidden ones included.
    int32_t GetRowCount() const override { return m_root ? m_root->CountDescendants() : 0; }

protected:
    bool HasRowSource() const override { return static_cast<bool>(m_root); }
    int32_t GetVisibleRowCount() const override { return m_root ? m_root->CountVisibleDescendants() : 0; }
    bool GetRowAtPoint(const UIPoint& point, int32_t& row) const override;
    // A press in the indent area of a row toggles its node; elsewhere it selects.
    bool HandleLeftDown(const UIMessage& message) override;
    bool HandleKey(const UIMessage& message) override;
    // A double click and Space toggle a node.
    bool HandleOtherMessage(const UIMessage& message) override;

private:
    bool IsRowVisible(int32_t row) const;
    // GetRowAtPoint that also gives the node hit. Row -1 when no row is there.
    bool GetNodeAtPoint(const UIPoint& point, int32_t& row, UITreeViewNode** node) const;
    // The content span of a visible row.
    bool GetRowSpan(int32_t row, int32_t& top, int32_t& bottom) const;
    void BuildTreeNodes(UITreeViewNode& node, const UIDataSourceContainer& container);
    // The line at the top of a row: in the selection line colour when the row or the one above it is
    // selected, else in the grid colour when the row above is underlined.
    void DrawLineAt(UICanvas& canvas, int32_t y, bool rowSelected, const UITreeViewNode* above,
                    int32_t aboveRow);

    UIObjectRef<UIDataSourceContainer> m_container{this};
    std::unique_ptr<UITreeViewNode> m_root;
};
