// The objects that have a guid, by guid: a table of 65,536 entries with a bit per occupied entry, so that
// walks in guid order touch only the objects there are.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

class GameObject;

class ObjectGuidTable {
public:
    static constexpr size_t kSize = 65536;

    // Allocates the entries, all empty; done on the first Set otherwise.
    void Allocate();
    bool IsAllocated() const { return !m_objects.empty(); }

    GameObject* Get(uint16_t guid) const { return m_objects.empty() ? nullptr : m_objects[guid]; }
    // Enters the object under the guid; null empties the entry.
    void Set(uint16_t guid, GameObject* object);
    // Empties every entry; the table stays allocated.
    void Clear();
    bool IsEmpty() const { return m_count == 0; }
    size_t Count() const { return m_count; }

    // Calls visit (object) for each object in guid order. Entries changed by visit are seen as they are
    // when the walk reaches them.
    template <class Visit> void ForEach(Visit&& visit) const
    {
        for (size_t word = 0; word < m_occupied.size(); ++word) {
            for (uint64_t bits = m_occupied[word]; bits != 0; bits &= bits - 1) {
                GameObject* object = m_objects[word * 64 + static_cast<size_t>(std::countr_zero(bits))];
                if (object != nullptr)
                    visit(object);
            }
        }
    }
    // The first object in guid order for which the test holds; null when none does.
    template <class Test> GameObject* FindFirst(Test&& test) const
    {
        for (size_t word = 0; word < m_occupied.size(); ++word) {
            for (uint64_t bits = m_occupied[word]; bits != 0; bits &= bits - 1) {
                GameObject* object = m_objects[word * 64 + static_cast<size_t>(std::countr_zero(bits))];
                if (object != nullptr && test(object))
                    return object;
            }
        }
        return nullptr;
    }

private:
    std::vector<GameObject*> m_objects;
    std::array<uint64_t, kSize / 64> m_occupied{};
    size_t m_count = 0;
};
