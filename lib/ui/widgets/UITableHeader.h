// The heading strip above a table: one button per column labelled from the model, pressed to sort, with
// separators between them that move the table's column borders when dragged.
#pragma once

#include "ui/core/UINotification.h"
#include "ui/core/UIObjectRef.h"
#include "ui/core/UIPage.h"
#include "ui/widgets/UIButtonStyle.h"
#include "ui/widgets/UICursor.h"
#include "ui/widgets/UIImageStyle.h"
#include "ui/widgets/UITable.h"

class UITableHeader : public UIPage, public UINotification, public UIEventCallback {
public:
    static constexpr int TypeId = UITypeTableHeader;

    UITableHeader();
    ~UITableHeader() override;

    bool IsA(int typeId) const override { return typeId == TypeId || UIPage::IsA(typeId); }
    const char* GetTypeName() const override { return "TableHeader"; }
    UIBaseObject* NewInstance() const override { return new UITableHeader; }
    void GetPropertyNames(UIPropertyNameSet& names) const override;
    bool SetProperty(std::string_view name, const UIString& value) override;
    bool GetProperty(std::string_view name, UIString& value) const override;
    void Link() override;
    void SetSize(const UIPoint& size) override;
    bool ProcessMessage(const UIMessage& message) override;

    // The table's layout changes: code 4 re-lays the buttons, code 7 rebuilds them.
    void Notify(UINotificationServer* server, UIBaseObject* argument, int code) override;
    // Separator presses, drags and releases; answering false consumes them.
    bool OnMessage(UIWidget* widget, const UIMessage& message) override;
    // A heading press sorts its column, alternating direction.
    void OnButtonPressed(UIWidget* widget) override;

    void SetTable(UITable* table);
    UITable* GetTable() const { return m_table.Get(); }
    void SetButtonStyle(UIButtonStyle* style);
    void SetImageSortUp(UIImageStyle* image);
    void SetImageSortDown(UIImageStyle* image);
    void SetCursorResize(UICursor* cursor) { m_cursorResize.Set(cursor); }
    int32_t GetSeparatorWidth() const { return m_separatorWidth; }
    bool IsResizing() const { return m_resizing; }

    void RebuildButtons();
    void LayoutButtons();
    void UpdateLabels();

private:
    void GetButtons(std::vector<UIButton*>& buttons) const;
    void GetSeparators(std::vector<UIPage*>& separators) const;
    UITableModel* GetModel() const { return m_table ? m_table->GetTableModel() : nullptr; }

    UIObjectRef<UITable> m_table{this};
    UIObjectRef<UIButtonStyle> m_buttonStyle{this};
    UIObjectRef<UIImageStyle> m_imageSortUp{this};
    UIObjectRef<UIImageStyle> m_imageSortDown{this};
    UIObjectRef<UICursor> m_cursorResize{this};
    int32_t m_separatorWidth = 3;
    bool m_resizing = false;
    int32_t m_resizeColumn = -1;
    UIPoint m_grabPoint;
};
