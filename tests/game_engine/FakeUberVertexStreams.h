// An uber mesh's vertex streams held in plain tables, for vertex pools to write into and decode from.
#pragma once

#include "game_engine/mesh/UberMeshReader.h"
#include "game_engine/mesh/UberMeshWriter.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace uberfakes {

// Positions and texture pairs are stored once per write (no sharing), normals and bone words in side tables
// whose indices go to the attribute stream, so that decoding gives back exactly what was written. The
// scratch-stream operations keep the integers written and read them back in order.
class FakeUberVertexStreams final : public UberMeshWriter, public UberMeshReader {
public:
    void WriteInt(int32_t value) override { ints.push_back(value); }
    // Reports the full count as written but keeps none of the bytes; ReadBytes accordingly fails.
    int32_t WriteBytes(const void*, int32_t count) override { return count; }
    void WriteString(const char*) override {}
    // Past the last integer it returns 0 and leaves the cursor where it is.
    int32_t ReadInt() override { return intCursor < ints.size() ? ints[intCursor++] : 0; }
    bool ReadBytes(void*, int32_t) override { return false; }
    const char* ReadString() override { return nullptr; }

    void WritePosition(float x, float y, float z) override
    {
        // The index is taken before the position is added, so it names the slot about to be
        // filled; the other way round it would be one too high.
        positionIndices.push_back(int32_t(positions.size()));
        positions.push_back({x, y, z});
    }
    void WriteNormal(float x, float y, float z) override
    {
        attributes.push_back(uint32_t(normals.size()));
        normals.push_back({x, y, z});
    }
    void WriteTexel(float u, float v) override
    {
        attributes.push_back(uint32_t(texels.size()));
        texels.push_back({u, v});
    }
    // Plain words share the attribute stream with the side-table indices and carry no mark of
    // their kind. Reads must therefore come in the order of the writes.
    void WriteWord(uint32_t word) override { attributes.push_back(word); }
    void WriteBoneWeight(uint8_t first, uint8_t second, float weight) override
    {
        attributes.push_back(uint32_t(bones.size()));
        bones.push_back({first, second, weight});
    }

    int32_t GetPositionCursor() const override { return positionCursor; }
    int32_t GetAttributeCursor() const override { return attributeCursor; }
    // The cursors are stored unchecked; a bad one shows up as a failed read later.
    void SetVertexCursors(int32_t position, int32_t attribute) override
    {
        positionCursor = position;
        attributeCursor = attribute;
    }
    // The cursor moves on even when the lookup fails, unlike the attribute cursor, which stays put
    // at the end of its stream.
    bool NextPosition(float& x, float& y, float& z) override { return PositionAt(positionCursor++, x, y, z); }
    bool NextNormal(float& x, float& y, float& z) override
    {
        uint32_t word = 0;
        // A word too large for the table is still consumed, but the outputs are left as they were.
        if (!NextWord(word) || word >= normals.size())
            return false;
        x = normals[word][0], y = normals[word][1], z = normals[word][2];
        return true;
    }
    bool NextTexel(float& u, float& v) override
    {
        uint32_t word = 0;
        if (!NextWord(word) || word >= texels.size())
            return false;
        u = texels[word][0], v = texels[word][1];
        return true;
    }
    bool NextWord(uint32_t& word) override
    {
        if (attributeCursor < 0 || size_t(attributeCursor) >= attributes.size())
            return false;
        word = attributes[size_t(attributeCursor++)];
        return true;
    }
    bool NextBoneWeight(uint8_t& first, uint8_t& second, float& weight) override
    {
        uint32_t word = 0;
        if (!NextWord(word) || word >= bones.size())
            return false;
        first = bones[word].first, second = bones[word].second, weight = bones[word].weight;
        return true;
    }
    bool PositionAt(int32_t index, float& x, float& y, float& z) override
    {
        // Counted before the range check, so failed lookups and those made through NextPosition
        // are included.
        ++positionLookups;
        if (index < 0 || size_t(index) >= positionIndices.size())
            return false;
        // The index counts positions in the order written and leads to the table through
        // positionIndices; the position cursor is neither read nor moved.
        const auto& p = positions[size_t(positionIndices[size_t(index)])];
        x = p[0], y = p[1], z = p[2];
        return true;
    }

    struct Bone {
        uint8_t first, second;
        float weight;
    };
    std::vector<int32_t> ints;
    size_t intCursor = 0;
    std::vector<std::array<float, 3>> positions;
    std::vector<int32_t> positionIndices;
    // One stream for normals, texture pairs, bone weights and plain words. A first normal, a first
    // texture pair and the word 7 leave 0, 0, 7 here, the zeros being indices into two different
    // tables.
    std::vector<uint32_t> attributes;
    std::vector<std::array<float, 3>> normals;
    std::vector<std::array<float, 2>> texels;
    std::vector<Bone> bones;
    int32_t positionCursor = 0;
    int32_t attributeCursor = 0;
    int positionLookups = 0;
};

} // namespace uberfakes
