// An object's texts kept by name.
#include "ui/core/UIDynamicProperties.h"

#include "ui/core/UINameCase.h"
#include "utils/AsciiCase.h"

// Looks up and edits a flat list of named texts that must stay sorted by AsciiCompareNoCase. Set
// inserts at LowerBound to keep that order, and IndexOf depends on it once the list is long. Among
// Color, Size and Text, the name Speed gives 2, the place where it belongs.
size_t UIDynamicProperties::LowerBound(std::string_view name) const
{
    size_t low = 0;
    size_t high = m_entries.size();
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        if (AsciiCompareNoCase(m_entries[middle].first, name) < 0)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

size_t UIDynamicProperties::IndexOf(std::string_view name) const
{
    // An object keeps few names: they are compared in turn, lengths first; a long list is searched by halves.
    constexpr size_t kFew = 8;
    if (m_entries.size() <= kFew) {
        for (size_t i = 0; i < m_entries.size(); ++i) {
            if (UINamesEqualNoCase(m_entries[i].first, name))
                return i;
        }
        return kNone;
    }
    const size_t at = LowerBound(name);
    return at < m_entries.size() && UINamesEqualNoCase(m_entries[at].first, name) ? at : kNone;
}

const UIString* UIDynamicProperties::Find(std::string_view name) const
{
    // The pointer leads into the vector, so a later Set, Remove or Clear can invalidate it.
    const size_t at = IndexOf(name);
    return at == kNone ? nullptr : &m_entries[at].second;
}

void UIDynamicProperties::Set(std::string_view name, const UIString& value)
{
    if (const size_t at = IndexOf(name); at != kNone) {
        m_entries[at].second = value;
        return;
    }
    // Reached only when the name is absent, so no two entries differ merely in case.
    m_entries.emplace(m_entries.begin() + static_cast<std::ptrdiff_t>(LowerBound(name)), std::string(name),
                      value);
}

void UIDynamicProperties::Remove(std::string_view name)
{
    if (const size_t at = IndexOf(name); at != kNone)
        m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(at));
}
