// Row selection operations shared by the tree view and the list.
#include "ui/widgets/UIRowSelection.h"

#include <algorithm>

// Keeps the selected rows in the order they were added, each at most once, so the back of the
// vector is the latest row. The range operations go through the single-row ones, which means a
// multi-row range of five rows fires five times. Range selection is built on top of both, with the
// anchor and cursor rows that the owner maintains.
void UIRowSelection::Erase(int32_t row)
{
    m_rows.erase(std::remove(m_rows.begin(), m_rows.end(), row), m_rows.end());
}

bool UIRowSelection::IsRowSelected(int32_t row) const
{
    return std::find(m_rows.begin(), m_rows.end(), row) != m_rows.end();
}

void UIRowSelection::SelectRow(int32_t row)
{
    if (m_rules == Rules::KeepWhenSelected) {
        if (row == -1 && m_rows.empty())
            return;
        if (IsRowSelected(row) && (m_multiRow || m_rows.size() <= 1))
            return;
    }
    m_rows.clear();
    if (row >= 0)
        m_rows.push_back(row);
    m_fire();
}

void UIRowSelection::AddRow(int32_t row)
{
    if (row < 0)
        return;
    if (!m_multiRow) {
        SelectRow(row);
        return;
    }
    Erase(row);
    m_rows.push_back(row);
    m_fire();
}

void UIRowSelection::RemoveRow(int32_t row)
{
    if (row < 0)
        return;
    if (m_multiRow)
        Erase(row);
    else
        m_rows.clear();
    m_fire();
}

void UIRowSelection::AddRows(int32_t from, int32_t to)
{
    const int32_t step = from <= to ? 1 : -1;
    for (int64_t row = from;; row += step) {
        AddRow(static_cast<int32_t>(row));
        if (row == to)
            break;
    }
}

void UIRowSelection::RemoveRows(int32_t from, int32_t to)
{
    const int32_t step = from <= to ? 1 : -1;
    for (int64_t row = from;; row += step) {
        RemoveRow(static_cast<int32_t>(row));
        if (row == to)
            break;
    }
}

void UIRowSelection::ExtendTo(int32_t target)
{
    RemoveRows(target, cursor);
    // With anchor 2, cursor 5 and target 3, rows 3 to 5 leave first, then 2 and 3 are added.
    AddRows(anchor, target);
    cursor = target;
}
