// A strip of equal rows, one per item of a data source, each drawn from an
// instance of one row template; one item can be selected by mouse, keys, wheel,
// drag (auto-scrolling past the ends) or code.
#pragma once

#include "ui/core/UIDataSource.h"
#include "ui/core/UINotification.h"
#include "ui/core/UIObjectRef.h"
#include "ui/core/UITemplate.h"
#include "ui/core/UITemplateCache.h"
#include "ui/core/UIWidget.h"
#include "ui/widgets/UIListboxStyle.h"

#include <cstdint>
#include <vector>

class UIListbox : public UIWidget, public UINotification {
public:
    static constexpr int TypeId = UITypeListbox;

    UIListbox() = default;
    // Stops listening to the clock, the row template and the data source, and
    // releases them.
    ~UIListbox() override;

    bool IsA(int typeId) const override { return typeId == TypeId || UIWidget::IsA(typeId); }
    const char* GetTypeName() const override { return "Listbox"; }
    UIBaseObject* NewInstance() const override { return new UIListbox; }
    void GetPropertyNames(UIPropertyNameSet& names) const override;
    bool SetProperty(std::string_view name, const UIString& value) override;
    bool GetProperty(std::string_view name, UIString& value) const override;
    void ClearTemplateCache() override { m_cache.Clear(); }

    // Rows times the row size along the layout, at least the list box's size; 0,0
    // without a row template, a data source or a style.
    UIPoint GetScrollExtent() const override;
    // A vertical line is a row.
    void GetScrollSizes(UIPoint& page, UIPoint& line) const override;
    bool ProcessMessage(const UIMessage& message) override;
    UIListboxStyle* GetWidgetStyle() const override { return m_style.Get(); }
    void Render(UICanvas& canvas) override;

    // The clock (auto-scrolling), the data source and the row template.
    void Notify(UINotificationServer* server, UIBaseObject* argument, int code) override;

    void SetDataSource(UIDataSource* source);
    UIDataSource* GetDataSource() const { return m_dataSource.Get(); }
    void SetRowTemplate(UITemplate* rowTemplate);
    UITemplate* GetRowTemplate() const { return m_rowTemplate.Get(); }
    void SetStyle(UIListboxStyle* style) { m_style.Set(style); }
    UIListboxStyle* GetStyle() const { return m_style.Get(); }

    // Validates the index and fires "OnSelect" when that changed it.
    void SetSelectedIndex(int32_t index);
    int32_t GetSelectedIndex() const { return m_selectedIndex; }
    // The item at the selected index, or null.
    UIData* GetSelectedData() const;
    // Makes the row the first visible one, keeping the last page full.
    void ScrollToRow(int32_t row);
    // Brings the index into the data source's range; -1 and no item when the
    // source is empty or missing.
    void UpdateSelection();
    // The selected item's present position, or -1 and no item when it is no
    // longer listed.
    void FindSelectedIndex();
    int32_t GetAutoScrollStep() const { return m_autoScrollStep; }

private:
    bool IsVertical() const { return m_style && m_style->IsVertical(); }
    // The row template's size along the layout axis; 0 without a template.
    int32_t RowLength() const;
    int32_t ItemCount() const;
    // The row under a point along the layout axis (list box coordinates), or -1
    // without a row size.
    int32_t RowAt(const UIPoint& point) const;
    void ScrollIndexIntoView();
    void FireSelect();
    void ListenToClock(bool on);
    // Hands a mouse message to the widgets of the selected row's instance; true
    // when one handled it.
    bool DispatchToSelectedRow(const UIMessage& message);
    void ReleaseRowWidgets();

    UIObjectRef<UIListboxStyle> m_style{this};
    UIObjectRef<UIDataSource> m_dataSource{this};
    UIObjectRef<UITemplate> m_rowTemplate{this};
    int32_t m_selectedIndex = -1;
    // Compared, never dereferenced: it may have left with an earlier data source.
    const UIData* m_selectedItem = nullptr;
    int32_t m_autoScrollStep = 0;
    float m_autoScrollSpeed = 10.0f;
    UIPoint m_lastPointer;
    UITemplateCache m_cache;
    bool m_leftHeld = false;
    std::vector<uint8_t> m_selectionFlags;
    // The pressed and hovered widgets inside the selected row, each held by a
    // reference.
    UIWidget* m_rowPressed = nullptr;
    UIWidget* m_rowHover = nullptr;
};
