// A physics instance: the simulated bodies of one game object, made and released by the physics factory.
#pragma once

#include "game_engine/core/EulerAngles16.h"
#include "game_engine/core/Vector3d.h"
#include "physics/PhysicsModelTypes.h"
#include "utils/InternedName.h"

#include <cstdint>
#include <vector>

namespace platform {
class PhysGeometry;
class PhysModel;
} // namespace platform
class PhysicsOwner;
struct PhysicsPart;
class PhysicsZone;
struct StaticModelRecord;

// The game, the factory's step and the contact filter drive an instance through these operations; the
// factory holds instances through this interface and deletes them when they are released. Parts are the
// records that FindModelById and the instance's lookups give; a null part makes a per-part operation do
// nothing. Angles are three integers of 16384 units a turn.
class Physics {
public:
    virtual ~Physics() = default;

    virtual float GetStepSize() = 0;
    virtual void GetRootConstraintPosition(Vector3d& position) = 0;
    virtual void GetRootConstraintOrientation(EulerAngles16& angles) = 0;
    virtual void SetPosition(const Vector3d& position) = 0;
    virtual bool SetOrientation(const EulerAngles16& angles) = 0;
    virtual void GetPosition(Vector3d& position) = 0;
    virtual void JumpToPosition(const Vector3d& position) = 0;
    virtual void GetOrientation(EulerAngles16& angles) = 0;
    virtual void JumpToOrientation(const EulerAngles16& angles) = 0;
    virtual void WarpToPosition(const Vector3d& position) = 0;
    virtual void WarpToOrientation(const EulerAngles16& angles) = 0;
    virtual void GetPartPosition(const PhysicsPart* part, Vector3d& position) = 0;
    virtual void GetVelocityVector(Vector3d& velocity) = 0;
    virtual void SetVelocityVector(const Vector3d& velocity) = 0;
    // Angles a second.
    virtual void SetRotationalVelocity(const EulerAngles16& velocity) = 0;
    virtual void IgnoreValue(int32_t value) = 0;
    virtual void ConstrainOrientation(bool on) = 0;
    virtual void ConstrainPosition(float x, float y, float z) = 0;
    virtual void ConstrainOrientation(float x, float y, float z) = 0;
    virtual void DebugDraw() = 0;
    virtual bool IsTouching() = 0;
    virtual void SetTouching(bool touching) = 0;
    virtual void SetInstanceContactFlag() = 0;
    virtual void ClearInstanceContactFlag() = 0;
    virtual bool GetInstanceContactFlag() = 0;
    virtual bool IsEnabled() = 0;
    virtual bool IsRootConstraintEnabled() = 0;
    virtual void SyncConstraintToBody() = 0;
    virtual void SyncMeshToPhysics() = 0;
    virtual float GetPartFriction(const PhysicsPart* part) = 0;
    virtual void SetPartFriction(const PhysicsPart* part, float friction) = 0;
    virtual void SetFriction(float friction) = 0;
    virtual void SetRestitution(float restitution) = 0;
    virtual void AddToPosition(const Vector3d& offset) = 0;
    virtual PhysicsPart* FindModelById(InternedName name) = 0;
    virtual void SetModelDesiredVelocityAndPower(PhysicsPart* part, float velocity, float power) = 0;
    virtual void ClearModelForces(PhysicsPart* part) = 0;
    virtual void ClearModelImpulses(PhysicsPart* part) = 0;
    virtual void AddModelForce(PhysicsPart* part, const Vector3d& force) = 0;
    virtual void AddModelForce(PhysicsPart* part, float x, float y, float z) = 0;
    virtual void AddModelForceAtPosition(PhysicsPart* part, const Vector3d& force,
                                         const Vector3d& position) = 0;
    virtual void GetModelForce(PhysicsPart* part, Vector3d& force) = 0;
    virtual void AddModelTorque(PhysicsPart* part, const Vector3d& torque) = 0;
    virtual void AddModelTorque(PhysicsPart* part, float x, float y, float z) = 0;
    virtual void GetModelTorque(PhysicsPart* part, Vector3d& torque) = 0;
    virtual void AddModelImpulse(PhysicsPart* part, const Vector3d& impulse) = 0;
    virtual void AddModelImpulse(PhysicsPart* part, float x, float y, float z) = 0;
    virtual void AddModelImpulseAtPosition(PhysicsPart* part, const Vector3d& impulse,
                                           const Vector3d& position) = 0;
    virtual void GetModelKineticEnergy(PhysicsPart* part, float& energy) = 0;
    virtual void GetModelCenterOfMass(PhysicsPart* part, Vector3d& centre) = 0;
    virtual void SetModelSteeringAngle(PhysicsPart* part, float radians) = 0;
    virtual void GetModelAttachmentPosition(PhysicsPart* part, Vector3d& position) = 0;
    virtual void SetModelRPRO(PhysicsPart* part, const Vector3d& position) = 0;
    virtual void GetModelAngularVelocity(PhysicsPart* part, Vector3d& velocity) = 0;
    virtual void SetModelAngularVelocity(PhysicsPart* part, const Vector3d& velocity) = 0;
    virtual bool TemplateWheelSteers(const char* templateName, const char* primitiveName) = 0;
    virtual bool TemplateWheelDrives(const char* templateName, const char* primitiveName) = 0;
    virtual bool TemplateWheelBrakes(const char* templateName, const char* primitiveName) = 0;
    virtual bool SetPartSphereRadius(PhysicsPart* part, float radius) = 0;
    virtual float GetPartSphereRadius(const PhysicsPart* part) = 0;
    virtual bool SetWheelRadius(PhysicsPart* part, float radius) = 0;
    virtual float GetWheelRadius(const PhysicsPart* part) = 0;
    virtual PhysicsModelType GetModelType() = 0;
    virtual void SetModelType(PhysicsModelType type) = 0;
    virtual float GetSuspensionHighLimit(const PhysicsPart* part) = 0;
    virtual float GetSuspensionLowLimit(const PhysicsPart* part) = 0;
    virtual float GetSuspensionReference(const PhysicsPart* part) = 0;
    virtual void SetSuspensionHighLimit(PhysicsPart* part, float limit) = 0;
    virtual void SetSuspensionLowLimit(PhysicsPart* part, float limit) = 0;
    virtual void SetSuspensionReference(PhysicsPart* part, float reference) = 0;
    virtual float GetTotalMass() { return m_totalMass; }
    virtual void SetTotalMass(float mass) { m_totalMass = mass; }
    virtual void SetFrontalArea(float area) { m_frontalArea = area; }
    virtual float GetFrontalArea() { return m_frontalArea; }
    virtual void SetInertiaScale(const Vector3d& scale) = 0;
    // Stores the owner.
    virtual void SetGameObject(PhysicsOwner* owner) { m_owner = owner; }
    virtual Physics* GetAttachedTo() = 0;
    // The name of a kit material id; "default" when no name has it.
    virtual const char* FindMaterialById(int id) = 0;
    // Moves the second member of the first aggregate that has one to a height within the aggregate.
    virtual void SetSecondMemberHeight(float z) = 0;

    // Activation: the bodies, joints and collision models enter the simulation with a collision zone and a
    // world triangle model, placed at the owner's pose; Deactivate takes them out again.
    virtual void Activate() = 0;
    virtual void Deactivate() = 0;
    virtual void DeactivateIfActive() = 0;
    // Freezing: key 0 means every part model, another key the members of that secondary aggregate.
    virtual void FreezeModels(int32_t key) = 0;
    virtual void UnfreezeModels(int32_t key) = 0;
    virtual bool AreModelsFrozen(int32_t key) = 0;
    // Collision switches with the world triangles, a single model and another instance.
    virtual void EnableWorldCollision() = 0;
    virtual void DisableWorldCollision() = 0;
    virtual void DisableCollisionWithModel(platform::PhysModel* model) = 0;
    virtual void EnableCollisionWithModel(platform::PhysModel* model) = 0;
    virtual void EnableCollisionWith(Physics* other) = 0;
    virtual void DisableCollisionWith(Physics* other) = 0;
    virtual void EnableCollisionWithKey(Physics* other, int32_t key) = 0;
    // Bodies and joints on again (an avatar's feet excepted); the feet of an avatar on and off.
    virtual void EnableBodies() = 0;
    virtual void EnableFeet() = 0;
    virtual void DisableFeet() = 0;

    // The part whose collision model, or whose geometry, is the given one (null when none is).
    virtual PhysicsPart* FindPartByModel(const platform::PhysModel* /*model*/) const { return nullptr; }
    virtual PhysicsPart* FindPartByGeometry(const platform::PhysGeometry* /*geometry*/) const
    {
        return nullptr;
    }

    // Set by the contact filter when the instance and another touching one overlap too far; cleared when the
    // step resolves the pair.
    bool IsInterpenetrating() const { return m_interpenetrating; }
    void SetInterpenetrating(bool on) { m_interpenetrating = on; }
    // Contact reports that concerned the instance in the current step (it stays at 255 once there).
    uint8_t GetContactCount() const { return m_contactCount; }
    void SetContactCount(uint8_t count) { m_contactCount = count; }

    // ConstrainOrientation with the instance's orientation-constraint defaults.
    void RestoreOrientationConstraint()
    {
        ConstrainOrientation(m_orientationDefaults[0], m_orientationDefaults[1], m_orientationDefaults[2]);
    }
    bool IsActive() const { return m_active; }
    PhysicsOwner* GetOwner() const { return m_owner; }
    // While simulation is not allowed, Activate leaves the bodies out of the world (an avatar's feet are
    // still switched off); the owner clears it for a soldier who is seated, on a path or dead.
    void SetSimulationAllowed(bool on) { m_simulationAllowed = on; }
    bool IsSimulationAllowed() const { return m_simulationAllowed; }

    // The release mark: set, the factory gives the instance up with the objects far from the player (the
    // made instance has it); cleared, the instance is held whatever the distance (a vehicle driving itself
    // out of a building, a training mission's vehicles, a vehicle held at half opacity).
    void SetReleaseMark(bool on) { m_releaseMark = on; }
    bool HasReleaseMark() const { return m_releaseMark; }

    // What exists while the instance is active: its collision zone (null when the pool had none), its world
    // triangle model with the triangle list it is made of, and the world statics gathered from the zone by
    // kind (cylinders, boxes, spheres).
    enum WorldStaticKind { kStaticCylinders, kStaticBoxes, kStaticSpheres, kWorldStaticKinds };
    PhysicsZone* GetCollisionZone() const { return m_zone; }
    platform::PhysModel* GetWorldModel() const { return m_worldModel; }
    platform::PhysGeometry* GetWorldGeometry() const { return m_worldGeometry; }
    std::vector<StaticModelRecord*>& WorldStatics(WorldStaticKind kind) { return m_worldStatics[kind]; }

protected:
    float m_orientationDefaults[3] = {0.0f, 0.0f, 0.0f};
    PhysicsOwner* m_owner = nullptr;
    // The bodies are in the simulation.
    bool m_active = false;
    bool m_deactivationAllowed = true;
    bool m_simulationAllowed = true;
    bool m_interpenetrating = false;
    bool m_releaseMark = true;
    uint8_t m_contactCount = 0;
    float m_totalMass = 0.0f;
    float m_frontalArea = 0.0f;
    // Minus the root primitive's template position.
    Vector3d m_rootOffset;
    PhysicsZone* m_zone = nullptr;
    platform::PhysModel* m_worldModel = nullptr;
    platform::PhysGeometry* m_worldGeometry = nullptr;
    std::vector<StaticModelRecord*> m_worldStatics[kWorldStaticKinds];
};
