// List box: selection and its validation, keys, wheel, mouse and drag selection
// with auto-scrolling, data source notifications and drawing of the visible
// rows.
#include "ui/widgets/UIListbox.h"

#include "ui/core/UICanvas.h"
#include "ui/core/UIClock.h"
#include "ui/core/UIData.h"
#include "ui/core/UIDataSource.h"
#include "ui/core/UIMath.h"
#include "ui/core/UITemplate.h"
#include "ui/core/UIValueCodec.h"
#include "ui/widgets/UISelectedItemName.h"
#include "ui/widgets/UITooltipStyle.h"

#include <algorithm>
#include <cmath>

namespace {

// Turns input, clock ticks and data source changes into one selected index, and draws the visible
// rows from cached template instances. Input cases and the clock write a raw row number first;
// UpdateSelection then limits it to the source and pairs it with its item, and the select event
// follows. Instances are created while drawing, and the selected row's instance also receives
// mouse messages. The pressed and hovered widgets belong to such instances, so their references
// are dropped before the cache is cleared. Positions are computed in 64 bits and narrowed at the
// end.
constexpr const char* kAutoScrollSpeed = "AutoScrollSpeed";
constexpr const char* kDataSource = "DataSource";
constexpr const char* kOnSelect = "OnSelect";
constexpr const char* kOnDoubleClick = "OnDoubleClick";
constexpr const char* kSelectedItemIndex = "SelectedItemIndex";
constexpr const char* kStyle = "Style";
constexpr const char* kRowTemplate = "RowTemplate";

// Saturates instead of wrapping, so a product of row number and row size too large for 32 bits
// keeps its sign.
int32_t Clamp32(int64_t value)
{
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// Floor division for a positive divisor.
int64_t FloorDiv(int64_t value, int64_t divisor)
{
    int64_t quotient = value / divisor;
    // C++ division rounds toward zero, which would put points just before the first row into row
    // 0. With a divisor of 20, -5 gives quotient 0 and remainder -5, so the result becomes -1; -20
    // has no remainder and stays -1.
    if (value % divisor != 0 && value < 0)
        --quotient;
    return quotient;
}

} // namespace

UIListbox::~UIListbox()
{
    // The clock outlives this list box and must not keep a pointer to it. The row widgets go
    // before the cache that holds their instances.
    ListenToClock(false);
    ReleaseRowWidgets();
    m_cache.Clear();
    m_rowTemplate.SetListened(nullptr, static_cast<UINotification*>(this));
    m_dataSource.SetListened(nullptr, static_cast<UINotification*>(this));
    m_style.Set(nullptr);
}

void UIListbox::GetPropertyNames(UIPropertyNameSet& names) const
{
    names.insert(kAutoScrollSpeed);
    names.insert(kDataSource);
    names.insert(kOnSelect);
    names.insert(kOnDoubleClick);
    names.insert(kSelectedItemIndex);
    names.insert(kStyle);
    names.insert(kRowTemplate);
    UIWidget::GetPropertyNames(names);
}

bool UIListbox::SetProperty(std::string_view name, const UIString& value)
{
    const auto base = [&] { return UIWidget::SetProperty(name, value); };
    // The setter is passed along so that a source given as text gets the same listening and cache
    // clearing as one set from code. The row template below works the same way.
    if (AsciiEqualsNoCase(name, kDataSource))
        return m_dataSource.SetFromTextOrBase(
            value, [this](UIDataSource* source) { SetDataSource(source); }, base);
    if (AsciiEqualsNoCase(name, kRowTemplate))
        return m_rowTemplate.SetFromTextOrBase(
            value, [this](UITemplate* rowTemplate) { SetRowTemplate(rowTemplate); }, base);
    if (AsciiEqualsNoCase(name, kStyle))
        return m_style.SetFromTextOrBase(value, base);
    if (AsciiEqualsNoCase(name, kSelectedItemIndex)) {
        int index = 0;
        if (!UIParseInteger(value, index))
            return false;
        // Unlike SetSelectedIndex, this reports a selection even when the index ends up unchanged.
        m_selectedIndex = index;
        UpdateSelection();
        FireSelect();
        return true;
    }
    if (AsciiEqualsNoCase(name, kAutoScrollSpeed))
        return UIParseFloat(value, m_autoScrollSpeed);
    std::string_view property;
    // Names that refer to the selected item are forwarded to that item's own property. Writing
    // counts as handled even with nothing selected, whereas reading then returns false.
    if (UISplitSelectedItemName(name, property)) {
        if (UIData* item = GetSelectedData())
            item->SetProperty(property, value);
        return true;
    }
    return UIWidget::SetProperty(name, value);
}

bool UIListbox::GetProperty(std::string_view name, UIString& value) const
{
    if (AsciiEqualsNoCase(name, kDataSource))
        return m_dataSource.Format(value) || UIWidget::GetProperty(name, value);
    if (AsciiEqualsNoCase(name, kRowTemplate))
        return m_rowTemplate.Format(value) || UIWidget::GetProperty(name, value);
    if (AsciiEqualsNoCase(name, kStyle))
        return m_style.Format(value) || UIWidget::GetProperty(name, value);
    if (AsciiEqualsNoCase(name, kSelectedItemIndex))
        return UIFormatInteger(value, m_selectedIndex);
    if (AsciiEqualsNoCase(name, kAutoScrollSpeed))
        return UIFormatFloat(value, m_autoScrollSpeed);
    std::string_view property;
    if (UISplitSelectedItemName(name, property)) {
        const UIData* item = GetSelectedData();
        return item != nullptr && item->GetProperty(property, value);
    }
    return UIWidget::GetProperty(name, value);
}

void UIListbox::SetDataSource(UIDataSource* source)
{
    // Setting the same source again keeps the row instances and their state.
    if (source == m_dataSource.Get())
        return;
    ReleaseRowWidgets();
    m_cache.Clear();
    m_dataSource.SetListened(source, static_cast<UINotification*>(this));
}

void UIListbox::SetRowTemplate(UITemplate* rowTemplate)
{
    if (rowTemplate == m_rowTemplate.Get())
        return;
    // The cached instances were built from the old template, so they are discarded before the new
    // one is stored.
    ReleaseRowWidgets();
    m_cache.Clear();
    m_rowTemplate.SetListened(rowTemplate, static_cast<UINotification*>(this));
}

int32_t UIListbox::ItemCount() const
{
    return m_dataSource ? m_dataSource->GetChildCount() : 0;
}

int32_t UIListbox::RowLength() const
{
    // A result of 0 stands for "no rows"; callers that divide by the length test for it first.
    if (!m_rowTemplate)
        return 0;
    return IsVertical() ? m_rowTemplate->GetSize().y : m_rowTemplate->GetSize().x;
}

int32_t UIListbox::RowAt(const UIPoint& point) const
{
    const int64_t row = RowLength();
    if (row <= 0)
        return -1;
    const int64_t at =
        IsVertical() ? int64_t{GetScrollLocation().y} + point.y : int64_t{GetScrollLocation().x} + point.x;
    // Scrolled by 30 with rows of 20, a point at 15 lies at 45 in the content and gives row 2.
    // There is no upper limit here: a point below the last row gives a number past the end, which
    // UpdateSelection later brings back. A point before the content gives a negative row.
    return Clamp32(FloorDiv(at, row));
}

void UIListbox::SetSelectedIndex(int32_t index)
{
    const int32_t before = m_selectedIndex;
    m_selectedIndex = index;
    UpdateSelection();
    // Compared after validation: with five items and index 4 selected, asking for 9 ends at 4
    // again and fires nothing.
    if (m_selectedIndex != before)
        FireSelect();
}

UIData* UIListbox::GetSelectedData() const
{
    if (m_selectedIndex < 0 || !m_dataSource)
        return nullptr;
    return m_dataSource->GetDataAt(m_selectedIndex);
}

// Here the index decides and the item follows; FindSelectedIndex goes the other way. Use this one
// after the index was written, the other after items moved.
void UIListbox::UpdateSelection()
{
    if (!m_dataSource) {
        m_selectedIndex = -1;
        m_selectedItem = nullptr;
        return;
    }
    const int32_t count = ItemCount();
    // With five items, 9 becomes 4; with none, it becomes -1. Other negative values find no item
    // and are set to -1 below.
    if (m_selectedIndex >= count)
        m_selectedIndex = count - 1;
    m_selectedItem = m_selectedIndex >= 0 ? m_dataSource->GetDataAt(m_selectedIndex) : nullptr;
    if (m_selectedItem == nullptr)
        m_selectedIndex = -1;
}

void UIListbox::FindSelectedIndex()
{
    m_selectedIndex = -1;
    if (m_dataSource && m_selectedItem != nullptr) {
        const auto& items = m_dataSource->GetItems();
        // Searches by pointer value only, so the remembered item need not exist any more.
        const auto at = std::find(items.begin(), items.end(), m_selectedItem);
        if (at != items.end())
            m_selectedIndex = static_cast<int32_t>(at - items.begin());
    }
    if (m_selectedIndex < 0)
        m_selectedItem = nullptr;
}

void UIListbox::ScrollToRow(int32_t row)
{
    if (!m_rowTemplate)
        return;
    const int64_t rowLength = RowLength();
    // Rows without length have no position to scroll to.
    if (rowLength <= 0)
        return;
    const int64_t count = ItemCount();
    const int64_t visible = (IsVertical() ? GetHeight() : GetWidth()) / rowLength;
    int64_t first = row;
    // Ten rows with three visible: asking for row 9 leaves only one row from there on, so the
    // first row becomes 10 - 3 = 7. With fewer rows than fit, the result is negative and the next
    // step makes it 0.
    if (count - first < visible)
        first = count - visible;
    first = std::max<int64_t>(first, 0);
    UIPoint scroll = GetScrollLocation();
    int32_t& along = IsVertical() ? scroll.y : scroll.x;
    const int32_t offset = Clamp32(first * rowLength);
    if (offset == along)
        return;
    along = offset;
    SetScrollLocation(scroll);
}

UIPoint UIListbox::GetScrollExtent() const
{
    if (!m_rowTemplate || !m_dataSource || !m_style)
        return {};
    const UIPoint& row = m_rowTemplate->GetSize();
    const int64_t count = ItemCount();
    // Two rows of 20 in a list box 60 high give 60, not 40, so the extent never falls below the
    // view. Across the layout the larger of row and view counts.
    if (IsVertical())
        return {std::max(row.x, GetWidth()), Clamp32(std::max<int64_t>(count * row.y, GetHeight()))};
    return {Clamp32(std::max<int64_t>(count * row.x, GetWidth())), std::max(row.y, GetHeight())};
}

void UIListbox::GetScrollSizes(UIPoint& page, UIPoint& line) const
{
    UIWidget::GetScrollSizes(page, line);
    if (m_rowTemplate)
        line.y = m_rowTemplate->GetSize().y;
}

void UIListbox::FireSelect()
{
    FireEvent(&UIEventCallback::OnListboxSelectionChanged, this, kOnSelect);
}

void UIListbox::ListenToClock(bool on)
{
    // Converts to the UINotification base, the part of this object that the clock knows, for
    // attaching and detaching alike.
    UINotification* listener = this;
    if (on)
        GetClock().Attach(listener);
    else
        GetClock().Detach(listener);
}

void UIListbox::ScrollIndexIntoView()
{
    const int64_t row = RowLength();
    if (row <= 0)
        return;
    UIPoint scroll = GetScrollLocation();
    int32_t& along = IsVertical() ? scroll.y : scroll.x;
    const int64_t view = IsVertical() ? GetHeight() : GetWidth();
    const int64_t top = m_selectedIndex * row;
    // Scrolls by the least amount that shows the whole row. With rows of 20, a view of 60 and no
    // scrolling, index 5 starts at 100; since 0 + 60 - 20 is less, the scroll becomes 6 * 20 - 60
    // = 60 and the row ends at the lower edge. A row before the view is aligned with its start
    // instead.
    if (along + view - row < top)
        along = Clamp32((m_selectedIndex + int64_t{1}) * row - view);
    else if (along > top)
        along = Clamp32(top);
    if (scroll != GetScrollLocation())
        SetScrollLocation(scroll);
}

void UIListbox::ReleaseRowWidgets()
{
    // Both fields are cleared before the references are given up, so code run by a Detach finds no
    // stale pointers here.
    UIWidget* pressed = m_rowPressed;
    UIWidget* hover = m_rowHover;
    m_rowPressed = nullptr;
    m_rowHover = nullptr;
    if (pressed != nullptr)
        pressed->Detach(this);
    if (hover != nullptr)
        hover->Detach(this);
}

bool UIListbox::DispatchToSelectedRow(const UIMessage& message)
{
    const UIData* item = GetSelectedData();
    if (item == nullptr)
        return false;
    // Instances are made by Render, so a selected row that has not been drawn yet has no widgets
    // to receive the message.
    const UIObjectList* widgets = m_cache.Find(item);
    if (widgets == nullptr)
        return false;
    // Into the row's coordinates: content coordinates less the row's offset along
    // the layout.
    UIMessage local = message;
    // In a vertical list scrolled by 10 with rows of 20, a pointer at y 35 over selected row 2
    // becomes 35 + 10 - 40 = 5 inside the row.
    const int64_t offset = int64_t{m_selectedIndex} * RowLength();
    local.x = Clamp32(int64_t{message.x} + GetScrollLocation().x - (IsVertical() ? 0 : offset));
    local.y = Clamp32(int64_t{message.y} + GetScrollLocation().y - (IsVertical() ? offset : 0));
    // A copy: a row widget's handler may drop the instance.
    const UIObjectList rowWidgets = *widgets;
    bool childWasHit = false;
    return DispatchMouseToChildren(local, rowWidgets, m_rowPressed, m_rowHover, nullptr, childWasHit);
}

bool UIListbox::ProcessMessage(const UIMessage& message)
{
    // Telling the parent of a release may close a list that holds the only
    // reference to this list box.
    const bool hold = GetReferenceCount() > 0;
    if (hold)
        Attach(this);

    // The cases below only write the index; comparing with this value after the switch decides on
    // validation and the event in one place.
    const int32_t before = m_selectedIndex;
    bool handled = false;
    // Without a template rows have no size, and without a style no layout, so pointer positions
    // select nothing.
    const bool canSelect = m_rowTemplate && m_style;
    const UIPoint point{message.x, message.y};

    switch (message.type) {
    case UIMessageKeyDown:
    case UIMessageKeyRepeat:
    case UIMessageWheel: {
        const bool wheel = message.type == UIMessageWheel;
        const bool key = !wheel;
        bool previous = false;
        bool next = false;
        // The wheel's sign means opposite things in the two layouts: a positive value goes to the
        // previous row when vertical, to the next when horizontal.
        if (IsVertical()) {
            previous = (key && message.key == UIMessage::Up) || (wheel && message.wheel > 0);
            next = (key && message.key == UIMessage::Down) || (wheel && message.wheel < 0);
        } else {
            previous = (key && message.key == UIMessage::Left) || (wheel && message.wheel < 0);
            next = (key && message.key == UIMessage::Right) || (wheel && message.wheel > 0);
        }
        // A step needs an existing selection and stops at both ends. When nothing moves, the
        // message stays unhandled here and may still reach the base widget.
        if (previous && m_selectedIndex > 0)
            --m_selectedIndex;
        else if (next && m_selectedIndex >= 0 && m_selectedIndex < ItemCount() - 1)
            ++m_selectedIndex;
        if (m_selectedIndex != before && m_style)
            ScrollIndexIntoView();
        break;
    }
    case UIMessageLeftDown:
        m_leftHeld = true;
        if (canSelect) {
            m_lastPointer = point;
            if (const int32_t row = RowAt(point); row >= 0)
                m_selectedIndex = row;
            // Ticks drive the auto-scrolling for as long as the button is held, even when the
            // pointer rests and sends no moves.
            ListenToClock(true);
        }
        break;
    case UIMessageMouseMove:
        if (!canSelect)
            break;
        // Each move works out the step anew, so returning inside the list box stops the scrolling.
        m_autoScrollStep = 0;
        m_lastPointer = point;
        // The tooltip shows the item of the row under the pointer.
        if (UITooltipStyle* tooltip = GetTooltipStyle(); tooltip != nullptr && RowAt(point) >= 0)
            tooltip->SetDataIndex(RowAt(point));
        // Needs both a press seen by this list box and a button still down according to the
        // message. A speed of 0 turns drag selection off altogether and keeps the divisions below
        // from dividing by zero.
        if (m_autoScrollSpeed > 0.0f && m_leftHeld && message.leftButton != 0) {
            const int32_t row = RowAt(point);
            if (row >= 0)
                m_selectedIndex = row;
            const double pointer = IsVertical() ? point.y : point.x;
            const double size = IsVertical() ? GetHeight() : GetWidth();
            // Rounding goes away from zero, so one pixel outside already scrolls. At speed 10, a
            // pointer 25 pixels past the end gives 2.5, rounded to 3 pixels a tick; 25 before the
            // start gives -3. A higher speed value thus means slower scrolling.
            if (pointer < 0)
                m_autoScrollStep = UIClampToInt(std::floor(pointer / m_autoScrollSpeed));
            else if (pointer > size)
                m_autoScrollStep = UIClampToInt(std::ceil((pointer - size) / m_autoScrollSpeed));
            handled = true;
        }
        break;
    case UIMessageLeftUp:
        m_leftHeld = false;
        m_lastPointer = point;
        m_autoScrollStep = 0;
        // The parent hears of the release while the index is still the one chosen earlier by press
        // or drag.
        if (UIWidget* parent = GetDirectParentWidget())
            parent->OnChildMessage(this, message);
        ListenToClock(false);
        break;
    case UIMessageLeftDoubleClick:
        FireEvent(&UIEventCallback::OnListboxDoubleClick, this, kOnDoubleClick);
        handled = true;
        break;
    case UIMessageMouseLeave:
        // Later moves no longer drag the selection until a new press.
        m_leftHeld = false;
        break;
    default:
        break;
    }

    if (m_selectedIndex != before) {
        // Limits the raw row: a click that gave row 7 in a list of five selects index 4.
        UpdateSelection();
        FireSelect();
        handled = true;
    }
    // Comes after the selection is settled, so a press that selects a row also reaches the widgets
    // of that row.
    if (message.type >= 6 && message.type <= 22 && DispatchToSelectedRow(message))
        handled = true;
    if (!handled)
        handled = UIWidget::ProcessMessage(message);

    // Must stay the last use of this object, which may be gone afterwards; only the local result
    // is read.
    if (hold)
        Detach(this);
    return handled;
}

void UIListbox::Notify(UINotificationServer* server, UIBaseObject* argument, int code)
{
    if (server == static_cast<UINotificationServer*>(&GetClock())) {
        const int64_t row = RowLength();
        if (m_style && m_rowTemplate && m_autoScrollStep != 0 && row > 0) {
            const bool vertical = IsVertical();
            const UIPoint extent = GetScrollExtent();
            UIPoint scroll = GetScrollLocation();
            int32_t& along = vertical ? scroll.y : scroll.x;
            const int64_t limit = vertical ? int64_t{extent.y} - GetHeight() : int64_t{extent.x} - GetWidth();
            // The lower limit is applied last, so a limit below zero, as when no data source gives
            // an extent of 0,0, still ends at 0.
            const int64_t moved =
                std::max<int64_t>(std::min<int64_t>(int64_t{along} + m_autoScrollStep, limit), 0);
            along = Clamp32(moved);
            const int32_t before = m_selectedIndex;
            // The pointer rests while the content moves beneath it, so the row is found from the
            // new scroll position. At 53 with the pointer at 75 and rows of 20, 128 / 20 gives row
            // 6.
            m_selectedIndex = Clamp32(FloorDiv(moved + (vertical ? m_lastPointer.y : m_lastPointer.x), row));
            SetScrollLocation(scroll);
            // Compared after validation: a pointer held past the last row would
            // otherwise report the same selection on every tick.
            UpdateSelection();
            if (m_selectedIndex != before)
                FireSelect();
        }
    } else if (m_dataSource && server == static_cast<UINotificationServer*>(m_dataSource.Get())) {
        // Handlers run before the selection follows the change, so they still see the former
        // index.
        FireEvent(&UIEventCallback::OnListboxDataChanged, this, nullptr);
        switch (code) {
        case UIDataItemAdded:
            UpdateSelection();
            break;
        case UIDataItemRemoved:
            if (argument != nullptr && argument == m_selectedItem) {
                // The selected item's instance may hold the pressed or hovered widget, so those
                // references go before the instance does. The index is kept, and UpdateSelection
                // takes the item now found there, or the last one if the index runs past the end.
                ReleaseRowWidgets();
                m_cache.Remove(static_cast<UIData*>(argument));
                UpdateSelection();
            } else {
                // Another item left, so the selected one may have moved up; its index is looked up
                // again.
                FindSelectedIndex();
            }
            FireSelect();
            break;
        case UIDataItemsSorted:
            // Sorting changes the position but not the selected item, so no select event follows.
            FindSelectedIndex();
            break;
        default:
            break;
        }
    } else if (m_rowTemplate && server == static_cast<UINotificationServer*>(m_rowTemplate.Get())) {
        ReleaseRowWidgets();
        m_cache.Clear();
    }
    // The cache is told of each notification, after the branches above have let go of what they
    // hold in it.
    m_cache.Notify(server, argument, code);
}

void UIListbox::Render(UICanvas& canvas)
{
    RenderBackground(canvas);
    if (!m_rowTemplate || !m_dataSource || !m_style)
        return;
    const bool vertical = IsVertical();
    const UIPoint rowSize = m_rowTemplate->GetSize();
    const int64_t rowLength = vertical ? rowSize.y : rowSize.x;
    const int32_t count = ItemCount();

    if (UIGridStyle* grid = m_style->GetGridStyle()) {
        // The buffer grows but never shrinks, which saves allocations between frames. It is
        // cleared in full, as flags of an earlier selection would otherwise remain.
        if (m_selectionFlags.size() < static_cast<size_t>(count))
            m_selectionFlags.resize(static_cast<size_t>(count));
        std::fill(m_selectionFlags.begin(), m_selectionFlags.end(), 0);
        if (m_selectedIndex >= 0 && m_selectedIndex < count)
            m_selectionFlags[static_cast<size_t>(m_selectedIndex)] = 1;
        const UIPoint cells = vertical ? UIPoint{1, count} : UIPoint{count, 1};
        grid->Draw(GetClock().GetTicks(), canvas, rowSize, cells, m_selectionFlags.data());
    }

    const UICanvasState& state = canvas.GetState();
    // The clip edges less the origin give the visible span in the same coordinates as the row
    // offsets below.
    const int64_t spanStart =
        vertical ? int64_t{state.clipTop} - state.originY : int64_t{state.clipLeft} - state.originX;
    const int64_t spanEnd =
        vertical ? int64_t{state.clipBottom} - state.originY : int64_t{state.clipRight} - state.originX;
    canvas.PushState();
    int64_t offset = 0;
    // A copy, so that the loop's iterators stay valid if instantiating or drawing a row changes
    // the source's list.
    const std::vector<UIData*> items = m_dataSource->GetItems();
    for (UIData* item : items) {
        if (offset >= spanEnd)
            break;
        // Partly visible rows count: with a span from 50 and rows of 20, the row at 40 ends at 60
        // and is drawn, while the one at 20 ends at 40 and is skipped.
        if (offset + rowLength > spanStart) {
            const UIObjectList* widgets = m_cache.Find(item);
            // Built on first sight, so rows that never scroll into view cost no widgets. If no
            // instance results, the row stays blank but keeps its place.
            if (widgets == nullptr)
                widgets = m_cache.Instantiate(item, *m_rowTemplate.Get(), this);
            if (widgets != nullptr) {
                if (vertical)
                    canvas.Translate(0, Clamp32(offset));
                else
                    canvas.Translate(Clamp32(offset), 0);
                RenderChildren(canvas, *widgets);
                // Undoes this row's translation and saves the state again for the next row;
                // otherwise the offsets would add up. The pop after the loop matches the last
                // push.
                canvas.PopState();
                canvas.PushState();
            }
        }
        offset += rowLength;
    }
    canvas.PopState();
}
