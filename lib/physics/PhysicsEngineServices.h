// The engine operations the physics simulation calls: debug shapes, the bones of meshes, the collision zones
// that gather world geometry and the sphere-pack query.
#pragma once

#include "game_engine/core/EulerAngles16.h"
#include "game_engine/core/Matrix.h"
#include "game_engine/core/Quaternion.h"
#include "game_engine/core/Vector3d.h"
#include "utils/InternedName.h"

#include <cstdint>
#include <vector>

struct CollisionTri;
struct EngineHandle;
struct ZoneBox;
struct ZoneCylinder;
struct ZoneSphere;

// Colours are 0xRRGGBB; the last value of each shape is the engine's lifetime argument.
class PhysicsEngineServices {
public:
    virtual ~PhysicsEngineServices() = default;

    virtual void DebugSphere(const Vector3d& centre, float radius, uint32_t colour, float value) = 0;
    virtual void DebugCross(const Vector3d& point, uint32_t colour, float value) = 0;
    // A wire box between two corners, moved by a transform.
    virtual void DebugBox(const Vector3d& minimum, const Vector3d& maximum, const Matrix& transform,
                          uint32_t colour, float value) = 0;

    // Bones of a mesh sequence. An index of 0 stands for no bone: the mesh has none of that name, or there is
    // no mesh.
    virtual int32_t GetBoneIndex(EngineHandle* mesh, InternedName bone) = 0;
    // The bone's world position and orientation; false (outputs untouched) for a bone the mesh does not have.
    virtual bool GetBonePosition(EngineHandle* mesh, int32_t bone, Vector3d& position) = 0;
    virtual bool GetBoneQuaternion(EngineHandle* mesh, int32_t bone, Quaternion& rotation) = 0;
    // The translation offset of a bone, and an orientation that overrides its animation.
    virtual void SetBoneOffset(EngineHandle* mesh, int32_t bone, const Vector3d& offset) = 0;
    virtual void SetQuat(EngineHandle* mesh, int32_t bone, const Quaternion& rotation) = 0;
    // A bone's rotation as three angles of 16384 units a turn, overriding its animation.
    virtual void SetBoneRotation(EngineHandle* mesh, int32_t bone, const EulerAngles16& angles) = 0;

    // Collision zones, by the handle CreateCollisionZone gives (null when none can be made). Each operation
    // answers 0, false, null or a count of 0 for a null handle; services without an engine make no zone.
    virtual EngineHandle* CreateCollisionZone() { return nullptr; }
    virtual void ReleaseCollisionZone(EngineHandle* /*zone*/) {}
    // The region as a size about the point, or as a box relative to the point with the re-acquire radius and
    // the vertical tolerance.
    virtual void SetAcquireRegion(EngineHandle* /*zone*/, float /*size*/) {}
    virtual void SetAcquireRegion(EngineHandle* /*zone*/, const Vector3d& /*minimum*/,
                                  const Vector3d& /*maximum*/, float /*radius*/, float /*tolerance*/)
    {
    }
    virtual void SetCollisionZoneState(EngineHandle* /*zone*/, int32_t /*flags*/) {}
    virtual void ClearCollisionZone(EngineHandle* /*zone*/) {}
    virtual bool AcquireCollisionZone(EngineHandle* /*zone*/, const Vector3d& /*point*/) { return false; }
    virtual void ReAcquireCollisionZone(EngineHandle* /*zone*/, const Vector3d& /*point*/) {}
    virtual void RenderCollisionZone(EngineHandle* /*zone*/) {}
    virtual bool IsCollisionZoneDirty(EngineHandle* /*zone*/) { return false; }
    virtual Vector3d GetLastQueryLocation(EngineHandle* /*zone*/) { return {}; }
    // What the zone's last gather kept: arrays valid until its next gather. Each entry's identifier is its
    // second user word; a cylinder rises from the centre of its base.
    virtual const ZoneCylinder* GetCylinders(EngineHandle* /*zone*/, int32_t& count)
    {
        count = 0;
        return nullptr;
    }
    virtual const ZoneBox* GetOBBs(EngineHandle* /*zone*/, int32_t& count)
    {
        count = 0;
        return nullptr;
    }
    virtual const ZoneSphere* GetSpheres(EngineHandle* /*zone*/, int32_t& count)
    {
        count = 0;
        return nullptr;
    }
    // The triangles; reading them clears the zone's dirty state.
    virtual const CollisionTri* GetWorld(EngineHandle* /*zone*/, int32_t& count)
    {
        count = 0;
        return nullptr;
    }
    // The ground height under a point among the zone's triangles; the second form also gives the surface's
    // three angle words for a heading (the key).
    virtual float GetGroundZ(EngineHandle* /*zone*/, const Vector3d& /*point*/) { return 0.0f; }
    virtual float GetGroundZ(EngineHandle* /*zone*/, const Vector3d& /*point*/, int32_t /*surface*/[3],
                             int32_t /*key*/)
    {
        return 0.0f;
    }
    virtual void SetWaterOffset(EngineHandle* /*zone*/, float /*offset*/) {}
    // The surface type of a material a zone's triangle carries; 0 ("default") for none.
    virtual uint32_t GetSurfaceType(EngineHandle* /*material*/) { return 0; }

    // The user words (the client objects) of the sphere packs within the radius of the point, at most 400;
    // the kind mask is the engine's.
    virtual void QuerySpherePacks(const Vector3d& /*centre*/, float /*radius*/, uint32_t /*kinds*/,
                                  std::vector<void*>& values)
    {
        values.clear();
    }
};
