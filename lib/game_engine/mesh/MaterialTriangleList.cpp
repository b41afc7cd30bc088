// Material triangle lists: welding vertices through the ordered vertex set, and the vertex limit.
#include "game_engine/mesh/MaterialTriangleList.h"

#include "game_engine/mesh/VertexPoolWeld.h"
#include "utils/LogSink.h"

MaterialTriangleList::MaterialTriangleList(InternedName name)
    : m_name(name), m_vertexSet(VertexLess{&m_vertices})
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
        const auto found = m_vertexSet.find(*corners[k]);
        if (found != m_vertexSet.end()) {
            indices[k] = *found;
            continue;
        }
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
            indices[k] = static_cast<uint32_t>(m_vertices.size());
            m_vertices.push_back(v);
            m_vertexSet.insert(indices[k]);
        } else if (sameAs[k] >= 0) {
            indices[k] = indices[sameAs[k]];
        }
        m_indices.push_back(static_cast<uint16_t>(indices[k]));
    }
    return true;
}

bool MaterialTriangleList::AddVertex(const WeldedVertex& v)
{
    const auto found = m_vertexSet.find(v);
    uint32_t index = 0;
    if (found != m_vertexSet.end()) {
        index = *found;
    } else {
        if (m_vertices.size() >= kMaxVertices)
            return false;
        index = static_cast<uint32_t>(m_vertices.size());
        m_vertices.push_back(v);
        m_vertexSet.insert(index);
    }
    m_indices.push_back(static_cast<uint16_t>(index));
    return true;
}
