// The radial menu: building the items, the compass layout, hover timing and the item popups.
#include "ui/widgets/UIRadialMenu.h"

#include "ui/core/UIClock.h"
#include "ui/widgets/UIButton.h"

#include <algorithm>

namespace {

// Arranges item buttons around a centre and opens a popup of sub-items when the mouse rests on
// one. Rebuild makes the buttons from the data source and Layout gives each its compass style and
// place. OnMessage records which item is hovered, and the clock's notifications count the time
// until a popup opens or closes. The menu registers as a callback on itself and on its popup, so
// the handlers have to tell the two apart by the widget passed in.
bool IsButton(const UIBaseObject* object)
{
    return object != nullptr && object->IsA(UITypeButton);
}

// The compass position of child i of n: the top item, the bottom one for an even count, the first row's
// corners, the last row's corners, then the sides.
int PositionOf(int i, int n)
{
    const bool odd = i % 2 == 1;
    if (i == 0)
        return UIRadialMenuStyle::N;
    // Has to come before the tests for 1 and 2: with two items, item 1 is the bottom one and not a
    // corner.
    if (n % 2 == 0 && i == n - 1)
        return UIRadialMenuStyle::S;
    if (i == 1)
        return UIRadialMenuStyle::NW;
    if (i == 2)
        return UIRadialMenuStyle::NE;
    // The last odd index lies within n - 3 for both parities. With 8 items, 3 is W and 5 is SW;
    // with 7 items the same two come out.
    if (odd)
        return i >= n - 3 ? UIRadialMenuStyle::SW : UIRadialMenuStyle::W;
    // The last even index on the right side is n - 1 or n - 2, so with 8 items 4 is E and 6 is SE.
    return i >= n - 2 ? UIRadialMenuStyle::SE : UIRadialMenuStyle::E;
}

} // namespace

UIRadialMenu::UIRadialMenu()
{
    // Without this the menu would not get its own OnMessage, OnShow and OnHide, on which hovering
    // and the clock depend.
    AddCallback(this);
    GetClock().Attach(static_cast<UINotification*>(this));
}

UIRadialMenu::~UIRadialMenu()
{
    RemoveCallback(this);
    GetClock().Detach(static_cast<UINotification*>(this));
    // Once the style is cleared, Rebuild just takes the buttons away and builds nothing.
    m_style.Set(nullptr);
    Rebuild();
    SetDataSource(nullptr);
    // Takes the popup off the page and removes this menu from its callbacks, so that it does not
    // go on calling a destroyed menu.
    SetItemPopup(nullptr);
    m_popupDataNamespace.Set(nullptr);
}

void UIRadialMenu::GetPropertyNames(UIPropertyNameSet& names) const
{
    names.insert({"Style", "PopupDataNamespace"});
    UIItemMenu::GetPropertyNames(names);
}

bool UIRadialMenu::SetProperty(std::string_view name, const UIString& value)
{
    const auto base = [&] { return UIItemMenu::SetProperty(name, value); };
    if (AsciiEqualsNoCase(name, "Style"))
        return m_style.SetFromTextOrBase(
            value, [this](UIRadialMenuStyle* style) { SetStyle(style); }, base);
    if (AsciiEqualsNoCase(name, "PopupDataNamespace"))
        return m_popupDataNamespace.SetFromTextOrBase(value, base);
    return UIItemMenu::SetProperty(name, value);
}

bool UIRadialMenu::GetProperty(std::string_view name, UIString& value) const
{
    if (AsciiEqualsNoCase(name, "Style"))
        return m_style.Format(value) || UIItemMenu::GetProperty(name, value);
    if (AsciiEqualsNoCase(name, "PopupDataNamespace"))
        return m_popupDataNamespace.Format(value) || UIItemMenu::GetProperty(name, value);
    return UIItemMenu::GetProperty(name, value);
}

void UIRadialMenu::SetStyle(UIRadialMenuStyle* style)
{
    if (style == m_style.Get())
        return;
    m_style.Set(style);
    Rebuild();
}

// Items

void UIRadialMenu::AddItem(std::string_view name, std::string_view text, bool enabled)
{
    AddPopupItem(&DataSourceForNewItems(), name, text, enabled);
}

UIData* UIRadialMenu::AddPopupItem(UIDataSource* source, std::string_view name, std::string_view text,
                                   bool enabled)
{
    if (source == nullptr)
        return nullptr;
    // An entry of this name is returned as it stands; the new text and enabled state are not
    // applied to it.
    if (UIBaseObject* existing = source->GetChild(name); existing != nullptr && existing->IsA(UITypeData))
        return static_cast<UIData*>(existing);
    auto* item = new UIData;
    item->SetName(name);
    item->SetProperty("Text", UINarrowToWide(text));
    if (!enabled)
        item->SetProperty("Enabled", u"false");
    source->AddChild(item);
    return item;
}

void UIRadialMenu::ClearItems()
{
    if (UIDataSource* source = GetDataSource())
        source->Clear();
    // The sub-item sources are filed by item name, so they would otherwise reattach to later items
    // with the same names.
    m_popupDataNamespace.Set(nullptr);
}

UIDataSource* UIRadialMenu::GetPopupDataSource(std::string_view itemName, bool create)
{
    if (!m_popupDataNamespace) {
        if (!create)
            return nullptr;
        auto* space = new UINamespace;
        space->SetName("MyPopupDataNamespace");
        m_popupDataNamespace.Set(space);
    }
    // A child of another type already holds the name, so the result is null even when creation was
    // asked for.
    if (UIBaseObject* child = m_popupDataNamespace->GetChild(itemName))
        return child->IsA(UITypeDataSource) ? static_cast<UIDataSource*>(child) : nullptr;
    if (!create)
        return nullptr;
    auto* source = new UIDataSource;
    source->SetName(itemName);
    m_popupDataNamespace->AddChild(source);
    return source;
}

UIDataSource* UIRadialMenu::GetItemPopupDataSource(int index, bool create)
{
    const UIData* item = ItemData(index);
    return item != nullptr ? GetPopupDataSource(item->GetName(), create) : nullptr;
}

UIButton* UIRadialMenu::GetChildButtonAt(int index) const
{
    UIObjectList children;
    GetChildren(children);
    // The index counts all children, and a child that is not a button also gives null.
    if (index < 0 || index >= static_cast<int>(children.size()))
        return nullptr;
    UIBaseObject* child = children[static_cast<size_t>(index)];
    return IsButton(child) ? static_cast<UIButton*>(child) : nullptr;
}

void UIRadialMenu::Rebuild()
{
    RemoveItemButtons();
    if (GetDataSource() == nullptr || !m_style)
        return;
    // No style is passed, because Layout picks one for each button from its compass position.
    AddItemButtons(nullptr);
    Layout();
}

void UIRadialMenu::Layout()
{
    if (!m_style || GetChildCount() == 0)
        return;
    UIObjectList children;
    GetChildren(children);
    const int n = static_cast<int>(children.size());
    const int32_t itemHeight = m_style->GetItemHeight();
    const UIPoint margin = m_style->GetItemMargin();

    int32_t endWidth = 0;
    int32_t sideWidth = 0;
    for (int i = 0; i < n; ++i) {
        if (!IsButton(children[static_cast<size_t>(i)]))
            continue;
        auto* button = static_cast<UIButton*>(children[static_cast<size_t>(i)]);
        // The style is set before the text is measured, so that the extent belongs to the look the
        // button will have.
        button->SetStyle(m_style->GetButtonStyle(PositionOf(i, n)));
        UIPoint extent;
        if (!button->GetTextExtent(extent))
            continue;
        // The top and bottom items share one width and the side items another, so a long label at
        // the top does not widen the sides.
        const bool end = i == 0 || (n % 2 == 0 && i == n - 1);
        int32_t& width = end ? endWidth : sideWidth;
        width = std::max(width, extent.x + 2 * extent.y);
    }

    // The number of left and right rows between the ends: 3 for both 7 and 8 items.
    const int32_t half = (n - 1) / 2;
    // Half the gap between the top and bottom items. Three rows of height 20 with a margin of 4
    // give (24 * 3 + 4) / 2 = 38.
    const int32_t a = ((margin.y + itemHeight) * half + margin.y) / 2;
    const int32_t width = std::max(endWidth, 2 * (margin.x + sideWidth));
    // An odd count has no bottom item, so its row and margin come off. In the same example 8 items
    // need 2 * (38 + 20) = 116, and 7 items need 92, which is where the third row ends.
    const int32_t height = 2 * (a + itemHeight) - (n % 2 == 1 ? margin.y + itemHeight : 0);
    const int32_t cx = width / 2;
    const int32_t cy = a + itemHeight;
    FixSize(*this, {width, height});

    // The first row starts one margin below the top item, at 24 in the example, followed by rows
    // at 48 and 72.
    int32_t y = margin.y + itemHeight;
    for (int i = 0; i < n; ++i) {
        if (!IsButton(children[static_cast<size_t>(i)]))
            continue;
        auto* button = static_cast<UIButton*>(children[static_cast<size_t>(i)]);
        if (i == 0) {
            button->SetSize({endWidth, itemHeight});
            button->SetLocation(cx - button->GetWidth() / 2, cy - a - itemHeight);
        } else if (n % 2 == 0 && i == n - 1) {
            button->SetSize({endWidth, itemHeight});
            button->SetLocation(cx - button->GetWidth() / 2, cy + a);
        } else if (i % 2 == 1) {
            button->SetSize({sideWidth, itemHeight});
            button->SetLocation(cx - sideWidth - margin.x, y);
        } else {
            button->SetSize({sideWidth, itemHeight});
            button->SetLocation(cx + margin.x, y);
            // The row advances only after the right-hand item, so the odd item before it shares
            // the same y.
            y += margin.y + itemHeight;
        }
    }
}

// Hover and the item popup

bool UIRadialMenu::OnMessage(UIWidget* widget, const UIMessage& message)
{
    // Only direct children count as items; messages from the menu itself or from deeper widgets
    // pass through unchanged.
    if (widget == nullptr || widget == this || widget->GetParent() != this)
        return true;
    if (message.type == UIMessageMouseEnter) {
        UIObjectList children;
        GetChildren(children);
        const auto it = std::find(children.begin(), children.end(), widget);
        // This child position is later used as an index into the data items, so buttons and data
        // must stay in the same order. -1 stands for no item.
        m_hoveredItem = it == children.end() ? -1 : static_cast<int32_t>(it - children.begin());
        m_hoverTicks = 0;
    } else if (message.type == UIMessageMouseLeave) {
        m_hoveredItem = -1;
        m_hoverTicks = 0;
        m_awayTicks = 0;
    }
    return true;
}

void UIRadialMenu::OnShow(UIWidget* widget)
{
    // The popup reports to this menu too, and its showing or hiding must not attach or detach the
    // clock.
    if (widget == this)
        GetClock().Attach(static_cast<UINotification*>(this));
}

void UIRadialMenu::OnHide(UIWidget* widget)
{
    if (widget == this)
        GetClock().Detach(static_cast<UINotification*>(this));
}

void UIRadialMenu::Notify(UINotificationServer* server, UIBaseObject* argument, int code)
{
    UIItemMenu::Notify(server, argument, code);
    if (server != static_cast<UINotificationServer*>(&GetClock()) || !m_style)
        return;
    const int32_t ticks = GetClock().GetTicks();
    // A repeated notification for the same tick has no time to add.
    if (ticks == m_lastTick)
        return;
    const int32_t elapsed = ticks - m_lastTick;
    UIPopupMenu* popup = m_itemPopup.Get();
    const bool popupShown = popup != nullptr && popup->IsVisible();
    const int32_t timeout = m_style->GetItemPopupTimeout();
    if (popupShown && !popup->IsHovered() && m_hoveredItem == -1) {
        m_awayTicks += elapsed;
        // Closing takes twice the opening delay: with a timeout of 300, 600 ticks with the mouse
        // on neither an item nor the popup.
        if (m_awayTicks >= 2 * timeout) {
            popup->SetVisible(false);
            m_openItem = -1;
        }
    }
    // Nothing to do while the popup already belongs to the hovered item.
    if (m_hoveredItem != -1 && !(popupShown && m_openItem == m_hoveredItem)) {
        m_hoverTicks += elapsed;
        // The delay applies only to the first popup. While one is showing, moving to another item
        // switches at once.
        if (popupShown || m_hoverTicks >= timeout)
            OpenItemPopup(m_hoveredItem);
    }
    m_lastTick = ticks;
}

void UIRadialMenu::OpenItemPopup(int index)
{
    const UIData* item = ItemData(index);
    // Passes false so that merely hovering does not create empty sources for items without
    // sub-items.
    UIDataSource* subItems = item != nullptr ? GetPopupDataSource(item->GetName(), false) : nullptr;
    if (subItems == nullptr) {
        // An item without sub-items removes a popup left over from another item.
        SetItemPopup(nullptr);
        return;
    }
    // One popup serves all items; for the next item only its data source is exchanged.
    if (!m_itemPopup) {
        auto* popup = new UIPopupMenu;
        popup->SetStyle(m_style ? m_style->GetItemPopupMenuStyle() : nullptr);
        SetItemPopup(popup);
    }
    UIPopupMenu& popup = *m_itemPopup.Get();
    popup.SetDataSource(subItems);
    popup.Link();
    popup.SetNotCloneable(true);
    popup.SetVisible(true);
    popup.SetEnabled(true);
    m_openItem = index;
    // Comes last because the placement reads the popup's size, which depends on the items it now
    // holds.
    PositionItemPopup(index, popup);
}

void UIRadialMenu::SetItemPopup(UIPopupMenu* popup)
{
    UIPopupMenu* old = m_itemPopup.Get();
    if (popup == old)
        return;
    if (old != nullptr) {
        // The old popup is detached while m_itemPopup still refers to it, since replacing that
        // reference may release it.
        if (UIBaseObject* parent = old->GetParent())
            parent->RemoveChild(old);
        old->RemoveCallback(this);
    }
    m_itemPopup.Set(popup);
    if (popup == nullptr)
        return;
    popup->AddCallback(this);
    if (UIBaseObject* parent = GetParent(); parent != nullptr && parent->IsA(UITypePage)) {
        // The popup joins the page and not this menu, whose children are laid out and counted as
        // items. At the front it covers its siblings.
        parent->AddChild(popup);
        parent->MoveChild(popup, UIMoveToFront);
    }
}

void UIRadialMenu::PositionItemPopup(int index, UIPopupMenu& popup)
{
    const UIButton* item = GetChildButtonAt(index);
    if (item == nullptr)
        return;
    // The item's location is relative to the menu, so the sum is in the coordinates of the page
    // the popup sits on.
    const int32_t x0 = GetLocation().x + item->GetLocation().x;
    int32_t y = GetLocation().y + item->GetLocation().y;
    // Has to precede the reads of the popup's size below, because it lays the popup out again.
    popup.SetMinimumItemWidth(item->GetWidth() - 8);
    // Items 0 to 2 open upward and later ones downward. For an item at y 100 with height 20 and a
    // popup 60 high, that gives 40 or 120.
    y = index >= 3 ? y + item->GetHeight() : y - popup.GetHeight();
    // A popup at its minimum width sits 4 in from both edges of the item. A wider one is centred:
    // 140 over an item of 100 starts 20 to its left.
    int32_t x = popup.GetWidth() == item->GetWidth() - 8 ? x0 + 4
                                                         : (2 * x0 + item->GetWidth() - popup.GetWidth()) / 2;
    if (const UIWidget* page = GetDirectParentWidget(); page != nullptr && page->IsA(UITypePage)) {
        if (y + popup.GetHeight() >= page->GetHeight())
            y = page->GetHeight() - popup.GetHeight();
        if (x + popup.GetWidth() >= page->GetWidth())
            x = page->GetWidth() - popup.GetWidth();
    }
    // The limit at 0 is applied after the page's far edges, so a popup larger than the page keeps
    // its top left corner in view.
    popup.SetLocation(std::max(x, 0), std::max(y, 0));
}

// Selections

void UIRadialMenu::OnButtonPressed(UIWidget* widget)
{
    if (widget == nullptr)
        return;
    // Stored before the event so that callbacks can ask the menu which item was chosen.
    SetLastSelectedName(widget->GetName());
    FireEvent(&UIEventCallback::OnPopupMenuItemSelected, this, nullptr);
}

void UIRadialMenu::OnPopupMenuItemSelected(UIWidget* widget)
{
    // The menu hears its own events as well. Those from OnButtonPressed carry the menu and not the
    // popup, and are dropped here.
    if (widget == nullptr || widget != m_itemPopup.Get() || m_forwarding)
        return;
    // The event fired below names the popup and comes back to this handler; without the flag it
    // would forward itself endlessly.
    m_forwarding = true;
    FireEvent(&UIEventCallback::OnPopupMenuItemSelected, widget, nullptr);
    m_forwarding = false;
}
