// One token of UI markup: an opening, empty or closing tag with its attributes, or a run of character data.
#pragma once

#include "ui/core/UIString.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The attributes of a tag: lower-case names in byte order, one value each (a later attribute of a name
// replaces the earlier value). The entries stay where they were read; a list of their places gives the order.
// Clearing keeps the entries' storage, so that a reader that fills one token again and again stops allocating
// once its entries have grown.
class UIMarkupAttributes {
public:
    using value_type = std::pair<std::string, UIString>;

    // Walks the entries in name order.
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = UIMarkupAttributes::value_type;
        using difference_type = std::ptrdiff_t;
        using pointer = const value_type*;
        using reference = const value_type&;

        const_iterator() = default;
        const_iterator(const value_type* entries, const uint32_t* place) : m_entries(entries), m_place(place)
        {
        }
        reference operator*() const { return m_entries[*m_place]; }
        pointer operator->() const { return &m_entries[*m_place]; }
        const_iterator& operator++()
        {
            ++m_place;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++m_place;
            return before;
        }
        bool operator==(const const_iterator& other) const { return m_place == other.m_place; }

    private:
        const value_type* m_entries = nullptr;
        const uint32_t* m_place = nullptr;
    };

    UIMarkupAttributes() = default;
    UIMarkupAttributes(const UIMarkupAttributes& other) { CopyFrom(other); }
    UIMarkupAttributes& operator=(const UIMarkupAttributes& other)
    {
        if (this != &other)
            CopyFrom(other);
        return *this;
    }
    UIMarkupAttributes(UIMarkupAttributes&&) noexcept = default;
    UIMarkupAttributes& operator=(UIMarkupAttributes&&) noexcept = default;

    const_iterator begin() const { return {m_entries.data(), m_order.data()}; }
    const_iterator end() const { return {m_entries.data(), m_order.data() + m_order.size()}; }
    size_t size() const { return m_order.size(); }
    bool empty() const { return m_order.empty(); }
    void clear()
    {
        m_used = 0;
        m_order.clear();
    }

    // The entry of the name, or end().
    const_iterator find(std::string_view name) const;
    // The value of a name that is there (a name that is not is a caller's mistake: std::out_of_range).
    const UIString& at(std::string_view name) const;
    // The value of the name, added empty in its place when new.
    UIString& operator[](std::string_view name);

    // For a reader: a new last entry (its name and value emptied, their storage kept), in any order until
    // Order puts the entries in name order, a later one of a name replacing the earlier.
    value_type& AppendUnordered()
    {
        m_order.push_back(static_cast<uint32_t>(m_used));
        return Take();
    }
    void Order();

    bool operator==(const UIMarkupAttributes& other) const;

private:
    // An entry of storage, emptied, its storage kept.
    value_type& Take()
    {
        if (m_used == m_entries.size())
            m_entries.emplace_back();
        value_type& entry = m_entries[m_used++];
        entry.first.clear();
        entry.second.clear();
        return entry;
    }
    // The first place in the order whose name does not come before the name.
    size_t LowerBound(std::string_view name) const;
    void CopyFrom(const UIMarkupAttributes& other);

    // The first m_used entries were read since the last clear (some of them replaced by a later one of
    // their name); the rest are spare storage.
    std::vector<value_type> m_entries;
    size_t m_used = 0;
    // The entries that are attributes, by their index in m_entries: in name order once ordered.
    std::vector<uint32_t> m_order;
};

struct UIMarkupToken {
    // For a tag, the element name as written (case kept); for character data, the data with escapes resolved.
    UIString text;
    UIMarkupAttributes attributes;
    bool isData = false;
    // The tag ended with '>' and opens an element with content and a close tag.
    bool isOpen = false;
    bool isClose = false;

    // An empty element («<name/>») has all three flags false.
    bool IsEmptyElement() const { return !isData && !isOpen && !isClose; }

    void Reset()
    {
        text.clear();
        attributes.clear();
        isData = isOpen = isClose = false;
    }

    bool operator==(const UIMarkupToken& other) const = default;
};
