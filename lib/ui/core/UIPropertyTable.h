// A class's own property names resolved to small ids in one step: a hash of the ASCII-folded name picks the
// slot and one comparison confirms it, whatever the number of names.
#pragma once

#include "ui/core/UIBaseObject.h"

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

class UIPropertyTable {
public:
    static constexpr int NotFound = -1;

    // Each name's id is its position in the list. The names must outlive the table (literals).
    UIPropertyTable(std::initializer_list<std::string_view> names);

    // The id of the name (ASCII case ignored), or NotFound.
    int Find(std::string_view name) const;
    std::string_view GetName(int id) const { return m_names[static_cast<size_t>(id)]; }
    int GetCount() const { return static_cast<int>(m_names.size()); }
    void AddNames(UIPropertyNameSet& names) const;

private:
    static uint32_t Hash(std::string_view name);

    std::vector<std::string_view> m_names;
    // Open addressing over a power-of-two array: the id stored in a slot, or NotFound for an empty one.
    std::vector<int16_t> m_slots;
    uint32_t m_mask = 0;
};
