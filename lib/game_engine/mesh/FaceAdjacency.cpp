// Building the edge-sharing table: the edges ranked by the radix sorter, then linked pairwise.
#include "game_engine/mesh/FaceAdjacency.h"

#include "game_engine/mesh/RadixIndexSorter.h"

#include <algorithm>
#include <cstddef>

// Finds, for each triangle of an indexed list, the neighbour across each of its edges. Init stores
// the triangles through AddFace, which also writes three direction-free edge keys per triangle;
// BuildLinks sorts those keys so that shared edges become neighbours, and CloseEdge and LinkFaces
// write the links in both triangles. BuildLinks succeeds once per Init, because it frees the keys
// when it is done.
uint8_t AdjacentFace::FindEdge(uint32_t a, uint32_t b) const
{
    const uint32_t i0 = vertices[0], i1 = vertices[1], i2 = vertices[2];
    if ((i0 == a && i1 == b) || (i0 == b && i1 == a))
        return 0;
    if ((i0 == a && i2 == b) || (i0 == b && i2 == a))
        return 1;
    if ((i1 == a && i2 == b) || (i1 == b && i2 == a))
        return 2;
    return kNoEdge;
}

uint32_t AdjacentFace::OppositeVertex(uint32_t a, uint32_t b) const
{
    switch (FindEdge(a, b)) {
    case 0:
        return vertices[2];
    case 1:
        return vertices[1];
    case 2:
        return vertices[0];
    default:
        return kNoLink;
    }
}

bool AdjacentFace::RunsFrom(uint32_t a, uint32_t b) const
{
    // Follows the winding, not the edge numbers: triangle (4, 7, 9) runs 4 to 7, 7 to 9 and 9 to
    // 4, so (4, 9) is its edge 1 yet does not run from 4.
    for (int k = 0; k < 3; ++k)
        if (vertices[k] == a && vertices[(k + 1) % 3] == b)
            return true;
    return false;
}

bool FaceAdjacency::Init(uint32_t faceCount, const uint32_t* indices32, const uint16_t* indices16)
{
    if (faceCount == 0 || faceCount > kMaxFaces)
        return false;
    m_faceCount = faceCount;
    // The arrays start uninitialised; AddFace fills every entry before BuildLinks reads them.
    m_faces = std::make_unique_for_overwrite<AdjacentFace[]>(faceCount);
    m_edgeSmaller = std::make_unique_for_overwrite<uint32_t[]>(std::size_t(faceCount) * 3);
    m_edgeLarger = std::make_unique_for_overwrite<uint32_t[]>(std::size_t(faceCount) * 3);
    m_edgeCount = faceCount * 3;
    m_added = 0;
    for (uint32_t t = 0; t < faceCount; ++t) {
        if (indices32)
            AddFace(indices32[3 * t], indices32[3 * t + 1], indices32[3 * t + 2]);
        else if (indices16)
            AddFace(indices16[3 * t], indices16[3 * t + 1], indices16[3 * t + 2]);
        else
            AddFace(0, 1, 2);
    }
    return true;
}

void FaceAdjacency::AddFace(uint32_t i0, uint32_t i1, uint32_t i2)
{
    // Also keeps a late call from writing to the key arrays after BuildLinks has freed them.
    if (m_added >= m_faceCount)
        return;
    const uint32_t t = m_added++;
    m_faces[t] = {{i0, i1, i2}, {AdjacentFace::kNoLink, AdjacentFace::kNoLink, AdjacentFace::kNoLink}};
    // The order of the three keys must match the edge numbers of FindEdge, and three per triangle
    // is what lets Edge recover the triangle as e / 3. Smaller index first gives both users of an
    // edge the same key whichever way they run.
    const std::size_t e = 3 * std::size_t(t);
    m_edgeSmaller[e] = std::min(i0, i1);
    m_edgeLarger[e] = std::max(i0, i1);
    m_edgeSmaller[e + 1] = std::min(i0, i2);
    m_edgeLarger[e + 1] = std::max(i0, i2);
    m_edgeSmaller[e + 2] = std::min(i1, i2);
    m_edgeLarger[e + 2] = std::max(i1, i2);
}

bool FaceAdjacency::LinkFaces(uint32_t a, uint32_t b, uint32_t v, uint32_t w)
{
    const uint8_t edgeA = m_faces[a].FindEdge(v, w);
    const uint8_t edgeB = m_faces[b].FindEdge(v, w);
    if (edgeA == AdjacentFace::kNoEdge || edgeB == AdjacentFace::kNoEdge)
        return false;
    // Neighbour 5 sharing its edge 2 is stored as 0x80000005. Edge numbers stop at 2, so the top
    // bits are never both set and no link equals kNoLink.
    m_faces[a].links[edgeA] = b | (uint32_t(edgeB) << 30);
    m_faces[b].links[edgeB] = a | (uint32_t(edgeA) << 30);
    return true;
}

bool FaceAdjacency::CloseEdge(const AdjacencyEdge& edge, const uint32_t* triangles, int count,
                              bool matchWinding)
{
    if (count != 2)
        return true;
    const AdjacentFace& a = m_faces[triangles[0]];
    const AdjacentFace& b = m_faces[triangles[1]];
    if (matchWinding) {
        const bool opposite =
            (a.RunsFrom(edge.smaller, edge.larger) && b.RunsFrom(edge.larger, edge.smaller)) ||
            (a.RunsFrom(edge.larger, edge.smaller) && b.RunsFrom(edge.smaller, edge.larger));
        // Leaving the pair unlinked is not a failure, so the build goes on.
        if (!opposite)
            return true;
    }
    return LinkFaces(triangles[0], triangles[1], edge.smaller, edge.larger);
}

bool FaceAdjacency::BuildLinks(bool matchWinding)
{
    if (m_edgeCount == 0 || m_added != m_faceCount)
        return false;
    // Ranked by triangle number, then by smaller index, then by larger index, each sort starting from the
    // order of the one before, so that the last key is the primary one: equal edges end up side by side, in
    // triangle order. The edges are stored in triangle order, so the first of the three sorts would find
    // its keys in order and change nothing: the ranks start there.
    RadixIndexSorter sorter;
    const uint32_t* ranks = sorter.Sort(m_edgeSmaller.get(), m_edgeCount, true)
                                .Sort(m_edgeLarger.get(), m_edgeCount, true)
                                .GetRanks();

    // Walks the runs of equal keys. Triangles (0, 1, 2) and (2, 1, 3) both give the key (1, 2): it
    // is edge 2 of the first and edge 0 of the second, so links[2] of triangle 0 becomes 1 and
    // links[0] of triangle 1 becomes 0x80000000.
    AdjacencyEdge current = Edge(ranks[0]);
    uint32_t seen[2] = {current.triangle, 0};
    int seenCount = 1;
    for (uint32_t i = 1; i < m_edgeCount; ++i) {
        const AdjacencyEdge edge = Edge(ranks[i]);
        if (edge.smaller == current.smaller && edge.larger == current.larger) {
            if (seenCount == 2)
                return false; // a third triangle on one edge
            seen[seenCount++] = edge.triangle;
            continue;
        }
        if (!CloseEdge(current, seen, seenCount, matchWinding))
            return false;
        current = edge;
        seen[0] = edge.triangle;
        seenCount = 1;
    }
    // A run is closed when a different key follows, so the last one has to be closed here.
    if (!CloseEdge(current, seen, seenCount, matchWinding))
        return false;
    m_edgeSmaller.reset();
    m_edgeLarger.reset();
    m_edgeCount = 0;
    return true;
}
