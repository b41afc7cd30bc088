// The mesh BSP: a tree of axis-aligned boxes over the triangles of one mesh system, built and written into
// its mesh file, read back from it or from the uber mesh file, and walked by box, segment and vertical
// queries.
#pragma once

#include "game_engine/core/Matrix.h"
#include "game_engine/core/MyMemKind.h"
#include "game_engine/core/Vector3d.h"
#include "game_engine/mesh/AABB.h"
#include "game_engine/spatial/GeometryCallback.h"
#include "game_engine/spatial/MeshAABBNode.h"
#include "utils/InternedName.h"

#include <cstdint>
#include <vector>

class ChunkReader;
class ChunkWriter;
class MeshRecordReader;
class MeshSystemView;
class UberMeshReader;
class UberMeshWriter;
struct MeshFace;
struct RaytraceCollider;
struct RaytraceTask;

// The sizes the mesh system's report prints.
struct MeshBspSizes {
    int32_t faceCount = 0;
    int32_t faceBytes = 0;  // ten bytes a face
    int32_t totalBytes = 0; // the faces and 48 bytes a node
    int32_t nodeCount = 0;  // nodes other than the root
};

// The tree keeps ten-byte references to the mesh system's triangles; queries resolve them into the shared
// ring of faces (MeshFaceCache) as they reach them, and each query tests a face once however many leaves
// list it. A tree is either the pointer tree (built, or read from a ".msh" chunk) or the compact tree read
// in place from the uber mesh file; both answer every query alike.
//
// Queries take two optional transforms: the model transform, and the animated instance's own transform,
// applied before it.
class MeshSystemAABB : public GeometryCallback {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Meshsystemaabb;
    // The deepest tree that is built or read: the queries recurse this far at most.
    static constexpr int32_t kMaxDepth = 64;

    // Shared by all builds: a node stays a leaf below minFaces faces, at maxDepth, or when its longest
    // extent is under minExtent.
    struct BuildLimits {
        int32_t minFaces = 30;
        int32_t maxDepth = 20;
        float minExtent = 2.0f;
    };
    // maxDepth is kept within 0..kMaxDepth.
    static void SetBuildLimits(int32_t minFaces, int32_t maxDepth, float minExtent);
    static BuildLimits GetBuildLimits();

    explicit MeshSystemAABB(MeshSystemView& meshSystem);
    // Empties the whole face ring (every tree resolves its faces again) and frees the tree.
    ~MeshSystemAABB() override;
    MeshSystemAABB(const MeshSystemAABB&) = delete;
    MeshSystemAABB& operator=(const MeshSystemAABB&) = delete;

    // Builds the tree over the mesh system's triangles and writes the chunk "mesh_bsp" to the open writer.
    void Build(ChunkWriter& writer);
    // Reads the chunk "mesh_bsp" (version 1.0, the mesh system's name in any letter case) and moves every box
    // by minus the offsets in x and y; with an uber writer, copies it there in the uber form. False, with no
    // tree, when the chunk is missing, old or of another mesh system, or damaged (logged).
    bool Load(ChunkReader& reader, UberMeshWriter* uberWriter, float xOffset, float yOffset);
    // Reads the uber form in place. False, with no tree, when it is damaged (logged).
    bool LoadFromUber(UberMeshReader& reader);

    bool HasTree() const { return m_root || m_compactRoot; }
    bool IsCompact() const { return m_compactRoot != nullptr; }

    // Collects one face while the tree is built.
    void OnIndexedTriangle(uint16_t meshId, uint16_t sectionIndex, uint16_t i0, uint16_t i1,
                           uint16_t i2) override;

    // Hands every face whose bounds overlap the box to the receiver in the form of the gather flags
    // (MeshGatherFlags); nothing when the receiver is full, and it stops once it is.
    void BoxQuery(const AABB& box, GeometryCallback& receiver, const Matrix* transform,
                  const Matrix* instanceTransform, int32_t flags);
    // Tests every face near the segment (both ends in the mesh system's space); the task keeps the nearest
    // hit, in world space.
    void SegmentQuery(RaytraceTask& task, const Vector3d& start, const Vector3d& end, const Matrix* transform,
                      const Matrix* instanceTransform, const RaytraceCollider* collider);
    // The corners of the first face found whose projection on the xy plane holds (x, y); not the nearest.
    bool VerticalQuery(float x, float y, Vector3d corners[3]);
    // Every face as a debug wire triangle.
    void Render(const Matrix* transform, uint32_t colour, float value);
    // Writes the chunk "mesh_bsp" from the pointer tree; false, writing nothing, without one.
    bool WriteChunk(ChunkWriter& writer) const;
    MeshBspSizes ReportSizes() const;

    MeshSystemView* GetMeshSystem() const { return m_meshSystem; }
    int32_t GetFaceCount() const { return m_faceCount; }
    MeshFaceRef GetFaceRef(int32_t faceIndex) const;
    // The face resolved into the ring; null when its reference names no section or vertex of the mesh
    // system (logged once per tree).
    MeshFace* GetFace(int32_t faceIndex);
    // The ring took the face's record for another face.
    void ForgetFace(int32_t faceIndex);
    // The pointer tree's root (null for a compact tree) and the count of nodes other than the root.
    const MeshAABBNode* GetRoot() const { return m_root; }
    int32_t GetNodeCount() const { return m_nodeCount; }

private:
    struct ChunkTreeRead;

    void Clear();
    void Subdivide(MeshAABBNode& node, int32_t depth);
    bool ReadChunkNode(ChunkTreeRead& read, MeshAABBNode& node, int32_t compactIndex, int32_t depth);
    bool ValidateCompactTree(int32_t leafCount) const;
    void Refuse(const char* source, const char* reason);

    MeshSystemView* m_meshSystem;
    InternedName m_name;
    MeshAABBNode* m_root = nullptr;
    const uint8_t* m_compactRoot = nullptr; // uber form, in place
    int32_t m_faceCount = 0;
    MeshFaceRef* m_faces = nullptr;       // built or read from a chunk
    const uint8_t* m_uberFaces = nullptr; // viewed in the uber data
    MeshFace** m_slots = nullptr;         // per face, its record in the ring or null
    std::vector<MeshFaceRef> m_collected; // faces walked while building
    int32_t m_nodeCount = 0;
    MeshAABBNode* m_nodeArray = nullptr;
    const uint8_t* m_compactNodes = nullptr; // uber form, in place
    const uint8_t* m_leafFaces = nullptr;    // uber form, in place
    bool m_reportedBadFace = false;
};
