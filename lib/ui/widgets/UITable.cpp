// Table: properties, model notifications, selection operations, keyboard, mouse, wheel and drag input with
// auto-scroll, proportional column layout and border moves, and drawing of bands, grid lines and cells.
#include "ui/widgets/UITable.h"

#include "ui/core/UICanvas.h"
#include "ui/core/UIClock.h"
#include "ui/core/UIMath.h"
#include "ui/core/UIValueCodec.h"
#include "ui/widgets/UIImage.h"
#include "ui/widgets/UIImageStyle.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace {

// Shows a model's rows and columns as a scrolling grid and keeps a row selection over it. Mouse,
// keyboard and wheel input ends in the selection operations, which maintain two parallel lists,
// display rows and their model rows, so that the selection can be rebuilt after a sort. Cached row
// and column counts, column widths and column proportions are refreshed when the model, size or
// padding changes, and hit testing, scrolling and drawing all read these caches. Notifications
// from the model update the table first and are then passed on to the table's own listeners; the
// clock is listened to only during a drag selection.
constexpr const char* kTableModel = "TableModel";
constexpr const char* kColumnResizePolicy = "ColumnResizePolicy";
constexpr const char* kSelectedRow = "SelectedRow";
constexpr const char* kSelectedRowCount = "SelectedRowCount";
constexpr const char* kSelectionAllowedRow = "SelectionAllowedRow";
constexpr const char* kSelectionAllowedMultiRow = "SelectionAllowedMultiRow";
constexpr const char* kCellPadding = "CellPadding";
constexpr const char* kCellHeight = "CellHeight";
constexpr const char* kGridColorHorizontal = "GridColorHorizontal";
constexpr const char* kGridColorVertical = "GridColorVertical";
constexpr const char* kDefaultTextStyle = "DefaultTextStyle";
constexpr const char* kDefaultTextColor = "DefaultTextColor";
constexpr const char* kSelectionColorBackground = "SelectionColorBackground";
constexpr const char* kSelectionColorRect = "SelectionColorRect";

// Treats the factor as a fraction of 255 and rounds: 200 with factor 128 gives 100, and factor 255
// leaves the channel unchanged.
uint8_t Modulate(uint8_t channel, uint8_t factor)
{
    return static_cast<uint8_t>(UIRoundToInt(channel * factor / 255.0));
}

// Sets the canvas colour to the colour tinted by the colour saved before drawing began; alpha stays.
void SetTintedColor(UICanvas& canvas, const UIColor& saved, const UIColor& color)
{
    UICanvasState& state = canvas.GetState();
    state.colorR = Modulate(color.r, saved.r);
    state.colorG = Modulate(color.g, saved.g);
    state.colorB = Modulate(color.b, saved.b);
}

void DrawSegment(UICanvas& canvas, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    const float segment[4] = {static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2),
                              static_cast<float>(y2)};
    canvas.DrawLine(segment);
}

// Removes every entry equal to the value.
void Erase(std::vector<int32_t>& list, int32_t value)
{
    list.erase(std::remove(list.begin(), list.end(), value), list.end());
}

// Equal ends give 1, but the range loops test for the end before stepping, so that value is never
// applied there.
int32_t Step(int32_t from, int32_t to)
{
    return from <= to ? 1 : -1;
}

} // namespace

UITable::UITable()
{
    SetBackgroundColor({200, 200, 200, 255});
    SetBackgroundOpacity(1.0f);
    // One text widget and one image widget serve all text and image cells: Render refills them
    // before each draw. The Attach calls are paired with the Detach calls in the destructor.
    m_cellText = new UIText;
    m_cellText->Attach(this);
    m_cellText->SetMargin({2, 1, 2, 1});
    m_cellImage = new UIImage;
    m_cellImage->Attach(this);
    // The table is its own event callback; this is how wheel messages reach OnMessage.
    AddCallback(this);
}

UITable::~UITable()
{
    // The clock, the callback list and the model can each hold a pointer to this table, so all
    // three registrations are undone before the members go away.
    ListenToClock(false);
    RemoveCallback(this);
    m_model.SetListened(nullptr, static_cast<UINotification*>(this));
    m_selectedRows.clear();
    m_selectedModelRows.clear();
    m_cellText->Detach(this);
    m_cellImage->Detach(this);
}

void UITable::GetPropertyNames(UIPropertyNameSet& names) const
{
    for (const char* name :
         {kTableModel, kColumnResizePolicy, kSelectedRow, kSelectedRowCount, kSelectionAllowedRow,
          kSelectionAllowedMultiRow, kCellPadding, kCellHeight, kGridColorHorizontal, kGridColorVertical,
          kDefaultTextStyle, kDefaultTextColor, kSelectionColorBackground, kSelectionColorRect})
        names.insert(name);
    UIWidget::GetPropertyNames(names);
}

bool UITable::SetProperty(std::string_view name, const UIString& value)
{
    // The setter lambda sends a parsed model through SetTableModel, so the listener registration,
    // counts and widths follow the reference instead of only the pointer changing.
    if (AsciiEqualsNoCase(name, kTableModel))
        return m_model.SetFromTextOrBase(
            value, [this](UITableModel* model) { SetTableModel(model); },
            [&] { return UIWidget::SetProperty(name, value); });
    // A negative number clears the selection. Reading the property back gives the row selected
    // last, or -1.
    if (AsciiEqualsNoCase(name, kSelectedRow)) {
        int row = 0;
        if (!UIParseInteger(value, row))
            return false;
        SelectRow(row);
        return true;
    }
    // The count is derived from the selection, so writing it is refused here and not offered to
    // the base.
    if (AsciiEqualsNoCase(name, kSelectedRowCount))
        return false;
    if (AsciiEqualsNoCase(name, kSelectionAllowedRow))
        return UIParseBoolean(value, m_selectionAllowedRow);
    if (AsciiEqualsNoCase(name, kSelectionAllowedMultiRow))
        return UIParseBoolean(value, m_selectionAllowedMultiRow);
    if (AsciiEqualsNoCase(name, kCellPadding)) {
        UIPoint padding;
        if (!UIParsePoint(value, padding))
            return false;
        // Padding and height go through their setters because the scroll extent and column widths
        // depend on them; the colours are parsed straight into their fields, which Render reads on
        // each draw.
        SetCellPadding(padding);
        return true;
    }
    if (AsciiEqualsNoCase(name, kCellHeight)) {
        int height = 0;
        if (!UIParseInteger(value, height))
            return false;
        SetCellHeight(height);
        return true;
    }
    if (AsciiEqualsNoCase(name, kGridColorHorizontal))
        return UIParseColor(value, m_gridColorHorizontal);
    if (AsciiEqualsNoCase(name, kGridColorVertical))
        return UIParseColor(value, m_gridColorVertical);
    if (AsciiEqualsNoCase(name, kSelectionColorBackground))
        return UIParseColor(value, m_selectionColorBackground);
    if (AsciiEqualsNoCase(name, kSelectionColorRect))
        return UIParseColor(value, m_selectionColorRect);
    if (AsciiEqualsNoCase(name, kDefaultTextStyle)) {
        // The font path is resolved as if the cell text sat inside the table.
        m_cellText->SetParent(this);
        m_cellText->SetProperty("Font", value);
        m_cellText->SetParent(nullptr);
        // The base receives the value as well, and the answer is true whatever the two calls
        // return.
        UIWidget::SetProperty(name, value);
        return true;
    }
    if (AsciiEqualsNoCase(name, kDefaultTextColor)) {
        m_cellText->SetProperty("TextColor", value);
        UIWidget::SetProperty(name, value);
        return true;
    }
    return UIWidget::SetProperty(name, value);
}

bool UITable::GetProperty(std::string_view name, UIString& value) const
{
    if (AsciiEqualsNoCase(name, kTableModel))
        return m_model.Format(value) || UIWidget::GetProperty(name, value);
    if (AsciiEqualsNoCase(name, kSelectedRow))
        return UIFormatInteger(value, GetLastSelectedRow());
    if (AsciiEqualsNoCase(name, kSelectedRowCount))
        return UIFormatInteger(value, static_cast<int>(m_selectedRows.size()));
    if (AsciiEqualsNoCase(name, kSelectionAllowedRow))
        return UIFormatBoolean(value, m_selectionAllowedRow);
    if (AsciiEqualsNoCase(name, kSelectionAllowedMultiRow))
        return UIFormatBoolean(value, m_selectionAllowedMultiRow);
    if (AsciiEqualsNoCase(name, kCellPadding))
        return UIFormatPoint(value, m_cellPadding);
    if (AsciiEqualsNoCase(name, kCellHeight))
        return UIFormatInteger(value, m_cellHeight);
    if (AsciiEqualsNoCase(name, kGridColorHorizontal))
        return UIFormatColor(value, m_gridColorHorizontal);
    if (AsciiEqualsNoCase(name, kGridColorVertical))
        return UIFormatColor(value, m_gridColorVertical);
    if (AsciiEqualsNoCase(name, kSelectionColorBackground))
        return UIFormatColor(value, m_selectionColorBackground);
    if (AsciiEqualsNoCase(name, kSelectionColorRect))
        return UIFormatColor(value, m_selectionColorRect);
    if (AsciiEqualsNoCase(name, kDefaultTextStyle)) {
        // Reading the font needs the same temporary parent as writing it, hence the const_cast;
        // the parent is cleared again before returning, so the table is left as it was.
        m_cellText->SetParent(const_cast<UITable*>(this));
        const bool found = m_cellText->GetProperty("Font", value);
        m_cellText->SetParent(nullptr);
        return found;
    }
    if (AsciiEqualsNoCase(name, kDefaultTextColor))
        return m_cellText->GetProperty("TextColor", value);
    return UIWidget::GetProperty(name, value);
}

void UITable::Link()
{
    UIWidget::Link();
    // The cell widgets have a parent only while they need one. Each is placed under the table for
    // its link and released again afterwards.
    m_cellText->SetParent(this);
    m_cellText->Link();
    m_cellText->SetParent(nullptr);
    m_cellImage->SetParent(this);
    m_cellImage->Link();
    m_cellImage->SetParent(nullptr);
    // Linking may change what the model reports, so the cached counts are read again last.
    RefreshCounts();
}

void UITable::SetTableModel(UITableModel* model)
{
    // Detached while m_model still names the old model. If the same model is passed in, the last
    // branch attaches the table again.
    if (m_model)
        m_model->Detach(static_cast<UINotification*>(this));
    if (model != m_model.Get()) {
        m_model.Set(model);
        m_columnWidths.clear();
        m_selectedRows.clear();
        m_selectedModelRows.clear();
        // Zeroing the count makes any new model with columns count as changed, so the widths
        // cleared above are rebuilt even if the old model had just as many columns. As the width
        // list is empty by then, the new columns start with equal shares.
        m_columnCount = 0;
        if (m_model)
            m_model->Attach(static_cast<UINotification*>(this));
        const int32_t rows = m_model ? m_model->GetRowCount() : 0;
        const int32_t columns = m_model ? m_model->GetCachedColumnCount() : 0;
        const bool rowsChanged = rows != m_rowCount;
        const bool columnsChanged = columns != m_columnCount;
        m_rowCount = rows;
        m_columnCount = columns;
        if (rowsChanged)
            UpdateScrollExtent();
        if (columnsChanged)
            UpdateColumnWidths();
        // The qualified call sends to the table's own listeners; the plain name Notify is the
        // receiving override further down. The rows are reported as reset even if their number
        // stayed the same.
        UINotificationServer::Notify(UITableRowsReset, m_model.Get(), false);
        UINotificationServer::Notify(UITableColumnsChanged, this, false);
    } else if (m_model) {
        m_model->Attach(static_cast<UINotification*>(this));
    }
}

// Takes the counts over from the model, zero without one, and redoes only the layout that depends
// on a changed count. Both counts are stored first because the layout methods read them.
void UITable::RefreshCounts()
{
    const int32_t rows = m_model ? m_model->GetRowCount() : 0;
    const int32_t columns = m_model ? m_model->GetCachedColumnCount() : 0;
    const bool rowsChanged = rows != m_rowCount;
    const bool columnsChanged = columns != m_columnCount;
    m_rowCount = rows;
    m_columnCount = columns;
    if (rowsChanged)
        UpdateScrollExtent();
    if (columnsChanged)
        UpdateColumnWidths();
}

void UITable::UpdateScrollExtent()
{
    // The height is computed in double and clamped, so many rows cannot overflow: 200,000,000 rows
    // of stride 20 would need 4,000,000,000 pixels, more than an int32_t holds. The content is as
    // wide as the table itself.
    m_contentSize = {GetSize().x, UIClampToInt(static_cast<double>(m_rowCount) * RowStride())};
    SetMinimumScrollExtent(m_contentSize);
    SetScrollExtent(m_contentSize);
}

// Fits the columns to the table's width less one horizontal padding per column. With an unchanged
// column count the stored proportions are kept, so moved borders survive a resize; otherwise the
// space is shared out evenly and new proportions are recorded.
void UITable::UpdateColumnWidths()
{
    const int32_t n = m_columnCount;
    const int32_t available = GetSize().x - n * m_cellPadding.x;
    // Must be read before the widths are cleared, since the old list's size is the only record of
    // the previous column count.
    const bool sameCount = static_cast<int32_t>(m_columnWidths.size()) == n;
    m_columnWidths.clear();
    if (!sameCount)
        m_columnProportions.clear();
    if (n <= 0)
        return;
    if (sameCount && static_cast<int32_t>(m_columnProportions.size()) == n) {
        int64_t sum = 0;
        for (int32_t i = 0; i < n; ++i) {
            m_columnWidths.push_back(UIRoundToInt(static_cast<double>(available) * m_columnProportions[i]));
            sum += m_columnWidths.back();
        }
        // Rounding each column can miss the total by a few pixels, which are given or taken one
        // per column from the last backwards. Proportions 0.33, 0.33 and 0.34 of 101 round to 33,
        // 33 and 34, and the missing pixel makes the last 35. One pass is enough while the
        // proportions add up to one.
        int64_t difference = available - sum;
        for (int32_t i = n - 1; i >= 0 && difference != 0; --i) {
            m_columnWidths[i] += difference > 0 ? 1 : -1;
            difference += difference > 0 ? -1 : 1;
        }
    } else {
        m_columnProportions.clear();
        const int32_t share = available / n;
        int32_t remainder = available % n;
        m_columnWidths.assign(n, share);
        // The pixels left by the division go to the last columns, one each: 100 over three columns
        // gives 33, 33 and 34.
        for (int32_t i = n - 1; i >= 0 && remainder > 0; --i, --remainder)
            ++m_columnWidths[i];
        // With no space available the proportions are stored as zero, which avoids dividing by
        // zero.
        for (int32_t i = 0; i < n; ++i)
            m_columnProportions.push_back(available != 0 ? static_cast<float>(m_columnWidths[i]) / available
                                                         : 0.0f);
    }
    UINotificationServer::Notify(UITableColumnsChanged, this, false);
}

void UITable::SetCellPadding(const UIPoint& padding)
{
    // Compared before the new padding is stored. Vertical padding changes only the row stride,
    // while horizontal padding also takes space from the columns.
    const bool xChanged = padding.x != m_cellPadding.x;
    m_cellPadding = padding;
    UpdateScrollExtent();
    if (xChanged)
        UpdateColumnWidths();
}

void UITable::SetCellHeight(int32_t height)
{
    m_cellHeight = height;
    UpdateScrollExtent();
}

void UITable::SetSize(const UIPoint& size)
{
    if (size.x == GetSize().x && size.y == GetSize().y)
        return;
    // The base must store the size first, because both updates below read it through GetSize.
    UIWidget::SetSize(size);
    UpdateScrollExtent();
    UpdateColumnWidths();
    UINotificationServer::Notify(UITableResized, this, false);
}

void UITable::GetScrollSizes(UIPoint& page, UIPoint& line) const
{
    // A page is half the visible size and a line is one row; line.x keeps the value the caller
    // passed in.
    page = {GetSize().x / 2, GetSize().y / 2};
    line.y = RowStride();
}

void UITable::FireSelectionChanged()
{
    FireEvent(&UIEventCallback::OnSelectionChanged, this, nullptr);
}

// Takes a row out of both lists so that they stay parallel. The model row is looked up now, so the
// display order must still be the one under which the row was added.
void UITable::RemoveEntries(int32_t row)
{
    Erase(m_selectedRows, row);
    Erase(m_selectedModelRows, GetModelRow(row));
}

// Replaces the whole selection with one row. A negative row clears it and fires only if something
// was selected, whereas a valid row fires even when it was already the selected one.
void UITable::SelectRow(int32_t row)
{
    const bool hadSelection = !m_selectedRows.empty();
    m_selectedRows.clear();
    m_selectedModelRows.clear();
    if (row < 0) {
        if (hadSelection)
            FireSelectionChanged();
        return;
    }
    if (row >= m_rowCount)
        return;
    m_selectedRows.push_back(row);
    m_selectedModelRows.push_back(GetModelRow(row));
    FireSelectionChanged();
}

void UITable::AddRowToSelection(int32_t row)
{
    if (row < 0)
        return;
    // With single selection, adding a row means replacing the selected one.
    if (!AllowsMultiRow()) {
        SelectRow(row);
        return;
    }
    // Removing the row first keeps it from appearing twice and moves it to the end, where
    // GetLastSelectedRow finds it: adding 2 to {2, 5} gives {5, 2}.
    RemoveEntries(row);
    m_selectedRows.push_back(row);
    m_selectedModelRows.push_back(GetModelRow(row));
    FireSelectionChanged();
}

void UITable::RemoveRowFromSelection(int32_t row)
{
    if (row < 0)
        return;
    // With single selection there is nothing to keep, so the selection is cleared whichever row is
    // named.
    if (!AllowsMultiRow()) {
        SelectRow(-1);
        return;
    }
    RemoveEntries(row);
    FireSelectionChanged();
}

// Adds both ends and everything between, in the direction from the first to the last: 5 to 3 adds
// 5, 4, 3 and leaves 3 as the last selected row. The end is tested after the add, so equal ends
// add one row. Each row fires its own change event.
void UITable::AddRowRangeToSelection(int32_t from, int32_t to)
{
    for (int32_t row = from;; row += Step(from, to)) {
        AddRowToSelection(row);
        if (row == to)
            break;
    }
}

// Walks the range in the same way, both ends included, and does not mind rows that are not
// selected.
void UITable::RemoveRowRangeFromSelection(int32_t from, int32_t to)
{
    for (int32_t row = from;; row += Step(from, to)) {
        RemoveRowFromSelection(row);
        if (row == to)
            break;
    }
}

bool UITable::IsRowSelected(int32_t row) const
{
    return std::find(m_selectedRows.begin(), m_selectedRows.end(), row) != m_selectedRows.end();
}

// Last means added last, not lowest on the screen; -1 stands for no selection.
int32_t UITable::GetLastSelectedRow() const
{
    return m_selectedRows.empty() ? -1 : m_selectedRows.back();
}

int32_t UITable::GetModelRow(int32_t row) const
{
    return m_model ? m_model->GetModelRow(row) : -1;
}

int32_t UITable::RowAtPoint(const UIPoint& point) const
{
    // Rows without height hold no point: no row instead of a division by zero.
    if (RowStride() <= 0)
        return -1;
    // The point is relative to the visible area, so the scroll position is added, in 64 bits to
    // avoid overflow. With stride 20, scroll 50 and y 15, 65 / 20 gives row 3. Points below the
    // last row yield the last row, and an empty table yields -1 for them.
    const int64_t at = int64_t{GetScrollLocation().y} + point.y;
    return static_cast<int32_t>(std::min<int64_t>(at / RowStride(), m_rowCount - 1));
}

// Unlike RowAtPoint, this also says whether the point lies in the visible height and on the
// content. The row is written even if the answer is false, and the column is always -1, so callers
// must test the result before using the row.
bool UITable::GetRowAtPoint(const UIPoint& point, int32_t& row, int32_t& column) const
{
    column = -1;
    row = RowAtPoint(point);
    const int64_t at = int64_t{GetScrollLocation().y} + point.y;
    return RowStride() > 0 && point.y >= 0 && point.y < GetSize().y && at >= 0 && at < m_contentSize.y;
}

void UITable::ScrollRowIntoView(int32_t row)
{
    int32_t top = 0;
    int32_t bottom = 0;
    if (!GetRowBounds(row, top, bottom))
        return;
    const UIPoint& scroll = GetScrollLocation();
    // Scrolls only as far as needed: a row reaching below the view is aligned with the bottom
    // edge, one starting above it with the top edge. With a height of 100, stride 20 and no
    // scroll, row 5 spans 100 to 120 and moves the scroll to 20.
    if (bottom >= scroll.y + GetSize().y)
        SetScrollLocationClamped({0, bottom - GetSize().y});
    else if (top < scroll.y)
        SetScrollLocationClamped({0, top});
}

void UITable::ScrollToRow(int32_t row)
{
    if (row < 0 || row >= m_rowCount)
        return;
    ScrollRowIntoView(row);
}

// Shared by keyboard and wheel. The row may lie outside the table and is clamped, to 0 when there
// are no rows. A plain move also takes the anchor along; an extending move leaves it, and answers
// false without changes if the row stays the same or only one row may be selected.
bool UITable::MoveCurrentRow(int32_t row, bool select, bool extend)
{
    row = m_rowCount > 0 ? std::clamp(row, 0, m_rowCount - 1) : 0;
    if (!extend) {
        m_anchorRow = row;
        if (select)
            SelectRow(row);
    } else {
        if (row == m_currentRow || !AllowsMultiRow())
            return false;
        // The part between the new and the old row is dropped before the range from the anchor is
        // added, which handles shrinking and crossing the anchor alike. With anchor 5 and current
        // row 7, moving to 3 removes 3 to 7 and then adds 5, 4, 3.
        RemoveRowRangeFromSelection(row, m_currentRow);
        AddRowRangeToSelection(m_anchorRow, row);
    }
    m_currentRow = row;
    ScrollToRow(row);
    return true;
}

bool UITable::GetColumnBounds(int32_t column, int32_t& left, int32_t& paddedWidth) const
{
    if (column < 0 || column >= static_cast<int32_t>(m_columnWidths.size()))
        return false;
    // Measured from the start of the content, with one padding for each earlier column. Widths 50
    // and 60 with padding 4 put column 1 at 54 with a padded width of 64. A bad column leaves the
    // outputs untouched.
    left = column * m_cellPadding.x;
    for (int32_t i = 0; i < column; ++i)
        left += m_columnWidths[i];
    paddedWidth = m_columnWidths[column] + m_cellPadding.x;
    return true;
}

bool UITable::GetColumnWidth(int32_t column, int32_t& width) const
{
    if (column < 0 || column >= static_cast<int32_t>(m_columnWidths.size()))
        return false;
    width = m_columnWidths[column];
    return true;
}

bool UITable::GetRowBounds(int32_t row, int32_t& top, int32_t& bottom) const
{
    if (row < 0 || row >= m_rowCount)
        return false;
    // Computed in double and clamped like the scroll extent, so the two agree for very long
    // tables. The bottom is the next row's top.
    top = UIClampToInt(static_cast<double>(row) * RowStride());
    bottom = UIClampToInt(static_cast<double>(top) + RowStride());
    return true;
}

// Moves the border between a column and its left neighbour, so column 0 has none to move. The two
// widths keep their sum and no other column shifts.
bool UITable::ResizeColumn(int32_t column, int32_t dx)
{
    if (dx == 0 || column <= 0 || column >= static_cast<int32_t>(m_columnWidths.size()))
        return false;
    const int32_t left = m_columnWidths[column - 1];
    const int32_t right = m_columnWidths[column];
    int32_t newLeft = left + dx;
    // The left column keeps at least 4 pixels, or its present width if that is smaller already,
    // and the second limit keeps 4 for the right one. Widths 50 and 30 moved by 40 therefore
    // become 76 and 4.
    newLeft = std::max(newLeft, std::min(left, 4));
    newLeft = std::min(newLeft, left + right - 4);
    m_columnWidths[column - 1] = newLeft;
    m_columnWidths[column] = left + right - newLeft;
    const int32_t available = GetSize().x - m_columnCount * m_cellPadding.x;
    // The new widths are recorded as proportions, or the next UpdateColumnWidths would put the
    // border back.
    if (available != 0 && static_cast<int32_t>(m_columnProportions.size()) > column) {
        m_columnProportions[column - 1] = static_cast<float>(m_columnWidths[column - 1]) / available;
        m_columnProportions[column] = static_cast<float>(m_columnWidths[column]) / available;
    }
    UINotificationServer::Notify(UITableResized, this, false);
    return true;
}

void UITable::SetColumnProportions(const std::vector<float>& proportions)
{
    // The list must match the present column count, so proportions can be set only once the
    // columns are known; otherwise the call does nothing.
    if (proportions.size() != m_columnProportions.size())
        return;
    m_columnProportions = proportions;
    UpdateColumnWidths();
}

void UITable::ListenToClock(bool on)
{
    // The same base pointer is used for attaching and detaching, so the clock sees one listener
    // identity.
    UINotification* listener = this;
    if (on)
        GetClock().AttachOncePerAdvance(listener);
    else
        GetClock().Detach(listener);
}

void UITable::Notify(UINotificationServer* server, UIBaseObject* argument, int code)
{
    if (server == static_cast<UINotificationServer*>(&GetClock())) {
        if (!m_dragSelecting)
            return;
        UIPoint scroll = GetScrollLocation();
        const UIPoint& size = GetSize();
        // While the pointer is outside the table, each clock notification scrolls by its distance
        // from the edge: 15 pixels below the bottom scrolls down by 15, so pulling further away
        // scrolls faster.
        if (m_lastPointer.y < 0)
            scroll.y += m_lastPointer.y;
        else if (m_lastPointer.y > size.y)
            scroll.y += m_lastPointer.y - size.y;
        if (m_lastPointer.x < 0)
            scroll.x += m_lastPointer.x;
        else if (m_lastPointer.x > size.x)
            scroll.x += m_lastPointer.x - size.x;
        SetScrollLocationClamped(scroll);
        return;
    }
    if (!m_model || server != static_cast<UINotificationServer*>(m_model.Get()))
        return;
    if (code == UITableRowsSorted) {
        // Sorting changes display rows but not model rows, so the display list is rebuilt from the
        // model list. The order is kept, so the row selected last is still the last one and is
        // scrolled back into view.
        m_selectedRows.clear();
        for (int32_t modelRow : m_selectedModelRows)
            m_selectedRows.push_back(m_model->GetDisplayRow(modelRow));
        if (!m_selectedRows.empty())
            ScrollRowIntoView(m_selectedRows.back());
    } else if (code == UITableColumnsChanged) {
        // The counts and widths are renewed before the notification is passed on, so listeners
        // that query the table see the new columns.
        RefreshCounts();
    }
    UINotificationServer::Notify(code, argument, false);
}

bool UITable::OnMessage(UIWidget* widget, const UIMessage& message)
{
    // Answering false consumes the message.
    if (widget != this || message.type != UIMessageWheel || message.wheel == 0)
        return true;
    // A wheel message moves the selection by one row whatever the size of its value, downwards if
    // negative, and the view follows through MoveCurrentRow.
    MoveCurrentRow(m_currentRow + (message.wheel < 0 ? 1 : -1), true, false);
    return false;
}

bool UITable::ProcessMessage(const UIMessage& message)
{
    // The base gets the message first, and what it handles is not seen by the table. True means
    // handled.
    if (UIWidget::ProcessMessage(message))
        return true;
    const UIPoint point{message.x, message.y};
    const bool shift = message.leftShift != 0 || message.rightShift != 0;
    switch (message.type) {
    case UIMessageLeftDown: {
        int32_t row = 0;
        int32_t column = 0;
        if (!GetRowAtPoint(point, row, column))
            return false;
        // Control toggles the clicked row and leaves the others alone if multiple selection is
        // allowed.
        if (message.IsControlDown()) {
            if (!IsRowSelected(row))
                AllowsMultiRow() ? AddRowToSelection(row) : SelectRow(row);
            else
                RemoveRowFromSelection(row);
        } else if (AllowsMultiRow() && shift) {
            // Shift adds everything from the row selected last, or from row 0 if there is none, to
            // the clicked row. With row 3 selected last, a click on 6 adds 3, 4, 5 and 6; earlier
            // rows outside that range stay selected.
            const int32_t from = std::max(GetLastSelectedRow(), 0);
            for (int32_t at = from;; at += Step(from, row)) {
                AddRowToSelection(at);
                if (at == row)
                    break;
            }
        } else {
            SelectRow(row);
        }
        // The clicked row becomes the fixed end for a following drag or Shift key move.
        m_anchorRow = m_currentRow = row;
        m_dragSelecting = true;
        ListenToClock(true);
        return true;
    }
    case UIMessageLeftUp:
    case UIMessageMouseLeave:
        // Ends the drag and its auto-scroll, but answers false so the message still counts as
        // unhandled.
        m_dragSelecting = false;
        ListenToClock(false);
        return false;
    case UIMessageMouseMove:
        if (!m_dragSelecting)
            return false;
        // RowAtPoint rather than GetRowAtPoint, so a drag continues with the pointer outside the
        // visible area, and below the last row it stays on that row.
        if (const int32_t row = RowAtPoint(point); row >= 0) {
            if (AllowsMultiRow()) {
                // Without this test, each small movement within one row would rebuild the range
                // and fire events again.
                if (row != m_currentRow) {
                    RemoveRowRangeFromSelection(row, m_currentRow);
                    AddRowRangeToSelection(m_anchorRow, row);
                }
            } else {
                SelectRow(row);
            }
            m_currentRow = row;
        }
        // Stored even if no row was found, since the clock handler scrolls by this position.
        m_lastPointer = point;
        return false;
    case UIMessageKeyDown:
    case UIMessageKeyRepeat: {
        const int32_t stride = RowStride();
        // Half the visible height in rows, matching the page in GetScrollSizes: height 200 with
        // stride 20 moves 5 rows.
        const int32_t page = stride > 0 ? (GetSize().y / 2) / stride : 0;
        int32_t row = m_currentRow;
        // Up and Down select the row they reach. The paging keys, Home and End only move the
        // current row and scroll to it, unless Shift extends the selection.
        bool select = false;
        switch (message.key) {
        case UIMessage::Down:
            row = m_currentRow + 1;
            select = true;
            break;
        case UIMessage::Up:
            row = m_currentRow - 1;
            select = true;
            break;
        case UIMessage::PageDown:
            row = m_currentRow + page;
            break;
        case UIMessage::PageUp:
            row = m_currentRow - page;
            break;
        case UIMessage::Home:
            row = 0;
            break;
        case UIMessage::End:
            row = m_rowCount - 1;
            break;
        default:
            return false;
        }
        // The row may be past either end here, such as -1 after Up on row 0; MoveCurrentRow clamps
        // it. The key counts as handled even if an extension was refused.
        MoveCurrentRow(row, select, shift);
        return true;
    }
    default:
        return false;
    }
}

void UITable::RenderCellWidget(UICanvas& canvas, UIWidget& widget, const UIPoint& origin)
{
    canvas.PushState();
    // The clip rectangle is given in the table's coordinates, so it must be set before the
    // translation. PopState runs in either case and undoes both for the next cell.
    if (canvas.ClipIntersect(origin.x, origin.y, origin.x + widget.GetSize().x,
                             origin.y + widget.GetSize().y)) {
        canvas.Translate(origin.x, origin.y);
        widget.Render(canvas);
    }
    canvas.PopState();
}

void UITable::Render(UICanvas& canvas)
{
    RenderBackground(canvas);
    if (!m_model)
        return;
    UICanvasState& state = canvas.GetState();
    // Colours are tinted relative to this saved one, so it has to be taken before the state is
    // changed.
    const UIColor saved{state.colorR, state.colorG, state.colorB, state.colorA};
    // Drawing uses content coordinates: the visible area starts at the scroll position, not at
    // zero.
    const UIPoint scroll = GetScrollLocation();
    const UIPoint size = GetSize();
    const int32_t stride = RowStride();

    if (m_cellPadding.y > 0) {
        // Runs one past the last row to draw the closing line below it.
        for (int32_t r = 0; r <= m_rowCount; ++r) {
            const int64_t y = int64_t{r} * stride;
            // The band has its own visibility test because a row whose top line is already
            // scrolled out may still show its lower part.
            if (IsRowSelected(r) && y + m_cellPadding.y + m_cellHeight >= scroll.y && y < scroll.y + size.y) {
                SetTintedColor(canvas, saved, m_selectionColorBackground);
                canvas.BltFrom(nullptr, {}, {scroll.x, static_cast<int32_t>(y) + m_cellPadding.y / 2},
                               {size.x, m_cellHeight});
            }
            if (y >= int64_t{scroll.y} + size.y)
                break;
            if (y >= scroll.y) {
                const bool selected = IsRowSelected(r) || IsRowSelected(r - 1);
                SetTintedColor(canvas, saved, selected ? m_selectionColorRect : m_gridColorHorizontal);
                DrawSegment(canvas, scroll.x, static_cast<int32_t>(y), scroll.x + size.x,
                            static_cast<int32_t>(y));
            }
        }
    }

    if (m_cellPadding.x > 0) {
        SetTintedColor(canvas, saved, m_gridColorVertical);
        int64_t x = 0;
        // One step more than there are columns, for the line after the last. The lines stop at the
        // content's bottom if the rows do not fill the view.
        for (int32_t c = 0; c <= m_columnCount; ++c) {
            if (x >= scroll.x && x < int64_t{scroll.x} + size.x)
                DrawSegment(canvas, static_cast<int32_t>(x), scroll.y, static_cast<int32_t>(x),
                            std::min(scroll.y + size.y, m_contentSize.y));
            if (c < static_cast<int32_t>(m_columnWidths.size()))
                x += m_columnWidths[c] + m_cellPadding.x;
        }
    }
    // The cells must be drawn with the original tint, not with the last grid colour.
    state.colorR = saved.r;
    state.colorG = saved.g;
    state.colorB = saved.b;

    int64_t columnStart = 0;
    for (int32_t c = 0; c < m_columnCount && c < static_cast<int32_t>(m_columnWidths.size()); ++c) {
        const int32_t width = m_columnWidths[c];
        const int64_t cellX = columnStart + m_cellPadding.x / 2;
        // Advanced before the visibility test, so a skipped column still takes up its space.
        columnStart += width + m_cellPadding.x;
        const int32_t type = m_model->GetCachedColumnType(c);
        if (type == UITableCellNone || cellX + width <= scroll.x ||
            cellX >= int64_t{scroll.x} + m_contentSize.x)
            continue;
        for (int32_t row = 0; row < m_rowCount; ++row) {
            const UIPoint origin{static_cast<int32_t>(cellX),
                                 UIClampToInt(static_cast<double>(row) * stride + m_cellPadding.y / 2)};
            UIWidget* widget = nullptr;
            if (type == UITableCellImage) {
                UIImageStyle* image = nullptr;
                // An image without height is skipped, as the scaling below divides by it.
                if (!m_model->GetValueImage(row, c, image) || image == nullptr || image->GetHeight() == 0)
                    continue;
                // Scales to the cell height and keeps the aspect ratio: 64 by 32 in a 16 pixel
                // cell becomes 32 wide. The column width is the upper limit.
                const int64_t scaled = int64_t{image->GetWidth()} * m_cellHeight / image->GetHeight();
                m_cellImage->SetSize({static_cast<int32_t>(std::min<int64_t>(scaled, width)), m_cellHeight});
                m_cellImage->SetStyle(image);
                widget = m_cellImage;
            } else if (type == UITableCellWidget) {
                if (!m_model->GetValueWidget(row, c, widget) || widget == nullptr)
                    continue;
                widget->SetSize({width, m_cellHeight});
            } else {
                // Starts empty for each cell, so a failed read draws a blank instead of the
                // previous cell's text left in the shared widget.
                UIString text;
                int alignment = 0;
                if (type == UITableCellBool) {
                    bool on = false;
                    if (m_model->GetValueBool(row, c, on))
                        UIFormatBoolean(text, on);
                    alignment = 1;
                } else if (type == UITableCellInteger) {
                    int32_t number = 0;
                    if (m_model->GetValueInteger(row, c, number))
                        text = UINarrowToWide(std::to_string(number));
                    alignment = 2;
                } else if (type == UITableCellFloat) {
                    float number = 0.0f;
                    if (m_model->GetValueFloat(row, c, number)) {
                        // Three decimals, without the locale's separators.
                        char buffer[64];
                        // The largest float has 39 digits before the point; with sign, point and
                        // three decimals that is 44 characters, so the 64 byte buffer is enough.
                        const auto end =
                            std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::fixed, 3)
                                .ptr;
                        text = UINarrowToWide(std::string_view(buffer, end - buffer));
                    }
                    alignment = 2;
                } else {
                    m_model->GetValueText(row, c, text);
                    m_cellText->SetTextLocked(true);
                    m_cellText->SetMaxLines(1);
                    m_cellText->SetTruncateElipsis(true);
                }
                m_cellText->SetTextAlignment(alignment);
                m_cellText->SetLocalText(text);
                m_cellText->SetSize({width, m_cellHeight});
                widget = m_cellText;
            }
            RenderCellWidget(canvas, *widget, origin);
        }
    }
}
