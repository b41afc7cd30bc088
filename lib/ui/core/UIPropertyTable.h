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

    // A hash of the name that ignores ASCII case, from its length and its first and last eight bytes: a few
    // instructions for the names of markup, where a hash of every byte cost more than the comparison.
    static uint32_t Hash(std::string_view name);

private:
    // Whether the name equals the id's name with ASCII case ignored, eight bytes at a time.
    bool Matches(int id, std::string_view name) const;

    std::vector<std::string_view> m_names;
    // Per name, its bytes in words of eight: letters lower-cased (and in the mask, the bit that tells the two
    // cases of a letter apart), every other byte as it is, the last word padded with zeros.
    struct Folded {
        uint32_t first; // index of the name's first word in m_words
    };
    std::vector<Folded> m_folded;
    std::vector<uint64_t> m_words;
    std::vector<uint64_t> m_masks;
    // Open addressing over a power-of-two array: the id stored in a slot, or NotFound for an empty one.
    std::vector<int16_t> m_slots;
    uint32_t m_mask = 0;
};
