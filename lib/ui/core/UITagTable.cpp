// The tag table and the shared standard table.
#include "ui/core/UITagTable.h"

#include "ui/core/UINameCase.h"
#include "ui/core/UIPropertyTable.h"

#include <cstdint>

// Maps markup tags to loader extensions through a hash index with linear probing. Entries sit in a
// vector in registration order and the slots hold only their indices, so growing rebuilds the
// slots and leaves the entries alone. Registering a known tag swaps its extension but keeps its
// first spelling and place.
void UITagTable::Register(std::string_view tag, UILoaderExtension* extension)
{
    const uint32_t hash = Hash(tag);
    if (const int32_t index = IndexOf(tag, hash); index >= 0) {
        m_entries[static_cast<size_t>(index)].extension = extension;
        return;
    }
    m_entries.push_back({std::string(tag), extension});
    m_order.emplace_back(tag);
    // Keeps at least half the slots empty: a ninth entry needs 18, more than 16, so the table
    // grows to 32. The first entry also lands here, as there are no slots yet. Grow places the new
    // entry too, hence the return.
    if (m_entries.size() * 2 > m_slots.size()) {
        Grow();
        return;
    }
    const uint32_t mask = static_cast<uint32_t>(m_slots.size() - 1);
    uint32_t slot = hash & mask;
    while (m_slots[slot] >= 0)
        slot = (slot + 1) & mask;
    m_slots[slot] = static_cast<int32_t>(m_entries.size() - 1);
}

void UITagTable::Grow()
{
    size_t size = 16;
    while (size < m_entries.size() * 2)
        size *= 2;
    m_slots.assign(size, -1);
    const uint32_t mask = static_cast<uint32_t>(size - 1);
    for (size_t i = 0; i < m_entries.size(); ++i) {
        uint32_t slot = Hash(m_entries[i].tag) & mask;
        while (m_slots[slot] >= 0)
            slot = (slot + 1) & mask;
        m_slots[slot] = static_cast<int32_t>(i);
    }
}

uint32_t UITagTable::Hash(std::string_view tag)
{
    // The property tables' hash, which ignores ASCII case.
    return UIPropertyTable::Hash(tag);
}

int32_t UITagTable::IndexOf(std::string_view tag, uint32_t hash) const
{
    // A loader's own table is mostly empty: no hash for it.
    if (m_slots.empty())
        return -1;
    const uint32_t mask = static_cast<uint32_t>(m_slots.size() - 1);
    // Ends at a match or at an empty slot, whose -1 is the answer for a missing tag; the
    // half-empty table guarantees such a slot.
    for (uint32_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const int32_t index = m_slots[slot];
        if (index < 0 || UINamesEqualNoCase(m_entries[static_cast<size_t>(index)].tag, tag))
            return index;
    }
}

UILoaderExtension* UITagTable::Find(std::string_view tag, uint32_t hash) const
{
    const int32_t index = IndexOf(tag, hash);
    return index < 0 ? nullptr : m_entries[static_cast<size_t>(index)].extension;
}

const UITagTable& UITagTable::Standard()
{
    static const UITagTable table = [] {
        UITagTable standard;
        UIRegisterStandardTags(standard);
        return standard;
    }();
    return table;
}
