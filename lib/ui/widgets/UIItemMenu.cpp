// The item menu base: the data source and its property, the item buttons and their lookup.
#include "ui/widgets/UIItemMenu.h"

#include "ui/widgets/UIButton.h"

#include <algorithm>

// Keeps a page's buttons in step with a data source. Linking, a change of source and item notices
// all lead to Rebuild, which a derived menu implements with RemoveItemButtons and AddItemButtons
// at hand; buttons are made anew rather than updated, so do not keep a pointer from GetItem across
// a rebuild. The destructor drops the source without SetDataSource, because that can call Rebuild,
// which is pure virtual once the derived part is gone.
UIItemMenu::~UIItemMenu()
{
    m_dataSource.SetListened(nullptr, static_cast<UINotification*>(this));
}

void UIItemMenu::GetPropertyNames(UIPropertyNameSet& names) const
{
    names.insert("DataSource");
    UIPage::GetPropertyNames(names);
}

bool UIItemMenu::SetProperty(std::string_view name, const UIString& value)
{
    if (AsciiEqualsNoCase(name, "DataSource"))
        return m_dataSource.SetFromTextOrBase(
            value, [this](UIDataSource* source) { SetDataSource(source); },
            [&] { return UIPage::SetProperty(name, value); });
    return UIPage::SetProperty(name, value);
}

bool UIItemMenu::GetProperty(std::string_view name, UIString& value) const
{
    if (AsciiEqualsNoCase(name, "DataSource"))
        return m_dataSource.Format(value) || UIPage::GetProperty(name, value);
    return UIPage::GetProperty(name, value);
}

void UIItemMenu::Link()
{
    UIPage::Link();
    Rebuild();
}

void UIItemMenu::Notify(UINotificationServer* server, UIBaseObject*, int code)
{
    if (!m_dataSource || server != static_cast<UINotificationServer*>(m_dataSource.Get()))
        return;
    if (code == UIDataItemAdded || code == UIDataItemRemoved || code == UIDataItemChanged)
        Rebuild();
}

void UIItemMenu::SetDataSource(UIDataSource* source)
{
    if (m_dataSource.SetListened(source, static_cast<UINotification*>(this)))
        Rebuild();
}

UIDataSource& UIItemMenu::DataSourceForNewItems()
{
    if (!m_dataSource) {
        auto* source = new UIDataSource;
        source->SetName("DefaultDataSource");
        // Going through SetDataSource makes the menu listen before the caller adds its first item,
        // so that item's notice can already reach Notify.
        SetDataSource(source);
    }
    return *m_dataSource.Get();
}

int UIItemMenu::GetItemCount() const
{
    return m_dataSource ? m_dataSource->GetChildCount() : 0;
}

const UIData* UIItemMenu::ItemData(int index) const
{
    return m_dataSource ? m_dataSource->GetDataAt(index) : nullptr;
}

UIObjectList UIItemMenu::ButtonChildren() const
{
    UIObjectList buttons;
    GetChildrenOfType(UITypeButton, buttons);
    return buttons;
}

UIButton* UIItemMenu::GetItem(int index) const
{
    const UIObjectList buttons = ButtonChildren();
    if (index < 0 || index >= static_cast<int>(buttons.size()))
        return nullptr;
    return static_cast<UIButton*>(buttons[static_cast<size_t>(index)]);
}

int UIItemMenu::IndexOfItem(const UIWidget* button) const
{
    const UIObjectList buttons = ButtonChildren();
    const auto it = std::find(buttons.begin(), buttons.end(), button);
    return it == buttons.end() ? -1 : static_cast<int>(it - buttons.begin());
}

void UIItemMenu::RemoveItemButtons()
{
    UIObjectList children;
    // The loop works from a list of its own, as RemoveChild changes the page's children while it
    // runs.
    GetChildren(children);
    for (UIBaseObject* child : children) {
        // The callback comes off before the removal, so a button still held elsewhere no longer
        // reports to this menu.
        if (child != nullptr && child->IsA(UITypeButton))
            static_cast<UIButton*>(child)->RemoveCallback(this);
        RemoveChild(child);
    }
}

void UIItemMenu::AddItemButtons(UIButtonStyle* style)
{
    if (!m_dataSource)
        return;
    UIObjectList items;
    m_dataSource->GetChildren(items);
    for (UIBaseObject* item : items)
        AddChild(MakeItemButton(*item, this, style));
}

UIButton* UIItemMenu::MakeItemButton(const UIBaseObject& item, UIEventCallback* callback,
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
    // A failed read may have changed the variable, so the default is set again.
    if (!item.GetPropertyBoolean("Enabled", enabled))
        enabled = true;
    button->SetEnabled(enabled);
    button->SetText(text);
    button->SetNotCloneable(true);
    return button;
}

void UIItemMenu::FixSize(UIWidget& widget, const UIPoint& size)
{
    // Both limits are first opened wide so that the old ones cannot stand in the way: going from a
    // fixed 200 x 50 to 100 x 30, the new maximum meets a minimum of 0 instead of 200. The maximum
    // is set once more at the end, so that it holds the size even if setting the minimum moved it.
    widget.SetMaximumSize({UIWidget::DefaultMaximumSize, UIWidget::DefaultMaximumSize});
    widget.SetMinimumSize({0, 0});
    widget.SetMaximumSize(size);
    widget.SetMinimumSize(size);
    widget.SetMaximumSize(size);
}
