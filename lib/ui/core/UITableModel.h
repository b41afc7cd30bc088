// The abstract table model: typed cells by display row and column, a cached column-type list, and a row order
// kept sorted by a replayed history of user sort requests.
#pragma once

#include "ui/core/UIBaseObject.h"
#include "ui/core/UINotification.h"

#include <cstdint>
#include <map>
#include <vector>

class UIImageStyle;
class UIWidget;

// What a column's cells hold and which accessor reads them.
enum UITableCellType : int32_t {
    UITableCellNone = 0,
    UITableCellText = 1,
    UITableCellImage = 2,
    UITableCellBool = 3,
    UITableCellWidget = 4,
    UITableCellInteger = 5,
    UITableCellFloat = 6,
};

// The cell type a "Type" text names ("text", "image", "bool", "widget", "integer", "float", ASCII case
// ignored); anything else is UITableCellNone.
int32_t UIParseTableCellType(std::u16string_view text);

// Codes a table model sends, with the model as argument.
enum UITableModelNotification : int {
    UITableRowsReset = 5,
    UITableRowsSorted = 6,
    UITableColumnsChanged = 7,
};

class UITableModel : public UIBaseObject, public UINotificationServer {
public:
    static constexpr int TypeId = UITypeTableModel;

    UITableModel() = default;
    UITableModel(const UITableModel&) = delete;
    UITableModel& operator=(const UITableModel&) = delete;
    ~UITableModel() override = default;

    // Reference counting and listeners share names; the argument's type picks one.
    using UIBaseObject::Attach;
    using UIBaseObject::Detach;
    using UINotificationServer::Attach;
    using UINotificationServer::Detach;

    bool IsA(int typeId) const override { return typeId == TypeId || UIBaseObject::IsA(typeId); }
    const char* GetTypeName() const override { return "TableModel"; }

    // Cell accessors by display row; each answers false when the cell has no value of its kind.
    virtual bool GetValueText(int32_t row, int32_t column, UIString& value) const;
    virtual bool GetValueImage(int32_t row, int32_t column, UIImageStyle*& value) const;
    virtual bool GetValueBool(int32_t row, int32_t column, bool& value) const;
    virtual bool GetValueWidget(int32_t row, int32_t column, UIWidget*& value) const;
    virtual bool GetValueInteger(int32_t row, int32_t column, int32_t& value) const;
    virtual bool GetValueFloat(int32_t row, int32_t column, float& value) const;
    // The text key of a text cell (empty when absent); false for other types.
    virtual bool GetSortText(int32_t row, int32_t column, int32_t type, UIString& value) const;
    // The integer key of an image, bool, widget, integer or float cell.
    virtual bool GetSortInteger(int32_t row, int32_t column, int32_t type, int32_t& value) const;
    virtual bool GetColumnLabel(int32_t column, UIString& label) const = 0;
    // Stable sort of the row order by the column's keys; always notifies code 6.
    virtual void SortColumn(int32_t column, bool descending);
    virtual int32_t GetColumnType(int32_t column) const = 0;
    virtual int32_t GetColumnCount() const = 0;
    virtual int32_t GetRowCount() const = 0;

    // Refills the column-type cache and notifies code 7.
    void UpdateColumnTypes();
    void CacheColumnTypes();
    // Refills the type cache, rebuilds the row order, replays the sort history and notifies code 5.
    void Reset();
    void ResetRowOrder();
    // The user's sort request: direction 0 ascending, 1 descending, 2 the opposite of the column's last.
    void SortByColumn(int32_t column, int32_t direction);
    // Replays the sort history, oldest first, dropping records of columns that no longer exist.
    void ReapplySort();

    // -1 when the display row is outside the row order.
    int32_t GetModelRow(int32_t displayRow) const;
    int32_t GetDisplayRow(int32_t modelRow) const;
    int32_t GetCachedColumnType(int32_t column) const;
    int32_t GetCachedColumnCount() const { return static_cast<int32_t>(m_columnTypes.size()); }
    bool IsColumnType(int32_t row, int32_t column, int32_t type) const;

    void NotifyReset() { UINotificationServer::Notify(UITableRowsReset, this, false); }
    void NotifySorted() { UINotificationServer::Notify(UITableRowsSorted, this, false); }

    struct SortRecord {
        int32_t column;
        int32_t direction;
    };
    const std::vector<SortRecord>& GetSortHistory() const { return m_sortHistory; }
    const std::vector<int32_t>& GetRowOrder() const { return m_rowOrder; }

protected:
    // A number that identifies the object for sorting by identity: handed out in order of first request and
    // kept until the next reset, so equal objects compare equal and the order does not depend on addresses.
    int32_t GetIdentityKey(const UIBaseObject* object) const;

private:
    std::vector<int32_t> m_columnTypes;
    std::vector<SortRecord> m_sortHistory;
    bool m_replaying = false;
    std::vector<int32_t> m_rowOrder;
    mutable std::map<const UIBaseObject*, int32_t> m_identityKeys;
};
