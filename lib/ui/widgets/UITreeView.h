// An indented, expandable list of the nested containers of a data source container, one row per container,
// with one or several rows selected by mouse, keys, wheel or drag.
#pragma once

#include "ui/core/UIDataSourceContainer.h"
#include "ui/core/UIEventCallback.h"
#include "ui/core/UINotification.h"
#include "ui/core/UIObjectRef.h"
#include "ui/core/UIWidget.h"
#include "ui/widgets/UIRowSelection.h"
#include "ui/widgets/UITreeViewNode.h"
#include "ui/widgets/UITreeViewStyle.h"

#include <cstdint>
#include <memory>

// Rows are numbered in pre-order over every node, hidden ones included, so a row keeps its number while an
// ancestor is collapsed. The view is its own event callback: it sees its wheel messages before the widget's
// scrolling does.
class UITreeView : public UIWidget, public UINotification, public UIEventCallback {
public:
    static constexpr int TypeId = UITypeTreeView;

    UITreeView();
    UITreeView(const UITreeView&) = delete;
    UITreeView& operator=(const UITreeView&) = delete;
    ~UITreeView() override;

    bool IsA(int typeId) const override { return typeId == TypeId || UIWidget::IsA(typeId); }
    const char* GetTypeName() const override { return "TreeView"; }
    UIBaseObject* NewInstance() const override { return new UITreeView; }
    void GetPropertyNames(UIPropertyNameSet& names) const override;
    bool SetProperty(std::string_view name, const UIString& value) override;
    bool GetProperty(std::string_view name, UIString& value) const override;
    void Link() override;
    void SetSize(const UIPoint& size) override;
    void GetScrollSizes(UIPoint& page, UIPoint& line) const override;
    bool ProcessMessage(const UIMessage& message) override;
    UITreeViewStyle* GetWidgetStyle() const override { return m_style.Get(); }
    void Render(UICanvas& canvas) override;

    // The container (rebuilds the tree, empties the selection) and the clock (auto-scrolling while dragging).
    void Notify(UINotificationServer* server, UIBaseObject* argument, int code) override;
    // Moves the cursor for the wheel over this view; consumes the message when that changed something.
    bool OnMessage(UIWidget* widget, const UIMessage& message) override;

    void SetDataSourceContainer(UIDataSourceContainer* container);
    UIDataSourceContainer* GetDataSourceContainer() const { return m_container.Get(); }
    void SetStyle(UITreeViewStyle* style);
    UITreeViewStyle* GetStyle() const { return m_style.Get(); }

    void SelectRow(int32_t row) { m_selection.SelectRow(row); }
    void AddRowToSelection(int32_t row) { m_selection.AddRow(row); }
    void RemoveRowFromSelection(int32_t row) { m_selection.RemoveRow(row); }
    void SelectRows(int32_t from, int32_t to) { m_selection.AddRows(from, to); }
    void DeselectRows(int32_t from, int32_t to) { m_selection.RemoveRows(from, to); }
    bool IsRowSelected(int32_t row) const { return m_selection.IsRowSelected(row); }
    int32_t GetSelectedRow() const { return m_selection.GetSelectedRow(); }
    const UIRowSelection& GetSelection() const { return m_selection; }
    void SetSelectionAllowedMultiRow(bool on) { m_selection.SetMultiRow(on); }

    void SetSelectOnHover(bool on);
    void SetReleasedInside(bool on) { m_releasedInside = on; }
    bool IsReleasedInside() const { return m_releasedInside; }

    // Scrolls vertically just enough to show the row; nothing for a hidden row.
    void ScrollRowIntoView(int32_t row);
    // The nested container that makes the row; null for a negative row or none.
    UIDataSourceContainer* GetContainerAtRow(int32_t row) const;
    // Flips the node's expansion; collapsing moves a selection inside it onto the node's own row.
    void ToggleExpanded(int32_t row, UITreeViewNode* node);
    // Moves the cursor to the target (clamped, then moved onto a visible row); with extend, a range
    // selection from the anchor, else anchor and cursor move and an arrow key selects the target. True when
    // anything changed.
    bool MoveCursor(int32_t target, bool arrowKey, bool extend);
    void RebuildTree();

    UITreeViewNode* GetRoot() const { return m_root.get(); }
    // The node of a row counted over all rows, or null.
    UITreeViewNode* GetNodeAtRow(int32_t row) const;
    // All rows, hidden ones included.
    int32_t GetRowCount() const { return m_root ? m_root->CountDescendants() : 0; }
    const UIPoint& GetContentSize() const { return m_contentSize; }

private:
    void FireSelectionChanged();
    void UpdateContentSize();
    int32_t RowHeight() const { return m_style ? m_style->GetRowHeight() : 0; }
    bool IsRowVisible(int32_t row) const;
    // The row under a point in view coordinates; false when the point lies outside the view or its content
    // (the row is still reported). Row -1 when no row is there.
    bool GetRowAtPoint(const UIPoint& point, int32_t& row, UITreeViewNode** node = nullptr) const;
    // The content span of a visible row.
    bool GetRowSpan(int32_t row, int32_t& top, int32_t& bottom) const;
    void BuildTreeNodes(UITreeViewNode& node, const UIDataSourceContainer& container);
    void ListenToClock(bool on);
    bool HandleLeftDown(const UIMessage& message);
    bool HandleKey(const UIMessage& message);
    void AutoScroll();
    // The line at the top of a row: in the selection line colour when the row or the one above it is
    // selected, else in the grid colour when the row above is underlined.
    void DrawLineAt(UICanvas& canvas, int32_t y, bool rowSelected, const UITreeViewNode* above,
                    int32_t aboveRow);

    UIObjectRef<UIDataSourceContainer> m_container{this};
    UIRowSelection m_selection;
    bool m_dragSelecting = false;
    UIPoint m_lastPointer;
    UIPoint m_contentSize;
    UIObjectRef<UITreeViewStyle> m_style{this};
    bool m_selectOnHover = false;
    bool m_hoverSuspended = false;
    bool m_releasedInside = false;
    bool m_listeningToClock = false;
    std::unique_ptr<UITreeViewNode> m_root;
};
