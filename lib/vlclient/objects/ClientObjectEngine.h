// The engine members that client objects call, under the engine's own names, and the program's forwarding of
// them to the live engine.
#pragma once

#include "game_engine/core/EngineAngle.h"
#include "game_engine/core/Vector3d.h"
#include "utils/InternedName.h"

#include <cstdint>

struct EngineHandle;
struct SpherePackContext;

// Each member does what the engine member of the same name does; tests put a recording engine in its place.
class ClientObjectEngine {
public:
    virtual ~ClientObjectEngine() = default;

    // The program's: forwards to Engine3d::Get(), answering false, null or 0 while there is no engine.
    static ClientObjectEngine& Live();

    // Sphere packs.
    virtual bool SetSpherePackPos(EngineHandle* spherePack, const Vector3d& position) = 0;
    virtual bool SetSpherePackRaytrace(EngineHandle* spherePack, bool traceable) = 0;
    virtual bool SetSpherePackPortalState(EngineHandle* spherePack, bool on) = 0;
    virtual bool SetSpherePackMeshSequence(EngineHandle* spherePack, EngineHandle* sequence) = 0;
    virtual bool IsOutside(EngineHandle* membershipOrSpherePack) = 0;

    // Mesh sequences: the pose of a bone (bone 0 of an attached sequence belongs to its parent, and the
    // setters refuse it), animation, detaching and release.
    virtual bool SetPos(EngineHandle* sequence, int32_t bone, const Vector3d& position) = 0;
    virtual bool SetRot(EngineHandle* sequence, int32_t bone, const EngineAngles& rotation) = 0;
    virtual bool GetBonePos(EngineHandle* sequence, int32_t bone, Vector3d& out) = 0;
    virtual bool ProcessAnims(EngineHandle* sequence, float seconds) = 0;
    virtual bool DetachSequence(EngineHandle* sequence) = 0;
    virtual bool ReleaseMeshSequence(EngineHandle* sequence) = 0;

    // Effects and effect packages.
    virtual EngineHandle* CreateEffect(InternedName name, const Vector3d* position,
                                       const EngineAngles* orientation, EngineHandle* sequence, int32_t bone,
                                       int32_t mode) = 0;
    virtual bool SetEffectPosition(EngineHandle* effect, const Vector3d& point) = 0;
    virtual bool TerminateEffect(EngineHandle* effect) = 0;
    virtual bool ReleaseEffectPackage(EngineHandle* package) = 0;

    // The renderer's debug flags word.
    virtual uint32_t GetDebugFlags() = 0;

    // The manager's members (v1mgr): sphere-pack factories and sphere packs, the queries over them, the
    // sphere-pack step and the mesh flush.
    virtual EngineHandle* CreateSpherePackFactory() = 0;
    virtual bool ReleaseSpherePackFactory(EngineHandle* factory) = 0;
    virtual EngineHandle* CreateSpherePack(EngineHandle* factory, const Vector3d& position, float radius,
                                           void* userData, int32_t guid, const char* name) = 0;
    virtual bool ReleaseSpherePack(EngineHandle* factory, EngineHandle* spherePack) = 0;
    virtual bool SetSpherePackCollisionCylinder(EngineHandle* spherePack, const Vector3d& offset) = 0;
    virtual bool SetSpherePackCollisionCylinder(EngineHandle* spherePack, float radius) = 0;
    virtual bool SetSpherePackRadius(EngineHandle* spherePack, float radius) = 0;
    virtual const SpherePackContext* QuerySpherePacks(const Vector3d& centre, float radius, uint32_t typeMask,
                                                      int32_t& count, uint32_t flags) = 0;
    virtual const SpherePackContext* GetVisibilityChange(int32_t& count) = 0;
    virtual int32_t UpdateSpherePacks(float seconds) = 0;
    virtual void FlushMeshRender() = 0;
};
