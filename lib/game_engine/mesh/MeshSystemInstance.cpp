// A real mesh system placed in the world: drawing and queries under a leaf's matrices, its portal states, and
// the directory that finds mesh systems through the mesh factory.
#include "game_engine/mesh/MeshSystemInstance.h"

#include "game_engine/core/MyMem.h"
#include "game_engine/mesh/MeshFactory.h"
#include "game_engine/mesh/MeshSystem.h"
#include "game_engine/mesh/PortalSystemState.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/spatial/MeshSystemAABB.h"
#include "game_engine/spatial/PortalSystem.h"

namespace {

// Resolves names through the global MeshFactory at the time of each call and keeps no state of its
// own, so it works whether the factory is created before or after it. Without a factory, or when
// the factory has no system for the name, the caller gets null.
class MeshFactoryDirectory final : public MeshSystemInstanceView::Directory {
public:
    MeshSystemInstanceView* FindMeshSystem(InternedName name) override
    {
        MeshFactory* factory = MeshFactory::Get();
        if (!factory)
            return nullptr;
        bool newlyLoaded = false;
        MeshSystem* system = factory->GetMeshSystem(name, newlyLoaded);
        // The view belongs to the mesh system, so callers must not delete it. Whether the system
        // was newly loaded is of no interest here.
        return system ? system->GetInstanceView() : nullptr;
    }
};

} // namespace

MeshSystemInstanceView::Directory* MeshSystemInstanceView::FactoryDirectory()
{
    // Created on the first call and kept until the program ends, so the returned pointer stays
    // usable and needs no release.
    static MeshFactoryDirectory directory;
    return &directory;
}

InternedName MeshSystemInstance::GetName() const
{
    return m_system.name;
}

EngineHandle* MeshSystemInstance::GetHandle()
{
    return m_system.GetHandle();
}

AABB MeshSystemInstance::GetBounds() const
{
    return m_system.GetBounds();
}

PortalSystem* MeshSystemInstance::GetPortalSystem()
{
    return m_system.portalSystem;
}

PortalSystemState* MeshSystemInstance::CreateInstanceState(bool mayMakePortalSystem, LeafNode& leaf)
{
    // The portal system is built on the shared mesh system, so all its instances see it
    // afterwards. The pointer is read again below because building may have set it.
    if (!m_system.portalSystem && mayMakePortalSystem)
        m_system.BuildPortalSystem();
    PortalSystem* portalSystem = m_system.portalSystem;
    MyMem* memory = MyMem::Get();
    if (!portalSystem || !portalSystem->HasContent() || !memory)
        return nullptr;
    // Only the state belongs to one placement. It comes from MyMem, so it has to be given back
    // through ReleaseInstanceState.
    PortalSystemState* state = memory->New<PortalSystemState>(portalSystem, &leaf);
    if (state)
        state->name = m_system.name;
    return state;
}

void MeshSystemInstance::ReleaseInstanceState(PortalSystemState* state)
{
    if (MyMem* memory = MyMem::Get())
        memory->Delete(state);
}

PortalRegion* MeshSystemInstance::LocatePortalRegion(const Vector3d& localPoint, int32_t& spaceCode)
{
    PortalRegion* region = m_system.portalSystem ? m_system.portalSystem->LocateRegion(localPoint) : nullptr;
    // spaceCode is written only when a region is found; otherwise the caller's value stays as it
    // was.
    if (region)
        spaceCode = region->spaceCode;
    return region;
}

void MeshSystemInstance::RenderInstance(const MeshInstancePlacement& instance)
{
    const RenderCore* core = RenderCore::Get();
    // Without a render core the viewer is taken to be at the origin.
    const Vector3d viewer = core ? core->GetCameraOrigin() : Vector3d{};
    m_system.Render(viewer, instance.world, nullptr, nullptr, 0, instance.portalState);
}

void MeshSystemInstance::RenderSelectionMarker(const MeshInstancePlacement& instance)
{
    m_system.DrawTriangleTree(instance.world);
}

void MeshSystemInstance::QueryBox(const AABB& box, GeometryCallback& receiver, int32_t gatherFlags,
                                  const MeshInstancePlacement& instance)
{
    MeshBoxQuery query;
    query.box.SetEmpty();
    // Moves the eight corners of the box into the mesh system's space and encloses them in a new
    // box. The bits of corner choose the side per axis: 5 is binary 101, so maximum x, minimum y,
    // maximum z. Two corners would not do, since under a rotation other corners can become the
    // extremes. The result can be larger than the original: a 2 by 2 square turned by 45 degrees
    // needs about 2.83 by 2.83.
    for (int corner = 0; corner < 8; ++corner) {
        const Vector3d p{corner & 1 ? box.maximum.x : box.minimum.x,
                         corner & 2 ? box.maximum.y : box.minimum.y,
                         corner & 4 ? box.maximum.z : box.minimum.z};
        Vector3d local;
        // A null inverse means the box is already in local space.
        if (instance.inverse)
            instance.inverse->TransformPoint(p, local);
        else
            local = p;
        query.box.Grow(local);
    }
    query.transform = instance.world;
    query.scale = instance.scale;
    query.options = gatherFlags & kQueryCollision;
    query.gatherFlags = gatherFlags;
    query.portalState = instance.portalState;
    m_system.CoarseBoxQuery(query, receiver);
}

void MeshSystemInstance::QuerySegment(RaytraceTask& task, const MeshInstancePlacement& instance)
{
    m_system.RayTest(task, instance.inverse, instance.world, instance.portalState);
}

bool MeshSystemInstance::QueryVertical(const Vector3d& localPoint, Vector3d corners[3])
{
    MeshSystemAABB* tree = m_system.GetTriangleTree();
    // A system flagged kNoTriangleTree answers false even if a tree object exists. Only x and y of
    // the local point are used, since the query runs along the vertical.
    return tree && !(m_system.flags & MeshSystem::kNoTriangleTree) &&
           tree->VerticalQuery(localPoint.x, localPoint.y, corners);
}

MeshSystemInstanceView* MeshSystem::GetInstanceView()
{
    // Created on first use and then shared by all placements of this system. That works because
    // matrices, scale and portal state arrive with each call in MeshInstancePlacement. The view
    // refers back to this system and is owned by it, so the pointer must not be kept longer than
    // the system lives.
    if (!m_instanceView)
        m_instanceView = std::make_unique<MeshSystemInstance>(*this);
    return m_instanceView.get();
}
