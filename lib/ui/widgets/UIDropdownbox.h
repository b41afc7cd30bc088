// A closed face showing the selected item of a data source through a row
// template; it opens a list (a background page, a list box and, when the items
// do not fit, a scroll bar) in front of its page, and takes the list's
// selection when a button is released in it or the focus moves away.
#pragma once

#include "ui/core/UIDataSource.h"
#include "ui/core/UINotification.h"
#include "ui/core/UIObjectRef.h"
#include "ui/core/UIPage.h"
#include "ui/core/UITemplate.h"
#include "ui/core/UITemplateCache.h"
#include "ui/core/UIWidget.h"
#include "ui/widgets/UIDropdownboxStyle.h"
#include "ui/widgets/UIListbox.h"
#include "ui/widgets/UIScrollbar.h"

#include <cstdint>

class UIDropdownbox : public UIWidget, public UINotification {
public:
    static constexpr int TypeId = UITypeDropdownbox;

    UIDropdownbox() = default;
    // Closes an open list first, so that no list widget is left naming a
    // destroyed box as its parent.
    ~UIDropdownbox() override;

    bool IsA(int typeId) const override { return typeId == TypeId || UIWidget::IsA(typeId); }
    const char* GetTypeName() const override { return "Dropdownbox"; }
    UIBaseObject* NewInstance() const override { return new UIDropdownbox; }
    void GetPropertyNames(UIPropertyNameSet& names) const override;
    bool SetProperty(std::string_view name, const UIString& value) override;
    bool GetProperty(std::string_view name, UIString& value) const override;
    void ClearTemplateCache() override { m_cache.Clear(); }

    // The page showing the open list letting go of the box for good (removing
    // it, or being destroyed) closes the list first, while the page is still
    // there to take it back. The page's passing holds while it routes a message
    // to the box, or keeps it as its pressed, hover or focus child, do not.
    void Detach(UIBaseObject* user) override;

    // Losing the focus while open takes the list's selection and closes it.
    void SetFocused(bool on) override;
    bool ProcessMessage(const UIMessage& message) override;
    // A button released in the open list box takes its selection.
    void OnChildMessage(UIWidget* child, const UIMessage& message) override;
    UIDropdownboxStyle* GetWidgetStyle() const override { return m_style.Get(); }
    void Render(UICanvas& canvas) override;

    // The row template changed: the shown item is built again.
    void Notify(UINotificationServer* server, UIBaseObject* argument, int code) override;

    void SetDataSource(UIDataSource* source);
    UIDataSource* GetDataSource() const { return m_dataSource.Get(); }
    void SetRowTemplate(UITemplate* rowTemplate);
    UITemplate* GetRowTemplate() const { return m_rowTemplate.Get(); }
    void SetStyle(UIDropdownboxStyle* style) { m_style.Set(style); }
    UIDropdownboxStyle* GetStyle() const { return m_style.Get(); }
    // Stored as given: no range check and no event.
    void SetSelectedItemIndex(int32_t index) { m_selectedIndex = index; }
    int32_t GetSelectedItemIndex() const { return m_selectedIndex; }
    UIData* GetSelectedData() const;

    // Shows the list under the face; needs a style and a page to show it in.
    void Open();
    void Close();
    bool IsOpen() const { return m_listbox.Get() != nullptr; }
    UIListbox* GetListbox() const { return m_listbox.Get(); }
    UIScrollbar* GetScrollbar() const { return m_scrollbar.Get(); }
    UIPage* GetListPage() const { return m_listPage.Get(); }

private:
    // The page the list is shown in: the parent page, else the root when that is
    // a page.
    UIPage* GetHost() const;
    // Whether the host still shows the open list and, when it is the box's
    // parent, still has the box among its children.
    bool HostKeepsList() const;
    void CloseList(bool playSound);
    void TakeListSelection();
    void PlayOwnOrStyleSound(const char* name);
    int32_t ItemCount() const;

    UIObjectRef<UIDropdownboxStyle> m_style{this};
    UIObjectRef<UIScrollbar> m_scrollbar{this};
    UIObjectRef<UIListbox> m_listbox{this};
    UIObjectRef<UIPage> m_listPage{this};
    UIObjectRef<UIDataSource> m_dataSource{this};
    UIObjectRef<UITemplate> m_rowTemplate{this};
    UITemplateCache m_cache;
    int32_t m_selectedIndex = 0;
    // The page the open list was pushed into; set only while open. It holds the
    // box, so it outlives the open list (see Detach).
    UIPage* m_host = nullptr;
    bool m_hostIsParent = false;
};
