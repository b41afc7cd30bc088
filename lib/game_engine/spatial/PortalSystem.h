// A mesh system's portal system, as the mesh systems that own one reach it: its chunk, the classification
// of triangles being added, and the mesh items placed in it.
#pragma once

#include "game_engine/core/MyMemKind.h"
#include "game_engine/core/Vector3d.h"
#include "utils/InternedName.h"

#include <cstdint>
#include <string>

struct AABB;
class ChunkReader;
class GeometryCallback;
class LeafNode;
struct RaytraceTask;
class ChunkWriter;
class MeshSystem;
class PortalSystemState;
struct Matrix;
class UberMeshReader;
class UberMeshWriter;
struct MeshItemDescription;

// Portal systems are made through the registered maker; without one a mesh system has none.
class PortalSystem {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Portalsystem;

    virtual ~PortalSystem() = default;

    // Reads the "portal_system" chunk of a mesh file, copying it to the uber writer when one is given.
    virtual bool Read(ChunkReader& reader, MeshSystem& system, UberMeshWriter* writer) = 0;
    // Writes the "portal_system" chunk.
    virtual void Save(ChunkWriter& writer, MeshSystem& system) = 0;
    // Reads the system's record from the uber mesh file.
    virtual bool Load(UberMeshReader& reader, MeshSystem& system) = 0;
    // Whether a triangle being added under a mesh name is kept, and the mesh (region) name and portal-space
    // code it belongs to.
    virtual bool ClassifyTriangle(InternedName meshName, const Vector3d corners[3], InternedName& regionName,
                                  int32_t& space) = 0;
    // Adds a mesh item from its description.
    virtual void AddMeshItem(const MeshItemDescription& description) = 0;
    // Draws the regions seen through the portals from the view point, for one placement's state.
    virtual void Render(const Vector3d& viewPoint, const Matrix& transform, const Matrix& secondTransform,
                        int32_t pass, PortalSystemState& state) = 0;
    // Draws the whole system.
    virtual void RenderWhole(const Matrix& transform, void* drawState) = 0;

    // The mesh items placed in it answer after the mesh system's own tree; a system without items answers
    // nothing.
    virtual bool HasMeshItems() const { return false; }
    // What of the items lies in the box (the mesh system's frame) to the receiver, while it has room.
    virtual void QueryMeshItems(const AABB& localBox, GeometryCallback& receiver, const Matrix& localToWorld,
                                PortalSystemState& state)
    {
        (void)localBox, (void)receiver, (void)localToWorld, (void)state;
    }
    // Tests the items against the segment (the mesh system's frame); a nearer hit is recorded in the task.
    virtual void RayTestMeshItems(RaytraceTask& task, const Vector3d& localStart, const Vector3d& localEnd,
                                  const Matrix& localToWorld, PortalSystemState& state)
    {
        (void)task, (void)localStart, (void)localEnd, (void)localToWorld, (void)state;
    }
    // Appends its lines to the mesh system's report.
    virtual void Report(std::string& text) const { (void)text; }

    // What a placement's state block is made for: one state per mesh item and regions + 1 region states.
    virtual int32_t GetMeshItemCount() const { return 0; }
    virtual int32_t GetRegionCount() const { return 0; }
    // Binds a new block's states for the leaf: each item state to its item, the region states to the system
    // and its regions with ids from the leaf's number.
    virtual void InitStates(PortalSystemState& state, LeafNode& leaf) { (void)state, (void)leaf; }

    class Maker {
    public:
        virtual ~Maker() = default;
        // An empty portal system.
        virtual PortalSystem* Create() = 0;
        // One built from the level-of-detail meshes of the system.
        virtual PortalSystem* Build(MeshSystem& system) = 0;
        virtual void Destroy(PortalSystem* portalSystem) = 0;
    };
    // The registered maker, or null.
    static Maker* GetMaker() { return s_maker; }
    // Registers a maker (null removes it); returns the previous one.
    static Maker* InstallMaker(Maker* maker)
    {
        Maker* previous = s_maker;
        s_maker = maker;
        return previous;
    }

private:
    static inline Maker* s_maker = nullptr;
};
