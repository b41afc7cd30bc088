// List: properties, row geometry, selection by mouse, keys, wheel and drag with auto-scrolling, data source
// changes, and drawing of selection fills, lines and labels.
#include "ui/widgets/UIList.h"

#include "ui/core/UICanvas.h"
#include "ui/core/UIClock.h"
#include "ui/core/UIMessage.h"
#include "ui/core/UIValueCodec.h"

#include <algorithm>

namespace {

constexpr const char* kDataSource = "DataSource";
constexpr const char* kSelectedRow = "SelectedRow";
constexpr const char* kSelectedRowCount = "SelectedRowCount";
constexpr const char* kMultiRow = "SelectionAllowedMultiRow";
constexpr const char* kStyle = "Style";

int32_t Clamp32(int64_t value)
{
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

uint8_t Modulate(uint8_t a, uint8_t b)
{
    return static_cast<uint8_t>(a * b / 255);
}

} // namespace

UIList::UIList() : m_selection(UIRowSelection::Rules::KeepWhenSelected, [this] { FireSelectionChanged(); })
{
    SetBackgroundColor({200, 200, 200, 255});
    SetBackgroundOpacity(1.0f);
    AddCallback(this);
}

UIList::~UIList()
{
    RemoveCallback(this);
    ListenToClock(false);
    if (UIDataSource* source = m_dataSource.Get())
        source->Detach(static_cast<UINotification*>(this));
    m_dataSource.Set(nullptr);
    m_style.Set(nullptr);
}

void UIList::FireSelectionChanged()
{
    FireEvent(&UIEventCallback::OnSelectionChanged, this, nullptr);
}

void UIList::GetPropertyNames(UIPropertyNameSet& names) const
{
    names.insert(kDataSource);
    names.insert(kSelectedRow);
    names.insert(kSelectedRowCount);
    names.insert(kMultiRow);
    names.insert(kStyle);
    UIWidget::GetPropertyNames(names);
}

bool UIList::SetProperty(std::string_view name, const UIString& value)
{
    if (AsciiEqualsNoCase(name, kDataSource)) {
        if (value.empty()) {
            SetDataSource(nullptr);
            return true;
        }
        if (UIBaseObject* found = GetObjectFromPath(std::u16string_view(value), UITypeDataSource)) {
            SetDataSource(static_cast<UIDataSource*>(found));
            return true;
        }
        return UIWidget::SetProperty(name, value);
    }
    if (AsciiEqualsNoCase(name, kStyle)) {
        if (value.empty()) {
            SetStyle(nullptr);
            return true;
        }
        if (UIBaseObject* found = GetObjectFromPath(std::u16string_view(value), UITypeListStyle)) {
            SetStyle(static_cast<UIListStyle*>(found));
            return true;
        }
        return UIWidget::SetProperty(name, value);
    }
    if (AsciiEqualsNoCase(name, kSelectedRow)) {
        int row = 0;
        if (!UIParseInteger(value, row))
            return false;
        SelectRow(row);
        return true;
    }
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

bool UIList::GetProperty(std::string_view name, UIString& value) const
{
    if (AsciiEqualsNoCase(name, kDataSource))
        return m_dataSource.Format(value) || UIWidget::GetProperty(name, value);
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

void UIList::Link()
{
    UIWidget::Link();
    if (UIListStyle* style = m_style.Get())
        style->Link();
}

void UIList::SetDataSource(UIDataSource* source)
{
    UIDataSource* previous = m_dataSource.Get();
    if (previous != nullptr)
        previous->Detach(static_cast<UINotification*>(this));
    if (source != previous) {
        m_dataSource.Set(source);
        UpdateContentSize();
    }
    if (source != nullptr)
        source->Attach(static_cast<UINotification*>(this));
}

void UIList::SetStyle(UIListStyle* style)
{
    if (style != m_style.Get())
        m_style.Set(style);
    UpdateContentSize();
}

void UIList::SetSelectOnHover(bool on)
{
    m_hoverSuspended = false;
    m_selectOnHover = on;
}

void UIList::UpdateContentSize()
{
    if (!m_style)
        return;
    m_contentSize = {GetWidth(), Clamp32(int64_t{GetRowCount()} * RowHeight())};
    SetMinimumScrollExtent(m_contentSize);
    SetScrollExtent(m_contentSize);
}

void UIList::SetSize(const UIPoint& size)
{
    if (size == GetSize())
        return;
    UIWidget::SetSize(size);
    UpdateContentSize();
}

void UIList::GetScrollSizes(UIPoint& page, UIPoint& line) const
{
    UIWidget::GetScrollSizes(page, line);
    if (!m_style)
        return;
    page = {GetWidth() / 2, GetHeight() / 2};
    line = {0, RowHeight()};
}

UIData* UIList::GetItemAtRow(int32_t row) const
{
    return m_dataSource && row >= 0 ? m_dataSource->GetDataAt(row) : nullptr;
}

bool UIList::GetRowAtPoint(const UIPoint& point, int32_t& row) const
{
    row = -1;
    const int64_t height = RowHeight();
    // Rows without height cover nothing: no point selects one.
    if (!m_style || !m_dataSource || height <= 0)
        return false;
    const int64_t contentY = int64_t{GetScrollLocation().y} + point.y;
    row = Clamp32(std::min<int64_t>(contentY / height, int64_t{GetRowCount()} - 1));
    return point.y >= 0 && point.y < GetHeight() && contentY >= 0 && contentY < m_contentSize.y;
}

void UIList::ScrollRowIntoView(int32_t row)
{
    if (row < 0 || row >= GetRowCount())
        return;
    const int64_t top = int64_t{row} * RowHeight();
    const int64_t bottom = top + RowHeight();
    UIPoint scroll = GetScrollLocation();
    if (bottom >= int64_t{GetHeight()} + scroll.y)
        scroll.y = Clamp32(bottom - GetHeight());
    else if (top < scroll.y)
        scroll.y = Clamp32(top);
    else
        return;
    SetScrollLocationClamped({0, scroll.y});
}

bool UIList::Step(int32_t target, bool arrowKey, bool extend)
{
    const int32_t count = GetRowCount();
    if (count <= 0)
        return false;
    target = std::clamp(target, 0, count - 1);
    if (extend) {
        if (!m_selection.IsMultiRow() || target == m_selection.cursor)
            return true;
        m_selection.RemoveRows(target, m_selection.cursor);
        m_selection.AddRows(m_selection.anchor, target);
    } else {
        m_selection.anchor = target;
        if (arrowKey)
            SelectRow(target);
    }
    if (target == m_selection.cursor)
        return arrowKey;
    m_selection.cursor = target;
    ScrollRowIntoView(target);
    return true;
}

bool UIList::MoveCursor(int32_t target, bool arrowKey, bool extend)
{
    const std::vector<int32_t> rows = m_selection.GetRows();
    const int32_t anchor = m_selection.anchor;
    const int32_t cursor = m_selection.cursor;
    Step(target, arrowKey, extend);
    return rows != m_selection.GetRows() || anchor != m_selection.anchor || cursor != m_selection.cursor;
}

void UIList::ListenToClock(bool on)
{
    if (on == m_listeningToClock)
        return;
    m_listeningToClock = on;
    UINotification* listener = this;
    if (on)
        GetClock().Attach(listener);
    else
        GetClock().Detach(listener);
}

bool UIList::HandleLeftDown(const UIMessage& message)
{
    m_releasedInside = false;
    int32_t row = -1;
    if (!GetRowAtPoint({message.x, message.y}, row))
        return false;
    if (message.leftControl != 0) {
        if (m_selection.IsMultiRow()) {
            if (m_selection.IsRowSelected(row))
                RemoveRowFromSelection(row);
            else
                AddRowToSelection(row);
        } else if (m_selection.IsRowSelected(row)) {
            RemoveRowFromSelection(row);
        } else {
            SelectRow(row);
        }
    } else if (m_selection.IsMultiRow() && (message.leftShift != 0 || message.rightShift != 0)) {
        const int32_t from = std::max(GetSelectedRow(), 0);
        if (row >= 0)
            SelectRows(from, row);
    } else {
        SelectRow(row);
    }
    m_dragSelecting = true;
    m_selection.anchor = row;
    m_selection.cursor = row;
    ListenToClock(true);
    m_hoverSuspended = false;
    return true;
}

bool UIList::HandleKey(const UIMessage& message)
{
    const int32_t cursor = m_selection.cursor;
    const int32_t height = RowHeight();
    const int32_t page = height > 0 ? GetHeight() / 2 / height : 0;
    int64_t target = cursor;
    bool arrow = false;
    switch (message.key) {
    case UIMessage::Down:
        target = int64_t{cursor} + 1;
        arrow = true;
        break;
    case UIMessage::Up:
        target = int64_t{cursor} - 1;
        arrow = true;
        break;
    case UIMessage::PageDown:
        target = int64_t{cursor} + page;
        break;
    case UIMessage::PageUp:
        target = int64_t{cursor} - page;
        break;
    case UIMessage::Home:
        target = 0;
        break;
    case UIMessage::End:
        target = int64_t{GetRowCount()} - 1;
        break;
    default:
        break;
    }
    return Step(Clamp32(target), arrow, message.leftShift != 0 || message.rightShift != 0);
}

bool UIList::ProcessMessage(const UIMessage& message)
{
    if (UIWidget::ProcessMessage(message))
        return true;
    if (!m_style || !m_dataSource)
        return false;
    const UIPoint point{message.x, message.y};
    switch (message.type) {
    case UIMessageLeftDown:
        return HandleLeftDown(message);
    case UIMessageMouseMove: {
        if (!m_dragSelecting && !(m_selectOnHover && !m_hoverSuspended))
            return false;
        int32_t row = -1;
        GetRowAtPoint(point, row);
        if (row >= 0) {
            if (!m_selection.IsMultiRow())
                SelectRow(row);
            else if (row != m_selection.cursor)
                m_selection.ExtendTo(row);
        }
        m_selection.cursor = row;
        m_lastPointer = point;
        return true;
    }
    case UIMessageLeftUp:
    case UIMessageMouseLeave: {
        const bool wasDragging = m_dragSelecting;
        m_dragSelecting = false;
        ListenToClock(false);
        if (message.type == UIMessageMouseLeave || !m_selectOnHover)
            return false;
        if (IsPointInside(point)) {
            m_releasedInside = true;
            FireSelectionChanged();
            return false;
        }
        return wasDragging;
    }
    case UIMessageKeyDown:
    case UIMessageKeyRepeat:
        return HandleKey(message);
    case UIMessageWheel:
        return true;
    default:
        return false;
    }
}

bool UIList::OnMessage(UIWidget* widget, const UIMessage& message)
{
    if (widget != this || message.type != UIMessageWheel || message.wheel == 0 || !m_style || !m_dataSource)
        return true;
    const int64_t target = int64_t{m_selection.cursor} + (message.wheel < 0 ? 1 : -1);
    if (!MoveCursor(Clamp32(target), true, false))
        return true;
    m_hoverSuspended = true;
    return false;
}

void UIList::AutoScroll()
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

void UIList::Notify(UINotificationServer* server, UIBaseObject*, int)
{
    if (server == static_cast<UINotificationServer*>(&GetClock())) {
        if (m_dragSelecting)
            AutoScroll();
        return;
    }
    if (m_dataSource && server == static_cast<UINotificationServer*>(m_dataSource.Get())) {
        SelectRow(-1);
        UpdateContentSize();
    }
}

void UIList::DrawLineAt(UICanvas& canvas, int32_t y, const UIColor& color)
{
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

void UIList::Render(UICanvas& canvas)
{
    RenderBackground(canvas);
    const int32_t count = GetRowCount();
    if (!m_style || !m_dataSource || count < 1)
        return;
    const UIListStyle& style = *m_style.Get();
    const int64_t height = RowHeight();
    const UIPoint padding = style.GetCellPadding();
    const UIPoint scroll = GetScrollLocation();
    const int64_t bandEnd = int64_t{scroll.y} + GetHeight();

    if (padding.y > 0 && height > 0) {
        for (int32_t row = 0; row <= count; ++row) {
            const int64_t top = int64_t{row} * height;
            if (top >= bandEnd)
                break;
            const bool selected = row < count && m_selection.IsRowSelected(row);
            if (selected && top + height >= scroll.y) {
                const UICanvasState& state = canvas.GetState();
                const UIColor& fill = style.GetSelectionBackgroundColor();
                const UIColor color{Modulate(fill.r, state.colorR), Modulate(fill.g, state.colorG),
                                    Modulate(fill.b, state.colorB), Modulate(fill.a, state.colorA)};
                const int32_t y = Clamp32(top + padding.y / 2);
                canvas.FillRect(color, {scroll.x, y, Clamp32(int64_t{scroll.x} + GetWidth()),
                                        Clamp32(int64_t{y} + style.GetCellHeight())});
            }
            if (top >= scroll.y) {
                const bool lineSelected = selected || m_selection.IsRowSelected(row - 1);
                DrawLineAt(canvas, Clamp32(top),
                           lineSelected ? style.GetSelectionLineColor() : style.GetGridColor());
            }
        }
    }

    UIText& label = style.GetLabelText();
    const UIPoint size{Clamp32(int64_t{GetWidth()} - padding.x), style.GetCellHeight()};
    for (int32_t row = 0; row < count; ++row) {
        const UIData* item = m_dataSource->GetDataAt(row);
        if (item == nullptr)
            break;
        UIString text;
        if (!item->GetProperty("LocalText", text) || text.empty()) {
            text.clear();
            item->GetProperty("Text", text);
        }
        label.SetTextLocked(true);
        label.SetMaxLines(1);
        label.SetTruncateElipsis(true);
        label.SetLocalText(text);
        label.SetSize(size);
        canvas.PushState();
        canvas.Translate(padding.x / 2, Clamp32(padding.y / 2 + int64_t{row} * height));
        if (canvas.ClipIntersect(0, 0, size.x, size.y))
            label.Render(canvas);
        canvas.PopState();
    }
}
