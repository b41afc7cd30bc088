// A mesh system for the collision-zone and simple-physics tests: placed in the objects quadtree, it hands
// every box query a scripted list of world-space triangles and a sphere, a cylinder and a box.
#pragma once

#include "game_engine/core/Matrix.h"
#include "game_engine/mesh/AABB.h"
#include "game_engine/mesh/MeshSystemInstanceView.h"
#include "game_engine/render/Material.h"
#include "game_engine/spatial/GeometryCallback.h"
#include "utils/InternedName.h"

#include <vector>

namespace scriptedworld {

struct Offered {
    Material* material;
    Vector3d a, b, c;
};

// A mesh system placed in the objects quadtree that hands every box query its scripted triangles (in world
// space, whatever the box) and primitives, stopping once the receiver is full as a real walk does.
class ScriptedMeshSystem final : public MeshSystemInstanceView, public MeshSystemInstanceView::Directory {
public:
    ScriptedMeshSystem() : m_handle{this, 1} { m_previous = InstallDirectory(this); }
    ~ScriptedMeshSystem() override { InstallDirectory(m_previous); }

    MeshSystemInstanceView* FindMeshSystem(InternedName) override { return this; }
    InternedName GetName() const override { return InternedName("scripted"); }
    EngineHandle* GetHandle() override { return &m_handle; }
    AABB GetBounds() const override
    {
        AABB box;
        box.minimum.Set(-50.0f, -50.0f, -50.0f);
        box.maximum.Set(50.0f, 50.0f, 50.0f);
        return box;
    }
    PortalSystem* GetPortalSystem() override { return nullptr; }
    PortalSystemState* CreateInstanceState(bool, LeafNode&) override { return nullptr; }
    void ReleaseInstanceState(PortalSystemState*) override {}
    PortalRegion* LocatePortalRegion(const Vector3d&, int32_t&) override { return nullptr; }
    void RenderInstance(const MeshInstancePlacement&) override {}
    void RenderSelectionMarker(const MeshInstancePlacement&) override {}
    void QuerySegment(RaytraceTask&, const MeshInstancePlacement&) override {}
    bool QueryVertical(const Vector3d&, Vector3d[3]) override { return false; }
    void QueryBox(const AABB&, GeometryCallback& receiver, int32_t gatherFlags,
                  const MeshInstancePlacement&) override
    {
        lastFlags = gatherFlags;
        for (const Offered& t : triangles) {
            if (receiver.IsFull())
                return;
            receiver.OnTriangle(t.material ? t.material->GetHandle() : nullptr, t.a, t.b, t.c);
        }
        if (withPrimitives) {
            receiver.OnSphere({1, 2, 3}, 2.0f, 11, 12);
            receiver.OnCylinder({4, 5, 6}, 3.0f, 1.5f, 21, 22);
            Matrix identity;
            identity.SetIdentity();
            receiver.OnBox(identity, {-1, -1, -1}, {1, 1, 1}, 31, 32);
        }
    }

    // A flat upward-facing triangle of side 1.5 at (x, y, z).
    void AddFloor(float x, float y, float z, Material* material = nullptr)
    {
        triangles.push_back({material, {x, y, z}, {x + 1.5f, y, z}, {x, y + 1.5f, z}});
    }

    std::vector<Offered> triangles;
    int32_t lastFlags = 0;
    bool withPrimitives = true;

private:
    EngineHandle m_handle;
    MeshSystemInstanceView::Directory* m_previous;
};

} // namespace scriptedworld
