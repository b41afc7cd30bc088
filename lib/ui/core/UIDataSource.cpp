// Data sources: the item list, its moves, sorting and notifications.
#include "ui/core/UIDataSource.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

// Keeps an ordered list of data items, holding a reference on each item, acting as its parent and
// listening to it. Items come in through Adopt and leave through Release, whichever public call
// starts it, and SortAndNotify is the shared way to re-order by the stored sort settings. AddChild
// and UpdateData sort before they report their own change, while placing an item by hand through
// MoveChild, InsertDataAt or MoveDataByIdTo switches sorting off. A change made directly on an
// item is only relayed to the listeners as code 3; the list is not sorted again until something
// calls Resort, SetSort or another sorting method.
UIDataSource::~UIDataSource()
{
    // The list is emptied before the first release, so whatever runs while an item goes away finds
    // no half-released entries in m_items.
    std::vector<UIData*> items;
    items.swap(m_items);
    for (UIData* item : items)
        Release(item, false);
}

bool UIDataSource::SetProperty(std::string_view name, const UIString& value)
{
    if (UIBaseObject::SetProperty(name, value))
        NotifyListeners(UIDataChanged, this);
    return false;
}

void UIDataSource::ResetLocalizedStrings()
{
    // Each property an item stores again is relayed as code 3. Looping over a copy keeps the
    // iterators valid if a listener changes m_items meanwhile.
    const std::vector<UIData*> items = m_items;
    for (UIData* item : items)
        item->ResetLocalizedStrings();
}

void UIDataSource::Adopt(UIData* item)
{
    // The casts are required: this object is both a UIBaseObject and a UINotification, so a plain
    // this would be ambiguous between the two Attach overloads. The reference comes first, so the
    // item is held before anything else is set up.
    item->Attach(static_cast<UIBaseObject*>(this));
    item->SetParent(this);
    item->Attach(static_cast<UINotification*>(this));
}

void UIDataSource::Release(UIData* item, bool notify)
{
    // Listening stops first, so nothing the item reports from here on is relayed.
    item->Detach(static_cast<UINotification*>(this));
    if (notify)
        NotifyListeners(UIDataItemRemoved, item);
    // The reference goes last because dropping it may destroy the item; listeners to code 2 above
    // still get a live item with its parent set.
    item->SetParent(nullptr);
    item->Detach(static_cast<UIBaseObject*>(this));
}

std::vector<UIData*>::iterator UIDataSource::Find(const UIBaseObject* item)
{
    return std::find(m_items.begin(), m_items.end(), item);
}

std::vector<UIData*>::const_iterator UIDataSource::Find(const UIBaseObject* item) const
{
    return std::find(m_items.begin(), m_items.end(), item);
}

bool UIDataSource::AddChild(UIBaseObject* child)
{
    if (child == nullptr || !child->IsA(UITypeData))
        return false;
    auto* item = static_cast<UIData*>(child);
    Adopt(item);
    m_items.push_back(item);
    // Sorting before code 1 means that a listener told of the new item finds it at its final
    // place.
    if (m_sortOrder != UISortNone)
        SortAndNotify();
    NotifyListeners(UIDataItemAdded, item);
    return true;
}

bool UIDataSource::RemoveChild(UIBaseObject* child)
{
    const auto it = Find(child);
    if (child == nullptr || it == m_items.end())
        return false;
    // The pointer is taken out before the erase, which invalidates the iterator.
    UIData* item = *it;
    m_items.erase(it);
    Release(item, true);
    return true;
}

UIBaseObject* UIDataSource::GetChild(std::string_view name) const
{
    for (UIData* item : m_items) {
        if (item->IsNamed(name))
            return item;
    }
    return nullptr;
}

void UIDataSource::GetChildren(UIObjectList& children) const
{
    children.insert(children.end(), m_items.begin(), m_items.end());
}

bool UIDataSource::CanMoveChild(UIBaseObject* child, int direction) const
{
    const auto it = Find(child);
    if (child == nullptr || it == m_items.end())
        return false;
    if (it == m_items.begin())
        return direction != UIMoveTowardFront && direction != UIMoveToFront;
    if (it + 1 == m_items.end())
        return direction != UIMoveTowardBack && direction != UIMoveToBack;
    return true;
}

bool UIDataSource::MoveChild(UIBaseObject* child, int direction)
{
    m_sortOrder = UISortNone;
    const auto it = Find(child);
    // Unknown directions are refused here, which leaves the default branch below to UIMoveToBack.
    if (child == nullptr || it == m_items.end() || direction < UIMoveTowardFront || direction > UIMoveToBack)
        return false;
    const bool first = it == m_items.begin();
    switch (direction) {
    case UIMoveTowardFront:
        if (first)
            return false;
        std::iter_swap(it, it - 1);
        return true;
    case UIMoveToFront:
        if (first)
            return false;
        // Rotating keeps the order of the others: moving C in A B C D gives C A B D.
        std::rotate(m_items.begin(), it, it + 1);
        return true;
    case UIMoveTowardBack:
        if (it + 1 != m_items.end())
            std::iter_swap(it, it + 1);
        return true;
    default:
        // The mirror case: moving B in A B C D gives A C D B.
        std::rotate(it, it + 1, m_items.end());
        return true;
    }
}

void UIDataSource::Clear()
{
    // The front is read afresh each round, since a listener to code 2 may change the list; items
    // it adds are removed as well.
    while (!m_items.empty()) {
        UIData* item = m_items.front();
        m_items.erase(m_items.begin());
        Release(item, true);
    }
}

UIData* UIDataSource::GetDataAt(int index) const
{
    // The cast turns a negative index into a huge one, -1 into 4294967295, so one comparison
    // covers both ends.
    return static_cast<unsigned>(index) < m_items.size() ? m_items[static_cast<unsigned>(index)] : nullptr;
}

UIData* UIDataSource::FindDataById(int32_t id) const
{
    for (UIData* item : m_items) {
        if (item->id == id)
            return item;
    }
    return nullptr;
}

bool UIDataSource::RemoveDataById(int32_t id)
{
    UIData* item = FindDataById(id);
    return item != nullptr && RemoveChild(item);
}

void UIDataSource::InsertDataAt(UIData* item, int index)
{
    if (item == nullptr)
        return;
    Adopt(item);
    const size_t at =
        static_cast<unsigned>(index) < m_items.size() ? static_cast<size_t>(index) : m_items.size();
    m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(at), item);
    // Sorting is off before listeners hear of the item, and a later AddChild will not move it from
    // the chosen place.
    m_sortOrder = UISortNone;
    NotifyListeners(UIDataItemAdded, item);
}

bool UIDataSource::MoveDataTo(UIData* item, int index)
{
    const auto it = Find(item);
    if (item == nullptr || it == m_items.end())
        return false;
    // The index counts in the list without the item: moving A in A B C D to 2 leaves B C D, then
    // gives B C A D. Reference, parent and listener stay as they are.
    m_items.erase(it);
    const size_t at =
        static_cast<unsigned>(index) < m_items.size() ? static_cast<size_t>(index) : m_items.size();
    m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(at), item);
    return true;
}

bool UIDataSource::MoveDataByIdTo(int32_t id, int index)
{
    m_sortOrder = UISortNone;
    UIData* item = FindDataById(id);
    return item != nullptr && MoveDataTo(item, index);
}

void UIDataSource::UpdateData(UIData* item, const UIBaseObject& source)
{
    if (item == nullptr)
        return;
    item->CopyPropertiesFrom(source);
    // Sorted first, so that code 3 arrives when the item already has its new place.
    if (m_sortOrder != UISortNone)
        SortAndNotify();
    NotifyListeners(UIDataItemChanged, item);
}

void UIDataSource::SetSort(int32_t order, int32_t kind, std::string_view property)
{
    m_sortOrder = order;
    m_sortKind = kind;
    m_sortProperty = property;
    if (m_sortOrder != UISortNone)
        SortAndNotify();
}

void UIDataSource::Resort()
{
    if (m_sortOrder != UISortNone)
        SortAndNotify();
}

void UIDataSource::SortAndNotify()
{
    Sort();
    NotifyListeners(UIDataItemsSorted, this);
}

namespace {

// An item without the property sorts as the smallest key of its kind. Equal keys keep their items' order by
// their places, so the sort is stable without the buffer a stable sort takes.
struct SortKey {
    UIString text;
    int integer = INT_MIN;
    float number = -std::numeric_limits<float>::infinity();
    size_t place = 0;
    UIData* item = nullptr;
};

} // namespace

void UIDataSource::Sort()
{
    // SortAndNotify still sends code 8 when there is nothing to order.
    if (m_items.size() < 2)
        return;
    // Kept between sorts: a long list is sorted again after every burst of changes, and a fresh array of its
    // keys each time is a large allocation given back to the system at once.
    static thread_local std::vector<SortKey> keys;
    keys.clear();
    // After the clear, each key is built anew with its defaults, so no value from an earlier sort
    // is left for an item that lacks the property.
    keys.resize(m_items.size());
    for (size_t i = 0; i < m_items.size(); ++i) {
        SortKey& key = keys[i];
        key.place = i;
        key.item = m_items[i];
        // Each property is read once here rather than in every comparison. A kind that is neither
        // integer nor float is read, and compared below, as text.
        if (m_sortKind == UISortInteger)
            key.item->GetPropertyInteger(m_sortProperty, key.integer);
        else if (m_sortKind == UISortFloat && key.item->GetPropertyFloat(m_sortProperty, key.number) &&
                 std::isnan(key.number))
            key.number = -std::numeric_limits<float>::infinity(); // not a number sorts as no number
        else if (m_sortKind != UISortFloat)
            key.item->GetProperty(m_sortProperty, key.text);
    }
    const int32_t kind = m_sortKind;
    const bool descending = m_sortOrder == UISortDescending;
    // Equal keys keep their order in either direction.
    auto before = [kind, descending](const SortKey& a, const SortKey& b) {
        // Descending swaps the operands for the values only; the tie-break uses a and b unswapped.
        // Keys 3, 5, 5, 1 come out as 5, 5, 3, 1 with the first 5 still ahead.
        const SortKey& x = descending ? b : a;
        const SortKey& y = descending ? a : b;
        bool less = false;
        bool greater = false;
        if (kind == UISortInteger) {
            less = x.integer < y.integer;
            greater = y.integer < x.integer;
        } else if (kind == UISortFloat) {
            less = x.number < y.number;
            greater = y.number < x.number;
        } else {
            const int order = x.text.compare(y.text);
            less = order < 0;
            greater = order > 0;
        }
        if (less || greater)
            return less;
        return a.place < b.place;
    };
    std::sort(keys.begin(), keys.end(), before);
    for (size_t i = 0; i < keys.size(); ++i)
        m_items[i] = keys[i].item;
    // Drops the texts and item pointers but keeps the array's capacity for the next sort.
    keys.clear();
}
