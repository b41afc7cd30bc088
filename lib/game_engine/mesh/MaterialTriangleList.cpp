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
uint32_t CanonicalBits(float f)
{
    if (std::isnan(f))
        return 0x7FC00000u;
    if (f == 0.0f)
        return 0;
    return std::bit_cast<uint32_t>(f);
}

uint64_t HashVertex(const WeldedVertex& v)
{
    const float fields[7] = {v.x, v.y, v.z, v.s0, v.t0, v.s1, v.t1};
    uint64_t h = 0;
    for (float f : fields) {
        h = (h ^ CanonicalBits(f)) * 0x9E3779B97F4A7C15ull;
        h ^= h >> 29;
    }
    return h ^ (h >> 32);
}

} // namespace

uint32_t MaterialTriangleList::FindVertex(const WeldedVertex& v) const
{
    if (m_table.empty())
        return kNoVertex;
    const size_t mask = m_table.size() - 1;
    for (size_t slot = HashVertex(v) & mask;; slot = (slot + 1) & mask) {
        const uint32_t index = m_table[slot];
        if (index == kNoVertex || Compare(m_vertices[index], v) == 0)
            return index;
    }
}

void MaterialTriangleList::EnterVertex(uint32_t index)
{
    const size_t mask = m_table.size() - 1;
    size_t slot = HashVertex(m_vertices[index]) & mask;
    while (m_table[slot] != kNoVertex)
        slot = (slot + 1) & mask;
    m_table[slot] = index;
}

uint32_t MaterialTriangleList::KeepVertex(const WeldedVertex& v)
{
    const uint32_t index = static_cast<uint32_t>(m_vertices.size());
    m_vertices.push_back(v);
    if (m_vertices.size() * 2 > m_table.size()) {
        m_table.assign(std::max<size_t>(64, m_table.size() * 2), kNoVertex);
        for (uint32_t kept = 0; kept < m_vertices.size(); ++kept)
            EnterVertex(kept);
    } else {
        EnterVertex(index);
    }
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
