// An ordered list of data items that can keep itself sorted by one item property and reports every change
// to its listeners.
#pragma once

#include "ui/core/UIData.h"
#include "ui/core/UIDataSourceBase.h"

#include <string>
#include <vector>

enum UIDataSourceSortOrder : int32_t {
    UISortNone = 0,
    UISortAscending = 1,
    UISortDescending = 2,
};

enum UIDataSourceSortKind : int32_t {
    UISortText = 0,
    UISortInteger = 1,
    UISortFloat = 2,
};

// Holds one reference per item, is each item's parent and listens to each item. Codes sent: 0 own property
// set, 1 item added, 2 item removed, 3 item changed, 8 items re-sorted.
class UIDataSource : public UIDataSourceBase {
public:
    static constexpr int TypeId = UITypeDataSource;

    UIDataSource() = default;
    // Releases every item without notifications.
    ~UIDataSource() override;

    bool IsA(int typeId) const override { return typeId == TypeId || UIDataSourceBase::IsA(typeId); }
    const char* GetTypeName() const override { return "DataSource"; }
    UIBaseObject* NewInstance() const override { return new UIDataSource; }
    // Stores the property and notifies code 0 when stored; the answer is false in every case, which callers
    // rely on.
    bool SetProperty(std::string_view name, const UIString& value) override;
    void ResetLocalizedStrings() override;
    // Appends a data item (false for anything else); re-sorts (code 8) while a sort order is set, then
    // notifies code 1.
    bool AddChild(UIBaseObject* child) override;
    // Notifies code 2 after the item left the list and before it is released.
    bool RemoveChild(UIBaseObject* child) override;
    // The first item of that name; no dotted paths.
    UIBaseObject* GetChild(std::string_view name) const override;
    // Appends the items to the list (its entries stay).
    void GetChildren(UIObjectList& children) const override;
    int GetChildCount() const override { return static_cast<int>(m_items.size()); }
    bool CanMoveChild(UIBaseObject* child, int direction) const override;
    // Turns sorting off first, even when the move is refused; no notification.
    bool MoveChild(UIBaseObject* child, int direction) override;
    // Removes the items from the front, each with code 2.
    void Clear() override;

    // Null when the index, taken as unsigned, is not below the count.
    UIData* GetDataAt(int index) const;
    UIData* FindDataById(int32_t id) const;
    // As RemoveChild for the first item with the id; false when there is none.
    bool RemoveDataById(int32_t id);
    // Inserts before the item at the index (appends when negative or at or past the end), turns sorting off
    // and notifies code 1.
    void InsertDataAt(UIData* item, int index);
    // Re-inserts a listed item before the item then at the index; no notification, sorting untouched.
    bool MoveDataTo(UIData* item, int index);
    // Turns sorting off, then moves the item with the id.
    bool MoveDataByIdTo(int32_t id, int index);
    // Copies the source's properties into the item, re-sorts while sorting is on (code 8), then code 3.
    void UpdateData(UIData* item, const UIBaseObject& source);
    // Stores the settings and, for an order other than none, sorts at once (code 8). Order none only stops
    // keeping the list sorted.
    void SetSort(int32_t order, int32_t kind, std::string_view property);
    // Sorts by the current settings (code 8) while an order is set.
    void Resort();

    int32_t GetSortOrder() const { return m_sortOrder; }
    int32_t GetSortKind() const { return m_sortKind; }
    const std::string& GetSortProperty() const { return m_sortProperty; }
    const std::vector<UIData*>& GetItems() const { return m_items; }

private:
    // Takes the reference, the parent role and the listener role for a new item.
    void Adopt(UIData* item);
    // The reverse of Adopt after the item left the list, with code 2 in between when notify is set.
    void Release(UIData* item, bool notify);
    std::vector<UIData*>::iterator Find(const UIBaseObject* item);
    std::vector<UIData*>::const_iterator Find(const UIBaseObject* item) const;
    // A stable sort of the items by the current settings; notifies nothing.
    void Sort();
    void SortAndNotify();

    int32_t m_sortOrder = UISortNone;
    int32_t m_sortKind = UISortText;
    std::string m_sortProperty;
    std::vector<UIData*> m_items;
};
