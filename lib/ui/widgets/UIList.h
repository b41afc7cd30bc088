// A flat list of one-line text rows, one per item of a data source, with one or several rows selected by
// mouse, keys, wheel or drag; the combo box uses one as its drop-down list.
#pragma once

#include "ui/core/UIData.h"
#include "ui/core/UIDataSource.h"
#include "ui/core/UIEventCallback.h"
#include "ui/core/UINotification.h"
#include "ui/core/UIObjectRef.h"
#include "ui/core/UIWidget.h"
#include "ui/widgets/UIListStyle.h"
#include "ui/widgets/UIRowSelection.h"

#include <cstdint>

// The list is its own event callback: it sees its wheel messages before the widget's scrolling does.
class UIList : public UIWidget, public UINotification, public UIEventCallback {
public:
    static constexpr int TypeId = UITypeList;

    UIList();
    UIList(const UIList&) = delete;
    UIList& operator=(const UIList&) = delete;
    ~UIList() override;

    bool IsA(int typeId) const override { return typeId == TypeId || UIWidget::IsA(typeId); }
    const char* GetTypeName() const override { return "List"; }
    UIBaseObject* NewInstance() const override { return new UIList; }
    void GetPropertyNames(UIPropertyNameSet& names) const override;
    bool SetProperty(std::string_view name, const UIString& value) override;
    bool GetProperty(std::string_view name, UIString& value) const override;
    void Link() override;
    void SetSize(const UIPoint& size) override;
    void GetScrollSizes(UIPoint& page, UIPoint& line) const override;
    bool ProcessMessage(const UIMessage& message) override;
    UIListStyle* GetWidgetStyle() const override { return m_style.Get(); }
    void Render(UICanvas& canvas) override;

    // The data source (empties the selection) and the clock (auto-scrolling while dragging).
    void Notify(UINotificationServer* server, UIBaseObject* argument, int code) override;
    // Moves the cursor for the wheel over this list; consumes the message when that changed something.
    bool OnMessage(UIWidget* widget, const UIMessage& message) override;

    void SetDataSource(UIDataSource* source);
    UIDataSource* GetDataSource() const { return m_dataSource.Get(); }
    void SetStyle(UIListStyle* style);
    UIListStyle* GetStyle() const { return m_style.Get(); }
    void UpdateContentSize();

    // Leaves a selection alone that already holds the row (in single-row mode, one that holds only it).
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

    // The item at the row, or null.
    UIData* GetItemAtRow(int32_t row) const;
    int32_t GetRowCount() const { return m_dataSource ? m_dataSource->GetChildCount() : 0; }
    void ScrollRowIntoView(int32_t row);
    // The keyboard step to the target: a range from the anchor with extend, else anchor (and, for an arrow
    // key, the selection) moves. True when the selection, anchor or cursor changed.
    bool MoveCursor(int32_t target, bool arrowKey, bool extend);
    const UIPoint& GetContentSize() const { return m_contentSize; }

private:
    void FireSelectionChanged();
    int32_t RowHeight() const { return m_style ? m_style->GetRowHeight() : 0; }
    // The row under a point in list coordinates; false when the point lies outside the list or its content
    // (the row is still reported).
    bool GetRowAtPoint(const UIPoint& point, int32_t& row) const;
    // Moves to the target; answers whether the key counts as handled.
    bool Step(int32_t target, bool arrowKey, bool extend);
    bool HandleLeftDown(const UIMessage& message);
    bool HandleKey(const UIMessage& message);
    void ListenToClock(bool on);
    void AutoScroll();
    void DrawLineAt(UICanvas& canvas, int32_t y, const UIColor& color);

    UIObjectRef<UIDataSource> m_dataSource{this};
    UIRowSelection m_selection;
    bool m_dragSelecting = false;
    UIPoint m_lastPointer;
    UIPoint m_contentSize;
    UIObjectRef<UIListStyle> m_style{this};
    bool m_selectOnHover = false;
    bool m_hoverSuspended = false;
    bool m_releasedInside = false;
    bool m_listeningToClock = false;
};
