// Turns an indexed triangle list into triangle strips, optionally joined into one strip.
#pragma once

#include "game_engine/mesh/FaceAdjacency.h"
#include "game_engine/mesh/WriteBuffer.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

// What the caller fills before TriangleStripifier::Init. When both index lists are null every triangle is
// (0, 1, 2).
struct StripifierOptions {
    uint32_t faceCount = 0;
    const uint32_t* indices32 = nullptr;
    const uint16_t* indices16 = nullptr; // used when indices32 is null
    bool wordOutput = false;             // strips as 16-bit indices, else 32-bit
    bool oneSided = false;               // every triangle keeps its culling order
    bool leastConnectedFirst = false;    // strips start at the triangles with the fewest neighbours
    bool joinStrips = false;             // all strips joined into one
};

// Filled by TriangleStripifier::Compute; the arrays belong to the stripifier.
struct StripifierResult {
    uint32_t stripCount = 0;
    const uint32_t* stripLengths = nullptr; // indices in each strip
    const void* stripIndices = nullptr;     // uint16_t with wordOutput, else uint32_t; strip after strip
};

// Strips grow greedily: from a start triangle, three candidate strips begin at its three edges, each walked
// forward across shared edges, turned round and walked on from its other end; the longest wins (the lowest
// candidate on equal lengths). Strips start at the least connected triangles first when asked. A one-sided
// strip begins on an even position, so that reading it with alternating winding gives every triangle its
// own; joining adds repeated indices between strips (and one more where a one-sided strip needs it).
//
// Used once: construct, Init, Compute, read the result, destroy.
class TriangleStripifier {
public:
    TriangleStripifier() = default;
    TriangleStripifier(const TriangleStripifier&) = delete;
    TriangleStripifier& operator=(const TriangleStripifier&) = delete;

    // Builds the adjacency and keeps the flags. False, with no adjacency, for no triangles or a mesh in
    // which three triangles share an edge. One-sided strips only cross edges that the two triangles run
    // along in opposite directions, as consistently wound neighbours do.
    bool Init(const StripifierOptions& options);
    // Builds the strips; false when Init did not succeed.
    bool Compute(StripifierResult& result);

    // Appends the best strip from the start triangle; returns the triangles it covers.
    uint32_t BuildBestStrip(uint32_t triangle);
    // Walks from the triangle across its edge (oldest, middle), writing indices from strip[0] and triangles
    // from triangles[0] and tagging them, until a border or a tagged triangle; returns the strip length.
    uint32_t WalkStrip(uint32_t triangle, uint32_t oldest, uint32_t middle, uint32_t* strip,
                       uint32_t* triangles, uint8_t* tags) const;
    bool JoinStrips(StripifierResult& result);

private:
    struct Candidate {
        std::unique_ptr<uint32_t[]> strip;     // face count + 5 indices
        std::unique_ptr<uint32_t[]> triangles; // face count + 2 triangle numbers
        uint32_t length = 0;
        uint32_t firstLength = 0;
    };

    uint32_t IndexAt(uint32_t position) const;
    void AppendIndex(WriteBuffer& buffer, uint32_t index) const;
    // Copies a buffer's contents into typed storage of the right size.
    template <class T> static void FlattenInto(WriteBuffer& buffer, std::vector<T>& values);

    std::unique_ptr<FaceAdjacency> m_adjacency;
    std::vector<uint8_t> m_tags;
    uint32_t m_stripCount = 0;
    std::unique_ptr<WriteBuffer> m_lengthBuffer;
    std::unique_ptr<WriteBuffer> m_indexBuffer;
    std::unique_ptr<WriteBuffer> m_joinedBuffer;
    uint32_t m_joinedLength = 0;
    bool m_wordOutput = false;
    bool m_oneSided = false;
    bool m_leastConnectedFirst = false;
    bool m_joinStrips = false;

    // Working candidates and the flattened results.
    Candidate m_candidate;
    Candidate m_best;
    std::vector<uint32_t> m_lengths;
    std::vector<uint16_t> m_indices16;
    std::vector<uint32_t> m_indices32;
    std::vector<uint16_t> m_joined16;
    std::vector<uint32_t> m_joined32;
};

// Appends one joined, one-sided strip of the 16-bit triangle list to the output, or nothing when no strip
// can be made (no whole triangle, or an edge shared by three triangles). One or two trailing indices are
// ignored.
void BuildTriangleStrip(std::span<const uint16_t> indices, std::vector<uint16_t>& strip);
