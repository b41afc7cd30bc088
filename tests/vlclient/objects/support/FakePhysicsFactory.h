// A physics factory that makes recording instances: the client objects' tests see which instances were
// made from which template, what the object set on them and when they were given back.
#pragma once

#include "physics/Physics.h"
#include "physics/PhysicsFactory.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace testkit {

// An instance that keeps its pose and velocity and writes the calls the client object makes to the journal.
class FakePhysics final : public Physics {
public:
    explicit FakePhysics(std::vector<std::string>& journal) : m_journal(journal) {}

    Vector3d position;
    EulerAngles16 orientation;
    Vector3d velocity;
    // Whether the instance has a live body (the motion step moves such an object through it).
    bool enabled = false;
    // The models FindModelById answers by name, and the attachment position of any model (the avatar's).
    std::vector<std::pair<std::string, PhysicsPart*>> models;
    Vector3d attachment;
    // Vehicle wheels: the primitives the template's wheels steer, drive and brake with, and the
    // radius every wheel model reports.
    std::vector<std::string> steeringWheels;
    std::vector<std::string> drivenWheels;
    std::vector<std::string> brakingWheels;
    float wheelRadius = 0.0f;
    // With answersPose the instance answers its position and orientation (left untouched otherwise).
    bool answersPose = false;
    // The forces and impulses added to the bodies, in order, and the friction set last (-1: never set).
    struct BodyCall {
        std::string kind; // "force" or "impulse"
        PhysicsPart* part = nullptr;
        Vector3d value;
    };
    std::vector<BodyCall> bodyCalls;
    float friction = -1.0f;
    // With quiet the instance keeps its pose and velocity but records nothing: for benchmarks that time the
    // code calling it, not the recording.
    bool quiet = false;

    float GetStepSize() override { return {}; }
    void GetRootConstraintPosition(Vector3d& /*position*/) override {}
    void GetRootConstraintOrientation(EulerAngles16& /*angles*/) override {}
    void SetPosition(const Vector3d& value) override
    {
        position = value;
        Note("physics SetPosition");
    }
    bool SetOrientation(const EulerAngles16& value) override
    {
        orientation = value;
        Note("physics SetOrientation");
        return true;
    }
    void GetPosition(Vector3d& out) override
    {
        if (answersPose)
            out = position;
    }
    void JumpToPosition(const Vector3d& /*position*/) override {}
    void GetOrientation(EulerAngles16& out) override
    {
        if (answersPose)
            out = orientation;
    }
    void JumpToOrientation(const EulerAngles16& /*angles*/) override {}
    void WarpToPosition(const Vector3d& /*position*/) override {}
    void WarpToOrientation(const EulerAngles16& /*angles*/) override {}
    void GetPartPosition(const PhysicsPart* /*part*/, Vector3d& /*position*/) override {}
    void GetVelocityVector(Vector3d& out) override { out = velocity; }
    void SetVelocityVector(const Vector3d& value) override { velocity = value; }
    void SetRotationalVelocity(const EulerAngles16& /*velocity*/) override {}
    void IgnoreValue(int32_t /*value*/) override {}
    void ConstrainOrientation(bool /*on*/) override {}
    void ConstrainPosition(float x, float y, float z) override
    {
        if (!quiet)
            Note("physics ConstrainPosition " + Floats(x, y, z));
    }
    void ConstrainOrientation(float x, float y, float z) override
    {
        if (!quiet)
            Note("physics ConstrainOrientation " + Floats(x, y, z));
    }
    void DebugDraw() override {}
    bool IsTouching() override { return {}; }
    void SetTouching(bool /*touching*/) override {}
    void SetInstanceContactFlag() override {}
    void ClearInstanceContactFlag() override {}
    bool GetInstanceContactFlag() override { return {}; }
    bool IsEnabled() override { return enabled; }
    bool IsRootConstraintEnabled() override { return {}; }
    void SyncConstraintToBody() override {}
    void SyncMeshToPhysics() override {}
    float GetPartFriction(const PhysicsPart* /*part*/) override { return {}; }
    void SetPartFriction(const PhysicsPart* /*part*/, float /*friction*/) override {}
    void SetFriction(float value) override { friction = value; }
    void SetRestitution(float /*restitution*/) override {}
    void AddToPosition(const Vector3d& /*offset*/) override {}
    PhysicsPart* FindModelById(InternedName name) override
    {
        for (auto& [id, part] : models)
            if (id == name.Text())
                return part;
        return nullptr;
    }
    void SetModelDesiredVelocityAndPower(PhysicsPart* /*part*/, float /*velocity*/, float /*power*/) override
    {
    }
    void ClearModelForces(PhysicsPart* /*part*/) override {}
    void ClearModelImpulses(PhysicsPart* /*part*/) override {}
    void AddModelForce(PhysicsPart* part, const Vector3d& force) override
    {
        if (!quiet)
            bodyCalls.push_back({"force", part, force});
    }
    void AddModelForce(PhysicsPart* part, float x, float y, float z) override
    {
        if (quiet)
            return;
        bodyCalls.push_back({"force", part, {x, y, z}});
        char text[96];
        std::snprintf(text, sizeof text, "physics AddModelForce %g,%g,%g", x, y, z);
        Note(text);
    }
    void AddModelForceAtPosition(PhysicsPart* /*part*/, const Vector3d& /*force*/,
                                 const Vector3d& /*position*/) override
    {
    }
    void GetModelForce(PhysicsPart* /*part*/, Vector3d& /*force*/) override {}
    void AddModelTorque(PhysicsPart* /*part*/, const Vector3d& /*torque*/) override {}
    void AddModelTorque(PhysicsPart* /*part*/, float /*x*/, float /*y*/, float /*z*/) override {}
    void GetModelTorque(PhysicsPart* /*part*/, Vector3d& /*torque*/) override {}
    void AddModelImpulse(PhysicsPart* part, const Vector3d& impulse) override
    {
        if (!quiet)
            bodyCalls.push_back({"impulse", part, impulse});
    }
    void AddModelImpulse(PhysicsPart* part, float x, float y, float z) override
    {
        if (!quiet)
            bodyCalls.push_back({"impulse", part, {x, y, z}});
    }
    void AddModelImpulseAtPosition(PhysicsPart* /*part*/, const Vector3d& /*impulse*/,
                                   const Vector3d& /*position*/) override
    {
    }
    void GetModelKineticEnergy(PhysicsPart* /*part*/, float& /*energy*/) override {}
    void GetModelCenterOfMass(PhysicsPart* /*part*/, Vector3d& /*centre*/) override {}
    void SetModelSteeringAngle(PhysicsPart* /*part*/, float /*radians*/) override {}
    void GetModelAttachmentPosition(PhysicsPart* /*part*/, Vector3d& position) override
    {
        position = attachment;
    }
    void SetModelRPRO(PhysicsPart* /*part*/, const Vector3d& /*position*/) override {}
    void GetModelAngularVelocity(PhysicsPart* /*part*/, Vector3d& /*velocity*/) override {}
    void SetModelAngularVelocity(PhysicsPart* /*part*/, const Vector3d& /*velocity*/) override {}
    bool TemplateWheelSteers(const char* /*templateName*/, const char* primitiveName) override
    {
        return Lists(steeringWheels, primitiveName);
    }
    bool TemplateWheelDrives(const char* /*templateName*/, const char* primitiveName) override
    {
        return Lists(drivenWheels, primitiveName);
    }
    bool TemplateWheelBrakes(const char* /*templateName*/, const char* primitiveName) override
    {
        return Lists(brakingWheels, primitiveName);
    }
    bool SetPartSphereRadius(PhysicsPart* /*part*/, float /*radius*/) override { return {}; }
    float GetPartSphereRadius(const PhysicsPart* /*part*/) override { return {}; }
    bool SetWheelRadius(PhysicsPart* /*part*/, float /*radius*/) override { return {}; }
    float GetWheelRadius(const PhysicsPart* /*part*/) override { return wheelRadius; }
    PhysicsModelType GetModelType() override { return {}; }
    void SetModelType(PhysicsModelType /*type*/) override {}
    float GetSuspensionHighLimit(const PhysicsPart* /*part*/) override { return {}; }
    float GetSuspensionLowLimit(const PhysicsPart* /*part*/) override { return {}; }
    float GetSuspensionReference(const PhysicsPart* /*part*/) override { return {}; }
    void SetSuspensionHighLimit(PhysicsPart* /*part*/, float /*limit*/) override {}
    void SetSuspensionLowLimit(PhysicsPart* /*part*/, float /*limit*/) override {}
    void SetSuspensionReference(PhysicsPart* /*part*/, float /*reference*/) override {}
    void SetInertiaScale(const Vector3d& /*scale*/) override {}
    Physics* GetAttachedTo() override { return {}; }
    const char* FindMaterialById(int /*id*/) override { return {}; }
    void SetSecondMemberHeight(float z) override
    {
        if (quiet)
            return;
        char text[32];
        std::snprintf(text, sizeof text, "%g", z);
        Note(std::string("physics SetSecondMemberHeight ") + text);
    }
    void Activate() override { Note("physics Activate"); }
    void Deactivate() override { Note("physics Deactivate"); }
    void DeactivateIfActive() override {}
    void FreezeModels(int32_t /*key*/) override {}
    void UnfreezeModels(int32_t /*key*/) override {}
    bool AreModelsFrozen(int32_t /*key*/) override { return {}; }
    void EnableWorldCollision() override {}
    void DisableWorldCollision() override {}
    void DisableCollisionWithModel(platform::PhysModel* /*model*/) override {}
    void EnableCollisionWithModel(platform::PhysModel* /*model*/) override {}
    void EnableCollisionWith(Physics* /*other*/) override {}
    void DisableCollisionWith(Physics* /*other*/) override {}
    void EnableCollisionWithKey(Physics* /*other*/, int32_t /*key*/) override {}
    void EnableBodies() override { Note("physics EnableBodies"); }
    void EnableFeet() override {}
    void DisableFeet() override {}

private:
    void Note(const std::string& text)
    {
        if (!quiet)
            m_journal.push_back(text);
    }
    static bool Lists(const std::vector<std::string>& names, const char* name)
    {
        return name != nullptr && std::find(names.begin(), names.end(), name) != names.end();
    }
    static std::string Floats(float x, float y, float z)
    {
        char text[64];
        std::snprintf(text, sizeof text, "%g %g %g", x, y, z);
        return text;
    }

    std::vector<std::string>& m_journal;
};

// Makes a FakePhysics for every template (none while refuse is set) and keeps the released ones in order.
class FakePhysicsFactory final : public PhysicsFactory {
public:
    explicit FakePhysicsFactory(std::vector<std::string>& log) : journal(log) {}

    void SetGameContext(PhysicsGameContext* /*game*/) override {}
    void Reset() override {}
    void InvalidateZones() override {}
    Physics* CreatePhysics(EngineHandle* mesh, const char* templateName,
                           const std::vector<std::string>& /*partNames*/) override
    {
        journal.push_back(std::string("physics CreatePhysics ") + templateName +
                          (mesh != nullptr ? " mesh" : ""));
        if (refuse)
            return nullptr;
        instances.push_back(std::make_unique<FakePhysics>(journal));
        instances.back()->models = models;
        instances.back()->attachment = attachment;
        instances.back()->steeringWheels = steeringWheels;
        instances.back()->drivenWheels = drivenWheels;
        instances.back()->brakingWheels = brakingWheels;
        instances.back()->wheelRadius = wheelRadius;
        return instances.back().get();
    }
    int CreateFixedPhysics(const char* /*templateName*/, const Vector3d& /*position*/,
                           const EulerAngles16& /*angles*/, PhysicsOwner* /*owner*/,
                           std::vector<StaticModelRecord*>& /*outRecords*/) override
    {
        return {};
    }
    // Barrier models: records named "fixed<N>", journaled with their template, pose and kind.
    StaticModelRecord* CreateFixedPhysics(const char* templateName, const Vector3d& position, float radius,
                                          int barrierKind) override
    {
        return MakeFixed(std::string(templateName) + " " + Text(position) + " radius " + Text(radius) + " kind " +
                         std::to_string(barrierKind));
    }
    StaticModelRecord* CreateFixedPhysics(const char* templateName, const Vector3d& position,
                                          const EulerAngles16& angles, int barrierKind) override
    {
        return MakeFixed(std::string(templateName) + " " + Text(position) + " " + Text(angles) + " kind " +
                         std::to_string(barrierKind));
    }
    void ReleaseFixedPhysics(StaticModelRecord* record, bool /*destroyGeometry*/) override
    {
        journal.push_back("physics ReleaseFixedPhysics " + FixedName(record));
        --liveFixedModels;
    }
    void MoveFixedPhysics(StaticModelRecord* record, const Vector3d& position, const EulerAngles16& angles,
                          const char* templateName, bool direct) override
    {
        journal.push_back("physics MoveFixedPhysics " + FixedName(record) + " " + Text(position) + " " +
                          Text(angles) + " " + templateName + " " + std::to_string(direct));
    }
    // The bound the test set for the template; the outputs are untouched for another name.
    void GetRaytraceBoundForModel(const char* templateName, Vector3d& minimum, Vector3d& maximum,
                                  float& /*extent*/) override
    {
        const auto found = raytraceBounds.find(templateName);
        if (found == raytraceBounds.end())
            return;
        minimum = found->second.first;
        maximum = found->second.second;
    }
    std::map<std::string, std::pair<Vector3d, Vector3d>> raytraceBounds;
    void DrawStaticModel(const StaticModelRecord* record) override
    {
        journal.push_back("physics DrawStaticModel " + FixedName(record));
    }
    void DrawOrientedBox(const Vector3d& /*minimum*/, const Vector3d& /*maximum*/,
                         const EulerAngles16& /*angles*/) override
    {
    }
    void ReleaseFixedRecord(StaticModelRecord* /*record*/, bool /*destroyGeometry*/) override {}
    void ReleasePhysics(Physics* instance) override
    {
        journal.push_back("physics ReleasePhysics");
        released.push_back(instance);
    }
    void Process(float /*frameTime*/) override {}
    void SuspendCollisionUntilSeparated(Physics* /*a*/, Physics* /*b*/) override {}
    void MarkTouching(Physics* /*a*/, Physics* /*b*/) override {}
    void ResolveTouching() override {}
    void AddGhost(Physics* /*instance*/) override {}
    void RemoveGhost(Physics* /*instance*/) override {}
    bool IsGhost(Physics* /*instance*/) override { return {}; }
    // The instances registered for stepping, in order.
    std::vector<Physics*> stepped;
    void RegisterForStepping(Physics* instance) override
    {
        if (!IsRegisteredForStepping(instance))
            stepped.push_back(instance);
    }
    void UnregisterForStepping(Physics* instance) override { std::erase(stepped, instance); }
    bool IsRegisteredForStepping(Physics* instance) override
    {
        return std::find(stepped.begin(), stepped.end(), instance) != stepped.end();
    }
    void EnableStaticKindCollision(Physics* /*instance*/, int32_t /*kind*/) override {}
    void DisableStaticKindCollision(Physics* /*instance*/, int32_t /*kind*/) override {}
    void MarkNearbyTouching(Physics* /*instance*/) override {}
    int GetStepCount() override { return {}; }
    float QueryGround(const Vector3d& /*point*/, Vector3d& outNormal, int32_t key) override
    {
        journal.push_back("physics QueryGround " + std::to_string(key));
        outNormal = {0.0f, 0.0f, 1.0f};
        return groundHeight;
    }
    bool AcquireGroundZone(const Vector3d& /*point*/) override { return {}; }

    std::vector<std::string>& journal;
    std::vector<std::unique_ptr<FakePhysics>> instances;
    std::vector<Physics*> released;
    bool refuse = false;
    // What QueryGround answers (-1: no ground zone).
    float groundHeight = -1.0f;
    // The models and attachment position every new instance answers.
    std::vector<std::pair<std::string, PhysicsPart*>> models;
    Vector3d attachment;
    // What every new instance answers of its vehicle wheels.
    std::vector<std::string> steeringWheels;
    std::vector<std::string> drivenWheels;
    std::vector<std::string> brakingWheels;
    float wheelRadius = 0.0f;
    // Barrier models: made and not given back; refuseFixed makes every creation fail.
    int liveFixedModels = 0;
    bool refuseFixed = false;

private:
    StaticModelRecord* MakeFixed(const std::string& what)
    {
        journal.push_back("physics CreateFixedPhysics " + what);
        if (refuseFixed)
            return nullptr;
        ++liveFixedModels;
        return reinterpret_cast<StaticModelRecord*>(static_cast<uintptr_t>(0x10000 + 16 * ++m_fixedMade));
    }
    static std::string FixedName(const StaticModelRecord* record)
    {
        if (record == nullptr)
            return "null";
        return "fixed" + std::to_string((reinterpret_cast<uintptr_t>(record) - 0x10000) / 16);
    }
    static std::string Text(float value)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%g", value);
        return text;
    }
    static std::string Text(const Vector3d& v) { return Text(v.x) + "," + Text(v.y) + "," + Text(v.z); }
    static std::string Text(const EulerAngles16& a)
    {
        return std::to_string(a.x) + "," + std::to_string(a.y) + "," + std::to_string(a.z);
    }
    int m_fixedMade = 0;
};

} // namespace testkit
