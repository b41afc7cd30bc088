// A flat list of one-line text rows, one per item of a data source, with one or several rows selected by
// mouse, keys, wheel or drag; the combo box uses one as its drop-down list.
#pragma once

#include "ui/core/UIData.h"
#include "ui/core/UIDataSource.h"
#include "ui/core/UIObjectRef.h"
#include "ui/widgets/UIListStyle.h"
#include "ui/widgets/UIRowWidget.h"

#include <cstdint>

// The list keeps a selection that already holds a clicked row, and reports a release inside it only with
// select-on-hover on (as the combo box's drop-down list).
class UIList : public UIRowWidget {
public:
    static constexpr int TypeId = UITypeList;

    UIList();
    ~UIList() override;

    bool IsA(int typeId) const override { return typeId == TypeId || UIWidget::IsA(typeId); }
    const char* GetTypeName() const override { return "List"; }
    UIBaseObject* NewInstance() const override { return new UIList; }
    void GetPropertyNames(UIPropertyNameSet& names) const override;
    bool SetProperty(std::string_view name, const UIString& value) override;
    bool GetProperty(std::string_view name, UIString& value) const override;
    void Render(UICanvas& canvas) override;

    // The data source (empties the selection) and the clock (auto-scrolling while dragging).
    void Notify(UINotificationServer* server, UIBaseObject* argument, int code) override;
    // Leaves the wheel to the widget's scrolling without a style or a data source.
    bool OnMessage(UIWidget* widget, const UIMessage& message) override;

    void SetDataSource(UIDataSource* source);
    UIDataSource* GetDataSource() const { return m_dataSource.Get(); }
    void SetStyle(UIListStyle* style) { SetRowStyle(style); }
    UIListStyle* GetStyle() const { return m_style.Get(); }
    using UIRowWidget::UpdateContentSize;

    // The item at the row, or null.
    UIData* GetItemAtRow(int32_t row) const;
    int32_t GetRowCount() const override { return m_dataSource ? m_dataSource->GetChildCount() : 0; }
    void ScrollRowIntoView(int32_t row);
    // The keyboard step to the target: a range from the anchor with extend, else anchor (and, for an arrow
    // key, the selection) moves. True when the selection, anchor or cursor changed.
    bool MoveCursor(int32_t target, bool arrowKey, bool extend) override;

protected:
    bool HasRowSource() const override { return static_cast<bool>(m_dataSource); }
    int32_t GetVisibleRowCount() const override { return GetRowCount(); }
    bool GetRowAtPoint(const UIPoint& point, int32_t& row) const override;
    bool HandleKey(const UIMessage& message) override;

private:
    // Moves to the target; answers whether the key counts as handled.
    bool Step(int32_t target, bool arrowKey, bool extend);

    UIObjectRef<UIDataSource> m_dataSource{this};
};
