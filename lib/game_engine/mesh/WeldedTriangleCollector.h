// Gathers triangles per material into indexed lists of welded vertices, with the bounds of all of them.
#pragma once

#include "game_engine/mesh/AABB.h"
#include "game_engine/mesh/MaterialTriangleList.h"
#include "utils/InternedName.h"

#include <map>
#include <memory>

// Lists are made on a material's first triangle and live as long as the collector. Runs of triangles of one
// material go straight to the current list.
class WeldedTriangleCollector {
public:
    using ListMap = std::map<InternedName, std::unique_ptr<MaterialTriangleList>>;

    // The current material starts as the constant "null" name; the bounds start empty.
    WeldedTriangleCollector();
    WeldedTriangleCollector(const WeldedTriangleCollector&) = delete;
    WeldedTriangleCollector& operator=(const WeldedTriangleCollector&) = delete;

    // Files the triangle under the material and widens the bounds; a triangle its list has no room for is
    // dropped (the list logs it).
    void AddTriangle(InternedName material, const WeldedVertex& a, const WeldedVertex& b,
                     const WeldedVertex& c);
    // The export step after a walk. Nothing is written: the lists stay with the collector for the caller.
    void Finish(const char* source, int32_t flags);

    const ListMap& Lists() const { return m_lists; }
    // The list of a material; null before its first triangle.
    const MaterialTriangleList* FindList(InternedName material) const;
    const AABB& GetBounds() const { return m_bounds; }

private:
    InternedName m_currentName;
    MaterialTriangleList* m_current = nullptr;
    ListMap m_lists;
    AABB m_bounds;
};
