// Default table model: columns, labels, types and typed cells read from a data source container, and the
// rebuild on every change inside it.
#include "ui/core/UITableModelDefault.h"

#include "ui/core/UIValueCodec.h"
#include "ui/core/UIWidget.h"
#include "ui/widgets/UIImageStyle.h"

namespace {

// Serves table cells straight from a data source container: a child's index is the column, an
// item's index inside it is the model row, and the item's properties give the value. Display rows
// pass through the base class's row order before they reach an item, and the typed accessors check
// the cached column type first. The container is both reference counted and listened to. A change
// of container, or a notification received from it, refills the type cache and then resets the
// rows.
constexpr const char* kDataSourceContainer = "DataSourceContainer";
constexpr const char* kValue = "Value";

} // namespace

UITableModelDefault::~UITableModelDefault()
{
    // Must come while m_container is still set, since Listen does nothing once it is null.
    Listen(false);
    if (m_container != nullptr) {
        UIDataSourceContainer* held = m_container;
        // Cleared before the rebuild below, so that the column and row counts read 0 and listeners
        // find an empty model. Virtual calls made during destruction stop at this class and never
        // reach a subclass.
        m_container = nullptr;
        held->Detach(static_cast<UIBaseObject*>(this));
        UpdateColumnTypes();
        Reset();
    }
}

void UITableModelDefault::GetPropertyNames(UIPropertyNameSet& names) const
{
    names.insert(kDataSourceContainer);
    UITableModel::GetPropertyNames(names);
}

bool UITableModelDefault::SetProperty(std::string_view name, const UIString& value)
{
    if (AsciiEqualsNoCase(name, kDataSourceContainer)) {
        if (value.empty()) {
            SetDataSourceContainer(nullptr);
            return true;
        }
        // A reference that does not resolve leaves the current container in place and hands the
        // property to the base class.
        if (UIBaseObject* found = ResolveReference(std::u16string_view(value), UITypeDataSourceContainer)) {
            SetDataSourceContainer(static_cast<UIDataSourceContainer*>(found));
            return true;
        }
    }
    return UITableModel::SetProperty(name, value);
}

bool UITableModelDefault::GetProperty(std::string_view name, UIString& value) const
{
    if (AsciiEqualsNoCase(name, kDataSourceContainer) && m_container != nullptr) {
        FormatObjectReference(value, m_container);
        return true;
    }
    return UITableModel::GetProperty(name, value);
}

void UITableModelDefault::Listen(bool on)
{
    if (m_container == nullptr)
        return;
    // The cast picks the listener overload; the casts to UIBaseObject elsewhere pick reference
    // counting on the same container.
    if (on)
        m_container->Attach(static_cast<UINotification*>(this));
    else
        m_container->Detach(static_cast<UINotification*>(this));
}

void UITableModelDefault::SetDataSourceContainer(UIDataSourceContainer* container)
{
    // Acts on the old container, while the closing call acts on the new one. Passing the container
    // already held only renews the listening, without a rebuild.
    Listen(false);
    if (container != m_container) {
        UIDataSourceContainer* previous = m_container;
        // The new reference is taken before the old one is dropped, so a container kept alive only
        // through the previous one survives the switch.
        if (container != nullptr)
            container->Attach(static_cast<UIBaseObject*>(this));
        if (previous != nullptr)
            previous->Detach(static_cast<UIBaseObject*>(this));
        m_container = container;
        UpdateColumnTypes();
        Reset();
    }
    Listen(true);
}

void UITableModelDefault::Notify(UINotificationServer* server, UIBaseObject*, int)
{
    // The code and argument are ignored: whatever changed in the held container, the whole model
    // is rebuilt.
    if (m_container == nullptr || server != static_cast<UINotificationServer*>(m_container))
        return;
    UpdateColumnTypes();
    Reset();
}

UIDataSource* UITableModelDefault::GetColumnDataSource(int32_t column) const
{
    if (m_container == nullptr)
        return nullptr;
    UIDataSourceBase* child = m_container->GetDataSourceAt(column);
    // A child of another type still takes up a column number, as GetColumnCount counts it, but it
    // yields null here and so has no label, no cells and the type UITableCellNone.
    if (child == nullptr || !child->IsA(UITypeDataSource))
        return nullptr;
    return static_cast<UIDataSource*>(child);
}

UIDataSource* UITableModelDefault::FindColumnDataSource(std::string_view name) const
{
    if (m_container == nullptr)
        return nullptr;
    UIBaseObject* child = m_container->GetChild(name);
    if (child == nullptr || !child->IsA(UITypeDataSource))
        return nullptr;
    return static_cast<UIDataSource*>(child);
}

UIData* UITableModelDefault::GetDataAtModelRow(int32_t modelRow, int32_t column) const
{
    const UIDataSource* source = GetColumnDataSource(column);
    return source != nullptr ? source->GetDataAt(modelRow) : nullptr;
}

UIData* UITableModelDefault::GetData(int32_t row, int32_t column) const
{
    // Turns the display row into a model row: with a row order of 2, 0, 1, display row 0 reads
    // item 2 of the column.
    const int32_t modelRow = GetModelRow(row);
    return modelRow < 0 ? nullptr : GetDataAtModelRow(modelRow, column);
}

bool UITableModelDefault::GetValueText(int32_t row, int32_t column, UIString& value) const
{
    // Compares with the cached type, not the live "Type" text, so a new type takes effect once the
    // cache is refilled.
    if (GetCachedColumnType(column) != UITableCellText)
        return false;
    const UIData* item = GetData(row, column);
    // "LocalValue" wins when the item has it; "Value" is the fallback.
    return item != nullptr && (item->GetProperty("LocalValue", value) || item->GetProperty(kValue, value));
}

bool UITableModelDefault::GetValueImage(int32_t row, int32_t column, UIImageStyle*& value) const
{
    if (GetCachedColumnType(column) != UITableCellImage)
        return false;
    const UIData* item = GetData(row, column);
    UIString path;
    if (item == nullptr || !item->GetProperty(kValue, path))
        return false;
    // A path that resolves to nothing still answers true, with no image.
    value = static_cast<UIImageStyle*>(item->GetObjectFromPath(std::u16string_view(path), UITypeImageStyle));
    return true;
}

bool UITableModelDefault::GetValueBool(int32_t row, int32_t column, bool& value) const
{
    if (GetCachedColumnType(column) != UITableCellBool)
        return false;
    const UIData* item = GetData(row, column);
    return item != nullptr && item->GetPropertyBoolean(kValue, value);
}

bool UITableModelDefault::GetValueWidget(int32_t row, int32_t column, UIWidget*& value) const
{
    if (GetCachedColumnType(column) != UITableCellWidget)
        return false;
    const UIData* item = GetData(row, column);
    UIString path;
    if (item == nullptr || !item->GetProperty(kValue, path))
        return false;
    value = static_cast<UIWidget*>(item->GetObjectFromPath(std::u16string_view(path), UITypeWidget));
    // Unlike an image cell, a path that leads to no widget answers false, with value set to null.
    return value != nullptr;
}

bool UITableModelDefault::GetValueInteger(int32_t row, int32_t column, int32_t& value) const
{
    if (GetCachedColumnType(column) != UITableCellInteger)
        return false;
    const UIData* item = GetData(row, column);
    // Read into a local, so the caller's value stays untouched when the item has no integer.
    int number = 0;
    if (item == nullptr || !item->GetPropertyInteger(kValue, number))
        return false;
    value = number;
    return true;
}

bool UITableModelDefault::GetValueFloat(int32_t row, int32_t column, float& value) const
{
    if (GetCachedColumnType(column) != UITableCellFloat)
        return false;
    const UIData* item = GetData(row, column);
    return item != nullptr && item->GetPropertyFloat(kValue, value);
}

bool UITableModelDefault::GetColumnLabel(int32_t column, UIString& label) const
{
    const UIDataSource* source = GetColumnDataSource(column);
    return source != nullptr && source->GetProperty("Label", label);
}

int32_t UITableModelDefault::GetColumnType(int32_t column) const
{
    const UIDataSource* source = GetColumnDataSource(column);
    UIString type;
    if (source == nullptr || !source->GetProperty("Type", type))
        return UITableCellNone;
    return UIParseTableCellType(type);
}

int32_t UITableModelDefault::GetColumnCount() const
{
    return m_container != nullptr ? m_container->GetChildCount() : 0;
}

int32_t UITableModelDefault::GetRowCount() const
{
    // Column 0 alone sets the row count: with 3 items in column 0 and 5 in column 1, the model has
    // 3 rows. If child 0 is not a data source, it has none.
    const UIDataSource* first = GetColumnDataSource(0);
    return first != nullptr ? first->GetChildCount() : 0;
}

UIData* UITableModelDefault::AddCell(int32_t column, std::string_view name, const UIString& value)
{
    UIDataSource* source = GetColumnDataSource(column);
    if (source == nullptr)
        return nullptr;
    auto* item = new UIData;
    if (!name.empty())
        item->SetName(name);
    // Name and value are set before the item joins the column, so a rebuild started by the
    // addition already finds the cell complete.
    item->SetProperty(kValue, value);
    source->AddChild(item);
    return item;
}

void UITableModelDefault::ClearDataSources(UIDataSourceContainer& container)
{
    for (int i = 0; i < container.GetChildCount(); ++i) {
        UIDataSourceBase* child = container.GetDataSourceAt(i);
        if (child != nullptr && child->IsA(UITypeDataSource))
            static_cast<UIDataSource*>(child)->Clear();
    }
}

void UITableModelDefault::ClearRows()
{
    if (m_container == nullptr)
        return;
    // Keeps the clearing of each column from starting a rebuild of its own. The row order and
    // cached types stay as they were until the next Reset or container notification.
    Listen(false);
    ClearDataSources(*m_container);
    Listen(true);
}
