// The physics instance: bodies, aggregates and joints built from a model template, and what the game does
// with them.
#pragma once

#include "physics/Physics.h"
#include "physics/PhysicsPart.h"

#include <string>
#include <vector>

namespace platform {
class PhysBody;
class PhysConeLimit;
class PhysGeometry;
class PhysModel;
class PhysRelativePose;
class PhysUniverse;
struct PhysQuaternion;
} // namespace platform
struct EngineHandle;
class ModelTypeRecord;
class PhysicsEngineServices;
class PhysicsFactory_C;
class PhysicsInstanceBuilder;
class PhysicsModelTemplate;
class PhysicsPrimitive;

// Built inactive: its bodies exist, disabled, and its models are outside the collision space until it is
// activated. Every collision model carries a CollisionUserData naming the instance; every body carries its
// model as user data.
class Physics_C : public Physics {
public:
    // The fixed step.
    static constexpr float kStepSize = 1.0f / 60.0f;
    // Relative-pose strengths: 1.0 or more is rigid, less is scaled by this; all six below kStrengthOff
    // disable the joint.
    static constexpr float kRigidStrength = 1e10f;
    static constexpr float kStrengthScale = 100000.0f;
    static constexpr float kStrengthOff = 0.01f;
    static constexpr float kTiltLimit = 1.047f;

    // The builder that the factory's CreatePhysics asks for each instance.
    static PhysicsInstanceBuilder& Builder();

    // No kit object is made until Create.
    explicit Physics_C(PhysicsFactory_C& factory);
    ~Physics_C() override;
    Physics_C(const Physics_C&) = delete;
    Physics_C& operator=(const Physics_C&) = delete;

    // Builds the bodies, aggregates and joints of a template for a mesh (null for none). secondaryNames
    // choose which aggregate-flagged primitives form which secondary aggregate: each text is a primitive's
    // cookie followed by the aggregate's number. False, with a trace line, when the template cannot be built
    // (a car wheel with no wheel to share the chassis's weight, a secondary aggregate or a primary aggregate
    // without a root, a kit or part pool that runs dry): what was made is then released by the destructor.
    bool Create(EngineHandle* mesh, const PhysicsModelTemplate& modelTemplate, InternedName templateName,
                const std::vector<std::string>& secondaryNames);

    // Releases every kit object and part, and gives the instance's use of its type record back.
    void Release();

    // Lookups of the contact filter and the step: the part whose collision model, or whose geometry, is the
    // given one, searching the parts in order and each aggregate's members.
    PhysicsPart* FindPartByModel(const platform::PhysModel* model) const override;
    PhysicsPart* FindPartByGeometry(const platform::PhysGeometry* geometry) const override;

    const std::vector<PhysicsPart*>& Parts() const { return m_parts; }
    PhysicsPart* RootPart() const { return m_rootPart; }
    platform::PhysRelativePose* RootConstraint() const { return m_rootConstraint; }
    platform::PhysConeLimit* TiltLimit() const { return m_tiltLimit; }
    // The kit body of the root part (its aggregate's when it has one); null without root part.
    platform::PhysBody* RootBody() const;
    // The part's kit body: its aggregate model's, else its collision model's.
    static platform::PhysBody* PartBody(const PhysicsPart* part);
    EngineHandle* Mesh() const { return m_mesh; }
    const Vector3d& RootOffset() const { return m_rootOffset; }
    // The primary aggregate's bounds: (1e10, ...) and (-1e10, ...) before its first member.
    const Vector3d& AggregateMinimum() const { return m_boundsMinimum; }
    const Vector3d& AggregateMaximum() const { return m_boundsMaximum; }

    // Suspension averages of the side bones (set by client code; the step reads them).
    bool boneSuspension = false;
    float leftSuspensionSum = 0.0f;
    float rightSuspensionSum = 0.0f;
    int32_t leftWheelCount = 0;
    int32_t rightWheelCount = 0;

    // Writes the instance report to the physics debug file (only while the physics trace is on and the
    // instance has an owner).
    void WriteReport() const;

    // Physics.
    float GetStepSize() override { return kStepSize; }
    void GetRootConstraintPosition(Vector3d& position) override;
    void GetRootConstraintOrientation(EulerAngles16& angles) override;
    void SetPosition(const Vector3d& position) override;
    bool SetOrientation(const EulerAngles16& angles) override;
    void GetPosition(Vector3d& position) override;
    void JumpToPosition(const Vector3d& position) override { WarpToPosition(position); }
    void GetOrientation(EulerAngles16& angles) override;
    void JumpToOrientation(const EulerAngles16& angles) override { WarpToOrientation(angles); }
    void WarpToPosition(const Vector3d& position) override;
    void WarpToOrientation(const EulerAngles16& angles) override;
    void GetPartPosition(const PhysicsPart* part, Vector3d& position) override;
    void GetVelocityVector(Vector3d& velocity) override;
    void SetVelocityVector(const Vector3d& velocity) override;
    void SetRotationalVelocity(const EulerAngles16& velocity) override;
    void IgnoreValue(int32_t) override {}
    void ConstrainOrientation(bool on) override;
    void ConstrainPosition(float x, float y, float z) override;
    void ConstrainOrientation(float x, float y, float z) override;
    void DebugDraw() override;
    bool IsTouching() override { return m_touching; }
    void SetTouching(bool touching) override { m_touching = touching; }
    void SetInstanceContactFlag() override;
    void ClearInstanceContactFlag() override { m_instanceContact = false; }
    bool GetInstanceContactFlag() override { return m_instanceContact; }
    bool IsEnabled() override;
    bool IsRootConstraintEnabled() override;
    void SyncConstraintToBody() override;
    void SyncMeshToPhysics() override;
    float GetPartFriction(const PhysicsPart* part) override;
    void SetPartFriction(const PhysicsPart* part, float friction) override;
    void SetFriction(float friction) override;
    void SetRestitution(float restitution) override;
    void AddToPosition(const Vector3d& offset) override;
    PhysicsPart* FindModelById(InternedName name) override;
    void SetModelDesiredVelocityAndPower(PhysicsPart* part, float velocity, float power) override;
    void ClearModelForces(PhysicsPart* part) override;
    void ClearModelImpulses(PhysicsPart* part) override;
    void AddModelForce(PhysicsPart* part, const Vector3d& force) override;
    void AddModelForce(PhysicsPart* part, float x, float y, float z) override;
    void AddModelForceAtPosition(PhysicsPart* part, const Vector3d& force, const Vector3d& position) override;
    void GetModelForce(PhysicsPart* part, Vector3d& force) override;
    void AddModelTorque(PhysicsPart* part, const Vector3d& torque) override;
    void AddModelTorque(PhysicsPart* part, float x, float y, float z) override;
    void GetModelTorque(PhysicsPart* part, Vector3d& torque) override;
    void AddModelImpulse(PhysicsPart* part, const Vector3d& impulse) override;
    void AddModelImpulse(PhysicsPart* part, float x, float y, float z) override;
    void AddModelImpulseAtPosition(PhysicsPart* part, const Vector3d& impulse,
                                   const Vector3d& position) override;
    void GetModelKineticEnergy(PhysicsPart* part, float& energy) override;
    void GetModelCenterOfMass(PhysicsPart* part, Vector3d& centre) override;
    void SetModelSteeringAngle(PhysicsPart* part, float radians) override;
    void GetModelAttachmentPosition(PhysicsPart* part, Vector3d& position) override;
    void SetModelRPRO(PhysicsPart* part, const Vector3d& position) override;
    void GetModelAngularVelocity(PhysicsPart* part, Vector3d& velocity) override;
    void SetModelAngularVelocity(PhysicsPart* part, const Vector3d& velocity) override;
    bool TemplateWheelSteers(const char* templateName, const char* primitiveName) override;
    bool TemplateWheelDrives(const char* templateName, const char* primitiveName) override;
    bool TemplateWheelBrakes(const char* templateName, const char* primitiveName) override;
    bool SetPartSphereRadius(PhysicsPart* part, float radius) override;
    float GetPartSphereRadius(const PhysicsPart* part) override;
    bool SetWheelRadius(PhysicsPart* part, float radius) override;
    float GetWheelRadius(const PhysicsPart* part) override;
    PhysicsModelType GetModelType() override { return m_modelType; }
    void SetModelType(PhysicsModelType type) override { m_modelType = type; }
    float GetSuspensionHighLimit(const PhysicsPart* part) override;
    float GetSuspensionLowLimit(const PhysicsPart* part) override;
    float GetSuspensionReference(const PhysicsPart* part) override;
    void SetSuspensionHighLimit(PhysicsPart* part, float limit) override;
    void SetSuspensionLowLimit(PhysicsPart* part, float limit) override;
    void SetSuspensionReference(PhysicsPart* part, float reference) override;
    void SetInertiaScale(const Vector3d& scale) override;
    void SetGameObject(PhysicsOwner* owner) override;
    Physics* GetAttachedTo() override { return m_attachedTo; }
    const char* FindMaterialById(int id) override;
    void SetSecondMemberHeight(float z) override;
    void Activate() override;
    void Deactivate() override;
    void DeactivateIfActive() override;
    void FreezeModels(int32_t key) override;
    void UnfreezeModels(int32_t key) override;
    bool AreModelsFrozen(int32_t key) override;
    void EnableWorldCollision() override;
    void DisableWorldCollision() override;
    void DisableCollisionWithModel(platform::PhysModel* model) override;
    void EnableCollisionWithModel(platform::PhysModel* model) override;
    void EnableCollisionWith(Physics* other) override;
    void DisableCollisionWith(Physics* other) override;
    void EnableCollisionWithKey(Physics* other, int32_t key) override;
    void EnableBodies() override;
    void EnableFeet() override;
    void DisableFeet() override;

    // The collision models of the parts (an aggregate's for its part), each with the secondary aggregate it
    // belongs to (0: none).
    struct PartModel {
        platform::PhysModel* model;
        int32_t secondary;
    };
    void CollectPartModels(std::vector<PartModel>& models) const;
    // The collision group of the instance's models once active: they never collide with each other, and its
    // world triangle model is confined to it.
    uint32_t CollisionGroup() const { return m_collisionGroup; }

private:
    friend class PhysicsInstanceTestAccess;
    friend class Physics_CBuilder;

    struct Build;

    platform::PhysUniverse& Universe() const;
    PhysicsEngineServices* Engine() const;
    // A part from the pool, appended to the parts (false and a trace line when the pool is dry).
    PhysicsPart* TakePart(const char* templateName);
    bool BuildPrimaryAggregate(Build& build);
    bool CreateSecondaryAggregate(Build& build, const std::vector<size_t>& members, int number);
    bool BuildSingleBodies(Build& build);
    bool BuildJoints(Build& build);
    platform::PhysGeometry* GeometryFor(const PhysicsPrimitive& primitive, bool shared, bool& owned);
    void FillPartFromPrimitive(PhysicsPart& part, const PhysicsPrimitive& primitive);
    void MapBones(PhysicsPart& part, const PhysicsPrimitive& primitive);
    bool MakeRootParts(PhysicsPart& part, const PhysicsPrimitive& primitive, platform::PhysBody* body,
                       InternedName templateName);
    platform::PhysModel* AttachModel(platform::PhysGeometry* geometry, platform::PhysBody* body,
                                     const Matrix& relative, platform::PhysMatrix* destination);
    platform::PhysBody* FindJointBody(InternedName name, size_t from) const;
    // Sets a relative-pose joint's strengths, each through the strength rule, and enables or disables it.
    static void SetStrengths(platform::PhysRelativePose& joint, const float* linear, const float* angular);
    void DestroyPart(PhysicsPart* part);

    // The centre-of-mass correction of a world point for the root constraint.
    Vector3d CorrectedRootPoint(const Vector3d& point) const;
    // The kit model whose material a part has: the wheel's for a wheel joint, else the part body's.
    platform::PhysModel* MaterialModel(const PhysicsPart* part) const;
    // The wheel body of a part with a car-wheel, prismatic or spring joint.
    static platform::PhysBody* WheelBody(const PhysicsPart* part);
    bool WarpOrientation(const EulerAngles16& angles);
    // Activation's steps: the collision zone's region, the world triangle model, the ground clearance of
    // "dirt" parts; and the teardown of the zone and the world model.
    void MakeCollisionZone();
    void MakeWorldModel();
    void LiftDirtParts();
    void ReleaseWorldModel();
    void ReleaseCollisionZone();
    void TraceOwner(const char* avatarPrefix, const char* vehiclePrefix) const;

    PhysicsFactory_C& m_factory;
    std::vector<PhysicsPart*> m_parts;
    PhysicsPart* m_rootPart = nullptr;
    EngineHandle* m_mesh = nullptr;
    platform::PhysRelativePose* m_rootConstraint = nullptr;
    platform::PhysConeLimit* m_tiltLimit = nullptr;
    Vector3d m_boundsMinimum{1e10f, 1e10f, 1e10f};
    Vector3d m_boundsMaximum{-1e10f, -1e10f, -1e10f};
    bool m_instanceContact = true;
    bool m_touching = false;
    Physics* m_attachedTo = nullptr;
    uint32_t m_collisionGroup;
    PhysicsModelType m_modelType = PhysicsModelTypes::kNone;
    // The instance counts in its type record until it is released.
    bool m_countedInTypeRecord = false;
};
