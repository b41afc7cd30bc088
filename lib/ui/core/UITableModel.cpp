// Table model: sort keys of typed cells, the column-type cache, the row order and the replayed sort history.
#include "ui/core/UITableModel.h"

#include "ui/core/UIWidget.h"
#include "ui/widgets/UIImageStyle.h"

#include <algorithm>
#include <cmath>
#include <numeric>

int32_t UIParseTableCellType(std::u16string_view text)
{
    static constexpr const char* kNames[] = {"none", "text", "image", "bool", "widget", "integer", "float"};
    const std::string narrow = UIWideToNarrow(text);
    // The position in kNames is the type's number, so "float" gives 6. The search starts at 1:
    // "none" needs no match, since it ends in the same result as an unknown word.
    for (int32_t type = 1; type < 7; ++type) {
        if (AsciiEqualsNoCase(narrow, kNames[type]))
            return type;
    }
    return UITableCellNone;
}

// The base versions of the GetValue functions supply no cell: they return false and leave the
// output untouched. The sort code below turns that false into a substitute key, so a missing value
// never stops a sort.
bool UITableModel::GetValueText(int32_t, int32_t, UIString&) const
{
    return false;
}
bool UITableModel::GetValueImage(int32_t, int32_t, UIImageStyle*&) const
{
    return false;
}
bool UITableModel::GetValueBool(int32_t, int32_t, bool&) const
{
    return false;
}
bool UITableModel::GetValueWidget(int32_t, int32_t, UIWidget*&) const
{
    return false;
}
bool UITableModel::GetValueInteger(int32_t, int32_t, int32_t&) const
{
    return false;
}
bool UITableModel::GetValueFloat(int32_t, int32_t, float&) const
{
    return false;
}

bool UITableModel::GetSortText(int32_t row, int32_t column, int32_t type, UIString& value) const
{
    if (type != UITableCellText)
        return false;
    // A text cell without a value counts as empty text and still succeeds, so it sorts to the top
    // in ascending order.
    if (!GetValueText(row, column, value))
        value.clear();
    return true;
}

bool UITableModel::GetSortInteger(int32_t row, int32_t column, int32_t type, int32_t& value) const
{
    switch (type) {
    case UITableCellImage: {
        UIImageStyle* image = nullptr;
        // Identity keys start at 1, so cells without an image get 0 and come first in ascending
        // order.
        value = GetValueImage(row, column, image) && image != nullptr ? GetIdentityKey(image) : 0;
        return true;
    }
    case UITableCellBool: {
        bool on = false;
        // Three keys keep the states apart: -1 for no value, 0 for false, 1 for true.
        value = GetValueBool(row, column, on) ? (on ? 1 : 0) : -1;
        return true;
    }
    case UITableCellWidget: {
        UIWidget* widget = nullptr;
        if (!GetValueWidget(row, column, widget) || widget == nullptr) {
            value = -1;
            return true;
        }
        unsigned widgetValue = 0;
        // A widget sorts by its WidgetValue property if it has one, otherwise by its identity key,
        // so both kinds of number can meet in one column.
        value = widget->GetPropertyUnsigned("WidgetValue", widgetValue) ? static_cast<int32_t>(widgetValue)
                                                                        : GetIdentityKey(widget);
        return true;
    }
    case UITableCellInteger:
        return GetValueInteger(row, column, value);
    case UITableCellFloat: {
        float number = 0.0f;
        if (!GetValueFloat(row, column, number))
            return false;
        // Clamped before the conversion: a huge or non-finite value must not overflow the key.
        const double scaled = std::nearbyint(static_cast<double>(number) * 10000.0);
        // Four decimals survive: 1.23456 becomes 12346. Large numbers meet at the limit, so 300000
        // and 400000 both give 2147483647 and count as equal.
        value =
            std::isnan(scaled) ? 0 : static_cast<int32_t>(std::clamp(scaled, -2147483648.0, 2147483647.0));
        return true;
    }
    default:
        return false;
    }
}

int32_t UITableModel::GetIdentityKey(const UIBaseObject* object) const
{
    // The next number is computed before the insertion: the first object gets 1, the second 2. For
    // a known object emplace changes nothing and the old number is returned, so keys stay stable
    // from one sort to the next until Reset clears them.
    const auto [it, inserted] =
        m_identityKeys.emplace(object, static_cast<int32_t>(m_identityKeys.size()) + 1);
    return it->second;
}

void UITableModel::CacheColumnTypes()
{
    const int32_t count = std::max(GetColumnCount(), 0);
    m_columnTypes.resize(count);
    for (int32_t column = 0; column < count; ++column)
        m_columnTypes[column] = GetColumnType(column);
}

void UITableModel::UpdateColumnTypes()
{
    CacheColumnTypes();
    // Only the types are refreshed and announced here; row order and sort history stay as they
    // are, unlike in Reset.
    UINotificationServer::Notify(UITableColumnsChanged, this, false);
}

void UITableModel::ResetRowOrder()
{
    m_rowOrder.resize(std::max(GetRowCount(), 0));
    std::iota(m_rowOrder.begin(), m_rowOrder.end(), 0);
}

void UITableModel::Reset()
{
    // Objects that left with the change may have their addresses reused; identity keys start afresh.
    m_identityKeys.clear();
    // The order matters: the replayed sorts read the cached column types and start from a row
    // order of the new length, and the reset is announced once the rows are in their final order.
    // Each replayed sort still sends its own sorted notification before that.
    CacheColumnTypes();
    ResetRowOrder();
    ReapplySort();
    NotifyReset();
}

void UITableModel::SortColumn(int32_t column, bool descending)
{
    const int32_t type = GetCachedColumnType(column);
    if (column < 0 || column >= GetCachedColumnCount() || type <= UITableCellNone ||
        type > UITableCellFloat) {
        // A column that cannot be sorted keeps the order but still notifies.
        NotifySorted();
        return;
    }
    // The row count may differ from the stored order until Reset runs; the smaller of the two
    // keeps both within bounds.
    const int32_t rows = std::min<int32_t>(GetRowCount(), static_cast<int32_t>(m_rowOrder.size()));
    std::vector<int32_t> sorted(m_rowOrder.begin(), m_rowOrder.begin() + std::max(rows, 0));
    if (type == UITableCellText) {
        // All keys are collected before sorting, so comparisons do not call the model again and
        // m_rowOrder stays unchanged until the final copy.
        std::vector<std::pair<UIString, int32_t>> keys;
        keys.reserve(sorted.size());
        for (int32_t row = 0; row < rows; ++row) {
            UIString key;
            GetSortText(row, column, type, key);
            keys.emplace_back(std::move(key), sorted[row]);
        }
        // Rows with equal keys must keep their order, because sorting by several columns builds on
        // it: sort by column 2, then by 0, and ties in 0 remain ordered by 2. Descending therefore
        // swaps the operands instead of reversing the result. Text compares by code unit, so "10"
        // comes before "9" and "Z" before "a".
        std::stable_sort(keys.begin(), keys.end(), [descending](const auto& a, const auto& b) {
            return descending ? b.first < a.first : a.first < b.first;
        });
        for (size_t i = 0; i < keys.size(); ++i)
            sorted[i] = keys[i].second;
    } else {
        std::vector<std::pair<int32_t, int32_t>> keys;
        keys.reserve(sorted.size());
        for (int32_t row = 0; row < rows; ++row) {
            int32_t key = 0;
            if (!GetSortInteger(row, column, type, key))
                key = 0;
            keys.emplace_back(key, sorted[row]);
        }
        std::stable_sort(keys.begin(), keys.end(), [descending](const auto& a, const auto& b) {
            return descending ? b.first < a.first : a.first < b.first;
        });
        for (size_t i = 0; i < keys.size(); ++i)
            sorted[i] = keys[i].second;
    }
    std::copy(sorted.begin(), sorted.end(), m_rowOrder.begin());
    NotifySorted();
}

void UITableModel::SortByColumn(int32_t column, int32_t direction)
{
    if (column < 0 || column >= GetCachedColumnCount())
        return;
    // A replay must not touch the history, since ReapplySort is walking through it.
    if (!m_replaying) {
        int32_t previous = 2;
        const auto found =
            std::find_if(m_sortHistory.begin(), m_sortHistory.end(),
                         [column](const SortRecord& record) { return record.column == column; });
        if (found != m_sortHistory.end()) {
            previous = found->direction;
            // Removing the old record and appending a new one leaves one record per column, with
            // the latest sort last.
            m_sortHistory.erase(found);
        }
        // Direction 2 means toggle: a column not yet in the history starts with 0, ascending, then
        // alternates 1, 0, 1.
        if (direction == 2)
            direction = previous == 0 ? 1 : 0;
        m_sortHistory.push_back({column, direction});
    }
    SortColumn(column, direction != 0);
}

void UITableModel::ReapplySort()
{
    m_replaying = true;
    if (m_sortHistory.empty()) {
        ResetRowOrder();
    } else {
        // Replaying from oldest to newest makes the latest column the main key and the earlier
        // ones its tie-breakers.
        for (size_t i = 0; i < m_sortHistory.size();) {
            const SortRecord record = m_sortHistory[i];
            if (record.column >= GetCachedColumnCount()) {
                // Records of vanished columns are dropped for good. The index stays put because
                // the next record moves into its place: with three columns, history 3, 0, 2 loses
                // 3 and goes on with 0 at the same index.
                m_sortHistory.erase(m_sortHistory.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
            SortByColumn(record.column, record.direction);
            ++i;
        }
    }
    m_replaying = false;
}

int32_t UITableModel::GetModelRow(int32_t displayRow) const
{
    if (displayRow < 0 || displayRow >= static_cast<int32_t>(m_rowOrder.size()))
        return -1;
    return m_rowOrder[displayRow];
}

int32_t UITableModel::GetDisplayRow(int32_t modelRow) const
{
    // The reverse of GetModelRow, found by a linear search, so calling it for every row costs
    // quadratic time.
    const auto found = std::find(m_rowOrder.begin(), m_rowOrder.end(), modelRow);
    return found == m_rowOrder.end() ? -1 : static_cast<int32_t>(found - m_rowOrder.begin());
}

int32_t UITableModel::GetCachedColumnType(int32_t column) const
{
    if (column < 0 || column >= GetCachedColumnCount())
        return UITableCellNone;
    return m_columnTypes[column];
}

bool UITableModel::IsColumnType(int32_t row, int32_t column, int32_t type) const
{
    // The row is checked against the model's present count, but the column against the cache,
    // which also protects the index into m_columnTypes.
    return column >= 0 && column < GetCachedColumnCount() && row >= 0 && row < GetRowCount() &&
           m_columnTypes[column] == type;
}
