// Row widget: selection properties, content size, pointer, release, key and wheel input, drag auto-scrolling
// and the drawing of selection fills, lines and labels shared by the list and the tree view.
#include "ui/widgets/UIRowWidget.h"

#include "ui/core/UICanvas.h"
#include "ui/core/UIClock.h"
#include "ui/core/UIMessage.h"
#include "ui/core/UIValueCodec.h"

#include <algorithm>

namespace {

// Turns input into selection changes for a widget made of equally high rows. A message goes to the
// base widget first and then, if there is a style and a row source, to the press, move, release or
// key handling, which changes the shared selection, and the selection fires back through this
// widget. A press starts a drag and attaches the widget to the clock; moves extend the selection
// and record the pointer, and ticks scroll by that pointer until a release or leave ends the drag.
// The wheel takes a separate way, through the widget's own event callback. Content height follows
// from the row count and the style's row height, so it has to be updated when either changes.
constexpr const char* kSelectedRow = "SelectedRow";
constexpr const char* kSelectedRowCount = "SelectedRowCount";
constexpr const char* kMultiRow = "SelectionAllowedMultiRow";
constexpr const char* kStyle = "Style";

// Multiplies two channels where 255 stands for one: 255 leaves the other value unchanged, and 128
// with 128 gives 16384 / 255 = 64. The product is computed as int, so it does not overflow the
// byte.
uint8_t Modulate(uint8_t a, uint8_t b)
{
    return static_cast<uint8_t>(a * b / 255);
}

} // namespace

UIRowWidget::UIRowWidget(UIRowSelection::Rules rules, int styleTypeId, ReleaseReport release)
    : m_selection(rules, [this] { FireSelectionChanged(); }), m_style(this, styleTypeId),
      m_releaseReport(release)
{
    SetBackgroundColor({200, 200, 200, 255});
    SetBackgroundOpacity(1.0f);
    AddCallback(this);
}

// The callback and the clock hold plain pointers to this object, so both registrations end before
// the base classes are destroyed.
UIRowWidget::~UIRowWidget()
{
    RemoveCallback(this);
    ListenToClock(false);
    m_style.Set(nullptr);
}

int32_t UIRowWidget::Clamp32(int64_t value)
{
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

UIString UIRowWidget::LabelOf(const UIBaseObject& item)
{
    UIString label;
    if (!item.GetProperty("LocalText", label) || label.empty()) {
        label.clear();
        item.GetProperty("Text", label);
    }
    return label;
}

void UIRowWidget::FireSelectionChanged()
{
    FireEvent(&UIEventCallback::OnSelectionChanged, this, nullptr);
}

void UIRowWidget::GetPropertyNames(UIPropertyNameSet& names) const
{
    names.insert(kSelectedRow);
    names.insert(kSelectedRowCount);
    names.insert(kMultiRow);
    names.insert(kStyle);
    UIWidget::GetPropertyNames(names);
}

bool UIRowWidget::SetProperty(std::string_view name, const UIString& value)
{
    // A path that resolves goes through SetRowStyle, so the content size is recomputed with the
    // new row height.
    if (AsciiEqualsNoCase(name, kStyle))
        return m_style.SetFromTextOrBase(
            value, [this](UIListStyle* style) { SetRowStyle(style); },
            [&] { return UIWidget::SetProperty(name, value); });
    if (AsciiEqualsNoCase(name, kSelectedRow)) {
        int row = 0;
        if (!UIParseInteger(value, row))
            return false;
        SelectRow(row);
        return true;
    }
    // The count follows from the selection, so writing it is refused here and does not reach the
    // base class.
    if (AsciiEqualsNoCase(name, kSelectedRowCount))
        return false;
    if (AsciiEqualsNoCase(name, kMultiRow)) {
        bool on = true;
        if (!UIParseBoolean(value, on))
            return false;
        m_selection.SetMultiRow(on);
        return true;
    }
    return UIWidget::SetProperty(name, value);
}

bool UIRowWidget::GetProperty(std::string_view name, UIString& value) const
{
    if (AsciiEqualsNoCase(name, kStyle))
        return m_style.Format(value) || UIWidget::GetProperty(name, value);
    if (AsciiEqualsNoCase(name, kSelectedRow))
        return UIFormatInteger(value, GetSelectedRow());
    if (AsciiEqualsNoCase(name, kSelectedRowCount))
        return UIFormatInteger(value, m_selection.GetCount());
    if (AsciiEqualsNoCase(name, kMultiRow))
        return UIFormatBoolean(value, m_selection.IsMultiRow());
    return UIWidget::GetProperty(name, value);
}

void UIRowWidget::Link()
{
    UIWidget::Link();
    if (UIListStyle* style = m_style.Get())
        style->Link();
}

void UIRowWidget::SetRowStyle(UIListStyle* style)
{
    if (style != m_style.Get())
        m_style.Set(style);
    // Runs for an unchanged style too, which picks up a row height that was altered inside the
    // style.
    UpdateContentSize();
}

void UIRowWidget::SetSelectOnHover(bool on)
{
    m_hoverSuspended = false;
    m_selectOnHover = on;
}

void UIRowWidget::UpdateContentSize()
{
    if (!m_style)
        return;
    // The product is formed in 64 bits and then clamped, so a huge row count cannot wrap to a
    // negative height. 50 visible rows of 20 give a height of 1000.
    m_contentSize = {GetWidth(), Clamp32(int64_t{GetVisibleRowCount()} * RowHeight())};
    SetMinimumScrollExtent(m_contentSize);
    SetScrollExtent(m_contentSize);
}

void UIRowWidget::SetSize(const UIPoint& size)
{
    if (size == GetSize())
        return;
    UIWidget::SetSize(size);
    UpdateContentSize();
}

void UIRowWidget::GetScrollSizes(UIPoint& page, UIPoint& line) const
{
    UIWidget::GetScrollSizes(page, line);
    if (!m_style)
        return;
    // A page is half the widget, so a widget 300 high pages by 150 and part of the old view stays
    // visible.
    page = {GetWidth() / 2, GetHeight() / 2};
    line = {0, RowHeight()};
}

void UIRowWidget::ScrollSpanIntoView(int64_t top, int64_t bottom)
{
    UIPoint scroll = GetScrollLocation();
    // With height 100 and scroll 40, a span from 130 to 150 ends past 140, so the scroll becomes
    // 50. The bottom is tested first, so a span taller than the widget that reaches past the lower
    // edge is aligned by its bottom.
    if (bottom >= int64_t{GetHeight()} + scroll.y)
        scroll.y = Clamp32(bottom - GetHeight());
    else if (top < scroll.y)
        scroll.y = Clamp32(top);
    else
        return;
    SetScrollLocationClamped({0, scroll.y});
}

void UIRowWidget::ListenToClock(bool on)
{
    // The flag keeps attach and detach paired: a second press without a release in between does
    // not attach twice, and a release without a press detaches nothing.
    if (on == m_listeningToClock)
        return;
    m_listeningToClock = on;
    UINotification* listener = this;
    if (on)
        GetClock().Attach(listener);
    else
        GetClock().Detach(listener);
}

bool UIRowWidget::HandleLeftDown(const UIMessage& message)
{
    m_releasedInside = false;
    int32_t row = -1;
    if (!GetRowAtPoint({message.x, message.y}, row))
        return false;
    PressRow(row, message);
    return true;
}

void UIRowWidget::PressRow(int32_t row, const UIMessage& message)
{
    if (message.leftControl != 0) {
        if (m_selection.IsRowSelected(row))
            RemoveRowFromSelection(row);
        else if (m_selection.IsMultiRow())
            AddRowToSelection(row);
        else
            SelectRow(row);
    } else if (m_selection.IsMultiRow() && (message.leftShift != 0 || message.rightShift != 0)) {
        // Without a selection the latest row is -1 and the range starts at row 0, so a shift press
        // on row 4 selects 0 to 4. Rows already selected outside the range stay selected.
        const int32_t from = std::max(GetSelectedRow(), 0);
        if (row >= 0)
            SelectRows(from, row);
    } else {
        SelectRow(row);
    }
    m_dragSelecting = true;
    // The pressed row becomes both ends of the drag, even after a shift press, so later moves
    // extend from here and not from the start of the shift range.
    m_selection.anchor = row;
    m_selection.cursor = row;
    ListenToClock(true);
    m_hoverSuspended = false;
}

// The result is not limited to existing rows: Up from row 0 gives -1, and End without rows gives
// -1 as well. A page is the whole rows that fit in half the height, so 300 with rows of 20 gives
// 150 / 20 = 7.
int64_t UIRowWidget::GetKeyTarget(const UIMessage& message, bool& arrow) const
{
    const int32_t cursor = m_selection.cursor;
    const int32_t height = RowHeight();
    const int32_t page = height > 0 ? GetHeight() / 2 / height : 0;
    arrow = message.key == UIMessage::Down || message.key == UIMessage::Up;
    switch (message.key) {
    case UIMessage::Down:
        return int64_t{cursor} + 1;
    case UIMessage::Up:
        return int64_t{cursor} - 1;
    case UIMessage::PageDown:
        return int64_t{cursor} + page;
    case UIMessage::PageUp:
        return int64_t{cursor} - page;
    case UIMessage::Home:
        return 0;
    case UIMessage::End:
        return int64_t{GetRowCount()} - 1;
    default:
        return cursor;
    }
}

bool UIRowWidget::HandleMove(const UIPoint& point)
{
    if (!m_dragSelecting && !(m_selectOnHover && !m_hoverSuspended))
        return false;
    int32_t row = -1;
    // The return value is ignored on purpose of the drag: a pointer outside the widget can still
    // name a row, and the selection should follow it there.
    GetRowAtPoint(point, row);
    if (row >= 0) {
        if (!m_selection.IsMultiRow())
            SelectRow(row);
        else if (row != m_selection.cursor)
            m_selection.ExtendTo(row);
    }
    m_selection.cursor = row;
    // Kept even when it lies outside the widget, because AutoScroll derives its direction and
    // speed from it.
    m_lastPointer = point;
    return true;
}

bool UIRowWidget::HandleRelease(const UIMessage& message)
{
    const bool wasDragging = m_dragSelecting;
    // The drag and the clock ticks end before any of the returns below, so no kind of release
    // leaves the widget scrolling.
    m_dragSelecting = false;
    ListenToClock(false);
    if (message.type == UIMessageMouseLeave)
        return false;
    if (m_releaseReport == ReleaseReport::WithSelectOnHover && !m_selectOnHover)
        return false;
    if (IsPointInside({message.x, message.y})) {
        // Set before the event fires, so a listener can already ask IsReleasedInside.
        m_releasedInside = true;
        FireSelectionChanged();
        return false;
    }
    return wasDragging;
}

bool UIRowWidget::HandleOtherMessage(const UIMessage&)
{
    return false;
}

bool UIRowWidget::ProcessMessage(const UIMessage& message)
{
    if (UIWidget::ProcessMessage(message))
        return true;
    if (!m_style || !HasRowSource())
        return false;
    switch (message.type) {
    case UIMessageLeftDown:
        return HandleLeftDown(message);
    case UIMessageMouseMove:
        return HandleMove({message.x, message.y});
    case UIMessageLeftUp:
    case UIMessageMouseLeave:
        return HandleRelease(message);
    case UIMessageKeyDown:
    case UIMessageKeyRepeat:
        return HandleKey(message);
    case UIMessageWheel:
        // The cursor step for the wheel happens in OnMessage; here the message is only marked as
        // handled.
        return true;
    default:
        return HandleOtherMessage(message);
    }
}

bool UIRowWidget::OnMessage(UIWidget* widget, const UIMessage& message)
{
    if (widget != this || message.type != UIMessageWheel || message.wheel == 0)
        return true;
    // A negative wheel value moves one row down, any other one row up, whatever its size. The sum
    // is 64-bit so that a cursor at the end of the range cannot overflow.
    const int64_t target = int64_t{m_selection.cursor} + (message.wheel < 0 ? 1 : -1);
    if (!MoveCursor(Clamp32(target), true, false))
        return true;
    // Hover selection now rests until the next press or SetSelectOnHover, since otherwise a
    // pointer resting over the scrolled rows could take the selection away from the wheel.
    m_hoverSuspended = true;
    return false;
}

// Each call scrolls by the distance the pointer lies outside, so dragging further away scrolls
// faster: in a widget 300 high, a pointer at y 312 moves the content 12 per tick.
void UIRowWidget::AutoScroll()
{
    UIPoint scroll = GetScrollLocation();
    if (m_lastPointer.y < 0)
        scroll.y = Clamp32(int64_t{scroll.y} + m_lastPointer.y);
    else if (m_lastPointer.y > GetHeight())
        scroll.y = Clamp32(int64_t{scroll.y} + m_lastPointer.y - GetHeight());
    if (m_lastPointer.x < 0)
        scroll.x = Clamp32(int64_t{scroll.x} + m_lastPointer.x);
    else if (m_lastPointer.x > GetWidth())
        scroll.x = Clamp32(int64_t{scroll.x} + m_lastPointer.x - GetWidth());
    SetScrollLocationClamped(scroll);
}

bool UIRowWidget::NotifyClock(UINotificationServer* server)
{
    if (server != static_cast<UINotificationServer*>(&GetClock()))
        return false;
    if (m_dragSelecting)
        AutoScroll();
    return true;
}

// Needs a style, which is dereferenced untested. The fill starts half the vertical cell padding
// below the row's top, so top 40 with padding 6 gives y 43, and it starts at the scroll x to cover
// the visible width.
void UIRowWidget::FillSelectedRow(UICanvas& canvas, int64_t top)
{
    const UIListStyle& style = *m_style.Get();
    const UICanvasState& state = canvas.GetState();
    const UIColor& fill = style.GetSelectionBackgroundColor();
    const UIColor color{Modulate(fill.r, state.colorR), Modulate(fill.g, state.colorG),
                        Modulate(fill.b, state.colorB), Modulate(fill.a, state.colorA)};
    const UIPoint scroll = GetScrollLocation();
    const int32_t y = Clamp32(top + style.GetCellPadding().y / 2);
    canvas.FillRect(color, {scroll.x, y, Clamp32(int64_t{scroll.x} + GetWidth()),
                            Clamp32(int64_t{y} + style.GetCellHeight())});
}

void UIRowWidget::DrawRowLine(UICanvas& canvas, int32_t y, const UIColor& color)
{
    // DrawLine takes no colour, so the tint goes into the canvas state, and the push and pop keep
    // it from reaching later drawing.
    canvas.PushState();
    UICanvasState& state = canvas.GetState();
    state.colorR = Modulate(state.colorR, color.r);
    state.colorG = Modulate(state.colorG, color.g);
    state.colorB = Modulate(state.colorB, color.b);
    state.colorA = Modulate(state.colorA, color.a);
    const float left = static_cast<float>(GetScrollLocation().x);
    const float segment[4] = {left, static_cast<float>(y), left + static_cast<float>(GetWidth()),
                              static_cast<float>(y)};
    canvas.DrawLine(segment);
    canvas.PopState();
}

void UIRowWidget::DrawLabel(UICanvas& canvas, const UIString& text, const UIPoint& size)
{
    // The style has one text object that all rows share, so text, size and the one-line settings
    // are set again for each label. No canvas state is pushed here, so undoing the clip is up to
    // the caller.
    UIText& label = m_style->GetLabelText();
    label.SetTextLocked(true);
    label.SetMaxLines(1);
    label.SetTruncateElipsis(true);
    label.SetLocalText(text);
    label.SetSize(size);
    if (canvas.ClipIntersect(0, 0, size.x, size.y))
        label.Render(canvas);
}
