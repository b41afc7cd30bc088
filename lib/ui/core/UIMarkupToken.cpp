// The attributes of a markup tag.
#include "ui/core/UIMarkupToken.h"

#include <algorithm>
#include <stdexcept>

UIMarkupAttributes::const_iterator UIMarkupAttributes::find(std::string_view name) const
{
    // A tag's few attributes are read in turn, lengths first; a long list is searched by halves.
    constexpr size_t kFew = 8;
    if (m_size <= kFew) {
        for (const_iterator entry = begin(); entry != end(); ++entry) {
            if (entry->first.size() == name.size() &&
                std::char_traits<char>::compare(entry->first.data(), name.data(), name.size()) == 0)
                return entry;
        }
        return end();
    }
    const const_iterator at =
        std::lower_bound(begin(), end(), name,
                         [](const value_type& entry, std::string_view key) { return entry.first < key; });
    return at != end() && at->first == name ? at : end();
}

const UIString& UIMarkupAttributes::at(std::string_view name) const
{
    const const_iterator entry = find(name);
    if (entry == end())
        throw std::out_of_range("no such markup attribute");
    return entry->second;
}

UIString& UIMarkupAttributes::operator[](std::string_view name)
{
    // Past the last name (markup often names its attributes in order): the next entry, no search.
    if (m_size == 0 || m_entries[m_size - 1].first < name) {
        if (m_size == m_entries.size())
            m_entries.emplace_back();
        value_type& entry = m_entries[m_size++];
        entry.first.assign(name);
        entry.second.clear();
        return entry.second;
    }
    const auto last = m_entries.begin() + static_cast<std::ptrdiff_t>(m_size);
    const auto at =
        std::lower_bound(m_entries.begin(), last, name,
                         [](const value_type& entry, std::string_view key) { return entry.first < key; });
    if (at != last && at->first == name)
        return at->second;
    // A spare entry (with whatever storage it kept) moves into the name's place.
    const std::ptrdiff_t place = at - m_entries.begin();
    if (m_size == m_entries.size())
        m_entries.emplace_back();
    std::rotate(m_entries.begin() + place, m_entries.begin() + static_cast<std::ptrdiff_t>(m_size),
                m_entries.begin() + static_cast<std::ptrdiff_t>(m_size) + 1);
    ++m_size;
    value_type& entry = m_entries[static_cast<size_t>(place)];
    entry.first.assign(name);
    entry.second.clear();
    return entry.second;
}

UIMarkupAttributes::value_type& UIMarkupAttributes::AppendUnordered()
{
    if (m_size == m_entries.size())
        m_entries.emplace_back();
    value_type& entry = m_entries[m_size++];
    entry.first.clear();
    entry.second.clear();
    return entry;
}

void UIMarkupAttributes::Order()
{
    // Few entries: an insertion sort that keeps equal names in the order they came, moving an entry only once
    // it is known to be out of place. Names mostly differ in their first byte, compared before the rest.
    const auto less = [](const std::string& a, const std::string& b) {
        if (!a.empty() && !b.empty() && a[0] != b[0])
            return static_cast<unsigned char>(a[0]) < static_cast<unsigned char>(b[0]);
        return a < b;
    };
    for (size_t i = 1; i < m_size; ++i) {
        if (!less(m_entries[i].first, m_entries[i - 1].first))
            continue;
        value_type moving = std::move(m_entries[i]);
        size_t j = i;
        do {
            m_entries[j] = std::move(m_entries[j - 1]);
            --j;
        } while (j > 0 && less(moving.first, m_entries[j - 1].first));
        m_entries[j] = std::move(moving);
    }
    // Of equal names the last stands; the ones before it become spare storage.
    const auto same = [](const std::string& a, const std::string& b) {
        return a.size() == b.size() && (a.empty() || a[0] == b[0]) && a == b;
    };
    size_t kept = 0;
    for (size_t i = 0; i < m_size; ++i) {
        if (i + 1 < m_size && same(m_entries[i + 1].first, m_entries[i].first))
            continue;
        if (kept != i)
            std::swap(m_entries[kept], m_entries[i]);
        ++kept;
    }
    m_size = kept;
}

bool UIMarkupAttributes::operator==(const UIMarkupAttributes& other) const
{
    return std::equal(begin(), end(), other.begin(), other.end());
}
