// Interning: binary search of the compacted array, then the search tree of recent names, then a copy.
#include "utils/NameTable.h"

#include "utils/AsciiCase.h"

#include <algorithm>
#include <cstring>
#include <memory_resource>
#include <new>
#include <set>

namespace {

// The name comparison: ASCII letters folded, bytes compared as unsigned values.
struct NameLess {
    bool operator()(const char* a, const char* b) const
    {
        for (;; ++a, ++b) {
            const unsigned char ca = static_cast<unsigned char>(AsciiToLower(*a));
            const unsigned char cb = static_cast<unsigned char>(AsciiToLower(*b));
            if (ca != cb)
                return ca < cb;
            if (ca == 0)
                return false;
        }
    }
};

// Tree nodes come from a block pool; they are only released together with it.
class PoolResource final : public std::pmr::memory_resource {
public:
    explicit PoolResource(BlockPool& pool) : m_pool(pool) {}

private:
    void* do_allocate(size_t bytes, size_t alignment) override
    {
        void* memory = m_pool.Allocate(bytes, alignment);
        if (!memory)
            throw std::bad_alloc();
        return memory;
    }
    void do_deallocate(void*, size_t, size_t) override {}
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override
    {
        return this == &other;
    }

    BlockPool& m_pool;
};

constexpr size_t kArrayReserve = 1048576 / 4;
constexpr size_t kNodeFirstPages = 16, kNodeLaterPages = 4;
constexpr size_t kTextFirstPages = 760, kTextLaterPages = 16;

} // namespace

// Members are destroyed in reverse order: the set before the resource before the pool.
struct NameTable::SearchTree {
    BlockPool pool{kNodeFirstPages, kNodeLaterPages};
    PoolResource resource{pool};
    std::pmr::set<const char*, NameLess> names{&resource};
};

NameTable::NameTable() : m_tree(std::make_unique<SearchTree>()), m_textPool(kTextFirstPages, kTextLaterPages)
{
    m_array.reserve(kArrayReserve);
}

NameTable::~NameTable() = default;

NameTable& NameTable::Instance()
{
    static NameTable* table = new NameTable();
    return *table;
}

size_t NameTable::TreeSize() const
{
    return m_tree->names.size();
}

const char* NameTable::Intern(const char* text)
{
    if (!text)
        return nullptr;
    const auto found = std::lower_bound(m_array.begin(), m_array.end(), text, NameLess());
    if (found != m_array.end() && !NameLess()(text, *found))
        return *found;
    const auto inTree = m_tree->names.find(text);
    if (inTree != m_tree->names.end())
        return *inTree;

    const size_t bytes = std::strlen(text) + 1;
    char* copy = static_cast<char*>(m_textPool.Allocate(bytes));
    if (!copy)
        return nullptr;
    std::memcpy(copy, text, bytes);
    m_tree->names.insert(copy);
    return copy;
}

void NameTable::Compact()
{
    const size_t n = m_tree->names.size();
    if (n <= kCompactThreshold)
        return;

    // Merge from the top down: the larger of the two current names goes to the highest free place.
    size_t kept = m_array.size();
    m_array.resize(kept + n);
    size_t out = kept + n;
    auto name = m_tree->names.rbegin();
    while (name != m_tree->names.rend()) {
        if (kept > 0 && NameLess()(*name, m_array[kept - 1]))
            m_array[--out] = m_array[--kept];
        else
            m_array[--out] = *name++;
    }

    m_tree.reset();
    m_tree = std::make_unique<SearchTree>();
}
