// The welded triangle collector: choosing the material's list and keeping the overall bounds.
#include "game_engine/mesh/WeldedTriangleCollector.h"

// Triangles are filed by material through a cached list pointer, and a triangle widens the overall
// bounds just when its list accepts it.
WeldedTriangleCollector::WeldedTriangleCollector()
{
    m_bounds.SetEmpty();
}

void WeldedTriangleCollector::AddTriangle(InternedName material, const WeldedVertex& a, const WeldedVertex& b,
                                          const WeldedVertex& c)
{
    // The null test matters on the first call, when the starting name may equal the given material
    // although no list is chosen yet. The cached pointer survives later insertions because the map
    // owns the lists through unique_ptr.
    if (!m_current || !(material == m_currentName)) {
        std::unique_ptr<MaterialTriangleList>& list = m_lists[material];
        if (!list)
            list = std::make_unique<MaterialTriangleList>(material);
        m_current = list.get();
        m_currentName = material;
    }
    if (!m_current->AddTriangle(a, b, c))
        return;
    for (const WeldedVertex* v : {&a, &b, &c})
        m_bounds.Grow({v->x, v->y, v->z});
}

void WeldedTriangleCollector::Finish(const char*, int32_t)
{
}

const MaterialTriangleList* WeldedTriangleCollector::FindList(InternedName material) const
{
    const auto found = m_lists.find(material);
    return found == m_lists.end() ? nullptr : found->second.get();
}
