// List: properties, row geometry, keyboard steps, data source changes, and drawing of selection fills, lines
// and labels.
#include "ui/widgets/UIList.h"

#include "ui/core/UICanvas.h"
#include "ui/core/UIMessage.h"

#include <algorithm>

namespace {

// Shows the items of a data source as rows of equal height, with a selection and a keyboard
// cursor. HandleKey turns a message into a target row, and Step moves anchor, cursor and
// selection. Rows are plain indexes, so Notify clears the selection when the source reports a
// change, as an index may then stand for another item. Row positions are content coordinates,
// computed in 64 bits so that long lists do not overflow. Without a style or a source, OnMessage
// passes nothing on and Render draws just the background.
constexpr const char* kDataSource = "DataSource";

} // namespace

UIList::UIList()
    : UIRowWidget(UIRowSelection::Rules::KeepWhenSelected, UITypeListStyle, ReleaseReport::WithSelectOnHover)
{
}

UIList::~UIList()
{
    m_dataSource.SetListened(nullptr, static_cast<UINotification*>(this));
}

void UIList::GetPropertyNames(UIPropertyNameSet& names) const
{
    names.insert(kDataSource);
    UIRowWidget::GetPropertyNames(names);
}

bool UIList::SetProperty(std::string_view name, const UIString& value)
{
    if (AsciiEqualsNoCase(name, kDataSource))
        return m_dataSource.SetFromTextOrBase(
            value, [this](UIDataSource* source) { SetDataSource(source); },
            [&] { return UIWidget::SetProperty(name, value); });
    return UIRowWidget::SetProperty(name, value);
}

bool UIList::GetProperty(std::string_view name, UIString& value) const
{
    if (AsciiEqualsNoCase(name, kDataSource))
        return m_dataSource.Format(value) || UIWidget::GetProperty(name, value);
    return UIRowWidget::GetProperty(name, value);
}

void UIList::SetDataSource(UIDataSource* source)
{
    if (m_dataSource.SetListened(source, static_cast<UINotification*>(this)))
        UpdateContentSize();
}

UIData* UIList::GetItemAtRow(int32_t row) const
{
    return m_dataSource && row >= 0 ? m_dataSource->GetDataAt(row) : nullptr;
}

// With rows 20 high and a scroll of 30, a point.y of 15 is content position 45, which is row 2.
// The row is limited to the last one and is filled in even when the result is false, as for a
// point below the rows. The point's x is not looked at.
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
    ScrollSpanIntoView(top, top + RowHeight());
}

bool UIList::Step(int32_t target, bool arrowKey, bool extend)
{
    const int32_t count = GetRowCount();
    // Must come before std::clamp, which needs an upper bound not below the lower one.
    if (count <= 0)
        return false;
    target = std::clamp(target, 0, count - 1);
    if (extend) {
        if (!m_selection.IsMultiRow() || target == m_selection.cursor)
            return true;
        // The span between new and old cursor is dropped first, then the span from the anchor is
        // put back. With anchor 2, cursor 5 and target 4, rows 4 to 5 go and 2 to 4 are added,
        // leaving 2 to 4.
        m_selection.RemoveRows(target, m_selection.cursor);
        m_selection.AddRows(m_selection.anchor, target);
    } else {
        m_selection.anchor = target;
        // Other keys move the anchor and cursor but select nothing.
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
    // Step's result does not tell whether anything changed, since an arrow key on the last row
    // still returns true; the state is therefore copied and compared.
    const std::vector<int32_t> rows = m_selection.GetRows();
    const int32_t anchor = m_selection.anchor;
    const int32_t cursor = m_selection.cursor;
    Step(target, arrowKey, extend);
    return rows != m_selection.GetRows() || anchor != m_selection.anchor || cursor != m_selection.cursor;
}

bool UIList::HandleKey(const UIMessage& message)
{
    bool arrow = false;
    const int64_t target = GetKeyTarget(message, arrow);
    return Step(Clamp32(target), arrow, message.leftShift != 0 || message.rightShift != 0);
}

bool UIList::OnMessage(UIWidget* widget, const UIMessage& message)
{
    if (!m_style || !m_dataSource)
        return true;
    return UIRowWidget::OnMessage(widget, message);
}

void UIList::Notify(UINotificationServer* server, UIBaseObject*, int)
{
    if (NotifyClock(server))
        return;
    if (m_dataSource && server == static_cast<UINotificationServer*>(m_dataSource.Get())) {
        SelectRow(-1);
        UpdateContentSize();
    }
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
        // Runs up to count itself: the position after the last row has no fill, just the line that
        // closes the list.
        for (int32_t row = 0; row <= count; ++row) {
            const int64_t top = int64_t{row} * height;
            if (top >= bandEnd)
                break;
            const bool selected = row < count && m_selection.IsRowSelected(row);
            if (selected && top + height >= scroll.y)
                FillSelectedRow(canvas, top);
            if (top >= scroll.y) {
                const bool lineSelected = selected || m_selection.IsRowSelected(row - 1);
                DrawRowLine(canvas, Clamp32(top),
                            lineSelected ? style.GetSelectionLineColor() : style.GetGridColor());
            }
        }
    }

    const UIPoint size{Clamp32(int64_t{GetWidth()} - padding.x), style.GetCellHeight()};
    for (int32_t row = 0; row < count; ++row) {
        const UIData* item = m_dataSource->GetDataAt(row);
        if (item == nullptr)
            break;
        // State is saved per row, or the shifts would add up. With a padding.y of 2 and rows 22
        // high, the label of row 3 starts at 1 + 66 = 67.
        canvas.PushState();
        canvas.Translate(padding.x / 2, Clamp32(padding.y / 2 + int64_t{row} * height));
        DrawLabel(canvas, LabelOf(*item), size);
        canvas.PopState();
    }
}
