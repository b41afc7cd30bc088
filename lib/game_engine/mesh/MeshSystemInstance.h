// A mesh system as the world quadtree places it: the per-instance drawing, queries and portal states of one
// real mesh system, and the directory that finds them through the mesh factory.
#pragma once

#include "game_engine/mesh/MeshSystemInstanceView.h"

class MeshSystem;

// Owned by its mesh system and made on first need; the world's leaves keep a pointer to it for as long as the
// mesh system lives.
class MeshSystemInstance final : public MeshSystemInstanceView {
public:
    explicit MeshSystemInstance(MeshSystem& system) : m_system(system) {}

    InternedName GetName() const override;
    EngineHandle* GetHandle() override;
    AABB GetBounds() const override;
    PortalSystem* GetPortalSystem() override;
    // Makes the level-of-detail portal system for a mesh system without one when allowed; a state for the
    // leaf only when the portal system has content.
    PortalSystemState* CreateInstanceState(bool mayMakePortalSystem, LeafNode& leaf) override;
    void ReleaseInstanceState(PortalSystemState* state) override;
    PortalRegion* LocatePortalRegion(const Vector3d& localPoint, int32_t& spaceCode) override;

    void RenderInstance(const MeshInstancePlacement& instance) override;
    // The triangle tree as debug lines at the instance.
    void RenderSelectionMarker(const MeshInstancePlacement& instance) override;
    void QueryBox(const AABB& box, GeometryCallback& receiver, int32_t gatherFlags,
                  const MeshInstancePlacement& instance) override;
    void QuerySegment(RaytraceTask& task, const MeshInstancePlacement& instance) override;
    bool QueryVertical(const Vector3d& localPoint, Vector3d corners[3]) override;

private:
    MeshSystem& m_system;
};
