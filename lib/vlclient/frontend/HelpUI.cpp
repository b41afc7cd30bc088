// The help window: topics under collapsible headings, selection by topic name, and the topic's text.
#include "vlclient/frontend/HelpUI.h"

#include "ui/core/UIData.h"
#include "ui/core/UIDataSource.h"
#include "ui/core/UIMessage.h"
#include "ui/core/UIPage.h"
#include "ui/core/UIString.h"
#include "ui/core/UIText.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIImage.h"
#include "ui/widgets/UIListbox.h"
#include "utils/VorlaneStringMap.h"

#include <string>

namespace {

// The cast is unchecked, so typeId has to name the same class as Widget. A null page gives null,
// which lets Attach run its lookups without testing the page each time.
template <class Widget> Widget* FindChild(UIPage* page, const char* path, int typeId)
{
    return page != nullptr ? static_cast<Widget*>(page->GetObjectFromPath(path, typeId)) : nullptr;
}

bool IsHeading(const UIData& item)
{
    bool heading = false;
    item.GetPropertyBoolean("IsHeading", heading);
    return heading;
}

// A heading's "IsExpanded", or the fallback when it has none.
bool IsExpanded(const UIData& item, bool missing)
{
    bool expanded = missing;
    item.GetPropertyBoolean("IsExpanded", expanded);
    return expanded;
}

bool HasName(const UIData& item, const UIString& name)
{
    UIString value;
    // An item without a "Name" matches nothing, not even an empty topic.
    return item.GetProperty("Name", value) && value == name;
}

} // namespace

HelpUI::~HelpUI()
{
    // Detach unregisters from the widgets but keeps m_allItems, so the reference to the items is
    // given up separately.
    Detach();
    SetAllItems(nullptr);
}

template <class Visit> void HelpUI::ForEachRegistered(Visit visit)
{
    // Attach and Detach both walk this list, so a widget added here is registered and unregistered
    // alike. The page is not in it; both handle it themselves.
    for (UIWidget* widget : {static_cast<UIWidget*>(m_helpButton), static_cast<UIWidget*>(m_cancelButton),
                             static_cast<UIWidget*>(m_helpList)})
        if (widget != nullptr)
            visit(widget);
}

void HelpUI::SetAllItems(UIDataSource* items)
{
    // Setting the same source again returns before the reference is touched. For a different one,
    // the new reference is taken before the old one is given up.
    if (items == m_allItems)
        return;
    if (items != nullptr)
        items->Attach(static_cast<UIBaseObject*>(nullptr));
    if (m_allItems != nullptr)
        m_allItems->Detach(static_cast<UIBaseObject*>(nullptr));
    m_allItems = items;
}

bool HelpUI::Attach(UIPage* page)
{
    HUDWindow::Attach(page);
    m_helpButton = FindChild<UIButton>(page, "HelpButton", UITypeButton);
    m_cancelButton = FindChild<UIButton>(page, "CancelButton", UITypeButton);
    m_helpList = FindChild<UIListbox>(page, "HelpList", UITypeListbox);
    ForEachRegistered([this](UIWidget* widget) { widget->AddCallback(this); });
    if (m_helpList != nullptr) {
        // The items are localized before RebuildList copies them, so the window's own set and the
        // listed rows both carry the finished labels. The markup's source is held in m_allItems
        // only until RebuildList(true) puts the copy in its place.
        if (UIDataSource* items = m_helpList->GetDataSource())
            LocalizeItems(*items);
        SetAllItems(m_helpList->GetDataSource());
        RebuildList(true);
    }
    m_helpText = FindChild<UIText>(page, "HelpText", UITypeText);
    m_background = FindChild<UIImage>(page, "Background", UITypeImage);
    m_frontendBackground = FindChild<UIImage>(page, "FrontendBackground", UITypeImage);
    if (page != nullptr) {
        page->SetVisible(false);
        page->AddCallback(this);
    }
    // The player reads and clicks the window with the mouse.
    mShowsCursor = true;
    LoadLayout();
    return true;
}

void HelpUI::Detach()
{
    // The layout is saved while the page is still attached, and HUDWindow::Detach comes last
    // because the steps before it use GetPage().
    SaveLayout();
    if (GetPage() != nullptr) {
        ForEachRegistered([this](UIWidget* widget) { widget->RemoveCallback(this); });
        GetPage()->RemoveCallback(this);
    }
    m_helpButton = m_cancelButton = nullptr;
    m_helpList = nullptr;
    m_helpText = nullptr;
    m_background = m_frontendBackground = nullptr;
    HUDWindow::Detach();
}

void HelpUI::LocalizeItems(UIDataSource& items)
{
    VorlaneStringMap* strings = VorlaneStringMap::Instance();
    for (UIData* item : items.GetItems()) {
        UIString key;
        if (!item->GetProperty("Internationalize", key))
            continue;
        // The key is read before the property is overwritten with its label, and "Text" is built
        // from the key, not the label: an item with the key "HelpMap" and no "Text" gets
        // "HelpMapText". Afterwards the property no longer holds a key, so an item should pass
        // through here once.
        const std::string narrowKey = UIWideToNarrow(key);
        item->SetProperty("Internationalize", strings->LookupString(narrowKey));
        if (!item->HasProperty("Text"))
            item->SetProperty("Text", key + u"Text");
    }
}

// Works in two passes. With all set, every item is copied into a new source that becomes
// m_allItems, and the method calls itself once with false to fill the list. That second pass
// copies again, so listed rows are separate objects from the items in m_allItems; a change meant
// to last has to be made in m_allItems and followed by a rebuild.
void HelpUI::RebuildList(bool all)
{
    if (m_allItems == nullptr || (!all && m_helpList == nullptr))
        return;
    auto* listed = new UIDataSource;
    // Items ahead of the first heading are listed whatever the headings say. After that each
    // heading decides for the items up to the next one: a collapsed A with a1 and a2, then an
    // expanded B with b1, lists A, B, b1.
    bool collapsed = false;
    for (const UIData* item : m_allItems->GetItems()) {
        const bool heading = IsHeading(*item);
        if (heading)
            collapsed = !IsExpanded(*item, false);
        if (collapsed && !heading && !all)
            continue;
        auto* copy = static_cast<UIData*>(item->NewInstance());
        copy->CopyPropertiesFrom(*item);
        copy->id = item->id;
        listed->AddChild(copy);
    }
    if (all) {
        // The swap waits until the loop is done because it gives up the reference to the source
        // being walked.
        SetAllItems(listed);
        RebuildList(false);
    } else {
        m_helpList->SetDataSource(listed);
    }
}

void HelpUI::ShowItemText(const UIData* item)
{
    UIString text;
    // An item without "Text" leaves the previous topic's text standing.
    if (m_helpText != nullptr && item != nullptr && item->GetProperty("Text", text))
        m_helpText->SetText(text);
}

// Searches only the rows now listed, so a topic under a collapsed heading is not found; ShowTopic
// then expands the heading and asks again. The row number counts listed rows, not positions in
// m_allItems.
bool HelpUI::SelectItemByName(const UIString& topic)
{
    UIDataSource* listed = m_helpList != nullptr ? m_helpList->GetDataSource() : nullptr;
    if (listed == nullptr)
        return false;
    const std::vector<UIData*>& items = listed->GetItems();
    for (size_t row = 0; row < items.size(); ++row) {
        if (!HasName(*items[row], topic))
            continue;
        m_helpList->SetSelectedIndex(static_cast<int32_t>(row));
        m_helpList->ScrollToRow(static_cast<int32_t>(row));
        ShowItemText(items[row]);
        return true;
    }
    return false;
}

// Walks the full set and remembers the latest heading, which is the one a matching item belongs
// to. True means the list was rebuilt and has to be searched again. Headings themselves are never
// matched by the topic, and an item ahead of the first heading gives false, since there is nothing
// to expand.
bool HelpUI::ExpandHeadingOf(const UIString& topic)
{
    if (m_allItems == nullptr)
        return false;
    UIData* heading = nullptr;
    for (UIData* item : m_allItems->GetItems()) {
        if (IsHeading(*item)) {
            heading = item;
            continue;
        }
        if (!HasName(*item, topic))
            continue;
        if (heading == nullptr)
            return false;
        heading->SetProperty("IsExpanded", u"true");
        RebuildList(false);
        return true;
    }
    return false;
}

// The item is a listed copy, so its counterpart in m_allItems is found by "Name" and changed
// there; only the first heading of that name is toggled. The rebuild replaces the listed rows, so
// callers must not use the item afterwards.
void HelpUI::ToggleHeading(const UIData* item)
{
    if (item == nullptr || !IsHeading(*item) || m_allItems == nullptr)
        return;
    UIString name;
    item->GetProperty("Name", name);
    for (UIData* candidate : m_allItems->GetItems()) {
        if (!IsHeading(*candidate) || !HasName(*candidate, name))
            continue;
        // A heading that never said counts as expanded, so its first toggle collapses it.
        candidate->SetProperty("IsExpanded", IsExpanded(*candidate, true) ? u"false" : u"true");
        break;
    }
    RebuildList(false);
}

void HelpUI::ShowTopic(const UIString& topic, bool frontEnd)
{
    // The backgrounds are switched only when the page has both, so a page with a single one keeps
    // it as it is.
    if (m_background != nullptr && m_frontendBackground != nullptr) {
        m_frontendBackground->SetVisible(frontEnd);
        m_background->SetVisible(!frontEnd);
    }
    if (m_helpList == nullptr)
        return;
    // The first search covers topics already listed. The second runs only after a heading was
    // expanded, because the topic's row did not exist before that.
    bool selected = SelectItemByName(topic);
    if (!selected && ExpandHeadingOf(topic))
        selected = SelectItemByName(topic);
    if (!selected) {
        m_helpList->SetSelectedIndex(0);
        m_helpList->ScrollToRow(0);
    }
    SetVisible(true);
}

bool HelpUI::OnMessage(UIWidget* widget, const UIMessage& message)
{
    const bool released = message.type == UIMessageLeftUp || message.type == UIMessageMiddleUp ||
                          message.type == UIMessageRightUp;
    if (widget != nullptr && widget == m_helpList && released && m_helpList->GetDataSource() != nullptr)
        ToggleHeading(m_helpList->GetSelectedData());
    // The message goes on to HUDWindow whether or not a heading was toggled, and its answer is the
    // one returned.
    return HUDWindow::OnMessage(widget, message);
}

void HelpUI::OnListboxSelectionChanged(UIWidget* widget)
{
    if (widget != nullptr && widget == m_helpList)
        ShowItemText(m_helpList->GetSelectedData());
}

void HelpUI::OnListboxDoubleClick(UIWidget* widget)
{
    if (widget != nullptr && widget == m_helpList)
        ToggleHeading(m_helpList->GetSelectedData());
}

void HelpUI::OnButtonPressed(UIWidget* widget)
{
    if (widget == nullptr)
        return;
    if (widget == m_cancelButton)
        Hide();
    else if (widget == m_helpButton)
        ShowTopic(u"HelpItem", false);
}
