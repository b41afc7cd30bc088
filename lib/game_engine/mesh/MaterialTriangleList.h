// The triangles of one material as an indexed list over welded vertices, with their bounds.
#pragma once

#include "game_engine/mesh/AABB.h"
#include "utils/InternedName.h"

#include <cstdint>
#include <vector>

// A vertex as the geometry export keeps it: the position and two texture pairs. Two vertices are one only
// when all seven floats are equal.
struct WeldedVertex {
    float x, y, z;
    float s0, t0;
    float s1, t1;
};

// Vertices are welded through a hash table of vertex numbers (equal when all seven floats are: 0 and -0 are
// one value, and every NaN is one value); a vertex keeps the number of its first appearance. Indices are 16 bits and 0xFFFF is never used,
// so a list holds at most 65,535 vertices: a triangle that would need more is dropped, with one log line
// per list.
class MaterialTriangleList {
public:
    static constexpr uint32_t kMaxVertices = 65535;

    explicit MaterialTriangleList(InternedName name);
    // One list per material, filled in place.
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
    static constexpr uint32_t kNoVertex = UINT32_MAX;

    // The number of the kept vertex equal to v, or kNoVertex.
    uint32_t FindVertex(const WeldedVertex& v) const;
    // Appends v, which is not kept yet, and enters its number in the table.
    uint32_t KeepVertex(const WeldedVertex& v);
    // Enters a kept vertex's number and hash in the table, which has room for it.
    void EnterVertex(uint32_t index, uint64_t hash);

    InternedName m_name;
    AABB m_bounds;
    std::vector<uint16_t> m_indices;
    std::vector<WeldedVertex> m_vertices;
    // Open addressing, linear probing, at most half full: each slot a vertex number and the high half of its
    // vertex's hash (all ones when empty).
    std::vector<uint64_t> m_table;
    bool m_fullReported = false;
};
