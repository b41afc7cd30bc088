// The texts an object keeps by name beside the properties its class holds: one flat list in name order, ASCII
// case ignored, so that the few names an object keeps cost one block rather than a node each.
#pragma once

#include "ui/core/UIString.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

class UIDynamicProperties {
public:
    using Entry = std::pair<std::string, UIString>;
    using const_iterator = std::vector<Entry>::const_iterator;

    const_iterator begin() const { return m_entries.begin(); }
    const_iterator end() const { return m_entries.end(); }
    bool empty() const { return m_entries.empty(); }
    size_t size() const { return m_entries.size(); }

    // The value kept under the name (ASCII case ignored), or null.
    const UIString* Find(std::string_view name) const;
    // Replaces the value kept under the name (which keeps its first spelling), or adds the name in its place.
    void Set(std::string_view name, const UIString& value);
    // Nothing when the name is not kept.
    void Remove(std::string_view name);
    // Forgets every name and gives back the storage.
    void Clear() { std::vector<Entry>().swap(m_entries); }

private:
    static constexpr size_t kNone = static_cast<size_t>(-1);

    // The first entry whose name does not come before the name.
    size_t LowerBound(std::string_view name) const;
    // The entry of the name, or kNone.
    size_t IndexOf(std::string_view name) const;

    std::vector<Entry> m_entries;
};
