// The attributes of a markup tag.
#include "ui/core/UIMarkupToken.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>

namespace {

// Names mostly differ in their first byte, compared before the rest.
bool NameBefore(const std::string& a, const std::string& b)
{
    if (!a.empty() && !b.empty() && a[0] != b[0])
        return static_cast<unsigned char>(a[0]) < static_cast<unsigned char>(b[0]);
    return a < b;
}

} // namespace

size_t UIMarkupAttributes::LowerBound(std::string_view name) const
{
    const auto at =
        std::lower_bound(m_order.begin(), m_order.end(), name, [this](uint32_t place, std::string_view key) {
            return m_entries[place].first < key;
        });
    return static_cast<size_t>(at - m_order.begin());
}

UIMarkupAttributes::const_iterator UIMarkupAttributes::find(std::string_view name) const
{
    // A tag's few attributes are read in turn, lengths first; a long list is searched by halves.
    constexpr size_t kFew = 8;
    if (m_order.size() <= kFew) {
        for (const_iterator entry = begin(); entry != end(); ++entry) {
            if (entry->first.size() == name.size() &&
                std::char_traits<char>::compare(entry->first.data(), name.data(), name.size()) == 0)
                return entry;
        }
        return end();
    }
    const size_t at = LowerBound(name);
    if (at == m_order.size() || m_entries[m_order[at]].first != name)
        return end();
    return {m_entries.data(), m_order.data() + at};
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
    // Past the last name (markup often names its attributes in order): the next place, no search.
    size_t at = m_order.size();
    if (!m_order.empty() && !(m_entries[m_order.back()].first < name)) {
        at = LowerBound(name);
        if (m_entries[m_order[at]].first == name)
            return m_entries[m_order[at]].second;
    }
    const uint32_t place = static_cast<uint32_t>(m_used);
    value_type& entry = Take();
    entry.first.assign(name);
    m_order.insert(m_order.begin() + static_cast<std::ptrdiff_t>(at), place);
    return entry.second;
}

void UIMarkupAttributes::Order()
{
    // The places are sorted, not the entries, and equal names keep the order they came in. A tag's few
    // attributes by insertion, moving a place only once it is known to be out of order; a long list (only
    // odd markup has one) in n log n.
    const auto before = [this](uint32_t a, uint32_t b) {
        return NameBefore(m_entries[a].first, m_entries[b].first);
    };
    const size_t count = m_order.size();
    constexpr size_t kFew = 16;
    if (count <= kFew) {
        for (size_t i = 1; i < count; ++i) {
            if (!before(m_order[i], m_order[i - 1]))
                continue;
            const uint32_t moving = m_order[i];
            size_t j = i;
            do {
                m_order[j] = m_order[j - 1];
                --j;
            } while (j > 0 && before(moving, m_order[j - 1]));
            m_order[j] = moving;
        }
    } else {
        std::stable_sort(m_order.begin(), m_order.end(), before);
    }
    // Of equal names the last stands; the ones before it stay behind as spare storage.
    const auto same = [this](uint32_t a, uint32_t b) {
        const std::string& x = m_entries[a].first;
        const std::string& y = m_entries[b].first;
        return x.size() == y.size() && (x.empty() || x[0] == y[0]) && x == y;
    };
    size_t kept = 0;
    for (size_t i = 0; i < count; ++i) {
        if (i + 1 < count && same(m_order[i + 1], m_order[i]))
            continue;
        m_order[kept++] = m_order[i];
    }
    m_order.resize(kept);
}

void UIMarkupAttributes::CopyFrom(const UIMarkupAttributes& other)
{
    // Copied in order into the first entries, whose storage is kept.
    const size_t count = other.size();
    if (m_entries.size() < count)
        m_entries.resize(count);
    size_t i = 0;
    for (const value_type& entry : other)
        m_entries[i++] = entry;
    m_used = count;
    m_order.resize(count);
    std::iota(m_order.begin(), m_order.end(), 0u);
}

bool UIMarkupAttributes::operator==(const UIMarkupAttributes& other) const
{
    return std::equal(begin(), end(), other.begin(), other.end());
}
