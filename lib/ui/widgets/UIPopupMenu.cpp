// The popup menu: its style, its items laid out in one column, and reporting the choice.
#include "ui/widgets/UIPopupMenu.h"

#include "ui/widgets/UIButton.h"

#include <algorithm>

// Turns the entries of a data source into a column of buttons and reports the one that is pressed.
// A new style triggers a rebuild, which replaces the buttons and ends in a layout that gives them
// one common width and sizes the menu around them.
UIPopupMenu::~UIPopupMenu()
{
    // With the style gone, Rebuild removes the buttons and returns before making new ones.
    m_style.Set(nullptr);
    Rebuild();
    SetDataSource(nullptr);
}

void UIPopupMenu::GetPropertyNames(UIPropertyNameSet& names) const
{
    names.insert("Style");
    UIItemMenu::GetPropertyNames(names);
}

bool UIPopupMenu::SetProperty(std::string_view name, const UIString& value)
{
    if (AsciiEqualsNoCase(name, "Style"))
        return m_style.SetFromTextOrBase(
            value, [this](UIPopupMenuStyle* style) { SetStyle(style); },
            [&] { return UIItemMenu::SetProperty(name, value); });
    return UIItemMenu::SetProperty(name, value);
}

bool UIPopupMenu::GetProperty(std::string_view name, UIString& value) const
{
    if (AsciiEqualsNoCase(name, "Style"))
        return m_style.Format(value) || UIItemMenu::GetProperty(name, value);
    return UIItemMenu::GetProperty(name, value);
}

void UIPopupMenu::SetStyle(UIPopupMenuStyle* style)
{
    if (style == m_style.Get())
        return;
    m_style.Set(style);
    Rebuild();
}

void UIPopupMenu::AddItem(std::string_view name, std::string_view text)
{
    UIDataSource& source = DataSourceForNewItems();
    auto* item = new UIData;
    item->SetName(name);
    item->SetProperty("Text", UINarrowToWide(text));
    source.AddChild(item);
}

void UIPopupMenu::ClearItems()
{
    if (UIDataSource* source = GetDataSource())
        source->Clear();
}

void UIPopupMenu::SetMinimumItemWidth(int32_t width)
{
    m_minimumItemWidth = width;
    Layout();
}

void UIPopupMenu::Rebuild()
{
    // The old buttons go before the checks, so a menu that lost its style or data shows no
    // leftovers.
    RemoveItemButtons();
    UIButtonStyle* buttonStyle = m_style ? m_style->GetButtonStyle() : nullptr;
    if (GetDataSource() == nullptr || buttonStyle == nullptr)
        return;
    AddItemButtons(buttonStyle);
    Layout();
}

void UIPopupMenu::Layout()
{
    if (!m_style)
        return;
    const int32_t itemHeight = m_style->GetItemHeight();
    int32_t width = m_minimumItemWidth;
    for (UIBaseObject* object : ButtonChildren()) {
        UIPoint extent;
        // Pads the label by one text height on either side: a 60 by 12 label asks for 84.
        if (static_cast<UIButton*>(object)->GetTextExtent(extent))
            width = std::max(width, extent.x + 2 * extent.y);
    }
    UIObjectList children;
    GetChildren(children);
    int32_t y = 0;
    for (UIBaseObject* child : children) {
        if (child != nullptr && child->IsA(UITypeButton)) {
            auto* button = static_cast<UIButton*>(child);
            button->SetLocation(0, y);
            button->SetSize({width, itemHeight});
        }
        // A child that is not a button still takes up a row.
        y += itemHeight;
    }
    FixSize(*this, {width, y});
}

void UIPopupMenu::OnButtonPressed(UIWidget* widget)
{
    if (widget == nullptr)
        return;
    // Name and index are stored before the event fires, so callbacks can read them.
    SetLastSelectedName(widget->GetName());
    m_lastSelectedIndex = IndexOfItem(widget);
    FireEvent(&UIEventCallback::OnPopupMenuItemSelected, this, nullptr);
}
