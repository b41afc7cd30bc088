// Combo box: its parts and their layout, properties, the drop-down pop-up, and the messages of its parts.
#include "ui/widgets/UIComboBox.h"

#include "ui/core/UIManager.h"
#include "ui/core/UIMessage.h"
#include "ui/core/UIValueCodec.h"

#include <algorithm>

namespace {

// Property names are matched without regard to ASCII case in SetProperty and GetProperty.
// GetPropertyNames reports these same constants, so a new property needs an entry in all three
// methods.
constexpr const char* kButtonStyle = "ButtonStyle";
constexpr const char* kButtonWidth = "ButtonWidth";
constexpr const char* kEditable = "Editable";
constexpr const char* kListStyle = "ListStyle";
constexpr const char* kScrollbarStyle = "ScrollbarStyle";
constexpr const char* kTextboxStyle = "TextboxStyle";
constexpr const char* kDataSource = "DataSource";
constexpr const char* kDropDownHeight = "DropDownHeight";
constexpr const char* kSelectedIndex = "SelectedIndex";
constexpr const char* kSelectedText = "SelectedText";

constexpr int32_t kInitialWidth = 64;
constexpr int32_t kInitialHeight = 16;
constexpr int32_t kInitialButtonWidth = 16;

// A held key counts like a fresh press, so auto-repeat of Enter or Down acts again each time.
bool IsKeyPress(const UIMessage& message, uint16_t key)
{
    return (message.type == UIMessageKeyDown || message.type == UIMessageKeyRepeat) && message.key == key;
}

// Maps an alpha byte to the 0 to 1 range that the opacity setters in Open take: 255 gives 1.0, 128
// gives about 0.5.
float AlphaFraction(const UIColor& color)
{
    return static_cast<float>(color.a) / 255.0f;
}

} // namespace

// Builds the two permanent parts. They are marked not cloneable because a new UIComboBox
// constructs its own pair, and copying these as well would double them.
UIComboBox::UIComboBox()
{
    auto* button = new UIButton;
    auto* textbox = new UITextbox;
    m_button.Set(button);
    m_textbox.Set(textbox);
    button->SetName("ComboButton");
    textbox->SetName("ComboTextbox");
    button->SetNotCloneable(true);
    textbox->SetNotCloneable(true);

    UIWidget::SetSize({kInitialWidth, kInitialHeight});
    textbox->SetHeight(kInitialHeight);
    button->SetHeight(kInitialHeight);
    // The qualified calls go straight to the page and skip this class's AddChild, whose only extra
    // work, the not-cloneable mark, is already done above.
    UIPage::AddChild(button);
    UIPage::AddChild(textbox);
    const int32_t height = GetHeight();
    button->SetSize({kInitialButtonWidth, height});
    // Placement uses the width the button reports rather than the one asked for, so the parts
    // still meet if the button limits its size. With the full 16 granted, the button starts at x =
    // 48 and the text box is 48 wide.
    button->SetLocation(GetWidth() - button->GetWidth(), 0);
    textbox->SetSize({GetWidth() - button->GetWidth(), height});
    button->SetProperty("PackSize", u"f,a");
    button->SetProperty("PackLocation", u"fff");
    textbox->SetProperty("PackSize", u"a,a");

    button->AddCallback(this);
    // The box listens to itself to get wheel messages. It therefore also receives its own
    // selection events, which OnSelectionChanged filters out by sender.
    AddCallback(this);
    textbox->AddCallback(this);
}

UIComboBox::~UIComboBox()
{
    // Callbacks come off first, so nothing the teardown below triggers can call back into a
    // half-destroyed box.
    m_button->RemoveCallback(this);
    RemoveCallback(this);
    m_textbox->RemoveCallback(this);

    // The setters pass null on to the parts and dereference the button and text box, so they must
    // run while those references are still held. Clearing the data source also drops the selection
    // to -1 and empties the text.
    SetButtonStyle(nullptr);
    SetTextboxStyle(nullptr);
    SetListStyle(nullptr);
    SetScrollbarStyle(nullptr);
    SetDataSource(nullptr);

    if (UIPage* page = m_dropDownPage.Get()) {
        page->RemoveCallback(this);
        // A drop-down still shown stays in the manager's pop-up until the next click; it must not show a list
        // that no longer belongs to anything.
        page->SetVisible(false);
    }
    if (UIList* list = m_list.Get())
        list->RemoveCallback(this);
    // Cleared last, because the steps above reach the page, list and scroll bar through these
    // references.
    m_dropDownPage.Set(nullptr);
    m_list.Set(nullptr);
    m_scrollbar.Set(nullptr);
}

// Properties

void UIComboBox::GetPropertyNames(UIPropertyNameSet& names) const
{
    names.insert(kButtonStyle);
    names.insert(kButtonWidth);
    names.insert(kEditable);
    names.insert(kListStyle);
    names.insert(kScrollbarStyle);
    names.insert(kTextboxStyle);
    names.insert(kDataSource);
    names.insert(kDropDownHeight);
    names.insert(kSelectedIndex);
    names.insert(kSelectedText);
    UIPage::GetPropertyNames(names);
}

bool UIComboBox::SetProperty(std::string_view name, const UIString& value)
{
    // Wrapped in a lambda so that the page's own handling runs only where a branch below calls for
    // it.
    const auto base = [&] { return UIPage::SetProperty(name, value); };
    if (AsciiEqualsNoCase(name, kButtonStyle)) {
        const bool handled = m_buttonStyle.SetFromTextOrBase(value, base);
        // The part gets whatever style the reference now holds, whether or not the text was
        // accepted, so the two cannot drift apart.
        m_button->SetStyle(m_buttonStyle.Get());
        return handled;
    }
    if (AsciiEqualsNoCase(name, kTextboxStyle)) {
        const bool handled = m_textboxStyle.SetFromTextOrBase(value, base);
        SetTextboxStyle(m_textboxStyle.Get());
        return handled;
    }
    if (AsciiEqualsNoCase(name, kListStyle)) {
        const bool handled = m_listStyle.SetFromTextOrBase(value, base);
        SetListStyle(m_listStyle.Get());
        return handled;
    }
    if (AsciiEqualsNoCase(name, kScrollbarStyle)) {
        const bool handled = m_scrollbarStyle.SetFromTextOrBase(value, base);
        SetScrollbarStyle(m_scrollbarStyle.Get());
        return handled;
    }
    // Setting goes through SetDataSource instead of storing the reference first. With the new
    // source already stored, SetDataSource would find no change and return without closing the
    // drop-down or bounding the selection.
    if (AsciiEqualsNoCase(name, kDataSource))
        return m_dataSource.SetFromTextOrBase(
            value, [this](UIDataSource* source) { SetDataSource(source); }, base);
    if (AsciiEqualsNoCase(name, kButtonWidth)) {
        int width = 0;
        if (!UIParseInteger(value, width))
            return false;
        SetButtonWidth(width);
        return true;
    }
    // Parsed straight into the member; a drop-down already on screen keeps its height until the
    // next Open.
    if (AsciiEqualsNoCase(name, kDropDownHeight))
        return UIParseInteger(value, m_dropDownHeight);
    if (AsciiEqualsNoCase(name, kEditable)) {
        bool on = false;
        if (!UIParseBoolean(value, on))
            return false;
        // The flag here decides how clicks and Enter behave, while the text box has its own
        // setting for typing. Both must change together, and the result returned is the text
        // box's.
        m_editable = on;
        return m_textbox->SetProperty(kEditable, value);
    }
    // Linking writes back every property it reads. The selection holds no reference to resolve, and writing
    // it back would empty an editable box's free text and drop its selected item.
    if (AsciiEqualsNoCase(name, kSelectedIndex)) {
        int index = 0;
        if (!UIParseInteger(value, index))
            return false;
        SetSelectedIndex(index, true);
        return true;
    }
    if (AsciiEqualsNoCase(name, kSelectedText)) {
        // Free text is refused unless the box is editable, so Editable has to be set before
        // SelectedText.
        if (!m_editable)
            return false;
        // The index is stored directly, not through SetSelectedIndex with a text update, which
        // would blank the box. With item 2 selected, setting "abc" stores -1, shows "abc" and then
        // fires one event; a second such call changes only the text.
        const bool changed = StoreSelectedIndex(-1);
        m_textbox->SetText(value);
        if (changed)
            FireSelectionChanged();
        return true;
    }
    return base();
}

// Where a reference has nothing to format, the page is asked instead. The other values come from
// the live state.
bool UIComboBox::GetProperty(std::string_view name, UIString& value) const
{
    if (AsciiEqualsNoCase(name, kButtonStyle))
        return m_buttonStyle.Format(value) || UIPage::GetProperty(name, value);
    if (AsciiEqualsNoCase(name, kTextboxStyle))
        return m_textboxStyle.Format(value) || UIPage::GetProperty(name, value);
    if (AsciiEqualsNoCase(name, kListStyle))
        return m_listStyle.Format(value) || UIPage::GetProperty(name, value);
    if (AsciiEqualsNoCase(name, kScrollbarStyle))
        return m_scrollbarStyle.Format(value) || UIPage::GetProperty(name, value);
    if (AsciiEqualsNoCase(name, kDataSource))
        return m_dataSource.Format(value) || UIPage::GetProperty(name, value);
    // Read from the button itself, so it reports the width the button really took, not the one
    // requested.
    if (AsciiEqualsNoCase(name, kButtonWidth))
        return UIFormatInteger(value, m_button->GetWidth());
    if (AsciiEqualsNoCase(name, kDropDownHeight))
        return UIFormatInteger(value, m_dropDownHeight);
    if (AsciiEqualsNoCase(name, kEditable))
        return UIFormatBoolean(value, m_editable);
    if (AsciiEqualsNoCase(name, kSelectedIndex))
        return UIFormatInteger(value, m_selectedIndex);
    if (AsciiEqualsNoCase(name, kSelectedText)) {
        // Taken from the text box rather than the selected item, so free text is reported too.
        value = m_textbox->GetLocalText();
        return true;
    }
    return UIPage::GetProperty(name, value);
}

// Children, linking and packing

bool UIComboBox::AddChild(UIBaseObject* child)
{
    // The mark is set only after the page has accepted the child, so a refused child is left
    // unchanged. The two insert methods follow the same rule.
    if (!UIPage::AddChild(child))
        return false;
    if (child->IsA(UITypeWidget))
        static_cast<UIWidget*>(child)->SetNotCloneable(true);
    return true;
}

bool UIComboBox::InsertChildBefore(UIBaseObject* child, UIBaseObject* reference)
{
    if (!UIPage::InsertChildBefore(child, reference))
        return false;
    if (child->IsA(UITypeWidget))
        static_cast<UIWidget*>(child)->SetNotCloneable(true);
    return true;
}

bool UIComboBox::InsertChildAfter(UIBaseObject* child, UIBaseObject* reference)
{
    if (!UIPage::InsertChildAfter(child, reference))
        return false;
    if (child->IsA(UITypeWidget))
        static_cast<UIWidget*>(child)->SetNotCloneable(true);
    return true;
}

// The list and scroll bar are children of the drop-down page, not of the box, so they get their
// styles here. Before the first opening both are null and Open sets the styles instead.
void UIComboBox::Link()
{
    UIPage::Link();
    if (UIButtonStyle* style = m_buttonStyle.Get())
        style->Link();
    if (UITextboxStyle* style = m_textboxStyle.Get())
        style->Link();
    if (UIListStyle* style = m_listStyle.Get())
        style->Link();
    if (UIScrollbarStyle* style = m_scrollbarStyle.Get())
        style->Link();
    if (UIList* list = m_list.Get())
        list->SetStyle(m_listStyle.Get());
    if (UIScrollbar* bar = m_scrollbar.Get())
        bar->SetStyle(m_scrollbarStyle.Get());
}

void UIComboBox::Pack()
{
    UIPage::Pack();
    PackChild(m_textbox.Get());
    PackChild(m_button.Get());
}

// Selection and text

void UIComboBox::SetDataSource(UIDataSource* source)
{
    // Setting the same source again is a no-op: the text is not refreshed even if the items have
    // changed.
    if (source == m_dataSource.Get())
        return;
    m_dataSource.Set(source);
    // An open list still shows the old source's items, so it is hidden; the next Open gives it the
    // new source.
    if (UIPage* page = m_dropDownPage.Get(); page != nullptr && page->IsVisible())
        page->SetVisible(false);
    // The old index is bounded by the new item count: index 5 with three items becomes 2 and fires
    // an event. An index that still fits, say 1, shows the new item's text without an event, since
    // the event follows the index and not the item.
    SetSelectedIndex(m_selectedIndex, true);
}

bool UIComboBox::StoreSelectedIndex(int32_t index)
{
    // Only the upper end is bounded. An empty source gives 0 - 1 = -1, the same as no source, and
    // a negative index passes through unchanged.
    index = std::min(index, m_dataSource ? ItemCount() - 1 : -1);
    if (index == m_selectedIndex)
        return false;
    m_selectedIndex = index;
    return true;
}

void UIComboBox::SetSelectedIndex(int32_t index, bool updateText)
{
    // The text is refreshed even when the index is unchanged, because the item behind it may be
    // another one, as after a change of source. The event fires only for a changed index.
    const bool changed = StoreSelectedIndex(index);
    // The text first, so that listeners of the event read the new one.
    if (updateText)
        UpdateText();
    if (changed)
        FireSelectionChanged();
}

void UIComboBox::FireSelectionChanged()
{
    FireEvent(&UIEventCallback::OnSelectionChanged, this, nullptr);
}

UIData* UIComboBox::GetItemAt(int32_t index) const
{
    // Only a negative index is stopped here; one past the end is left to the data source.
    if (!m_dataSource || index < 0)
        return nullptr;
    return m_dataSource->GetDataAt(index);
}

void UIComboBox::UpdateText()
{
    UIString text;
    if (const UIData* item = GetItemAt(m_selectedIndex)) {
        // The second name is tried only if the first cannot be read. If neither can, or there is
        // no item, the text box is emptied instead of keeping the previous item's text.
        if (!item->GetProperty("LocalText", text) && !item->GetProperty("Text", text))
            text.clear();
    }
    m_textbox->SetText(text);
}

// The one place where the list's row becomes the box's selection. Enter, a press on the face and a
// release inside the list all end here; until then hovering changes only the list.
void UIComboBox::TakeListSelection()
{
    if (UIList* list = m_list.Get())
        SetSelectedIndex(list->GetSelectedRow(), true);
}

// Parts

void UIComboBox::SetButtonWidth(int32_t width)
{
    const int32_t height = GetHeight();
    m_button->SetSize({width, height});
    // Read back because the button may not take the full request. For a box 100 wide and a granted
    // width of 20, the button sits at x = 80 and the text box gets 80.
    const int32_t buttonWidth = m_button->GetWidth();
    m_button->SetLocation(GetWidth() - buttonWidth, 0);
    m_textbox->SetSize({GetWidth() - buttonWidth, height});
}

void UIComboBox::SetButtonStyle(UIButtonStyle* style)
{
    // The part is styled even if the reference already holds this style, since the reference can
    // be set before the part knows of it.
    if (style != m_buttonStyle.Get())
        m_buttonStyle.Set(style);
    m_button->SetStyle(style);
}

void UIComboBox::SetTextboxStyle(UITextboxStyle* style)
{
    if (style != m_textboxStyle.Get())
        m_textboxStyle.Set(style);
    // Compared with the text box's own style, not the reference: SetProperty stores the reference
    // first, so a test against it would skip the update.
    if (style != m_textbox->GetStyle())
        m_textbox->SetStyle(style);
}

void UIComboBox::SetListStyle(UIListStyle* style)
{
    if (style != m_listStyle.Get())
        m_listStyle.Set(style);
    if (UIList* list = m_list.Get(); list != nullptr && style != list->GetStyle())
        list->SetStyle(style);
}

void UIComboBox::SetScrollbarStyle(UIScrollbarStyle* style)
{
    if (style != m_scrollbarStyle.Get())
        m_scrollbarStyle.Set(style);
    if (UIScrollbar* bar = m_scrollbar.Get())
        bar->SetStyle(style);
}

// The drop-down

void UIComboBox::CreateDropDown()
{
    // All three references are filled together, which lets Open dereference them after testing
    // only the page.
    auto* page = new UIPage;
    auto* list = new UIList;
    auto* bar = new UIScrollbar;
    m_dropDownPage.Set(page);
    m_list.Set(list);
    m_scrollbar.Set(bar);
    page->SetName("TransientComboPopup");
    list->SetName("TransientComboList");
    bar->SetName("TransientComboScroll");
    page->SetNotCloneable(true);
    list->SetNotCloneable(true);
    bar->SetNotCloneable(true);
    // Closed until the manager shows it.
    page->SetVisible(false);
    list->SetSelectionAllowedMultiRow(false);
    page->AddChild(list);
    page->AddChild(bar);
    // Page and list report to the box; the scroll bar works on the list directly through
    // SetControl in Open.
    page->AddCallback(this);
    list->AddCallback(this);
}

// Everything is set afresh on each opening, since size, styles, source and selection may have
// changed while the drop-down was closed.
void UIComboBox::Open()
{
    m_textbox->ClearSelection();
    if (!m_dropDownPage)
        CreateDropDown();
    UIPage& page = *m_dropDownPage.Get();
    UIList& list = *m_list.Get();
    UIScrollbar& bar = *m_scrollbar.Get();

    const float opacity = AlphaFraction(GetBackgroundColor());
    const int32_t comboWidth = GetWidth();
    const int32_t comboHeight = GetHeight();
    const int32_t buttonWidth = m_button->GetWidth();

    list.SetSelectOnHover(true);
    // Clears a release left from an earlier use. Otherwise a selection event raised by SelectRow
    // below would pass for the user's choice, and merely opening a box with index -1 could select
    // item 0.
    list.SetReleasedInside(false);
    list.SetSize({0, 0});
    list.SetDataSource(m_dataSource.Get());
    list.SetBackgroundOpacity(opacity);
    list.SetStyle(m_listStyle.Get());
    // Measured once source and style are in place, as both bear on the height of the items.
    const int32_t itemsHeight = list.GetScrollExtent().y;
    // The limit caps the height but never stretches it: with a limit of 64, items 200 high give 64
    // and items 40 high give 40. A negative limit ends at 0.
    const int32_t listHeight = std::max(std::min(m_dropDownHeight, itemsHeight), 0);
    list.SetSize({comboWidth - buttonWidth, listHeight});
    list.SetLocation(0, comboHeight);
    // With no selection the first row is highlighted, while the box's own index stays negative
    // until a row is taken.
    list.SelectRow(std::max(m_selectedIndex, 0));

    // The page covers the face as well as the list. A 64 by 16 box with a 64-high list gives a
    // page of 64 by 80, with the list starting at y = 16; OnDropDownMessage relies on that split.
    page.SetSize({comboWidth, listHeight + comboHeight});

    // The bar fills the strip under the button, which the list leaves free even when no bar is
    // needed.
    if (m_dropDownHeight < itemsHeight) {
        bar.SetStyle(m_scrollbarStyle.Get());
        bar.SetSize({buttonWidth, listHeight});
        bar.SetVisible(true);
        bar.SetOpacity(opacity);
        bar.SetLocation(list.GetWidth(), comboHeight);
        bar.SetControl(&list);
    } else {
        bar.SetVisible(false);
    }

    page.SetBackgroundColor({0, 255, 0, 255});
    page.SetBackgroundOpacity(0.0f);
    // The page is not a child of the box, so it needs world coordinates to lie exactly over the
    // face.
    page.SetLocation(GetWorldLocation());
    UIManager::Instance().SetContextWidget(&page, 0, true);
}

// Callbacks

bool UIComboBox::OnMessage(UIWidget* widget, const UIMessage& message)
{
    if (widget == this) {
        if (message.type != UIMessageWheel)
            return true;
        // Drops a press still pending in the text box, so that the release that follows does not
        // open the drop-down a second time.
        m_pressedInTextbox = false;
        Open();
        return false;
    }
    // Before the first opening the page reference is null, so a null sender would match it without
    // the first test.
    if (widget != nullptr && widget == m_dropDownPage.Get())
        return OnDropDownMessage(message);
    if (widget == m_textbox.Get())
        return OnTextboxMessage(message);
    return true;
}

bool UIComboBox::OnDropDownMessage(const UIMessage& message)
{
    UIList* list = m_list.Get();
    // A hidden page keeps its list and its last row; without this test a late Enter could select
    // from a closed drop-down.
    if (list == nullptr || !m_dropDownPage->IsVisible())
        return true;
    if (IsKeyPress(message, UIMessage::Enter)) {
        TakeListSelection();
        // Not consumed, so the key travels on after the row has been taken.
        return true;
    }
    // Messages over the face part of the pop-up, above the list.
    if (message.y >= list->GetLocation().y)
        return true;
    // Turning the wheel over the face moves the list. The result is inverted because false means
    // consumed here.
    if (message.type == UIMessageWheel)
        return !list->ProcessMessage(message);
    if (message.type == UIMessageLeftDown)
        TakeListSelection();
    return true;
}

bool UIComboBox::OnTextboxMessage(const UIMessage& message)
{
    switch (message.type) {
    case UIMessageLeftDown:
        // A click counts only if it began in the text box: the release opens the drop-down only
        // with this flag set.
        m_pressedInTextbox = true;
        return false;
    case UIMessageLeftUp:
        if (!m_pressedInTextbox)
            return true;
        m_pressedInTextbox = false;
        // In an editable box a single click is left for editing, and a double click or the Down
        // key opens the list.
        if (!m_editable)
            Open();
        return false;
    case UIMessageLeftDoubleClick:
        Open();
        return false;
    default:
        break;
    }
    if (IsKeyPress(message, UIMessage::Enter)) {
        if (!m_editable)
            return true;
        // Free text: the typed text stays, and no item is selected.
        SetSelectedIndex(-1, false);
        return false;
    }
    // Once the list is open, Down passes through unconsumed.
    if (IsKeyPress(message, UIMessage::Down) && !IsOpen()) {
        Open();
        return false;
    }
    return true;
}

void UIComboBox::OnButtonPressed(UIWidget* widget)
{
    if (widget == m_button.Get())
        Open();
}

void UIComboBox::OnSelectionChanged(UIWidget* widget)
{
    UIList* list = m_list.Get();
    // Hovering changes the list's selection without a release, so it stops here. So do the box's
    // own events, which would otherwise lead back into TakeListSelection.
    if (list == nullptr || widget != list || !list->IsReleasedInside())
        return;
    // Taken once per release: later changes of the list's selection (its items changing, say) are not
    // the user's choice.
    list->SetReleasedInside(false);
    TakeListSelection();
}
