// Table header: heading buttons and separator pages built from the table's model, kept aligned with its
// columns, sorting on press and moving column borders on separator drags.
#include "ui/widgets/UITableHeader.h"

#include "ui/widgets/UIButton.h"

namespace {

// Mirrors a table's columns as a row of child widgets: a button for each model column and a page
// between neighbouring buttons. Nothing stores which widget belongs to which column; presses and
// drags work it out from the position in the child list, so that order must be kept. Changing the
// table, the button style or a sort image discards the children and builds new ones, while a mere
// resize of the table moves the existing ones. A separator drag moves nothing here itself: it asks
// the table to resize, and the new positions come back through Notify.
constexpr const char* kTable = "Table";
constexpr const char* kButtonStyle = "ButtonStyle";
constexpr const char* kImageSortUp = "ImageSortUp";
constexpr const char* kImageSortDown = "ImageSortDown";
constexpr const char* kCursorResize = "CursorResize";

// Applies a reference property: an empty text clears it, a path that resolves sets it, anything else leaves
// it; the caller then hands the text to the page as well.
template <typename T, typename Setter>
void ApplyReference(UIBaseObject& owner, const UIString& value, Setter set)
{
    if (value.empty()) {
        set(nullptr);
        return;
    }
    // The type id given to the lookup is what the static_cast below relies on; the type is not
    // checked again.
    if (UIBaseObject* found = owner.ResolveReference(std::u16string_view(value), T::TypeId))
        set(static_cast<T*>(found));
}

} // namespace

UITableHeader::UITableHeader()
{
    SetBackgroundColor({200, 200, 200, 255});
    SetBackgroundOpacity(1.0f);
}

UITableHeader::~UITableHeader()
{
    // The listener is taken off while the reference still yields the table; clearing m_table first
    // would leave no pointer to detach from. The header is both a base object and a listener, so
    // the cast selects the listener overload rather than the reference-counting one.
    if (UITable* table = m_table.Get())
        table->Detach(static_cast<UINotification*>(this));
    m_table.Set(nullptr);
    m_buttonStyle.Set(nullptr);
    m_imageSortUp.Set(nullptr);
    m_imageSortDown.Set(nullptr);
    m_cursorResize.Set(nullptr);
    // The children go without rebuilding: they only need to stop reporting to this header.
    UIObjectList children;
    GetChildren(children);
    for (UIBaseObject* child : children) {
        if (child->IsA(UITypeWidget))
            static_cast<UIWidget*>(child)->RemoveCallback(this);
    }
}

void UITableHeader::GetPropertyNames(UIPropertyNameSet& names) const
{
    for (const char* name : {kTable, kButtonStyle, kImageSortUp, kImageSortDown, kCursorResize})
        names.insert(name);
    UIPage::GetPropertyNames(names);
}

bool UITableHeader::SetProperty(std::string_view name, const UIString& value)
{
    if (AsciiEqualsNoCase(name, kTable))
        ApplyReference<UITable>(*this, value, [this](UITable* table) { SetTable(table); });
    else if (AsciiEqualsNoCase(name, kButtonStyle))
        ApplyReference<UIButtonStyle>(*this, value, [this](UIButtonStyle* style) { SetButtonStyle(style); });
    else if (AsciiEqualsNoCase(name, kImageSortUp))
        ApplyReference<UIImageStyle>(*this, value, [this](UIImageStyle* image) { SetImageSortUp(image); });
    else if (AsciiEqualsNoCase(name, kImageSortDown))
        ApplyReference<UIImageStyle>(*this, value, [this](UIImageStyle* image) { SetImageSortDown(image); });
    else if (AsciiEqualsNoCase(name, kCursorResize))
        ApplyReference<UICursor>(*this, value, [this](UICursor* cursor) { SetCursorResize(cursor); });
    // The result is the page's answer, so it does not tell whether a reference above resolved.
    return UIPage::SetProperty(name, value);
}

bool UITableHeader::GetProperty(std::string_view name, UIString& value) const
{
    // SetProperty gave the page the same text, so the page is asked whenever Format answers false.
    // The other references follow the same pattern.
    if (AsciiEqualsNoCase(name, kTable))
        return m_table.Format(value) || UIPage::GetProperty(name, value);
    if (AsciiEqualsNoCase(name, kButtonStyle))
        return m_buttonStyle.Format(value) || UIPage::GetProperty(name, value);
    if (AsciiEqualsNoCase(name, kImageSortUp))
        return m_imageSortUp.Format(value) || UIPage::GetProperty(name, value);
    if (AsciiEqualsNoCase(name, kImageSortDown))
        return m_imageSortDown.Format(value) || UIPage::GetProperty(name, value);
    if (AsciiEqualsNoCase(name, kCursorResize))
        return m_cursorResize.Format(value) || UIPage::GetProperty(name, value);
    return UIPage::GetProperty(name, value);
}

void UITableHeader::Link()
{
    UIPage::Link();
    for (UIBaseObject* object :
         {static_cast<UIBaseObject*>(m_buttonStyle.Get()), static_cast<UIBaseObject*>(m_imageSortUp.Get()),
          static_cast<UIBaseObject*>(m_imageSortDown.Get()),
          static_cast<UIBaseObject*>(m_cursorResize.Get())}) {
        if (object != nullptr)
            object->Link();
    }
    // Comes after the styles are linked, because the new buttons take the button style and are
    // linked during the rebuild.
    RebuildButtons();
}

void UITableHeader::SetSize(const UIPoint& size)
{
    const int32_t height = GetSize().y;
    UIPage::SetSize(size);
    // A change of width alone needs no layout, since button positions and widths come from the
    // table's columns. The height is read back from the page instead of being taken from the
    // argument.
    if (GetSize().y != height)
        LayoutButtons();
}

bool UITableHeader::ProcessMessage(const UIMessage& message)
{
    return UIPage::ProcessMessage(message);
}

void UITableHeader::SetTable(UITable* table)
{
    UITable* previous = m_table.Get();
    // Detaches while m_table still refers to the previous table. Passing the table already held
    // detaches and attaches again but skips the rebuild.
    if (previous != nullptr)
        previous->Detach(static_cast<UINotification*>(this));
    if (table != previous)
        m_table.Set(table);
    if (table != nullptr)
        table->Attach(static_cast<UINotification*>(this));
    if (table != previous)
        RebuildButtons();
}

void UITableHeader::SetButtonStyle(UIButtonStyle* style)
{
    if (style == m_buttonStyle.Get())
        return;
    m_buttonStyle.Set(style);
    // A null style is accepted: the rebuild then removes the children and makes no new ones.
    RebuildButtons();
}

void UITableHeader::SetImageSortUp(UIImageStyle* image)
{
    if (image == m_imageSortUp.Get())
        return;
    m_imageSortUp.Set(image);
    RebuildButtons();
}

void UITableHeader::SetImageSortDown(UIImageStyle* image)
{
    if (image == m_imageSortDown.Get())
        return;
    m_imageSortDown.Set(image);
    RebuildButtons();
}

void UITableHeader::GetButtons(std::vector<UIButton*>& buttons) const
{
    // The result follows child order, so the index of a button is its column.
    buttons.clear();
    UIObjectList children;
    GetChildren(children);
    for (UIBaseObject* child : children) {
        if (child->IsA(UITypeButton))
            buttons.push_back(static_cast<UIButton*>(child));
    }
}

void UITableHeader::GetSeparators(std::vector<UIPage*>& separators) const
{
    // Separator i lies between columns i and i + 1, because a separator is added just before the
    // button of every column but the first.
    separators.clear();
    UIObjectList children;
    GetChildren(children);
    for (UIBaseObject* child : children) {
        if (child->IsA(UITypePage))
            separators.push_back(static_cast<UIPage*>(child));
    }
}

// Removal comes before the checks, so a header without a table, model or button style ends up with
// no widget children. Child widgets added by other code are removed as well.
void UITableHeader::RebuildButtons()
{
    UIObjectList children;
    GetChildren(children);
    for (UIBaseObject* child : children) {
        if (!child->IsA(UITypeWidget))
            continue;
        // The callback goes first, while the child is still held by this header. The loop walks a
        // separate list, so removing children does not disturb it.
        static_cast<UIWidget*>(child)->RemoveCallback(this);
        RemoveChild(child);
    }
    UITableModel* model = GetModel();
    if (!m_table || !m_buttonStyle || model == nullptr)
        return;
    const int32_t height = GetSize().y;
    for (int32_t column = 0; column < model->GetCachedColumnCount(); ++column) {
        // Three columns give button, separator, button, separator, button: five children.
        if (column > 0) {
            auto* separator = new UIPage;
            separator->SetSize({m_separatorWidth, height});
            separator->SetCursor(m_cursorResize.Get());
            AddChild(separator);
            separator->Link();
            separator->AddCallback(this);
        }
        auto* button = new UIButton;
        button->SetStyle(m_buttonStyle.Get());
        // The width of 16 lasts until LayoutButtons runs at the end of this method.
        button->SetSize({16, height});
        AddChild(button);
        button->Link();
        button->AddCallback(this);
        button->SetDragable(true);
    }
    UpdateLabels();
    LayoutButtons();
}

void UITableHeader::UpdateLabels()
{
    UITableModel* model = GetModel();
    // A built header has 2n - 1 children for n columns, so fewer than n means the buttons have not
    // been made, for instance because no button style is set.
    if (model == nullptr || GetChildCount() < model->GetCachedColumnCount())
        return;
    std::vector<UIButton*> buttons;
    GetButtons(buttons);
    for (size_t i = 0; i < buttons.size(); ++i) {
        UIString label;
        // A column without a label gets an empty heading, whatever the failed call left in the
        // string.
        if (!model->GetColumnLabel(static_cast<int32_t>(i), label))
            label.clear();
        buttons[i]->SetText(label);
    }
}

void UITableHeader::LayoutButtons()
{
    UITableModel* model = GetModel();
    if (model == nullptr || GetChildCount() < model->GetCachedColumnCount())
        return;
    std::vector<UIButton*> buttons;
    GetButtons(buttons);
    std::vector<UIPage*> separators;
    GetSeparators(separators);
    const int32_t s = m_separatorWidth;
    const int32_t height = GetSize().y;
    int32_t x = 0;
    for (size_t i = 0; i < buttons.size(); ++i) {
        int32_t left = 0;
        int32_t width = 0;
        // A non-null model implies that m_table is set, so the table is used without a check of
        // its own.
        m_table->GetColumnBounds(static_cast<int32_t>(i), left, width);
        // The separator is centred on the column border by trimming the buttons. With s = 3, a
        // column at left 50 and padded width 60 gets a button from 51 to 108; the next separator
        // covers 108 to 111, around the border at 110.
        if (i > 0) {
            left += s / 2;
            width -= s;
        } else {
            // No separator stands before the first column, so it gives up space at its right end
            // alone: a width of 50 becomes 49.
            width -= s / 2;
        }
        UIButton& button = *buttons[i];
        button.SetLocation({left, 0});
        button.SetSize({width, height});
        button.SetBackgroundOpacity(0.7f);
        button.SetNotCloneable(true);
        x = left + width;
        // The separator after this button starts where the button ends.
        if (i < separators.size()) {
            UIPage& separator = *separators[i];
            separator.SetLocation({x, 0});
            separator.SetSize({s, height});
            separator.SetBackgroundColor({255, 0, 0, 255});
            separator.SetBackgroundOpacity(1.0f);
            separator.SetNotCloneable(true);
        }
    }
}

void UITableHeader::Notify(UINotificationServer* server, UIBaseObject*, int code)
{
    if (!m_table || server != static_cast<UINotificationServer*>(m_table.Get()))
        return;
    if (code == UITableResized) {
        // Takes over the table's horizontal extent and leaves the vertical one at zero, so the
        // heading strip has the table's sideways range and no height to scroll.
        const UIPoint extent{m_table->GetScrollExtent().x, 0};
        SetMinimumScrollExtent(extent);
        SetScrollExtent(extent);
        LayoutButtons();
    } else if (code == UITableColumnsChanged) {
        RebuildButtons();
        // The separator being dragged was removed by the rebuild, so the drag ends with it.
        m_resizing = false;
    }
}

void UITableHeader::OnButtonPressed(UIWidget* widget)
{
    std::vector<UIButton*> buttons;
    GetButtons(buttons);
    int32_t column = -1;
    for (size_t i = 0; i < buttons.size(); ++i) {
        if (buttons[i] == widget)
            column = static_cast<int32_t>(i);
    }
    if (UITableModel* model = GetModel())
        model->SortByColumn(column, 2);
}

bool UITableHeader::OnMessage(UIWidget* widget, const UIMessage& message)
{
    // Messages of the heading buttons and of widgets that are not direct children pass through
    // untouched.
    if (widget == nullptr || widget->GetParent() != this || !widget->IsA(UITypePage))
        return true;
    switch (message.type) {
    case UIMessageLeftDown: {
        std::vector<UIPage*> separators;
        GetSeparators(separators);
        for (size_t i = 0; i < separators.size(); ++i) {
            if (separators[i] == widget)
                m_resizeColumn = static_cast<int32_t>(i) + 1;
        }
        m_resizing = true;
        m_grabPoint = {message.x, message.y};
        return false;
    }
    case UIMessageLeftUp:
        m_resizing = false;
        return false;
    case UIMessageMouseMove:
        if (!m_resizing)
            return true;
        // The column count is checked on every move because the model may have changed since the
        // press.
        if (UITableModel* model = GetModel();
            model != nullptr && m_resizeColumn > 0 && m_resizeColumn < model->GetCachedColumnCount())
            m_table->ResizeColumn(m_resizeColumn, message.x - m_grabPoint.x);
        return false;
    default:
        return true;
    }
}
