// Material triangle lists: welding vertices through a hash table of vertex numbers, and the vertex limit.
#include "game_engine/mesh/MaterialTriangleList.h"

#include "game_engine/mesh/VertexPoolWeld.h"
#include "utils/LogSink.h"

#include <algorithm>
#include <bit>
#include <cmath>

MaterialTriangleList::MaterialTriangleList(InternedName name)
    : m_name(name)
{
    m_bounds.SetEmpty();
}

int MaterialTriangleList::Compare(const WeldedVertex& a, const WeldedVertex& b)
{
    const float* fa = &a.x;
    const float* fb = &b.x;
    for (int i = 0; i < 7; ++i)
        if (const int c = vertexweld::Compare(fa[i], fb[i]))
            return c;
    return 0;
}

namespace {

// The bits of a float with every value that compares equal given one form: -0 as 0, every NaN as one NaN.
[[gnu::always_inline]] inline uint64_t CanonicalBits(float f)
{
    const uint32_t bits = std::bit_cast<uint32_t>(f);
    const uint32_t magnitude = bits & 0x7FFFFFFFu;
    const uint32_t value = magnitude == 0 ? 0u : bits;
    return magnitude > 0x7F800000u ? 0x7FC00000u : value;
}

[[gnu::always_inline]] inline uint64_t HashVertex(const WeldedVertex& v)
{
    // Independent products of the fields taken in pairs, then mixed.
    const uint64_t h = ((CanonicalBits(v.x) << 32) | CanonicalBits(v.y)) * 0x9E3779B97F4A7C15ull +
                       ((CanonicalBits(v.z) << 32) | CanonicalBits(v.s0)) * 0xC2B2AE3D27D4EB4Full +
                       ((CanonicalBits(v.t0) << 32) | CanonicalBits(v.s1)) * 0x165667B19E3779F9ull +
                       CanonicalBits(v.t1) * 0xD6E8FEB86659FD93ull;
    return h ^ (h >> 31);
}

// Equal floats throughout: compared by value, with NaN equal to NaN.
[[gnu::always_inline]] inline bool SameVertex(const WeldedVertex& a, const WeldedVertex& b)
{
    const bool equal = a.x == b.x && a.y == b.y && a.z == b.z && a.s0 == b.s0 && a.t0 == b.t0 && a.s1 == b.s1 &&
                       a.t1 == b.t1;
    return equal || MaterialTriangleList::Compare(a, b) == 0;
}

// A slot of the table: the vertex number below, the hash's high half above.
constexpr uint64_t kEmptySlot = ~uint64_t{0};

uint64_t Slot(uint32_t index, uint64_t hash)
{
    return (hash & 0xFFFFFFFF00000000ull) | index;
}

} // namespace

uint32_t MaterialTriangleList::FindVertex(const WeldedVertex& v) const
{
    if (m_table.empty())
        return kNoVertex;
    const uint64_t hash = HashVertex(v);
    const size_t mask = m_table.size() - 1;
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const uint64_t entry = m_table[slot];
        if (entry == kEmptySlot)
            return kNoVertex;
        const uint32_t index = static_cast<uint32_t>(entry);
        if ((entry >> 32) == (hash >> 32) && SameVertex(m_vertices[index], v))
            return index;
    }
}

void MaterialTriangleList::EnterVertex(uint32_t index, uint64_t hash)
{
    const size_t mask = m_table.size() - 1;
    size_t slot = hash & mask;
    while (m_table[slot] != kEmptySlot)
        slot = (slot + 1) & mask;
    m_table[slot] = Slot(index, hash);
}

uint32_t MaterialTriangleList::KeepVertex(const WeldedVertex& v)
{
    const uint32_t index = static_cast<uint32_t>(m_vertices.size());
    m_vertices.push_back(v);
    if (m_vertices.size() * 2 > m_table.size()) {
        std::vector<uint64_t> old(std::max<size_t>(64, m_table.size() * 2), kEmptySlot);
        old.swap(m_table);
        for (uint64_t entry : old) {
            if (entry == kEmptySlot)
                continue;
            const uint32_t kept = static_cast<uint32_t>(entry);
            EnterVertex(kept, HashVertex(m_vertices[kept]));
        }
    }
    EnterVertex(index, HashVertex(v));
    return index;
}

bool MaterialTriangleList::AddTriangle(const WeldedVertex& a, const WeldedVertex& b, const WeldedVertex& c)
{
    // Every corner is looked up once; the distinct new ones are counted first, so that a triangle is either
    // kept whole or not at all.
    const WeldedVertex* corners[3] = {&a, &b, &c};
    uint32_t indices[3];
    int sameAs[3] = {-1, -1, -1}; // a new corner equal to an earlier new corner of this triangle
    bool fresh[3] = {false, false, false};
    uint32_t freshCount = 0;
    for (int k = 0; k < 3; ++k) {
        indices[k] = FindVertex(*corners[k]);
        if (indices[k] != kNoVertex)
            continue;
        for (int j = 0; j < k && sameAs[k] < 0; ++j)
            if (fresh[j] && Compare(*corners[j], *corners[k]) == 0)
                sameAs[k] = j;
        if (sameAs[k] < 0) {
            fresh[k] = true;
            ++freshCount;
        }
    }
    if (m_vertices.size() + freshCount > kMaxVertices) {
        if (!m_fullReported)
            LogWrite(LOG_ERROR, "MaterialTriangleList", "AddTriangle",
                     "the list of %s is full at %u vertices: further triangles are dropped", m_name.Text(),
                     kMaxVertices);
        m_fullReported = true;
        return false;
    }
    for (int k = 0; k < 3; ++k) {
        const WeldedVertex& v = *corners[k];
        m_bounds.Grow({v.x, v.y, v.z});
        if (fresh[k]) {
            indices[k] = KeepVertex(v);
        } else if (sameAs[k] >= 0) {
            indices[k] = indices[sameAs[k]];
        }
        m_indices.push_back(static_cast<uint16_t>(indices[k]));
    }
    return true;
}

bool MaterialTriangleList::AddVertex(const WeldedVertex& v)
{
    uint32_t index = FindVertex(v);
    if (index == kNoVertex) {
        if (m_vertices.size() >= kMaxVertices)
            return false;
        index = KeepVertex(v);
    }
    m_indices.push_back(static_cast<uint16_t>(index));
    return true;
}
