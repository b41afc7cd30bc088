// The popup menu: building its items from the data source, laying them out and reporting the choice.
#include "ui/widgets/UIPopupMenu.h"

#include "ui/widgets/UIButton.h"

#include <algorithm>

namespace {

bool IsButton(const UIBaseObject* object)
{
    return object != nullptr && object->IsA(UITypeButton);
}

} // namespace

UIPopupMenu::~UIPopupMenu()
{
    m_style.Set(nullptr);
    Rebuild();
    SetDataSource(nullptr);
}

void UIPopupMenu::GetPropertyNames(UIPropertyNameSet& names) const
{
    names.insert({"DataSource", "Style"});
    UIPage::GetPropertyNames(names);
}

bool UIPopupMenu::SetProperty(std::string_view name, const UIString& value)
{
    if (AsciiEqualsNoCase(name, "DataSource")) {
        UIBaseObject* found =
            value.empty() ? nullptr : GetObjectFromPath(std::u16string_view(value), UITypeDataSource);
        if (!value.empty() && found == nullptr)
            return UIPage::SetProperty(name, value);
        SetDataSource(static_cast<UIDataSource*>(found));
        return true;
    }
    if (AsciiEqualsNoCase(name, "Style")) {
        UIBaseObject* found =
            value.empty() ? nullptr : GetObjectFromPath(std::u16string_view(value), UITypePopupMenuStyle);
        if (!value.empty() && found == nullptr)
            return UIPage::SetProperty(name, value);
        SetStyle(static_cast<UIPopupMenuStyle*>(found));
        return true;
    }
    return UIPage::SetProperty(name, value);
}

bool UIPopupMenu::GetProperty(std::string_view name, UIString& value) const
{
    if (AsciiEqualsNoCase(name, "DataSource"))
        return m_dataSource.Format(value) || UIPage::GetProperty(name, value);
    if (AsciiEqualsNoCase(name, "Style"))
        return m_style.Format(value) || UIPage::GetProperty(name, value);
    return UIPage::GetProperty(name, value);
}

void UIPopupMenu::Link()
{
    UIPage::Link();
    Rebuild();
}

void UIPopupMenu::SetDataSource(UIDataSource* source)
{
    if (source == m_dataSource.Get())
        return;
    if (source != nullptr)
        source->Attach(static_cast<UINotification*>(this));
    if (UIDataSource* old = m_dataSource.Get())
        old->Detach(static_cast<UINotification*>(this));
    m_dataSource.Set(source);
    Rebuild();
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
    if (!m_dataSource) {
        auto* source = new UIDataSource;
        source->SetName("DefaultDataSource");
        SetDataSource(source);
    }
    auto* item = new UIData;
    item->SetName(name);
    item->SetProperty("Text", UINarrowToWide(text));
    m_dataSource->AddChild(item);
}

void UIPopupMenu::ClearItems()
{
    if (m_dataSource)
        m_dataSource->Clear();
}

int UIPopupMenu::GetItemCount() const
{
    return m_dataSource ? m_dataSource->GetChildCount() : 0;
}

UIObjectList UIPopupMenu::ButtonChildren() const
{
    UIObjectList children;
    GetChildren(children);
    UIObjectList buttons;
    std::copy_if(children.begin(), children.end(), std::back_inserter(buttons), IsButton);
    return buttons;
}

UIButton* UIPopupMenu::GetItem(int index) const
{
    const UIObjectList buttons = ButtonChildren();
    if (index < 0 || index >= static_cast<int>(buttons.size()))
        return nullptr;
    return static_cast<UIButton*>(buttons[static_cast<size_t>(index)]);
}

int UIPopupMenu::IndexOfItem(const UIWidget* button) const
{
    const UIObjectList buttons = ButtonChildren();
    const auto it = std::find(buttons.begin(), buttons.end(), button);
    return it == buttons.end() ? -1 : static_cast<int>(it - buttons.begin());
}

void UIPopupMenu::SetMinimumItemWidth(int32_t width)
{
    m_minimumItemWidth = width;
    Layout();
}

UIButton* UIPopupMenu::MakeItemButton(const UIBaseObject& item, UIEventCallback* callback,
                                      UIButtonStyle* style)
{
    auto* button = new UIButton;
    button->SetMenuItemMode(true);
    button->AddCallback(callback);
    if (style != nullptr)
        button->SetStyle(style);
    button->SetName(item.GetName());
    UIString text;
    if (!item.GetProperty("Text", text))
        text = u"UNNAMED";
    bool enabled = true;
    if (!item.GetPropertyBoolean("Enabled", enabled))
        enabled = true;
    button->SetEnabled(enabled);
    button->SetText(text);
    button->SetNotCloneable(true);
    return button;
}

void UIPopupMenu::Rebuild()
{
    UIObjectList children;
    GetChildren(children);
    for (UIBaseObject* child : children) {
        if (IsButton(child))
            static_cast<UIButton*>(child)->RemoveCallback(this);
        RemoveChild(child);
    }
    UIButtonStyle* buttonStyle = m_style ? m_style->GetButtonStyle() : nullptr;
    if (!m_dataSource || buttonStyle == nullptr)
        return;
    UIObjectList items;
    m_dataSource->GetChildren(items);
    for (UIBaseObject* item : items)
        AddChild(MakeItemButton(*item, this, buttonStyle));
    Layout();
}

void UIPopupMenu::FixSize(UIWidget& widget, const UIPoint& size)
{
    widget.SetMaximumSize({UIWidget::DefaultMaximumSize, UIWidget::DefaultMaximumSize});
    widget.SetMinimumSize({0, 0});
    widget.SetMaximumSize(size);
    widget.SetMinimumSize(size);
    widget.SetMaximumSize(size);
}

void UIPopupMenu::Layout()
{
    if (!m_style)
        return;
    const int32_t itemHeight = m_style->GetItemHeight();
    int32_t width = m_minimumItemWidth;
    for (UIBaseObject* object : ButtonChildren()) {
        UIPoint extent;
        if (static_cast<UIButton*>(object)->GetTextExtent(extent))
            width = std::max(width, extent.x + 2 * extent.y);
    }
    UIObjectList children;
    GetChildren(children);
    int32_t y = 0;
    for (UIBaseObject* child : children) {
        if (IsButton(child)) {
            auto* button = static_cast<UIButton*>(child);
            button->SetLocation(0, y);
            button->SetSize({width, itemHeight});
        }
        y += itemHeight;
    }
    FixSize(*this, {width, y});
}

void UIPopupMenu::OnButtonPressed(UIWidget* widget)
{
    if (widget == nullptr)
        return;
    m_lastSelectedName = widget->GetName();
    m_lastSelectedIndex = IndexOfItem(widget);
    FireEvent(&UIEventCallback::OnPopupMenuItemSelected, this, nullptr);
}

void UIPopupMenu::Notify(UINotificationServer* server, UIBaseObject*, int code)
{
    if (!m_dataSource || server != static_cast<UINotificationServer*>(m_dataSource.Get()))
        return;
    if (code == UIDataItemAdded || code == UIDataItemRemoved || code == UIDataItemChanged)
        Rebuild();
}
