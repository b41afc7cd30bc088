// Cursor sets: the count, indexed entries by path, and linking.
#include "ui/widgets/UICursorSet.h"

#include "ui/core/UIValueCodec.h"
#include "ui/widgets/UICursor.h"

#include <charconv>

namespace {

// The leading decimal number of a name that starts with a digit; -1 for other names, and for numbers too
// large for any table.
int IndexFromName(std::string_view name)
{
    // The digit test also keeps out a minus sign, which from_chars would accept.
    if (name.empty() || name[0] < '0' || name[0] > '9')
        return -1;
    int index = 0;
    // Reading stops at the first character that is no digit, so "3abc" gives 3; a number too large
    // for an int sets an error and gives -1.
    const auto result = std::from_chars(name.data(), name.data() + name.size(), index);
    return result.ec == std::errc() ? index : -1;
}

bool IsIndexName(std::string_view name)
{
    return !name.empty() && name[0] >= '0' && name[0] <= '9';
}

} // namespace

UICursorSet::~UICursorSet()
{
    // The table holds plain pointers, so each hold has to be given back by hand.
    SetCount(0);
}

void UICursorSet::GetPropertyNames(UIPropertyNameSet& names) const
{
    names.insert("Count");
    UIBaseObject::GetPropertyNames(names);
}

bool UICursorSet::SetProperty(std::string_view name, const UIString& value)
{
    if (AsciiEqualsNoCase(name, "Count")) {
        int count = 0;
        // Text that is no number, or a negative one, fails and leaves the table alone; 100
        // succeeds but is cut to 64.
        if (!UIParseInteger(value, count) || count < 0)
            return false;
        SetCount(count);
        return true;
    }
    if (IsIndexName(name)) {
        const int index = IndexFromName(name);
        // An index outside the table is no error, and a name that resolves to no cursor leaves the
        // old entry in place.
        if (index >= 0 && index < GetCount()) {
            if (value.empty()) {
                SetCursor(index, nullptr);
            } else if (UIBaseObject* found = ResolveReference(std::u16string_view(value), UITypeCursor)) {
                SetCursor(index, static_cast<UICursor*>(found));
            }
        }
        return UIBaseObject::SetProperty(name, value);
    }
    return UIBaseObject::SetProperty(name, value);
}

bool UICursorSet::GetProperty(std::string_view name, UIString& value) const
{
    if (AsciiEqualsNoCase(name, "Count"))
        return UIFormatInteger(value, GetCount());
    // A number too large becomes index -1, for which GetCursor gives null, so the base class
    // answers as it does for an empty entry.
    if (UICursor* cursor = IsIndexName(name) ? GetCursor(IndexFromName(name)) : nullptr) {
        FormatObjectReference(value, cursor);
        return true;
    }
    return UIBaseObject::GetProperty(name, value);
}

void UICursorSet::Link()
{
    UIBaseObject::Link();
    // The loop runs over a copy, so a cursor whose linking changes the table cannot invalidate the
    // iteration.
    for (UICursor* cursor : std::vector<UICursor*>(m_cursors)) {
        if (cursor != nullptr)
            cursor->Link();
    }
}

UICursor* UICursorSet::GetCursor(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return m_cursors[static_cast<size_t>(index)];
}

void UICursorSet::SetCursor(int index, UICursor* cursor)
{
    if (index < 0 || index >= GetCount())
        return;
    UICursor*& slot = m_cursors[static_cast<size_t>(index)];
    UICursor* previous = slot;
    // Attaching comes before detaching; the other way round, setting an entry to the cursor it
    // already holds would let go of it before taking it again.
    if (cursor != nullptr)
        cursor->Attach(this);
    slot = cursor;
    if (previous != nullptr)
        previous->Detach(this);
}

void UICursorSet::SetCount(int32_t count)
{
    if (count < 0)
        return;
    if (count > MaxCount)
        count = MaxCount;
    // Compared after the cut, so asking a full table of 64 for 100 does nothing.
    if (count == GetCount())
        return;
    // The released entries leave the table before they are detached, so that a cursor going away never
    // finds itself still listed.
    std::vector<UICursor*> released;
    // Going from 5 entries to 2 releases entries 2, 3 and 4; growing releases none and fills the
    // new places with null.
    if (count < GetCount())
        released.assign(m_cursors.begin() + count, m_cursors.end());
    m_cursors.resize(static_cast<size_t>(count), nullptr);
    for (UICursor* cursor : released) {
        if (cursor != nullptr)
            cursor->Detach(this);
    }
}
