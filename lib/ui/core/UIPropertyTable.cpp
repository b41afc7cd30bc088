// Property name tables: hashing names without regard to ASCII case.
#include "ui/core/UIPropertyTable.h"

#include "ui/core/UINameCase.h"

UIPropertyTable::UIPropertyTable(std::initializer_list<std::string_view> names) : m_names(names)
{
    size_t size = 8;
    while (size < m_names.size() * 2)
        size *= 2;
    m_slots.assign(size, static_cast<int16_t>(NotFound));
    m_mask = static_cast<uint32_t>(size - 1);
    for (size_t id = 0; id < m_names.size(); ++id) {
        uint32_t slot = Hash(m_names[id]) & m_mask;
        while (m_slots[slot] != NotFound)
            slot = (slot + 1) & m_mask;
        m_slots[slot] = static_cast<int16_t>(id);
    }
}

uint32_t UIPropertyTable::Hash(std::string_view name)
{
    // FNV-1a over the bytes with bit 5 set, which the two cases of a letter share (so do a few other pairs,
    // which the comparison tells apart).
    uint32_t hash = 2166136261u;
    for (char c : name) {
        hash ^= static_cast<uint8_t>(c | 0x20);
        hash *= 16777619u;
    }
    return hash;
}

int UIPropertyTable::Find(std::string_view name) const
{
    for (uint32_t slot = Hash(name) & m_mask;; slot = (slot + 1) & m_mask) {
        const int id = m_slots[slot];
        if (id == NotFound)
            return NotFound;
        if (UINamesEqualNoCase(m_names[static_cast<size_t>(id)], name))
            return id;
    }
}

void UIPropertyTable::AddNames(UIPropertyNameSet& names) const
{
    for (std::string_view name : m_names)
        names.emplace(name);
}
