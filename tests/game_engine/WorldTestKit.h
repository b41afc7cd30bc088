// Shared pieces of the world-structure tests: mesh systems placed by name, whose triangles are queried
// through a real mesh BSP, the directory that finds them, and a receiver that keeps what it is handed.
#pragma once

#include "SyntheticMeshSystem.h"
#include "game_engine/core/EngineHandle.h"
#include "game_engine/mesh/MeshState.h"
#include "game_engine/mesh/MeshSystemInstanceView.h"
#include "game_engine/mesh/PortalSystemState.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/spatial/GeometryCallback.h"
#include "game_engine/spatial/MeshSystemAABB.h"
#include "game_engine/spatial/RaytraceTask.h"
#include "utils/ChunkWriter.h"

#include <array>
#include <map>
#include <memory>
#include <vector>

namespace worldtest {

// A mesh system as the quadtree places it, standing in for the real one: its triangles live in a synthetic
// mesh system and the per-instance queries run on a mesh BSP built over them, in the mesh system's space.
class PlacedMeshSystem final : public MeshSystemInstanceView {
public:
    explicit PlacedMeshSystem(const char* name) : mesh(name), tree(mesh), m_name(name), m_handle{this, 1} {}
    ~PlacedMeshSystem() override = default;

    void AddTriangle(const Vector3d& a, const Vector3d& b, const Vector3d& c)
    {
        mesh.AddTriangle(0, 0, a, b, c);
    }
    // The square from (x0, y0) to (x1, y1) at height z, as two counter-clockwise triangles.
    void AddSquare(float x0, float y0, float x1, float y1, float z)
    {
        AddTriangle({x0, y0, z}, {x1, y0, z}, {x1, y1, z});
        AddTriangle({x0, y0, z}, {x1, y1, z}, {x0, y1, z});
    }
    // Builds the mesh BSP over the triangles added so far.
    void Build()
    {
        ChunkWriter unopened; // the tree is built; nothing is written
        tree.Build(unopened);
    }

    InternedName GetName() const override { return m_name; }
    EngineHandle* GetHandle() override { return &m_handle; }
    AABB GetBounds() const override { return mesh.GetBounds(); }
    PortalSystem* GetPortalSystem() override { return portalSystem; }
    PortalSystemState* CreateInstanceState(bool mayMakePortalSystem, LeafNode&) override
    {
        stateRequests.push_back(mayMakePortalSystem);
        if (stateEntries == 0)
            return nullptr;
        // Item states numbered by instance (hundreds) and entry.
        auto state = std::make_unique<PortalSystemState>();
        state->AllocateStates(stateEntries, 0);
        for (int32_t i = 0; i < state->itemStateCount; ++i)
            state->itemStates[i].SetMeshStateGuid(static_cast<int32_t>(m_states.size()) * 100 + i);
        m_states.push_back(std::move(state));
        return m_states.back().get();
    }
    void ReleaseInstanceState(PortalSystemState* state) override
    {
        ++statesReleased;
        (void)state;
    }
    PortalRegion* LocatePortalRegion(const Vector3d& localPoint, int32_t& spaceCode) override
    {
        for (const Region& region : regions)
            if (localPoint.x >= region.box.minimum.x && localPoint.x <= region.box.maximum.x &&
                localPoint.y >= region.box.minimum.y && localPoint.y <= region.box.maximum.y &&
                localPoint.z >= region.box.minimum.z && localPoint.z <= region.box.maximum.z) {
                spaceCode = region.spaceCode;
                return region.region;
            }
        return nullptr;
    }

    // Drawing sets the instance's world transform on the renderer, which passes it to its device.
    void RenderInstance(const MeshInstancePlacement& instance) override
    {
        drawn.push_back(instance.id);
        if (RenderCore* renderer = RenderCore::Get())
            renderer->SetWorldTransform(instance.world);
    }
    void RenderSelectionMarker(const MeshInstancePlacement& instance) override
    {
        markers.push_back(instance.id);
    }

    void QueryBox(const AABB& box, GeometryCallback& receiver, int32_t gatherFlags,
                  const MeshInstancePlacement& instance) override
    {
        AABB local;
        local.SetEmpty();
        for (int corner = 0; corner < 8; ++corner) {
            const Vector3d p{corner & 1 ? box.maximum.x : box.minimum.x,
                             corner & 2 ? box.maximum.y : box.minimum.y,
                             corner & 4 ? box.maximum.z : box.minimum.z};
            Vector3d moved;
            instance.inverse->TransformPoint(p, moved);
            local.Grow(moved);
        }
        tree.BoxQuery(local, receiver, instance.world, nullptr, gatherFlags);
    }
    void QuerySegment(RaytraceTask& task, const MeshInstancePlacement& instance) override
    {
        Vector3d start, end;
        instance.inverse->TransformPoint(task.start, start);
        instance.inverse->TransformPoint(task.end, end);
        tree.SegmentQuery(task, start, end, instance.world, nullptr, nullptr);
    }
    bool QueryVertical(const Vector3d& localPoint, Vector3d corners[3]) override
    {
        return tree.VerticalQuery(localPoint.x, localPoint.y, corners);
    }

    struct Region {
        AABB box; // in the mesh system's space
        int32_t spaceCode;
        PortalRegion* region;
    };

    testmesh::SyntheticMeshSystem mesh;
    MeshSystemAABB tree;
    PortalSystem* portalSystem = nullptr;
    std::vector<Region> regions;
    int32_t stateEntries = 0; // with entries, every new instance gets a state holding that many
    std::vector<bool> stateRequests;
    int32_t statesReleased = 0;
    std::vector<int32_t> drawn;
    std::vector<int32_t> markers;

private:
    InternedName m_name;
    EngineHandle m_handle;
    std::vector<std::unique_ptr<PortalSystemState>> m_states;
};

// Finds the placed mesh systems it holds by name, installed while it lives.
class MeshDirectory final : public MeshSystemInstanceView::Directory {
public:
    MeshDirectory() : m_previous(MeshSystemInstanceView::InstallDirectory(this)) {}
    ~MeshDirectory() override { MeshSystemInstanceView::InstallDirectory(m_previous); }

    PlacedMeshSystem& Add(const char* name)
    {
        auto& slot = m_systems[InternedName(name)];
        slot = std::make_unique<PlacedMeshSystem>(name);
        return *slot;
    }
    // A mesh system of one square from (0, 0) to (size, size) at height 0.
    PlacedMeshSystem& AddTile(const char* name, float size = 10.0f)
    {
        PlacedMeshSystem& system = Add(name);
        system.AddSquare(0.0f, 0.0f, size, size, 0.0f);
        system.Build();
        return system;
    }
    MeshSystemInstanceView* FindMeshSystem(InternedName name) override
    {
        const auto found = m_systems.find(name);
        return found == m_systems.end() ? nullptr : found->second.get();
    }

private:
    MeshSystemInstanceView::Directory* m_previous;
    std::map<InternedName, std::unique_ptr<PlacedMeshSystem>> m_systems;
};

// Keeps every world-space triangle handed over, with its material handle, and counts it against the limit.
class TriangleCollector : public GeometryCallback {
public:
    struct Triangle {
        EngineHandle* material;
        std::array<Vector3d, 3> corners;
    };
    void OnTriangle(EngineHandle* material, const Vector3d& a, const Vector3d& b, const Vector3d& c) override
    {
        triangles.push_back({material, {a, b, c}});
        ++offeredCount;
    }
    std::vector<Triangle> triangles;
};

constexpr int32_t kNoRotation[3] = {0, 0, 0};
const Vector3d kUnitScale{1.0f, 1.0f, 1.0f};

} // namespace worldtest
