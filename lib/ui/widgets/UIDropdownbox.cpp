// Drop-down box: opening and closing the list, taking its selection, keys while
// closed, and the face.
#include "ui/widgets/UIDropdownbox.h"

#include "ui/core/UICanvas.h"
#include "ui/core/UIClock.h"
#include "ui/core/UIManager.h"
#include "ui/core/UIValueCodec.h"
#include "ui/widgets/UISelectedItemName.h"

#include <algorithm>

namespace {

// OnSelect and the two sounds have no branch in SetProperty or GetProperty, so their values are
// left to UIWidget.
constexpr const char* kDataSource = "DataSource";
constexpr const char* kOnSelect = "OnSelect";
constexpr const char* kSelectedItemIndex = "SelectedItemIndex";
constexpr const char* kStyle = "Style";
constexpr const char* kRowTemplate = "RowTemplate";
constexpr const char* kOpenSound = "OpenSound";
constexpr const char* kCloseSound = "CloseSound";

// Brings a 64-bit height back into the 32-bit range by cutting it at the limits instead of
// wrapping.
int32_t Clamp32(int64_t value)
{
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

} // namespace

UIDropdownbox::~UIDropdownbox()
{
    // Closing comes first, while the references to the list widgets still exist, and without the
    // close sound.
    CloseList(false);
    m_cache.Clear();
    // Gives back the listener hold taken in SetRowTemplate, through the same UINotification base
    // it was registered with.
    if (UITemplate* rowTemplate = m_rowTemplate.Get())
        rowTemplate->Detach(static_cast<UINotification*>(this));
}

void UIDropdownbox::GetPropertyNames(UIPropertyNameSet& names) const
{
    names.insert(kDataSource);
    names.insert(kOnSelect);
    names.insert(kSelectedItemIndex);
    names.insert(kStyle);
    names.insert(kRowTemplate);
    names.insert(kOpenSound);
    names.insert(kCloseSound);
    UIWidget::GetPropertyNames(names);
}

bool UIDropdownbox::SetProperty(std::string_view name, const UIString& value)
{
    const auto base = [&] { return UIWidget::SetProperty(name, value); };
    // The value goes through SetDataSource, not straight into the reference, so that the cached
    // rows are dropped too.
    if (AsciiEqualsNoCase(name, kDataSource))
        return m_dataSource.SetFromTextOrBase(
            value, [this](UIDataSource* source) { SetDataSource(source); }, base);
    if (AsciiEqualsNoCase(name, kRowTemplate))
        return m_rowTemplate.SetFromTextOrBase(
            value, [this](UITemplate* rowTemplate) { SetRowTemplate(rowTemplate); }, base);
    if (AsciiEqualsNoCase(name, kStyle))
        return m_style.SetFromTextOrBase(value, base);
    // The number is stored without a range check or an event; a negative one means that no item is
    // selected.
    if (AsciiEqualsNoCase(name, kSelectedItemIndex))
        return UIParseInteger(value, m_selectedIndex);
    std::string_view property;
    // A selected-item name reaches through to the item itself. Without an item the call fails and
    // does not fall back to the widget's own properties.
    if (UISplitSelectedItemName(name, property)) {
        UIData* item = GetSelectedData();
        return item != nullptr && item->SetProperty(property, value);
    }
    return UIWidget::SetProperty(name, value);
}

bool UIDropdownbox::GetProperty(std::string_view name, UIString& value) const
{
    if (AsciiEqualsNoCase(name, kDataSource))
        return m_dataSource.Format(value) || UIWidget::GetProperty(name, value);
    if (AsciiEqualsNoCase(name, kRowTemplate))
        return m_rowTemplate.Format(value) || UIWidget::GetProperty(name, value);
    if (AsciiEqualsNoCase(name, kStyle))
        return m_style.Format(value) || UIWidget::GetProperty(name, value);
    if (AsciiEqualsNoCase(name, kSelectedItemIndex))
        return UIFormatInteger(value, m_selectedIndex);
    std::string_view property;
    if (UISplitSelectedItemName(name, property)) {
        const UIData* item = GetSelectedData();
        return item != nullptr && item->GetProperty(property, value);
    }
    return UIWidget::GetProperty(name, value);
}

void UIDropdownbox::SetDataSource(UIDataSource* source)
{
    if (source == m_dataSource.Get())
        return;
    // The cache is looked up by item, so what was built for the old source's items is dropped
    // before the source changes.
    m_cache.Clear();
    m_dataSource.Set(source);
}

void UIDropdownbox::SetRowTemplate(UITemplate* rowTemplate)
{
    if (rowTemplate == m_rowTemplate.Get())
        return;
    // The cached widgets were built from the old template and would otherwise still be drawn.
    m_cache.Clear();
    m_rowTemplate.SetListened(rowTemplate, static_cast<UINotification*>(this));
}

UIData* UIDropdownbox::GetSelectedData() const
{
    if (!m_dataSource || m_selectedIndex < 0)
        return nullptr;
    return m_dataSource->GetDataAt(m_selectedIndex);
}

int32_t UIDropdownbox::ItemCount() const
{
    return m_dataSource ? m_dataSource->GetChildCount() : 0;
}

UIPage* UIDropdownbox::GetHost() const
{
    UIBaseObject* parent = GetParent();
    if (parent != nullptr && parent->IsA(UITypePage))
        return static_cast<UIPage*>(parent);
    // Under a widget that is no page, the list goes into the root page.
    UIBaseObject* root = GetRoot();
    // The box itself is ruled out as its own host. With no page found the result is null, and Open
    // does nothing.
    if (root != this && root->IsA(UITypePage))
        return static_cast<UIPage*>(root);
    return nullptr;
}

void UIDropdownbox::PlayOwnOrStyleSound(const char* name)
{
    UIString sound;
    // The box's own property wins over the style's. If it is set but empty, the box stays silent
    // and the style is not asked.
    if (!GetProperty(name, sound) && m_style)
        m_style->GetProperty(name, sound);
    if (!sound.empty())
        UIManager::Instance().PlaySound(UIWideToNarrow(sound));
}

void UIDropdownbox::Open()
{
    // The test for an open list keeps a second set of list widgets from replacing the first while
    // that is still in the host.
    if (IsOpen() || !m_style)
        return;
    UIPage* host = GetHost();
    if (host == nullptr)
        return;
    // The host is remembered because CloseList must take the widgets out of this very page, even
    // if GetHost would give another one by then.
    m_host = host;
    m_hostIsParent = host == GetParent();
    // The face in the host's coordinates.
    const UIRect face = host == GetParent() ? GetRect() : GetWorldRect();
    const int32_t faceWidth = face.right - face.left;

    PlayOwnOrStyleSound(kOpenSound);

    int64_t height = m_style->GetDropBy();
    bool itemsFit = false;
    if (m_rowTemplate && m_dataSource) {
        // The list is as high as its rows but at most the style's drop height. With rows of 20 and
        // a drop height of 150, 5 items give 100 and fit, while 12 items need 240 and get 150 with
        // a scroll bar. The product is taken in 64 bits so that many rows cannot overflow it.
        // Without a template or source the full drop height is used and the items count as not
        // fitting.
        const int64_t total = int64_t{m_rowTemplate->GetSize().y} * ItemCount();
        height = std::min(height, total);
        itemsFit = height >= total;
    }
    UIScrollbarStyle* barStyle = m_style->GetScrollbarStyle();
    const int32_t barWidth = barStyle != nullptr && !itemsFit ? barStyle->GetThickness() : 0;
    const int32_t listHeight = Clamp32(height);

    auto* page = new UIPage;
    // The page spans the whole face width, so it also lies behind the strip that the list box
    // leaves free for the scroll bar.
    page->SetSize({faceWidth, listHeight});
    page->SetLocation(face.left, face.bottom);
    page->SetVisible(true);
    page->SetNotCloneable(true);
    page->SetBackgroundColor(GetBackgroundColor());
    page->SetBackgroundTint(GetBackgroundTint());
    page->SetParent(this);
    m_listPage.Set(page);

    auto* listbox = new UIListbox;
    listbox->SetParent(this);
    listbox->SetStyle(m_style->GetListboxStyle());
    listbox->SetDataSource(m_dataSource.Get());
    listbox->SetRowTemplate(m_rowTemplate.Get());
    listbox->SetSize({faceWidth - barWidth, listHeight});
    listbox->SetLocation(face.left, face.bottom);
    listbox->SetVisible(true);
    listbox->SetNotCloneable(true);
    m_listbox.Set(listbox);
    // The list starts from the box's own index because TakeListSelection copies the list's index
    // back; if the list still has the same index then, no event fires.
    listbox->SetSelectedIndex(m_selectedIndex);
    listbox->ScrollToRow(m_selectedIndex);

    // Pushed in front of the host's children without becoming its children: their
    // parent stays this box, so the list box reports its button releases here. Their
    // locations are in the host's coordinates, and the host places them.
    page->SetPlacingWidget(host);
    listbox->SetPlacingWidget(host);
    // The order of the pushes is the stacking order: the page goes in first and so ends up behind
    // the list box and the bar.
    host->PushChildFront(page);
    host->PushChildFront(listbox);

    if (barWidth != 0) {
        auto* bar = new UIScrollbar;
        bar->SetParent(this);
        bar->SetStyle(barStyle);
        bar->SetControl(listbox);
        bar->SetSize({barWidth, listHeight});
        bar->SetLocation(face.right - barWidth, face.bottom);
        bar->SetVisible(true);
        bar->SetNotCloneable(true);
        m_scrollbar.Set(bar);
        bar->SetPlacingWidget(host);
        host->PushChildFront(bar);
    }
}

void UIDropdownbox::Close()
{
    CloseList(true);
}

void UIDropdownbox::CloseList(bool playSound)
{
    // The member is cleared before any widget is removed, so if a removal leads back into Detach,
    // the host no longer matches there and no second close starts.
    UIPage* host = m_host;
    m_host = nullptr;
    // Undoes what Open set up for one widget. It runs while the box's reference still holds the
    // widget; the reference is cleared only afterwards.
    const auto take = [&](UIWidget* widget) {
        if (host != nullptr)
            host->RemoveChild(widget);
        widget->SetPlacingWidget(nullptr);
        // The widget may outlive the box in someone else's hands: it must not name
        // the box any more.
        if (widget->GetParent() == this)
            widget->SetParent(nullptr);
    };
    if (UIPage* page = m_listPage.Get()) {
        take(page);
        m_listPage.Set(nullptr);
    }
    if (UIListbox* listbox = m_listbox.Get()) {
        // The sound depends on there being a list box, so closing a box that is already closed is
        // silent.
        if (playSound)
            PlayOwnOrStyleSound(kCloseSound);
        take(listbox);
        m_listbox.Set(nullptr);
    }
    if (UIScrollbar* bar = m_scrollbar.Get()) {
        take(bar);
        m_scrollbar.Set(nullptr);
    }
}

bool UIDropdownbox::HostKeepsList() const
{
    // Needs a non-null m_host; Detach makes sure of it by matching the host against a non-null
    // user first.
    return m_host->HasChild(m_listbox.Get()) && (!m_hostIsParent || m_host->HasChild(this));
}

void UIDropdownbox::Detach(UIBaseObject* user)
{
    // A host that still keeps the list is only ending a passing hold, so the list stays open.
    if (user != nullptr && user == m_host && !HostKeepsList())
        CloseList(false);
    UIWidget::Detach(user);
}

void UIDropdownbox::TakeListSelection()
{
    const int32_t before = m_selectedIndex;
    // The index is read before Close, which drops the list box. A list with nothing selected gives
    // -1, which becomes 0: a box that stood at 3 then moves to 0 and fires the event.
    if (UIListbox* listbox = m_listbox.Get())
        m_selectedIndex = std::max(listbox->GetSelectedIndex(), 0);
    Close();
    // The event comes after Close, so a handler finds the box closed and the new index in place.
    if (m_selectedIndex != before)
        FireEvent(&UIEventCallback::OnDropdownboxSelectionChanged, this, kOnSelect);
}

void UIDropdownbox::OnChildMessage(UIWidget* child, const UIMessage& message)
{
    // The background page and the scroll bar also have this box as their parent, so releases on
    // them are filtered out here and do not close the list.
    if (child == nullptr || !child->IsA(UITypeListbox))
        return;
    if (message.type == UIMessageLeftUp || message.type == UIMessageMiddleUp ||
        message.type == UIMessageRightUp)
        TakeListSelection();
}

void UIDropdownbox::SetFocused(bool on)
{
    // Being told to lose a focus it does not have changes nothing, so an open list stays open.
    if (!on && !IsFocused())
        return;
    // Read before the base class changes the focus. Should the list be closed during that change,
    // TakeListSelection finds no list box, keeps the index and fires nothing.
    const bool wasOpen = IsOpen();
    UIWidget::SetFocused(on);
    if (!on && wasOpen)
        TakeListSelection();
}

bool UIDropdownbox::ProcessMessage(const UIMessage& message)
{
    // A message the base class handles goes no further: it neither opens the list nor moves the
    // selection.
    if (UIWidget::ProcessMessage(message))
        return true;
    const int32_t before = m_selectedIndex;
    switch (message.type) {
    case UIMessageKeyDown:
    case UIMessageKeyRepeat:
        // Space is kept from the list box even while the list is open, where Open returns at once.
        // Other keys go to the open list, and only a closed box moves its own index. With 4 items
        // Down stops at 3; with none the limit is -1, so index 0 stays.
        if (message.key == UIMessage::Space)
            Open();
        else if (UIListbox* listbox = m_listbox.Get())
            listbox->ProcessMessage(message);
        else if (message.key == UIMessage::Up && m_selectedIndex > 0)
            --m_selectedIndex;
        else if (message.key == UIMessage::Down && m_selectedIndex < ItemCount() - 1)
            ++m_selectedIndex;
        break;
    case UIMessageKeyUp:
        // The list box never got the press of Space, so it does not get the release either.
        if (message.key != UIMessage::Space) {
            if (UIListbox* listbox = m_listbox.Get())
                listbox->ProcessMessage(message);
        }
        break;
    case UIMessageLeftDown:
    case UIMessageMiddleDown:
    case UIMessageRightDown:
        Open();
        break;
    default:
        break;
    }
    // Reports a step made with Up or Down on the closed box.
    if (m_selectedIndex != before)
        FireEvent(&UIEventCallback::OnDropdownboxSelectionChanged, this, kOnSelect);
    // Whatever gets this far counts as handled, even a message type the switch does nothing with.
    return true;
}

void UIDropdownbox::Notify(UINotificationServer* server, UIBaseObject*, int)
{
    // The cache is only emptied here; the next Render builds the shown item again.
    if (server == static_cast<UINotificationServer*>(m_rowTemplate.Get()) ||
        server == static_cast<UINotificationServer*>(m_dataSource.Get()))
        m_cache.Clear();
}

void UIDropdownbox::Render(UICanvas& canvas)
{
    if (!m_style)
        return;
    // The first match wins: disabled goes before open, and open before focused.
    int state = UIDropdownboxStyle::StateNormal;
    if (!IsEnabled())
        state = UIDropdownboxStyle::StateDisabled;
    else if (IsOpen())
        state = UIDropdownboxStyle::StatePressed;
    else if (IsFocused())
        state = UIDropdownboxStyle::StateSelected;
    // The style's images lie state by state, so the state picks the block and the part constant
    // picks the image in it.
    const int first = state * UIDropdownboxStyle::PartsPerState;
    const UIImageStyle* startCap = m_style->GetImage(first + UIDropdownboxStyle::PartStartCap);
    const UIImageStyle* background = m_style->GetImage(first + UIDropdownboxStyle::PartBackground);
    const UIImageStyle* downArrow = m_style->GetImage(first + UIDropdownboxStyle::PartDownArrow);
    const int32_t ticks = GetClock().GetTicks();
    const int32_t width = GetWidth();

    // A width of 0 would never move x forward and the loop would not end. A face 100 wide with a
    // picture 30 wide draws at 0, 30, 60 and 90, the last one reaching past the right edge. The
    // 64-bit x cannot overflow on the last step.
    if (background != nullptr && background->GetWidth() > 0) {
        for (int64_t x = 0; x < width; x += background->GetWidth())
            background->Draw(ticks, canvas, {static_cast<int32_t>(x), 0});
    }
    // The cap and the arrow are drawn after the background so that they lie on top of it.
    if (startCap != nullptr)
        startCap->Draw(ticks, canvas, {0, 0});
    if (downArrow != nullptr)
        downArrow->Draw(ticks, canvas, {width - downArrow->GetWidth(), 0});

    if (!m_dataSource || !m_rowTemplate)
        return;
    UIData* item = GetSelectedData();
    if (item == nullptr)
        return;
    // The widgets for an item are built on its first draw and found in the cache on later ones,
    // until the cache is cleared.
    const UIObjectList* widgets = m_cache.Find(item);
    if (widgets == nullptr)
        widgets = m_cache.Instantiate(item, *m_rowTemplate.Get(), this);
    if (widgets == nullptr)
        return;
    const UIRect& padding = m_style->GetPadding();
    canvas.PushState();
    canvas.Translate(padding.left, padding.top);
    // After the translation 0,0 is the inner corner of the padding, so both sides come off the
    // size: a width of 100 with 5 left and 15 right leaves 80.
    if (canvas.ClipIntersect(0, 0, width - padding.right - padding.left,
                             GetHeight() - padding.bottom - padding.top))
        RenderChildren(canvas, *widgets);
    // Matches PushState whether or not the children were drawn, so the shift and the clip do not
    // leak into later drawing.
    canvas.PopState();
}
