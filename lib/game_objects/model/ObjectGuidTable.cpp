// The guid table's entries and occupancy bits.
#include "game_objects/model/ObjectGuidTable.h"

#include <algorithm>

// Keeps the entries, their occupancy bits and the count in step, so that Set has to be the way in.
void ObjectGuidTable::Allocate()
{
    if (m_objects.empty())
        m_objects.assign(kSize, nullptr);
}

void ObjectGuidTable::Set(uint16_t guid, GameObject* object)
{
    Allocate();
    GameObject*& entry = m_objects[guid];
    const uint64_t bit = uint64_t{1} << (guid % 64);
    // Only a change between empty and occupied touches bit and count; replacing an object doesn't.
    // Guid 130 is bit 2 of word 2.
    if (entry == nullptr && object != nullptr) {
        m_occupied[guid / 64] |= bit;
        ++m_count;
    } else if (entry != nullptr && object == nullptr) {
        m_occupied[guid / 64] &= ~bit;
        --m_count;
    }
    entry = object;
}

void ObjectGuidTable::Clear()
{
    std::fill(m_objects.begin(), m_objects.end(), nullptr);
    m_occupied.fill(0);
    m_count = 0;
}
