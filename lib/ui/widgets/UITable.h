// A grid of typed cells over a table model: row selection by mouse, keys and wheel with drag selection and
// auto-scroll, proportional column widths with movable borders, and grid lines and selection bands.
#pragma once

#include "ui/core/UIEventCallback.h"
#include "ui/core/UINotification.h"
#include "ui/core/UIObjectRef.h"
#include "ui/core/UITableModel.h"
#include "ui/core/UIText.h"
#include "ui/core/UIWidget.h"

#include <cstdint>
#include <vector>

class UIImage;

// Codes the table sends to its listeners besides the model's codes 5 to 7 it passes on.
enum UITableNotification : int {
    UITableResized = 4, // argument: the table; its size or a column border changed
};

class UITable : public UIWidget, public UINotification, public UINotificationServer, public UIEventCallback {
public:
    static constexpr int TypeId = UITypeTable;

    UITable();
    ~UITable() override;

    // Reference counting and listeners share names; the argument's type picks one.
    using UIBaseObject::Attach;
    using UIBaseObject::Detach;
    using UINotificationServer::Attach;
    using UINotificationServer::Detach;

    bool IsA(int typeId) const override { return typeId == TypeId || UIWidget::IsA(typeId); }
    const char* GetTypeName() const override { return "Table"; }
    UIBaseObject* NewInstance() const override { return new UITable; }
    void GetPropertyNames(UIPropertyNameSet& names) const override;
    bool SetProperty(std::string_view name, const UIString& value) override;
    bool GetProperty(std::string_view name, UIString& value) const override;
    void Link() override;
    void SetSize(const UIPoint& size) override;
    void GetScrollSizes(UIPoint& page, UIPoint& line) const override;
    bool ProcessMessage(const UIMessage& message) override;
    UIWidgetStyle* GetWidgetStyle() const override { return nullptr; }
    void Render(UICanvas& canvas) override;

    // The model's changes and, while drag-selecting, the clock's advances.
    void Notify(UINotificationServer* server, UIBaseObject* argument, int code) override;
    // The table's own messages before its handling: the wheel moves the selection and is consumed (false).
    bool OnMessage(UIWidget* widget, const UIMessage& message) override;

    void SetTableModel(UITableModel* model);
    UITableModel* GetTableModel() const { return m_model.Get(); }
    void RefreshCounts();
    void UpdateScrollExtent();
    void UpdateColumnWidths();
    void SetCellPadding(const UIPoint& padding);
    const UIPoint& GetCellPadding() const { return m_cellPadding; }
    void SetCellHeight(int32_t height);
    int32_t GetCellHeight() const { return m_cellHeight; }
    void SetGridColorHorizontal(const UIColor& color) { m_gridColorHorizontal = color; }
    void SetGridColorVertical(const UIColor& color) { m_gridColorVertical = color; }
    int32_t GetColumnCount() const { return m_columnCount; }
    int32_t GetRowCount() const { return m_rowCount; }

    void SelectRow(int32_t row);
    void AddRowToSelection(int32_t row);
    void RemoveRowFromSelection(int32_t row);
    void AddRowRangeToSelection(int32_t from, int32_t to);
    void RemoveRowRangeFromSelection(int32_t from, int32_t to);
    bool IsRowSelected(int32_t row) const;
    int32_t GetLastSelectedRow() const;
    const std::vector<int32_t>& GetSelectedRows() const { return m_selectedRows; }
    const std::vector<int32_t>& GetSelectedModelRows() const { return m_selectedModelRows; }
    int32_t GetModelRow(int32_t row) const;
    // False outside the rows; the column is always -1.
    bool GetRowAtPoint(const UIPoint& point, int32_t& row, int32_t& column) const;
    void ScrollToRow(int32_t row);
    bool MoveCurrentRow(int32_t row, bool select, bool extend);
    int32_t GetCurrentRow() const { return m_currentRow; }
    int32_t GetAnchorRow() const { return m_anchorRow; }

    bool GetColumnBounds(int32_t column, int32_t& left, int32_t& paddedWidth) const;
    bool GetColumnWidth(int32_t column, int32_t& width) const;
    bool GetRowBounds(int32_t row, int32_t& top, int32_t& bottom) const;
    // Moves the border left of the column by dx; the two columns keep their total and at least 4 each.
    bool ResizeColumn(int32_t column, int32_t dx);
    void GetColumnProportions(std::vector<float>& proportions) const { proportions = m_columnProportions; }
    void SetColumnProportions(const std::vector<float>& proportions);
    const std::vector<int32_t>& GetColumnWidths() const { return m_columnWidths; }

private:
    int32_t RowStride() const { return m_cellHeight + m_cellPadding.y; }
    // The row under a table point, unclamped below; -1 when rows have no height.
    int32_t RowAtPoint(const UIPoint& point) const;
    bool AllowsMultiRow() const { return m_selectionAllowedMultiRow; }
    void RemoveEntries(int32_t row);
    void FireSelectionChanged();
    void ListenToClock(bool on);
    void ScrollRowIntoView(int32_t row);
    void RenderCellWidget(UICanvas& canvas, UIWidget& widget, const UIPoint& origin);

    UIObjectRef<UITableModel> m_model{this};
    UIColor m_gridColorHorizontal{0, 0, 0, 255};
    UIColor m_gridColorVertical{0, 0, 0, 255};
    int32_t m_cellHeight = 16;
    UIPoint m_cellPadding{1, 1};
    std::vector<int32_t> m_columnWidths;
    std::vector<float> m_columnProportions;
    int32_t m_columnCount = 0;
    int32_t m_rowCount = 0;
    UIText* m_cellText = nullptr;
    UIImage* m_cellImage = nullptr;
    std::vector<int32_t> m_selectedRows;
    std::vector<int32_t> m_selectedModelRows;
    bool m_selectionAllowedRow = true;
    bool m_selectionAllowedMultiRow = true;
    UIColor m_selectionColorBackground{0, 255, 255, 255};
    UIColor m_selectionColorRect{255, 0, 0, 255};
    bool m_dragSelecting = false;
    int32_t m_anchorRow = 0;
    int32_t m_currentRow = 0;
    UIPoint m_lastPointer;
    UIPoint m_contentSize;
};
