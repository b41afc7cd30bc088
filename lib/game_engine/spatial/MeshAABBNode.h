// The records of the mesh BSP: triangle references, the nodes of the tree and their compact stored form.
#pragma once

#include "game_engine/core/MyMemKind.h"
#include "game_engine/mesh/AABB.h"

#include <cstdint>
#include <vector>

// One triangle of a mesh system, referenced rather than copied: ten bytes.
struct MeshFaceRef {
    static constexpr MyMemKind kMyMemKind = MyMemKind::Meshface;
    static constexpr int32_t kStoredSize = 10;

    uint16_t meshId = 0;
    uint16_t sectionIndex = 0;
    uint16_t vertices[3] = {0, 0, 0}; // indices into the section's vertex pool

    void Encode(uint8_t out[kStoredSize]) const;
    static MeshFaceRef Decode(const uint8_t* in);
};

// A node of the tree as it is built or read from a mesh file.
struct MeshAABBNode {
    static constexpr MyMemKind kMyMemKind = MyMemKind::Meshaabb;

    enum Flags : uint8_t {
        kLeaf = 0x01,
        kSplitX = 0x02,
        kSplitY = 0x04,
        kSplitZ = 0x08,
        kHasFirst = 0x10,     // set only in the stored form
        kHasSecond = 0x20,    // set only in the stored form
        kInNodeArray = 0x40,  // one of the nodes read into the tree's node array
        kOwnsChildren = 0x80, // built: releasing the node releases its children
    };

    MeshAABBNode() = default;
    // Frees the face list and, for a built node that owns them, its children.
    ~MeshAABBNode();
    MeshAABBNode(const MeshAABBNode&) = delete;
    MeshAABBNode& operator=(const MeshAABBNode&) = delete;

    uint8_t flags = 0;
    AABB bounds;
    std::vector<int32_t> faces;     // face numbers; leaves only
    MeshAABBNode* first = nullptr;  // on the low side of the split
    MeshAABBNode* second = nullptr; // on the high side
};

// The compact node of the uber mesh file: 40 bytes at fixed offsets (flags 0, leaf face count 2, bounds 4,
// first leaf entry 28, first child 32, second child 36). Children are compact node indices plus 1, 0 for
// none.
struct MeshUberAABBNode {
    static constexpr MyMemKind kMyMemKind = MyMemKind::Meshuberaabb;
    static constexpr int32_t kStoredSize = 40;

    uint8_t flags = 0;
    uint16_t leafFaceCount = 0;
    AABB bounds;
    int32_t firstEntry = 0;
    int32_t firstChild = 0;
    int32_t secondChild = 0;

    void Encode(uint8_t out[kStoredSize]) const;
    static MeshUberAABBNode Decode(const uint8_t* in);
};
