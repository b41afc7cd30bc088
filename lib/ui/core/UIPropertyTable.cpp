// Property name tables: hashing and comparing names without regard to ASCII case.
#include "ui/core/UIPropertyTable.h"

#include <bit>
#include <cstring>

// Names are read eight bytes at a time into words whose first byte is the lowest.
static_assert(std::endian::native == std::endian::little);

namespace {

constexpr uint64_t kCaseBits = 0x2020202020202020ull;

template <typename T> uint64_t Load(const char* at)
{
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// Up to eight bytes of the name from the offset, the first byte lowest, the rest zero; never reads past the
// name (two overlapping loads for a short rest).
uint64_t LoadWord(std::string_view name, size_t offset)
{
    const char* const at = name.data() + offset;
    const size_t length = name.size() - offset;
    if (length >= 8)
        return Load<uint64_t>(at);
    if (length >= 4)
        return Load<uint32_t>(at) | Load<uint32_t>(at + length - 4) << (8 * (length - 4));
    if (length >= 2)
        return Load<uint16_t>(at) | Load<uint16_t>(at + length - 2) << (8 * (length - 2));
    return length == 1 ? static_cast<uint8_t>(*at) : 0;
}

} // namespace

UIPropertyTable::UIPropertyTable(std::initializer_list<std::string_view> names) : m_names(names)
{
    for (std::string_view name : m_names) {
        m_folded.push_back({static_cast<uint32_t>(m_words.size())});
        for (size_t offset = 0; offset < name.size(); offset += 8) {
            uint64_t word = 0;
            uint64_t mask = 0;
            for (size_t i = 0; i < 8 && offset + i < name.size(); ++i) {
                const char c = name[offset + i];
                const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
                const uint8_t byte = static_cast<uint8_t>(letter ? (c | 0x20) : c);
                word |= static_cast<uint64_t>(byte) << (8 * i);
                if (letter)
                    mask |= uint64_t{0x20} << (8 * i);
            }
            m_words.push_back(word);
            m_masks.push_back(mask);
        }
    }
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
    // Bit 5 set in every byte, which the two cases of a letter share (so do a few other pairs, which the
    // comparison tells apart).
    const size_t size = name.size();
    const uint64_t head = LoadWord(name, 0) | kCaseBits;
    const uint64_t tail = (size > 8 ? LoadWord(name, size - 8) : 0) | kCaseBits;
    uint64_t hash = (head * 0x9E3779B97F4A7C15ull) ^ (tail * 0xC2B2AE3D27D4EB4Full) ^ size;
    hash ^= hash >> 29;
    return static_cast<uint32_t>(hash);
}

bool UIPropertyTable::Matches(int id, std::string_view name) const
{
    if (m_names[static_cast<size_t>(id)].size() != name.size())
        return false;
    const uint64_t* words = m_words.data() + m_folded[static_cast<size_t>(id)].first;
    const uint64_t* masks = m_masks.data() + m_folded[static_cast<size_t>(id)].first;
    // A letter matches either case: its case bit is set before comparing; every other byte must be equal.
    for (size_t offset = 0, i = 0; offset < name.size(); offset += 8, ++i) {
        if ((LoadWord(name, offset) | masks[i]) != words[i])
            return false;
    }
    return true;
}

int UIPropertyTable::Find(std::string_view name) const
{
    for (uint32_t slot = Hash(name) & m_mask;; slot = (slot + 1) & m_mask) {
        const int id = m_slots[slot];
        if (id == NotFound || Matches(id, name))
            return id;
    }
}

void UIPropertyTable::AddNames(UIPropertyNameSet& names) const
{
    for (std::string_view name : m_names)
        names.emplace(name);
}
