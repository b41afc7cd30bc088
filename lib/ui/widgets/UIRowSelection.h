// The row selection shared by the tree view and the list: an ordered list of selected row numbers, the
// multi-row switch, the anchor and cursor rows, and the selection operations that fire one event each.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

class UIRowSelection {
public:
    // How SelectRow treats a row that is already selected: the tree view always replaces the selection and
    // fires; the list leaves a selection alone that already holds the row.
    enum class Rules { AlwaysReplace, KeepWhenSelected };

    UIRowSelection(Rules rules, std::function<void()> fire) : m_rules(rules), m_fire(std::move(fire)) {}

    // The selection becomes the row alone (empty for a negative row).
    void SelectRow(int32_t row);
    // Multi-row: the row moves to the end of the selection; single-row: SelectRow. Nothing for a negative
    // row.
    void AddRow(int32_t row);
    // Multi-row: the row leaves the selection; single-row: the selection is emptied. Nothing for a negative
    // row.
    void RemoveRow(int32_t row);
    // Every row from one bound to the other, inclusive, in either direction; one event per row.
    void AddRows(int32_t from, int32_t to);
    void RemoveRows(int32_t from, int32_t to);
    // Drops the rows from the target to the cursor, adds those from the anchor to the target and makes the
    // target the cursor: the range selection of a drag or a shift key.
    void ExtendTo(int32_t target);

    bool IsRowSelected(int32_t row) const;
    // The last row added, or -1.
    int32_t GetSelectedRow() const { return m_rows.empty() ? -1 : m_rows.back(); }
    int32_t GetCount() const { return static_cast<int32_t>(m_rows.size()); }
    const std::vector<int32_t>& GetRows() const { return m_rows; }

    bool IsMultiRow() const { return m_multiRow; }
    void SetMultiRow(bool on) { m_multiRow = on; }

    int32_t anchor = 0;
    int32_t cursor = 0;

private:
    void Erase(int32_t row);

    Rules m_rules;
    std::function<void()> m_fire;
    std::vector<int32_t> m_rows;
    bool m_multiRow = true;
};
