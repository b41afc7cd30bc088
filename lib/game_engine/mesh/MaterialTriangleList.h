// The triangles of one material as an indexed list over welded vertices, with their bounds.
#pragma once

#include "game_engine/mesh/AABB.h"
#include "utils/InternedName.h"

#include <cstdint>
#include <set>
#include <vector>

// A vertex as the geometry export keeps it: the position and two texture pairs. Two vertices are one only
// when all seven floats are equal.
struct WeldedVertex {
    float x, y, z;
    float s0, t0;
    float s1, t1;
};

// Vertices are welded through a set of vertex numbers ordered by the vertices they name (lexicographic over
// the seven floats, 0 and -0 equal, NaN after every number). Indices are 16 bits and 0xFFFF is never used,
// so a list holds at most 65,535 vertices: a triangle that would need more is dropped, with one log line
// per list.
class MaterialTriangleList {
public:
    static constexpr uint32_t kMaxVertices = 65535;

    explicit MaterialTriangleList(InternedName name);
    // The vertex set's order reads this list's vertices, so the list stays where it was made.
    MaterialTriangleList(const MaterialTriangleList&) = delete;
    MaterialTriangleList& operator=(const MaterialTriangleList&) = delete;

    // Widens the bounds by the three positions and appends the three vertices; false, changing nothing, when
    // their new vertices would not fit.
    bool AddTriangle(const WeldedVertex& a, const WeldedVertex& b, const WeldedVertex& c);
    // Appends the number of an equal vertex already kept, else of v appended now; false, changing nothing,
    // when v is new and the list is full.
    bool AddVertex(const WeldedVertex& v);

    InternedName GetName() const { return m_name; }
    const AABB& GetBounds() const { return m_bounds; }
    const std::vector<uint16_t>& GetIndices() const { return m_indices; }
    const std::vector<WeldedVertex>& GetVertices() const { return m_vertices; }

    // Lexicographic order over the seven floats: negative, 0 or positive.
    static int Compare(const WeldedVertex& a, const WeldedVertex& b);

private:
    // Orders vertex numbers by the vertices they name; a vertex not yet kept is looked up as itself.
    struct VertexLess {
        using is_transparent = void;
        const std::vector<WeldedVertex>* vertices;
        bool operator()(uint32_t a, uint32_t b) const { return Compare((*vertices)[a], (*vertices)[b]) < 0; }
        bool operator()(uint32_t a, const WeldedVertex& b) const { return Compare((*vertices)[a], b) < 0; }
        bool operator()(const WeldedVertex& a, uint32_t b) const { return Compare(a, (*vertices)[b]) < 0; }
    };

    InternedName m_name;
    AABB m_bounds;
    std::vector<uint16_t> m_indices;
    std::vector<WeldedVertex> m_vertices;
    std::set<uint32_t, VertexLess> m_vertexSet;
    bool m_fullReported = false;
};
