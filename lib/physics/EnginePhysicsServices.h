// The physics simulation's engine services over the running engine.
#pragma once

#include "physics/PhysicsEngineServices.h"

// Forwards to Engine3d::Get(); does nothing while there is no engine. Bones are those of the engine's mesh
// sequences, read and posed through its bone members. Collision zones are the engine's own, made from
// its memory manager; the sphere-pack query searches the universe's sphere packs.
class EnginePhysicsServices final : public PhysicsEngineServices {
public:
    void DebugSphere(const Vector3d& centre, float radius, uint32_t colour, float value) override;
    void DebugCross(const Vector3d& point, uint32_t colour, float value) override;
    void DebugBox(const Vector3d& minimum, const Vector3d& maximum, const Matrix& transform, uint32_t colour,
                  float value) override;
    int32_t GetBoneIndex(EngineHandle* mesh, InternedName bone) override;
    bool GetBonePosition(EngineHandle* mesh, int32_t bone, Vector3d& position) override;
    bool GetBoneQuaternion(EngineHandle* mesh, int32_t bone, Quaternion& rotation) override;
    void SetBoneOffset(EngineHandle* mesh, int32_t bone, const Vector3d& offset) override;
    void SetQuat(EngineHandle* mesh, int32_t bone, const Quaternion& rotation) override;
    void SetBoneRotation(EngineHandle* mesh, int32_t bone, const EulerAngles16& angles) override;

    EngineHandle* CreateCollisionZone() override;
    void ReleaseCollisionZone(EngineHandle* zone) override;
    void SetAcquireRegion(EngineHandle* zone, float size) override;
    void SetAcquireRegion(EngineHandle* zone, const Vector3d& minimum, const Vector3d& maximum, float radius,
                          float tolerance) override;
    void SetCollisionZoneState(EngineHandle* zone, int32_t flags) override;
    void ClearCollisionZone(EngineHandle* zone) override;
    bool AcquireCollisionZone(EngineHandle* zone, const Vector3d& point) override;
    void ReAcquireCollisionZone(EngineHandle* zone, const Vector3d& point) override;
    void RenderCollisionZone(EngineHandle* zone) override;
    bool IsCollisionZoneDirty(EngineHandle* zone) override;
    Vector3d GetLastQueryLocation(EngineHandle* zone) override;
    const ZoneCylinder* GetCylinders(EngineHandle* zone, int32_t& count) override;
    const ZoneBox* GetOBBs(EngineHandle* zone, int32_t& count) override;
    const ZoneSphere* GetSpheres(EngineHandle* zone, int32_t& count) override;
    const CollisionTri* GetWorld(EngineHandle* zone, int32_t& count) override;
    uint32_t GetSurfaceType(EngineHandle* material) override;
    float GetGroundZ(EngineHandle* zone, const Vector3d& point) override;
    float GetGroundZ(EngineHandle* zone, const Vector3d& point, int32_t surface[3], int32_t key) override;
    void SetWaterOffset(EngineHandle* zone, float offset) override;
    void QuerySpherePacks(const Vector3d& centre, float radius, uint32_t kinds,
                          std::vector<void*>& values) override;
};
