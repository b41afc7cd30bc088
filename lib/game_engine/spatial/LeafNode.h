// A quadtree leaf: one placed instance of a mesh system, with its world box and matrices.
#pragma once

#include "game_engine/core/EngineHandle.h"
#include "game_engine/core/Matrix.h"
#include "game_engine/core/MyMemKind.h"
#include "game_engine/core/Vector3d.h"
#include "game_engine/mesh/AABB.h"
#include "game_engine/mesh/MeshSystemInstanceView.h"
#include "utils/InternedName.h"

#include <cstdint>

class PortalSystem;
class PortalSystemState;
struct LeafNodeExtra;

// What Engine3d::GetLeafNodeInfo reports of a leaf. Without a mesh system, the name is "null" and the mesh
// system's handle null.
struct LeafNodeInfo {
    const char* name = "null";
    int32_t id = 0;
    AABB meshBox;  // the mesh system's own box
    AABB worldBox; // the leaf's
    Vector3d position;
    Vector3d scale;
    int32_t rotation[3] = {0, 0, 0};
    const Matrix* world = nullptr;
    const Matrix* inverse = nullptr;
    EngineHandle* handle = nullptr;
    EngineHandle* meshSystemHandle = nullptr;
};

// Leaves come from the memory manager's pool and are filed by their QuadTree in every deepest node their box
// overlaps; the walk mark keeps a walk from visiting a leaf twice.
class LeafNode {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Leafnode;

    enum Flags : uint32_t {
        kHasMeshSystem = 0x01,
        kSelected = 0x02, // in the world editor
        kScaled = 0x04,   // the scale is not exactly (1, 1, 1)
    };
    // Map objects use ids below this; the world editor's objects use the editor range.
    static constexpr int32_t kMapIdLimit = 5000;
    static constexpr int32_t kFirstEditorId = 10000;
    static constexpr int32_t kEditorIdLimit = 110000;

    // A free pool record: its handle is released.
    LeafNode();
    // Finds the mesh system by name; without one the leaf keeps a zero box. Otherwise its world box holds the
    // mesh system's box corners carried by the leaf's matrix, and an instance state is made when its portal
    // system has content (a mesh system without portal system whose name begins with "map" gets none).
    LeafNode(InternedName meshSystemName, int32_t newId, const Vector3d& newPosition,
             const Vector3d& newScale, const int32_t newRotation[3]);
    // Gives its matrix record and its instance state up.
    ~LeafNode();
    LeafNode(const LeafNode&) = delete;
    LeafNode& operator=(const LeafNode&) = delete;

    EngineHandle* GetHandle() { return &handle; }
    // The leaf behind a handle of type 8; null for anything else.
    static LeafNode* FromHandle(const EngineHandle* handle);

    // The matrix record, computed afresh when the ring took the leaf's last one.
    LeafNodeExtra& GetExtra();
    const Matrix& GetWorldMatrix();
    const Matrix& GetInverseMatrix();
    // The instance as the mesh system's per-instance operations take it.
    MeshInstancePlacement GetPlacement();

    // Stores the placement and drops the matrix record. The world box and the filing stay as they were: the
    // world editor changes a placement this way without refiling.
    void SetTransform(const Vector3d& newPosition, const Vector3d& newScale, const int32_t newRotation[3]);
    void GetLeafNodeInfo(LeafNodeInfo& out);
    // The mesh system's portal system, or null.
    PortalSystem* GetPortalRegion();
    InternedName GetMeshSystemName() const { return meshSystemName; }
    bool IsEditorObject() const { return id >= kFirstEditorId && id < kEditorIdLimit; }

    int32_t walkMark = 0;
    int32_t id = 0;
    uint32_t flags = 0;
    AABB worldBox;
    MeshSystemInstanceView* meshSystem = nullptr;
    LeafNodeExtra* extra = nullptr; // null when the matrices must be computed again
    Vector3d position;
    Vector3d scale{1.0f, 1.0f, 1.0f};
    int32_t rotation[3] = {0, 0, 0}; // 16384 units to the turn
    PortalSystemState* portalState = nullptr;
    InternedName meshSystemName;
    EngineHandle handle;

private:
    void ComputeWorldBox();
};
