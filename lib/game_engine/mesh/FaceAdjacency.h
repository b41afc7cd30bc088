// The edge-sharing table of an indexed triangle list: for every triangle, its neighbour across each edge.
#pragma once

#include <cstdint>
#include <memory>

// One triangle: its three vertex indices and one link per edge. Edges are numbered 0 = (i0, i1),
// 1 = (i0, i2), 2 = (i1, i2) and match in either direction. A link is kNoLink for a border edge; otherwise
// its low 30 bits hold the neighbour's triangle number and its top 2 bits the shared edge's number in the
// neighbour.
struct AdjacentFace {
    static constexpr uint32_t kNoLink = 0xFFFFFFFF;
    static constexpr uint32_t kTriangleMask = 0x3FFFFFFF;
    static constexpr uint8_t kNoEdge = 255;

    uint32_t vertices[3];
    uint32_t links[3];

    // The number of the edge (a, b), or kNoEdge.
    uint8_t FindEdge(uint32_t a, uint32_t b) const;
    // The vertex that is not on the edge (a, b), or kNoLink when the triangle has no such edge.
    uint32_t OppositeVertex(uint32_t a, uint32_t b) const;
    // True when the triangle's winding runs from a to b along one of its sides.
    bool RunsFrom(uint32_t a, uint32_t b) const;
};

// One edge of one triangle while the links are built, its smaller vertex index first. The table keeps the
// edges' two indices in two arrays, three entries per triangle in triangle order, so that they serve as the
// radix sorter's keys as they are; the triangle is the entry's number divided by 3.
struct AdjacencyEdge {
    uint32_t smaller;
    uint32_t larger;
    uint32_t triangle;
};

// Triangles are linked through the edges that exactly two of them share. A mesh in which some edge belongs
// to three or more triangles is not 2-manifold and gets no table.
class FaceAdjacency {
public:
    // Triangle numbers must fit the links' 30 bits.
    static constexpr uint32_t kMaxFaces = AdjacentFace::kTriangleMask;

    // Adds every triangle with its indices from the 32-bit list, else the 16-bit list, else (0, 1, 2).
    // False for no triangles or more than kMaxFaces.
    bool Init(uint32_t faceCount, const uint32_t* indices32, const uint16_t* indices16);
    void AddFace(uint32_t i0, uint32_t i1, uint32_t i2);
    // Links the triangles that share an edge. With matchWinding, two triangles that run along their shared
    // edge in the same direction (one of them is wound against the other) are left unlinked. False, with
    // the table unusable, when an edge has three or more triangles.
    bool BuildLinks(bool matchWinding);
    // Links triangles a and b through their edge (v, w); false when either lacks it.
    bool LinkFaces(uint32_t a, uint32_t b, uint32_t v, uint32_t w);

    uint32_t GetFaceCount() const { return m_faceCount; }
    const AdjacentFace& Face(uint32_t triangle) const { return m_faces[triangle]; }
    const AdjacentFace* Faces() const { return m_faces.get(); }

private:
    // Links the two triangles of a closed edge; a border edge changes nothing.
    bool CloseEdge(const AdjacencyEdge& edge, const uint32_t* triangles, int count, bool matchWinding);

    AdjacencyEdge Edge(uint32_t e) const { return {m_edgeSmaller[e], m_edgeLarger[e], e / 3}; }

    uint32_t m_edgeCount = 0;
    uint32_t m_added = 0;
    std::unique_ptr<uint32_t[]> m_edgeSmaller;
    std::unique_ptr<uint32_t[]> m_edgeLarger;
    uint32_t m_faceCount = 0;
    std::unique_ptr<AdjacentFace[]> m_faces;
};
