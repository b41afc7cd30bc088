// A sphere pack's setters, context, collision-cylinder test and debug drawing.
#include "game_engine/spatial/SpherePack.h"

#include "game_engine/core/MyMem.h"
#include "game_engine/mesh/Cylinder.h"
#include "game_engine/render/DebugWireQueue.h"
#include "game_engine/spatial/PortalMembership.h"
#include "game_engine/spatial/SearchMessenger.h"
#include "game_engine/spatial/SpherePackContext.h"
#include "game_engine/spatial/SpherePackFactory.h"

#include <limits>

// Holds the state of one sphere pack and keeps values that depend on each other in step, such as
// the radius and its square. Position changes are handed to the factory, because a move may also
// refile the pack in the grid; the other setters change only fields of the pack or its portal
// membership. The context, the cylinder test and the debug drawing are all worked out from those
// fields when asked for.
SpherePack::SpherePack(SpherePackFactory* owner, int32_t newGuid, const char* newName, void* newUserData,
                       float newRadius)
    : radius(newRadius), radiusSquared(newRadius * newRadius), name(newName), guid(newGuid),
      userData(newUserData), factory(owner), handle{this, EHT_SPHERE_PACK}
{
}

// Deletes the owned membership by replacing it with null. The grid links are not touched here, so
// the factory unlinks the pack before deleting it.
SpherePack::~SpherePack()
{
    SetPortalMembership(nullptr);
}

SpherePack* SpherePack::FromHandle(const EngineHandle* handle)
{
    if (!handle || handle->type != EHT_SPHERE_PACK)
        return nullptr;
    return static_cast<SpherePack*>(handle->object);
}

void SpherePack::SetPosition(const Vector3d& requested)
{
    if (factory)
        factory->MoveSpherePack(*this, requested);
}

void SpherePack::SetRadius(float newRadius)
{
    // No refiling is needed, since the cell depends on the position alone.
    radius = newRadius;
    radiusSquared = newRadius * newRadius;
}

void SpherePack::SetCollisionCylinder(float newRadius)
{
    cylinderRadius = newRadius;
    flags |= kCollisionCylinder;
    const float largest = std::numeric_limits<float>::max();
    // MoveSpherePack ignores a request equal to the last one. This value makes the comparison
    // fail, so even the position already held is applied again.
    lastRequested.Set(largest, largest, largest);
}

void SpherePack::SetCentreOffset(const Vector3d& offset)
{
    centreOffset = offset;
    flags |= kCentreOffset;
}

void SpherePack::SetRaytrace(bool traceable)
{
    if (traceable)
        flags &= ~kNoRaytrace;
    else
        flags |= kNoRaytrace;
}

void SpherePack::SetAlwaysPartlyVisible(bool on)
{
    if (on)
        flags |= kAlwaysPartlyVisible;
    else
        flags &= ~kAlwaysPartlyVisible;
}

void SpherePack::SetActive(int32_t active)
{
    if (active)
        flags &= ~kInactive;
    else
        flags |= kInactive;
}

void SpherePack::SetMeshSequence(MeshSequence* sequence)
{
    meshSequence = sequence;
    // The membership keeps its own copy of the pointer, which would go stale if only the pack's
    // were changed.
    if (portalMembership)
        portalMembership->meshSequence = sequence;
}

void SpherePack::SetPortalMembership(PortalMembership* membership)
{
    // Without this test, setting the same membership again would delete it and then store the dead
    // pointer.
    if (portalMembership == membership)
        return;
    if (portalMembership)
        if (MyMem* memory = MyMem::Get())
            memory->Delete(portalMembership);
    portalMembership = membership;
}

void SpherePack::GetContext(SpherePackContext& out) const
{
    out.handle = const_cast<EngineHandle*>(&handle);
    out.meshSequence = meshSequence;
    out.guid = guid;
    out.listenerMask = listener ? listener->listenerMask : 0;
    out.listenerTypeFlags = listener ? listener->typeFlags : 0;
    out.userData = userData;
    out.x = position.x;
    out.y = position.y;
    out.z = position.z;
    out.radius = radius;
    // Cleared so that a context being reused carries no stamp or kind from an earlier search or
    // scan.
    out.searchStamp = 0;
    out.visibilityKind = 0;
}

bool SpherePack::TestCollisionCylinder(const Vector3d& start, const Vector3d& direction, float length,
                                       Vector3d* entryPoint, Vector3d* exitPoint) const
{
    (void)length; // the cylinder is met by the whole ray; callers weigh the distance themselves
    Cylinder cylinder;
    cylinder.base.Set(position.x, position.y, position.z - radius);
    // The height scale moves only the top: with z 10, radius 2 and scale 1.5 the cylinder stands
    // from 8 to 14.
    cylinder.height = 2.0f * radius * heightScale;
    cylinder.radius = cylinderRadius;
    cylinder.radiusSquared = cylinderRadius * cylinderRadius;
    Vector3d entry, exit;
    if (!cylinder.IntersectRay(start, direction, entry, exit))
        return false;
    const float entryHeight = entry.z - cylinder.base.z;
    const float exitHeight = exit.z - cylinder.base.z;
    // Only a ray with both points beyond the same end is rejected. With height 6, crossings at
    // heights 7 and 5 still count, as the ray passes through the top; the points are not cut to
    // the ends, so the reported entry is the one at 7.
    if (entryHeight > cylinder.height && exitHeight > cylinder.height)
        return false;
    if (entryHeight < 0.0f && exitHeight < 0.0f)
        return false;
    if (entryPoint)
        *entryPoint = entry;
    if (exitPoint)
        *exitPoint = exit;
    return true;
}

void SpherePack::DebugRender(uint32_t colour, float value) const
{
    DebugWireQueue* queue = DebugWireQueue::Get();
    if (!queue)
        return;
    if (flags & kCollisionCylinder)
        queue->DebugCylinder({position.x, position.y, position.z - radius}, 2.0f * radius, cylinderRadius,
                             colour, value);
    else
        queue->DebugSphere(position, radius, colour, value);
}
