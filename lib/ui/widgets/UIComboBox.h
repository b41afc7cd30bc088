// A text box showing the selected item of a data source, with a button at its right end that opens a
// drop-down list of the items as the manager's context pop-up; optionally editable, for free text.
#pragma once

#include "ui/core/UIDataSource.h"
#include "ui/core/UIEventCallback.h"
#include "ui/core/UIObjectRef.h"
#include "ui/core/UIPage.h"
#include "ui/core/UITextbox.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIButtonStyle.h"
#include "ui/widgets/UIList.h"
#include "ui/widgets/UIListStyle.h"
#include "ui/widgets/UIScrollbar.h"
#include "ui/widgets/UIScrollbarStyle.h"
#include "ui/widgets/UITextboxStyle.h"

#include <cstdint>

// The box is a page of two children it makes itself, "ComboTextbox" and "ComboButton", and the event callback
// of both, of itself and of its drop-down page and list. The drop-down ("TransientComboPopup", holding
// "TransientComboList" and "TransientComboScroll") is made on the first opening and kept until the box goes.
class UIComboBox : public UIPage, public UIEventCallback {
public:
    static constexpr int TypeId = UITypeComboBox;

    // 64 by 16: a 48-wide text box and a 16-wide button.
    UIComboBox();
    UIComboBox(const UIComboBox&) = delete;
    UIComboBox& operator=(const UIComboBox&) = delete;
    // Unregisters from every part and hides a drop-down still shown, so nothing left on screen calls back.
    ~UIComboBox() override;

    bool IsA(int typeId) const override { return typeId == TypeId || UIPage::IsA(typeId); }
    const char* GetTypeName() const override { return "ComboBox"; }
    UIBaseObject* NewInstance() const override { return new UIComboBox; }
    void GetPropertyNames(UIPropertyNameSet& names) const override;
    bool SetProperty(std::string_view name, const UIString& value) override;
    bool GetProperty(std::string_view name, UIString& value) const override;
    // Children added to the box are its own parts: clones of the box make theirs anew.
    bool AddChild(UIBaseObject* child) override;
    bool InsertChildBefore(UIBaseObject* child, UIBaseObject* reference) override;
    bool InsertChildAfter(UIBaseObject* child, UIBaseObject* reference) override;
    // Links the page and the four styles, then hands the styles again to the list and the scroll bar.
    void Link() override;
    // The page's packing, then the text box and the button by their own rules.
    void Pack() override;

    // Messages of the box, its text box and its drop-down page; false consumes them.
    bool OnMessage(UIWidget* widget, const UIMessage& message) override;
    void OnHide(UIWidget*) override {}
    // The box's own button opens the drop-down.
    void OnButtonPressed(UIWidget* widget) override;
    // A button released inside the drop-down list takes its selection; hovering only moves the list's.
    void OnSelectionChanged(UIWidget* widget) override;

    // Hides an open drop-down, bounds the selected index by the new items and shows the item's text.
    void SetDataSource(UIDataSource* source);
    UIDataSource* GetDataSource() const { return m_dataSource.Get(); }
    // Bounded above by the last item (-1 without a source); a negative index stays and shows no text.
    void SetSelectedIndex(int32_t index, bool updateText);
    int32_t GetSelectedIndex() const { return m_selectedIndex; }
    // Shows the selected item's "LocalText", else its "Text", else nothing.
    void UpdateText();
    // The item at the index; null without a source or for a negative index.
    UIData* GetItemAt(int32_t index) const;
    // The button takes the width (as far as it can) and the combo box's height; the text box the rest.
    void SetButtonWidth(int32_t width);
    void SetButtonStyle(UIButtonStyle* style);
    void SetTextboxStyle(UITextboxStyle* style);
    void SetListStyle(UIListStyle* style);
    void SetScrollbarStyle(UIScrollbarStyle* style);
    UIButtonStyle* GetButtonStyle() const { return m_buttonStyle.Get(); }
    UITextboxStyle* GetTextboxStyle() const { return m_textboxStyle.Get(); }
    UIListStyle* GetListStyle() const { return m_listStyle.Get(); }
    UIScrollbarStyle* GetScrollbarStyle() const { return m_scrollbarStyle.Get(); }
    bool IsEditable() const { return m_editable; }
    int32_t GetDropDownHeight() const { return m_dropDownHeight; }
    void SetDropDownHeight(int32_t height) { m_dropDownHeight = height; }

    // Shows the drop-down below the face as the manager's context pop-up, its list on the selected item.
    void Open();
    bool IsOpen() const { return m_dropDownPage && m_dropDownPage->IsVisible(); }

    UIButton* GetButton() const { return m_button.Get(); }
    UITextbox* GetTextbox() const { return m_textbox.Get(); }
    // Null before the first opening.
    UIPage* GetDropDownPage() const { return m_dropDownPage.Get(); }
    UIList* GetList() const { return m_list.Get(); }
    UIScrollbar* GetScrollbar() const { return m_scrollbar.Get(); }

private:
    int32_t ItemCount() const { return m_dataSource ? m_dataSource->GetChildCount() : 0; }
    // Stores the bounded index; true when it changed.
    bool StoreSelectedIndex(int32_t index);
    void FireSelectionChanged();
    void TakeListSelection();
    void CreateDropDown();
    bool OnDropDownMessage(const UIMessage& message);
    bool OnTextboxMessage(const UIMessage& message);

    UIObjectRef<UIScrollbar> m_scrollbar{this};
    UIObjectRef<UIButton> m_button{this};
    UIObjectRef<UITextbox> m_textbox{this};
    UIObjectRef<UIList> m_list{this};
    UIObjectRef<UIPage> m_dropDownPage{this};
    UIObjectRef<UIButtonStyle> m_buttonStyle{this};
    UIObjectRef<UITextboxStyle> m_textboxStyle{this};
    UIObjectRef<UIListStyle> m_listStyle{this};
    UIObjectRef<UIScrollbarStyle> m_scrollbarStyle{this};
    UIObjectRef<UIDataSource> m_dataSource{this};
    bool m_editable = false;
    bool m_pressedInTextbox = false;
    int32_t m_dropDownHeight = 64;
    int32_t m_selectedIndex = -1;
};
