// What the world quadtree asks of a mesh system it places: the mesh system of a name, its box and portal
// system, and the drawing and queries of one placed instance under the instance's matrices.
#pragma once

#include "game_engine/core/Matrix.h"
#include "game_engine/core/Vector3d.h"
#include "game_engine/mesh/AABB.h"
#include "utils/InternedName.h"

#include <cstdint>

struct EngineHandle;
class GeometryCallback;
class LeafNode;
class PortalRegion;
class PortalSystem;
class PortalSystemState;
struct RaytraceTask;

// One placed instance as the per-instance operations see it.
struct MeshInstancePlacement {
    const Matrix* world = nullptr;   // the mesh system's space to world space
    const Matrix* inverse = nullptr; // world space to the mesh system's space
    Vector3d scale{1.0f, 1.0f, 1.0f};
    float inverseLargestScale = 1.0f; // 1 / the largest scale component
    PortalSystemState* portalState = nullptr;
    int32_t id = 0; // the leaf's id
    LeafNode* leaf = nullptr;
};

// Implemented by the mesh system; the mesh factory installs the directory that finds them by name.
class MeshSystemInstanceView {
public:
    virtual ~MeshSystemInstanceView() = default;

    virtual InternedName GetName() const = 0;
    virtual EngineHandle* GetHandle() = 0;
    // The box of the mesh system in its own space.
    virtual AABB GetBounds() const = 0;
    // Its portal system, or null.
    virtual PortalSystem* GetPortalSystem() = 0;
    // The per-instance state of a new instance (the leaf being made): when the mesh system has a portal
    // system with content (made first for one that has none when mayMakePortalSystem), a new state; null
    // otherwise.
    virtual PortalSystemState* CreateInstanceState(bool mayMakePortalSystem, LeafNode& leaf) = 0;
    virtual void ReleaseInstanceState(PortalSystemState* state) = 0;
    // The region of its portal system holding a point of the mesh system's own space, with the region's
    // space code; null without portal system or when no region holds the point.
    virtual PortalRegion* LocatePortalRegion(const Vector3d& localPoint, int32_t& spaceCode) = 0;

    // Draws the instance (through its portal state when it has one).
    virtual void RenderInstance(const MeshInstancePlacement& instance) = 0;
    // The world editor's marker on a selected instance.
    virtual void RenderSelectionMarker(const MeshInstancePlacement& instance) = 0;
    // Hands what of the instance lies in the world-space box to the receiver, in the form the gather flags
    // ask for, each primitive counted against the receiver's limit.
    virtual void QueryBox(const AABB& box, GeometryCallback& receiver, int32_t gatherFlags,
                          const MeshInstancePlacement& instance) = 0;
    // Tests the task's segment (start to end, world space) against the instance; a nearer hit is recorded in
    // the task, adding one to its hit count.
    virtual void QuerySegment(RaytraceTask& task, const MeshInstancePlacement& instance) = 0;
    // The corners of the triangle under a point, both in the mesh system's own space; false when none.
    virtual bool QueryVertical(const Vector3d& localPoint, Vector3d corners[3]) = 0;

    // Finds the mesh systems by name.
    class Directory {
    public:
        virtual ~Directory() = default;
        virtual MeshSystemInstanceView* FindMeshSystem(InternedName name) = 0;
    };
    // The mesh system of that name through the installed directory, else through the mesh factory; null when
    // there is none.
    static MeshSystemInstanceView* Find(InternedName name)
    {
        Directory* directory = s_directory ? s_directory : FactoryDirectory();
        return directory->FindMeshSystem(name);
    }
    // Installs a directory (null removes it); returns the previous one.
    static Directory* InstallDirectory(Directory* directory)
    {
        Directory* previous = s_directory;
        s_directory = directory;
        return previous;
    }

private:
    // The mesh factory's registered systems (loaded on first request).
    static Directory* FactoryDirectory();

    static inline Directory* s_directory = nullptr;
};
