// The tabbed pane: generating, laying out and activating the tab buttons from the data source.
#include "ui/widgets/UITabbedPane.h"

#include "ui/core/UIValueCodec.h"
#include "ui/widgets/UIButton.h"

#include <algorithm>

// Turns the items of a data source into a row of buttons and shows the one widget of a target page
// that the active item names. RebuildTabs recreates the buttons when the source, its items or the
// style change, and LayoutTabs lines them up. A button's position among the button children stands
// for its item's index; a press becomes such an index in OnButtonPressed and passes through
// SetActiveTab to ShowActiveTab and the change event. Buttons are removed through RemoveButtons,
// which also unregisters the pane as their callback.
UITabbedPane::~UITabbedPane()
{
    m_style.Set(nullptr);
    RemoveButtons();
    m_dataSource.SetListened(nullptr, static_cast<UINotification*>(this));
    RemoveButtons();
    m_targetPage.Set(nullptr);
}

void UITabbedPane::GetPropertyNames(UIPropertyNameSet& names) const
{
    names.insert({"DataSource", "ActiveTab", "Style", "TargetPage"});
    UIPage::GetPropertyNames(names);
}

bool UITabbedPane::SetProperty(std::string_view name, const UIString& value)
{
    const auto base = [&] { return UIPage::SetProperty(name, value); };
    if (AsciiEqualsNoCase(name, "DataSource"))
        return m_dataSource.SetFromTextOrBase(
            value, [this](UIDataSource* source) { SetDataSource(source); }, base);
    if (AsciiEqualsNoCase(name, "TargetPage"))
        return m_targetPage.SetFromTextOrBase(value, base);
    if (AsciiEqualsNoCase(name, "ActiveTab")) {
        int index = 0;
        if (!UIParseInteger(value, index))
            return false;
        // Without a data source the index is dropped, and a new source selects tab 0, so
        // "DataSource" has to be set before "ActiveTab".
        SetActiveTab(index);
        return true;
    }
    if (AsciiEqualsNoCase(name, "Style")) {
        const bool stored = m_style.SetFromTextOrBase(value, base);
        // The buttons take their look from the style when they are created, so they are made anew.
        RebuildTabs();
        return stored;
    }
    return UIPage::SetProperty(name, value);
}

bool UITabbedPane::GetProperty(std::string_view name, UIString& value) const
{
    if (AsciiEqualsNoCase(name, "DataSource"))
        return m_dataSource.Format(value) || UIPage::GetProperty(name, value);
    if (AsciiEqualsNoCase(name, "TargetPage"))
        return m_targetPage.Format(value) || UIPage::GetProperty(name, value);
    if (AsciiEqualsNoCase(name, "ActiveTab"))
        return UIFormatInteger(value, m_activeTab);
    if (AsciiEqualsNoCase(name, "Style"))
        return m_style.Format(value) || UIPage::GetProperty(name, value);
    return UIPage::GetProperty(name, value);
}

void UITabbedPane::Link()
{
    UIPage::Link();
    if (m_style)
        m_style->Link();
    RebuildTabs();
    // The target page is brought up to date directly and not through ApplyActiveTab, so this step
    // fires no change event.
    ShowActiveTab();
}

void UITabbedPane::SetSize(const UIPoint& size)
{
    UIPage::SetSize(size);
    // The layout reads the pane's height, so it must follow the base class's resize.
    LayoutTabs();
}

UIWidget* UITabbedPane::GetWidgetFromPoint(const UIPoint& point, bool)
{
    // The caller's flag is ignored: the page is asked as if input were not required.
    return UIPage::GetWidgetFromPoint(point, false);
}

void UITabbedPane::SetStyle(UITabbedPaneStyle* style)
{
    m_style.Set(style);
    RebuildTabs();
}

void UITabbedPane::SetDataSource(UIDataSource* source)
{
    // When SetListened reports false, the buttons and the active tab are left as they are.
    if (!m_dataSource.SetListened(source, static_cast<UINotification*>(this)))
        return;
    RebuildTabs();
    SetActiveTab(0);
}

int UITabbedPane::GetTabCount() const
{
    return m_dataSource ? m_dataSource->GetChildCount() : 0;
}

UIData* UITabbedPane::GetTabData(int index) const
{
    return m_dataSource ? m_dataSource->GetDataAt(index) : nullptr;
}

bool UITabbedPane::GetTabName(int index, std::string& name) const
{
    const UIData* item = GetTabData(index);
    if (item == nullptr)
        return false;
    name = item->GetName();
    return true;
}

UIObjectList UITabbedPane::ButtonChildren() const
{
    UIObjectList buttons;
    GetChildrenOfType(UITypeButton, buttons);
    return buttons;
}

void UITabbedPane::RemoveButtons()
{
    // ButtonChildren returns a separate list, so removing children does not disturb the loop. The
    // callback is removed first because the button may not survive RemoveChild.
    for (UIBaseObject* object : ButtonChildren()) {
        static_cast<UIButton*>(object)->RemoveCallback(this);
        RemoveChild(object);
    }
}

void UITabbedPane::RebuildTabs()
{
    // The old buttons go before the checks, so a pane that loses its source or style ends up with
    // an empty row.
    RemoveButtons();
    UIDataSource* source = m_dataSource.Get();
    UIButtonStyle* buttonStyle = m_style ? m_style->GetButtonStyle() : nullptr;
    if (source == nullptr || buttonStyle == nullptr)
        return;
    UIObjectList items;
    source->GetChildren(items);
    int index = 0;
    for (UIBaseObject* item : items) {
        auto* button = new UIButton;
        button->AddCallback(this);
        button->SetStyle(buttonStyle);
        button->SetNotCloneable(true);
        // The substitute name is given to the button alone; the item keeps its empty name.
        const std::string name = item->GetName().empty() ? "UNNAMED" : item->GetName();
        button->SetName(name);
        button->SetText(UINarrowToWide(name));
        UIString dragType;
        if (item->GetProperty("DragType", dragType)) {
            button->SetDragable(true);
            button->SetProperty("DragType", dragType);
        }
        // Each flag is passed on only if the item supplies it; otherwise the button's own setting
        // stands.
        bool flag = false;
        if (item->GetPropertyBoolean("ContextCapable", flag))
            button->SetContextCapable(flag);
        if (item->GetPropertyBoolean("ContextToParent", flag))
            button->SetContextToParent(flag);
        // The active tab is marked by a disabled button, the same rule that ShowActiveTab applies
        // later.
        if (index == m_activeTab)
            button->SetEnabled(false);
        AddChild(button);
        button->Link();
        ++index;
    }
    // The active index is pulled back into range after items have gone: with index 2 and two items
    // left it becomes 1, and -1 becomes 0. An empty source leaves the index unchanged.
    const int count = source->GetChildCount();
    if (count > 0) {
        if (m_activeTab < 0)
            SetActiveTab(0);
        else if (m_activeTab >= count)
            SetActiveTab(count - 1);
    }
    LayoutTabs();
}

void UITabbedPane::LayoutTabs()
{
    int32_t x = 0;
    for (UIBaseObject* object : ButtonChildren()) {
        auto* button = static_cast<UIButton*>(object);
        button->SetLocation(x, 0);
        UIPoint extent;
        // A text 60 wide and 16 high gives a tab of 60 + 32 = 92. Without a text extent the tab is
        // a square as high as the pane.
        const int32_t width = button->GetTextExtent(extent) ? extent.x + 2 * extent.y : GetHeight();
        button->SetSize({width, GetHeight()});
        // The next tab starts from the width the button reports after resizing, not from the width
        // that was requested.
        x += button->GetWidth();
    }
}

void UITabbedPane::SetActiveTab(int index)
{
    if (!m_dataSource)
        return;
    // Only the upper end is limited: 5 becomes 2 for three items, and an empty source gives -1. A
    // negative index passes through and means that no tab is active.
    index = std::min(index, m_dataSource->GetChildCount() - 1);
    if (index == m_activeTab)
        return;
    m_activeTab = index;
    ApplyActiveTab();
}

void UITabbedPane::ApplyActiveTab()
{
    // The page is switched before the event, so callbacks find the new state in place. There is no
    // test for a change here, which lets Notify repeat the event for the same index.
    ShowActiveTab();
    FireEvent(&UIEventCallback::OnTabbedPaneChanged, this, nullptr);
}

void UITabbedPane::ShowActiveTab()
{
    int count = 0;
    // The position is compared before it is counted up, so at most one button is disabled, and
    // none when the index is -1.
    for (UIBaseObject* object : ButtonChildren())
        static_cast<UIButton*>(object)->SetEnabled(count++ != m_activeTab);

    if (UIPage* page = m_targetPage.Get()) {
        const UIData* item = GetTabData(m_activeTab);
        UIString path;
        // A missing item, a missing "Target" or a path that finds no widget leaves this null, and
        // the loop below then hides and disables every widget child of the page.
        const UIBaseObject* target = item != nullptr && item->GetProperty("Target", path)
                                         ? page->GetObjectFromPath(std::u16string_view(path), UITypeWidget)
                                         : nullptr;
        UIObjectList children;
        page->GetWidgetChildren(children);
        for (UIBaseObject* object : children) {
            auto* child = static_cast<UIWidget*>(object);
            child->SetVisible(child == target);
            child->SetEnabled(child == target);
        }
    }
}

bool UITabbedPane::OnMessage(UIWidget* widget, const UIMessage& message)
{
    // Messages from anything but a direct child are let through. The flag stops a nested call made
    // while callbacks are being served from dispatching again.
    if (m_forwarding || widget == nullptr || widget == this || widget->GetParent() != this)
        return true;
    m_forwarding = true;
    const bool verdict = DispatchMessageToCallbacks(message, widget);
    m_forwarding = false;
    return verdict;
}

void UITabbedPane::OnButtonPressed(UIWidget* widget)
{
    const UIObjectList buttons = ButtonChildren();
    const auto it = std::find(buttons.begin(), buttons.end(), widget);
    // The position works as an item index because RebuildTabs adds the buttons in source order; a
    // widget that is not among them gives -1.
    SetActiveTab(it == buttons.end() ? -1 : static_cast<int>(it - buttons.begin()));
}

void UITabbedPane::Notify(UINotificationServer* server, UIBaseObject* argument, int code)
{
    // Reports are ignored while defaults are being filled in and when they come from a server
    // other than the current source.
    if (m_fillingDefaults || !m_dataSource ||
        server != static_cast<UINotificationServer*>(m_dataSource.Get()))
        return;
    if (code == UIDataItemAdded && argument != nullptr) {
        // The item's own change reports come back through the data source; one rebuild below covers them.
        m_fillingDefaults = true;
        // Defaults go only to what is missing, so a name or target the item already carries is
        // kept.
        if (argument->GetName().empty())
            argument->SetProperty("Name", u"Tab");
        if (!argument->HasProperty("Target"))
            argument->SetProperty("Target", u"SomeWidget");
        m_fillingDefaults = false;
    }
    if (code == UIDataItemAdded || code == UIDataItemRemoved || code == UIDataItemChanged) {
        RebuildTabs();
        // The active item may have a new target under an unchanged index, where SetActiveTab would
        // return early, so the tab is applied directly.
        ApplyActiveTab();
    }
}
