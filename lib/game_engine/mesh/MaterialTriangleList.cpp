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
    // Count the distinct new vertices first, so that a triangle is either kept whole or not at all.
    const WeldedVertex* fresh[3];
    uint32_t freshCount = 0;
    for (const WeldedVertex* v : {&a, &b, &c}) {
        if (IsKept(*v))
            continue;
        bool repeated = false;
        for (uint32_t k = 0; k < freshCount; ++k)
            repeated = repeated || Compare(*fresh[k], *v) == 0;
        if (!repeated)
            fresh[freshCount++] = v;
    }
    if (m_vertices.size() + freshCount > kMaxVertices) {
        if (!m_fullReported)
            LogWrite(LOG_ERROR, "MaterialTriangleList", "AddTriangle",
                     "the list of %s is full at %u vertices: further triangles are dropped", m_name.Text(),
                     kMaxVertices);
        m_fullReported = true;
        return false;
    }
    for (const WeldedVertex* v : {&a, &b, &c}) {
        m_bounds.Grow({v->x, v->y, v->z});
        AddVertex(*v);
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
