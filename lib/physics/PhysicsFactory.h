// The physics simulation as the game calls it: instances, fixed models, the per-frame step and queries.
#pragma once

#include "game_engine/core/EulerAngles16.h"
#include "game_engine/core/Vector3d.h"

#include <cstdint>
#include <string>
#include <vector>

struct EngineHandle;
class Physics;
class PhysicsGameContext;
class PhysicsOwner;
struct StaticModelRecord;

class PhysicsFactory {
public:
    virtual ~PhysicsFactory() = default;

    // Stores the game controller the step reads.
    virtual void SetGameContext(PhysicsGameContext* game) = 0;
    // Called when the world is reset (map change): gives back the zones and forgets the player's root.
    virtual void Reset() = 0;
    // Makes every collision zone gather its geometry again.
    virtual void InvalidateZones() = 0;
    // An instance of a template for an object with a mesh (null for none); null when the model limit or the
    // template refuses it. partNames choose secondary aggregates; callers without any pass an empty list.
    virtual Physics* CreatePhysics(EngineHandle* mesh, const char* templateName,
                                   const std::vector<std::string>& partNames) = 0;
    // The fixed models of a deployed structure ("dropship_fixed", "ams_fixed"), appended to outRecords;
    // returns how many were made.
    virtual int CreateFixedPhysics(const char* templateName, const Vector3d& position,
                                   const EulerAngles16& angles, PhysicsOwner* owner,
                                   std::vector<StaticModelRecord*>& outRecords) = 0;
    // A sphere barrier of a radius at a position.
    virtual StaticModelRecord* CreateFixedPhysics(const char* templateName, const Vector3d& position,
                                                  float radius, int barrierKind) = 0;
    // A box barrier at a position and orientation.
    virtual StaticModelRecord* CreateFixedPhysics(const char* templateName, const Vector3d& position,
                                                  const EulerAngles16& angles, int barrierKind) = 0;
    virtual void ReleaseFixedPhysics(StaticModelRecord* record, bool destroyGeometry) = 0;
    virtual void MoveFixedPhysics(StaticModelRecord* record, const Vector3d& position,
                                  const EulerAngles16& angles, const char* templateName, bool direct) = 0;
    // The template's raytrace bound and extent; the outputs are untouched for an unknown name.
    virtual void GetRaytraceBoundForModel(const char* templateName, Vector3d& minimum, Vector3d& maximum,
                                          float& extent) = 0;
    virtual void DrawStaticModel(const StaticModelRecord* record) = 0;
    virtual void DrawOrientedBox(const Vector3d& minimum, const Vector3d& maximum,
                                 const EulerAngles16& angles) = 0;
    virtual void ReleaseFixedRecord(StaticModelRecord* record, bool destroyGeometry) = 0;
    virtual void ReleasePhysics(Physics* instance) = 0;
    // The per-frame step: fixed 1/60 s steps of the world.
    virtual void Process(float frameTime) = 0;
    virtual void SuspendCollisionUntilSeparated(Physics* a, Physics* b) = 0;
    virtual void MarkTouching(Physics* a, Physics* b) = 0;
    virtual void ResolveTouching() = 0;
    virtual void AddGhost(Physics* instance) = 0;
    virtual void RemoveGhost(Physics* instance) = 0;
    virtual bool IsGhost(Physics* instance) = 0;
    // Instances registered for stepping are taken into the simulation at every step wherever they are
    // (a vehicle on its way out of a building far from the player); unregistered, distance decides again.
    virtual void RegisterForStepping(Physics* instance) = 0;
    virtual void UnregisterForStepping(Physics* instance) = 0;
    virtual bool IsRegisteredForStepping(Physics* instance) = 0;
    virtual void EnableStaticKindCollision(Physics* instance, int32_t kind) = 0;
    virtual void DisableStaticKindCollision(Physics* instance, int32_t kind) = 0;
    virtual void MarkNearbyTouching(Physics* instance) = 0;
    virtual int GetStepCount() = 0;
    // The ground height under a point and its normal; -1.0 while the ground-query zone does not exist.
    virtual float QueryGround(const Vector3d& point, Vector3d& outNormal, int32_t key) = 0;
    // Gathers the ground-query zone's geometry around a point; false while the zone does not exist.
    virtual bool AcquireGroundZone(const Vector3d& point) = 0;
};
