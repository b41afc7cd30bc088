// One token of UI markup: an opening, empty or closing tag with its attributes, or a run of character data.
#pragma once

#include "ui/core/UIString.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The attributes of a tag: lower-case names in byte order, one value each (a later attribute of a name
// replaces the earlier value). Clearing keeps the entries' storage, so that a reader that fills one token
// again and again stops allocating once its entries have grown.
class UIMarkupAttributes {
public:
    using value_type = std::pair<std::string, UIString>;
    using const_iterator = const value_type*;

    UIMarkupAttributes() = default;
    UIMarkupAttributes(const UIMarkupAttributes& other)
        : m_entries(other.begin(), other.end()), m_size(other.m_size)
    {
    }
    UIMarkupAttributes& operator=(const UIMarkupAttributes& other)
    {
        if (this != &other) {
            m_entries.assign(other.begin(), other.end());
            m_size = other.m_size;
        }
        return *this;
    }
    UIMarkupAttributes(UIMarkupAttributes&&) noexcept = default;
    UIMarkupAttributes& operator=(UIMarkupAttributes&&) noexcept = default;

    const_iterator begin() const { return m_entries.data(); }
    const_iterator end() const { return m_entries.data() + m_size; }
    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    void clear() { m_size = 0; }

    // The entry of the name, or end().
    const_iterator find(std::string_view name) const;
    // The value of a name that is there (a name that is not is a caller's mistake: std::out_of_range).
    const UIString& at(std::string_view name) const;
    // The value of the name, added empty in its place when new.
    UIString& operator[](std::string_view name);

    // For a reader: a new last entry (its name and value emptied, their storage kept), in any order until
    // Order puts the entries in name order, a later one of a name replacing the earlier.
    value_type& AppendUnordered();
    void Order();

    bool operator==(const UIMarkupAttributes& other) const;

private:
    // Entries past m_size are spare storage, not attributes.
    std::vector<value_type> m_entries;
    size_t m_size = 0;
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
