// The operations of a physics instance: poses, warps, velocities, constraints, forces, wheels, materials,
// mass and inertia.
#include "physics/Physics_C.h"

#include "game_engine/core/EulerAngles16.h"
#include "physics/KitMatrix.h"
#include "physics/PhysicsDebugLog.h"
#include "physics/PhysicsEngineServices.h"
#include "physics/PhysicsFactory_C.h"
#include "physics/PhysicsModelTemplate.h"
#include "physics/PhysicsOwner.h"
#include "physics/PhysicsTrace.h"
#include "platform/physkit/PhysUniverse.h"
#include "utils/DebugFlags.h"
#include "utils/SinCosTables.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;
// 360 / 16384, so a full turn is 16384 units and 4096 units print as 90 degrees. It serves the
// trace text alone; the poses themselves go through quaternions.
constexpr float kDegreesPerAngle = 0.02197265625f;
// Compared with each component of the root's centre-of-mass offset in CorrectedRootPoint. The
// offset counts as zero when all three components are below it.
constexpr float kCorrectionThreshold = 0.01f;

platform::PhysVector Kit(const Vector3d& v)
{
    return {v.x, v.y, v.z};
}

Vector3d Game(const platform::PhysVector& v)
{
    return {v.x, v.y, v.z};
}

// The kit's quaternion is filled with w first, the game's with w last. This pair of converters is
// where the order changes, so a quaternion crossing the border should go through them: copied
// field by field in order, it would describe a different rotation.
platform::PhysQuaternion KitQuaternion(const Quaternion& q)
{
    return {q.w, q.x, q.y, q.z};
}

Quaternion GameQuaternion(const platform::PhysQuaternion& q)
{
    return {q.x, q.y, q.z, q.w};
}

// Gives the trace a printable string even with no owner, since a null must not reach %s. The
// const_cast is there because GetModelName is not a const method.
const char* OwnerName(const PhysicsOwner* owner)
{
    return owner ? const_cast<PhysicsOwner*>(owner)->GetModelName() : "null";
}

bool TraceFileOn()
{
    return DebugFlags::Any(DebugFlags::kPhysicsTrace) && PhysicsDebugLog::IsOpen();
}

} // namespace

// Turns a wanted root position into the point the root constraint must hold. The centre-of-mass
// offset is stored in the body's own frame, so it is rotated by the root's transform before it is
// added. With an unrotated root and an offset of (0, 0, 0.5), the point (1, 2, 3) becomes (1, 2,
// 3.5); an offset of 0.005 on each axis leaves the point as it is. Without a root body the point
// comes back unchanged.
Vector3d Physics_C::CorrectedRootPoint(const Vector3d& point) const
{
    const platform::PhysBody* root = RootBody();
    if (!root)
        return point;
    const platform::PhysVector t = root->CentreOfMassTransform().TranslationPart();
    if (std::fabs(t.x) < kCorrectionThreshold && std::fabs(t.y) < kCorrectionThreshold &&
        std::fabs(t.z) < kCorrectionThreshold)
        return point;
    return point + Game(root->Transform().TransformDirection(t));
}

// Finds the wheel through whichever joint the part has, trying car wheel, then prismatic, then
// spring. In each of them the wheel is body 1. The result is null for a null part and for a part
// with none of these joints, so callers also use it to ask whether the part is a wheel.
platform::PhysBody* Physics_C::WheelBody(const PhysicsPart* part)
{
    if (!part)
        return nullptr;
    if (part->carWheel)
        return part->carWheel->Body(1);
    if (part->prismatic)
        return part->prismatic->Body(1);
    return part->spring ? part->spring->Body(1) : nullptr;
}

// Picks the model whose material stands for the part: the wheel's model first, then the aggregate,
// then the part's own model. The result can still be null, which the friction and restitution
// methods check.
platform::PhysModel* Physics_C::MaterialModel(const PhysicsPart* part) const
{
    if (!part)
        return nullptr;
    // The body's user data is cast back without a check, so a wheel body must carry its PhysModel
    // there and nothing else. SetWheelRadius and GetWheelRadius rely on the same rule.
    if (platform::PhysBody* wheel = WheelBody(part))
        return static_cast<platform::PhysModel*>(wheel->UserData());
    return part->aggregateModel ? part->aggregateModel : part->model;
}

// Reads attachment 1, the end that SetPosition moves. The value is the corrected point, so it can
// differ from the position passed in by the centre-of-mass offset. A zero vector also means that
// there is no constraint.
void Physics_C::GetRootConstraintPosition(Vector3d& position)
{
    position = m_rootConstraint ? Game(m_rootConstraint->Attachment(1)) : Vector3d{};
}

void Physics_C::GetRootConstraintOrientation(EulerAngles16& angles)
{
    angles = m_rootConstraint
                 ? EulerAngles16FromQuaternion(GameQuaternion(m_rootConstraint->RelativeOrientation()))
                 : EulerAngles16{};
}

// With a root constraint this moves the constraint's attachment and leaves the bodies to be
// brought there by the simulation. Without one there is nothing to pull the object, so it is
// warped at once. An inactive instance ignores the call.
void Physics_C::SetPosition(const Vector3d& position)
{
    if (!m_active)
        return;
    if (!m_rootConstraint) {
        WarpToPosition(position);
        return;
    }
    const Vector3d corrected = CorrectedRootPoint(position);
    m_rootConstraint->SetAttachment(1, Kit(corrected));
    if (DebugFlags::Any(DebugFlags::kPhysicsTrace)) {
        PhysicsDebugLog::Write("\n**** SET POSITION %.4f, %.4f, %.4f ********\n", corrected.x, corrected.y,
                               corrected.z);
        WriteReport();
    }
}

// Follows the same split as SetPosition: the constraint gets a new target orientation if there is
// one, otherwise the bodies are turned directly. False means that the instance is inactive and
// nothing was changed.
bool Physics_C::SetOrientation(const EulerAngles16& angles)
{
    if (!m_active)
        return false;
    if (!m_rootConstraint)
        return WarpOrientation(angles);
    m_rootConstraint->SetRelativeOrientation(KitQuaternion(QuaternionFromEulerAngles16(angles)));
    return true;
}

void Physics_C::GetPosition(Vector3d& position)
{
    const platform::PhysBody* root = RootBody();
    position = root ? Game(root->Position()) : Vector3d{};
}

// An inactive instance reports zero angles. An active one without a root body leaves the caller's
// value untouched, so initialise it before the call. GetPosition differs: it ignores the active
// state and writes zero when there is no root.
void Physics_C::GetOrientation(EulerAngles16& angles)
{
    if (!m_active) {
        angles = {};
        return;
    }
    if (const platform::PhysBody* root = RootBody())
        angles = EulerAngles16FromQuaternion(GameQuaternion(root->Quaternion()));
}

// Teleports the whole object by one common shift, so that the parts keep their places relative to
// the root. Orientation is not changed here; WarpOrientation does that.
void Physics_C::WarpToPosition(const Vector3d& position)
{
    if (!m_active)
        return;
    platform::PhysBody* root = RootBody();
    const Vector3d corrected = CorrectedRootPoint(position);
    // The constraint's target has to move with the bodies, otherwise an enabled constraint would
    // pull the root back to where it was.
    if (m_rootConstraint && root)
        m_rootConstraint->SetAttachment(1, Kit(corrected));
    // Must be read before the loops below, because the root's own body may be among those moved.
    // With the root at (10, 0, 0) and a target of (15, 0, 0), the shift is (5, 0, 0), and a wheel
    // at (11, 2, 0) lands on (16, 2, 0). Without a root body the shift is the target position
    // itself.
    const Vector3d from = root ? Game(root->Position()) : Vector3d{};
    const Vector3d shift = position - from;
    // Linear velocity is cleared so that the body doesn't carry its old motion into the new place.
    // Angular velocity is left alone.
    const auto move = [&shift](platform::PhysBody* body) {
        body->SetPosition(Kit(Game(body->Position()) + shift));
        body->SetLinearVelocity({});
    };
    if (!boneSuspension) {
        for (PhysicsPart* part : m_parts) {
            if (part->model) {
                if (platform::PhysBody* body = part->model->Body())
                    move(body);
            } else if (part->relativePose && part->secondaryAggregateIndex != 0) {
                part->relativePose->SetAttachment(1, Kit(corrected));
            }
        }
    } else {
        // With bone suspension, the aggregate's body is the one that gets moved. The null test on
        // aggregate matters: without it, a part with no model would compare equal to a missing
        // aggregate and then be dereferenced.
        const platform::PhysModel* aggregate = m_rootPart ? m_rootPart->aggregateModel : nullptr;
        for (PhysicsPart* part : m_parts) {
            if (aggregate && part->model == aggregate) {
                move(part->model->Body());
            } else {
                // These parts get their world translation written directly as target plus local
                // offset. A target of (10, 0, 0) and a local offset of (1, 2, 0) give (11, 2, 0).
                // The offset is not rotated, and the rest of the matrix keeps its values.
                part->worldTransform.m[3][0] = position.x + part->localTransform.m[3][0];
                part->worldTransform.m[3][1] = position.y + part->localTransform.m[3][1];
                part->worldTransform.m[3][2] = position.z + part->localTransform.m[3][2];
            }
        }
    }
    // Comes after the moves, so that the factory is called with the object already at its new
    // position.
    m_factory.MarkNearbyTouching(this);
    if (TraceFileOn())
        PhysicsDebugLog::Write("\n**** [%s] WARP TO POSITION %.4f, %.4f, %.4f ********\n", OwnerName(m_owner),
                               position.x, position.y, position.z);
}

void Physics_C::WarpToOrientation(const EulerAngles16& angles)
{
    WarpOrientation(angles);
}

// Gives the root and the part bodies the same absolute orientation; it does not swing the parts
// around the root, and positions stay as they are. The result is false for an inactive instance
// only, so true does not prove that a root body exists.
bool Physics_C::WarpOrientation(const EulerAngles16& angles)
{
    if (!m_active)
        return false;
    const platform::PhysQuaternion q = KitQuaternion(QuaternionFromEulerAngles16(angles));
    // As in WarpToPosition, the constraint's target follows the warp, so that an enabled
    // constraint does not turn the root back.
    if (m_rootConstraint)
        m_rootConstraint->SetRelativeOrientation(q);
    if (platform::PhysBody* root = RootBody())
        root->SetQuaternion(q);
    for (PhysicsPart* part : m_parts) {
        if (part->model) {
            if (platform::PhysBody* body = part->model->Body()) {
                body->SetQuaternion(q);
                // The counterpart of the warp to a position: here the spin is cleared and the
                // linear velocity is kept.
                body->SetAngularVelocity({});
            }
        } else if (part->relativePose && part->secondaryAggregateIndex != 0) {
            part->relativePose->SetRelativeOrientation(q);
        }
    }
    if (TraceFileOn())
        PhysicsDebugLog::Write("\n**** [%s] WARP TO ORIENT %.4f, %.4f, %.4f ********\n", OwnerName(m_owner),
                               angles.x * kDegreesPerAngle, angles.y * kDegreesPerAngle,
                               angles.z * kDegreesPerAngle);
    return true;
}

// Looks at the part's own model only, so a part that has just a joint or an aggregate model
// reports zero, the same as a part at the origin.
void Physics_C::GetPartPosition(const PhysicsPart* part, Vector3d& position)
{
    const platform::PhysBody* body = part && part->model ? part->model->Body() : nullptr;
    position = body ? Game(body->Position()) : Vector3d{};
}

// Without a root body the output is not written, only a trace is made, so the caller must set a
// default first.
void Physics_C::GetVelocityVector(Vector3d& velocity)
{
    if (const platform::PhysBody* root = RootBody())
        velocity = Game(root->LinearVelocity());
    else
        PhysicsTrace("Physics_C::GetVelocityVector(): No primary model defined for this object.\n");
}

void Physics_C::SetVelocityVector(const Vector3d& velocity)
{
    if (platform::PhysBody* root = RootBody())
        root->SetLinearVelocity(Kit(velocity));
    else
        PhysicsTrace("Physics_C::SetVelocityVector(): No primary model defined for this object.\n");
}

void Physics_C::SetRotationalVelocity(const EulerAngles16& velocity)
{
    platform::PhysBody* root = RootBody();
    if (!root) {
        PhysicsTrace("Physics_C::SetRotationalVelocity(): No primary model defined for this object.\n");
        return;
    }
    // Each component within one turn: a negative rate becomes the rate just below a turn.
    root->SetAngularVelocity({SinCosTables::radians[velocity.x & SinCosTables::kMask],
                              SinCosTables::radians[velocity.y & SinCosTables::kMask],
                              SinCosTables::radians[velocity.z & SinCosTables::kMask]});
}

// Switches the root constraint as a whole, its position hold included, since Enable and Disable
// act on the joint itself. The overload with three floats changes the orientation strengths
// instead.
void Physics_C::ConstrainOrientation(bool on)
{
    if (!m_rootConstraint) {
        PhysicsTrace("Physics_C::ConstrainOrientation(): Object does not have a constraint.\n");
        return;
    }
    const platform::PhysBody* root = RootBody();
    // The constraint is left in its present state unless the instance is active and its root body
    // enabled. The strength setters below have no such condition.
    if (!m_active || !root || !root->IsEnabled()) {
        PhysicsTrace(
            "Physics_C::ConstrainOrientation(): Object is not currently enabled - cannot manipulate root "
            "constraint.\n");
        return;
    }
    if (on)
        m_rootConstraint->Enable();
    else
        m_rootConstraint->Disable();
}

void Physics_C::ConstrainPosition(float x, float y, float z)
{
    if (!m_rootConstraint) {
        PhysicsTrace("Physics_C::ConstrainPosition(): Object does not have a constraint.\n");
        return;
    }
    const float strengths[3] = {x, y, z};
    // SetStrengths takes the position strengths and the orientation strengths in separate
    // arguments. The null marks the half this call does not supply; the three-float
    // ConstrainOrientation does the reverse.
    SetStrengths(*m_rootConstraint, strengths, nullptr);
}

void Physics_C::ConstrainOrientation(float x, float y, float z)
{
    if (!m_rootConstraint) {
        PhysicsTrace("Physics_C::ConstrainOrientation(): Object does not have a constraint.\n");
        return;
    }
    const float strengths[3] = {x, y, z};
    SetStrengths(*m_rootConstraint, nullptr, strengths);
}

void Physics_C::DebugDraw()
{
    for (const PhysicsPart* part : m_parts) {
        if (part->isAggregate && part->model)
            for (size_t i = 0; i < part->members.size(); ++i)
                if (part->members[i]->geometry)
                    m_factory.DrawModel(false, nullptr, part->model, static_cast<int>(i));
        if (part->model && !part->isAggregate)
            m_factory.DrawModel(false, part->model, nullptr, 0);
    }
    PhysicsEngineServices* engine = Engine();
    // Without engine services just the marker spheres below are left out; the models above have
    // already been drawn.
    if (!engine)
        return;
    constexpr float kValue = 0.00001f;
    if (m_rootConstraint)
        engine->DebugSphere(Game(m_rootConstraint->Attachment(1)), 0.1f, 0xff0000, kValue);
    const platform::PhysBody* root = RootBody();
    if (!root)
        return;
    // The radii differ so that markers at the same point stay distinct: 0.15 and 0.25 for the
    // body's position, and 0.2 for its centre of mass between them.
    engine->DebugSphere(Game(root->Position()), 0.15f, 0x000000, kValue);
    engine->DebugSphere(Game(root->CentreOfMass()), 0.2f, 0x00ffff, kValue);
    engine->DebugSphere(Game(root->Position()), 0.25f, 0xffffff, kValue);
}

void Physics_C::SetInstanceContactFlag()
{
    m_instanceContact = true;
    m_factory.MarkNearbyTouching(this);
}

bool Physics_C::IsEnabled()
{
    const platform::PhysBody* root = RootBody();
    return root && root->IsEnabled();
}

bool Physics_C::IsRootConstraintEnabled()
{
    return m_rootPart && m_rootConstraint && m_rootConstraint->IsEnabled();
}

// Friction belongs to a pair of materials, here material 0 and the part's own, not to the part. A
// result of -1 means that there is no model or no parameters for the pair.
float Physics_C::GetPartFriction(const PhysicsPart* part)
{
    const platform::PhysModel* model = MaterialModel(part);
    if (!model)
        return -1.0f;
    const platform::PhysContactParams* params = Universe().Materials().PairParams(0, model->Material());
    return params ? params->Friction() : -1.0f;
}

// The change is made in the parameters of the material pair, so it also affects other models that
// use the same material against material 0.
void Physics_C::SetPartFriction(const PhysicsPart* part, float friction)
{
    const platform::PhysModel* model = MaterialModel(part);
    if (!model)
        return;
    if (platform::PhysContactParams* params = Universe().Materials().PairParams(0, model->Material()))
        params->SetFriction(friction);
}

void Physics_C::SetFriction(float friction)
{
    if (m_rootPart)
        SetPartFriction(m_rootPart, friction);
}

void Physics_C::SetRestitution(float restitution)
{
    // No check of m_rootPart is needed first, as MaterialModel returns null for a null part.
    const platform::PhysModel* model = MaterialModel(m_rootPart);
    if (!model)
        return;
    if (platform::PhysContactParams* params = Universe().Materials().PairParams(0, model->Material()))
        params->SetRestitution(restitution);
}

// Shifts attachment 0, while SetPosition and WarpToPosition set attachment 1. Repeated calls add
// up, because each one starts from the current attachment.
void Physics_C::AddToPosition(const Vector3d& offset)
{
    if (!m_rootConstraint)
        return;
    m_rootConstraint->SetAttachment(0, Kit(Game(m_rootConstraint->Attachment(0)) + offset));
}

// Searches the parts and one level of members below them, and the first match wins. A part's
// members are checked before the next part, so with duplicate names a member of an early part
// hides a later part.
PhysicsPart* Physics_C::FindModelById(InternedName name)
{
    for (PhysicsPart* part : m_parts) {
        if (part->name == name)
            return part;
        for (PhysicsPart* member : part->members)
            if (member->name == name)
                return member;
    }
    return nullptr;
}

void Physics_C::SetModelDesiredVelocityAndPower(PhysicsPart* part, float velocity, float power)
{
    if (!part)
        return;
    if (!part->carWheel) {
        PhysicsTrace("Physics_C::SetModelDesiredVelocityAndPower(): This call is only valid for car wheel "
                     "constraints.\n");
        return;
    }
    part->carWheel->SetHingeMotor(velocity, power);
}

// Like the other force, torque and impulse calls below, this does nothing when PartBody finds no
// body, so callers need not check the part first. Impulses have their own reset in
// ClearModelImpulses.
void Physics_C::ClearModelForces(PhysicsPart* part)
{
    if (platform::PhysBody* body = PartBody(part))
        body->ResetForces();
}

void Physics_C::ClearModelImpulses(PhysicsPart* part)
{
    if (platform::PhysBody* body = PartBody(part))
        body->ResetImpulses();
}

void Physics_C::AddModelForce(PhysicsPart* part, const Vector3d& force)
{
    if (platform::PhysBody* body = PartBody(part))
        body->AddForce(Kit(force));
}

void Physics_C::AddModelForce(PhysicsPart* part, float x, float y, float z)
{
    AddModelForce(part, Vector3d{x, y, z});
}

void Physics_C::AddModelForceAtPosition(PhysicsPart* part, const Vector3d& force, const Vector3d& position)
{
    if (platform::PhysBody* body = PartBody(part))
        body->AddForceAtPosition(Kit(force), Kit(position));
}

// Leaves the output untouched when there is no body, as do the torque, kinetic energy and angular
// velocity getters. GetModelCenterOfMass writes zero instead.
void Physics_C::GetModelForce(PhysicsPart* part, Vector3d& force)
{
    if (const platform::PhysBody* body = PartBody(part))
        force = Game(body->Force());
}

void Physics_C::AddModelTorque(PhysicsPart* part, const Vector3d& torque)
{
    if (platform::PhysBody* body = PartBody(part))
        body->AddTorque(Kit(torque));
}

void Physics_C::AddModelTorque(PhysicsPart* part, float x, float y, float z)
{
    AddModelTorque(part, Vector3d{x, y, z});
}

void Physics_C::GetModelTorque(PhysicsPart* part, Vector3d& torque)
{
    if (const platform::PhysBody* body = PartBody(part))
        torque = Game(body->Torque());
}

void Physics_C::AddModelImpulse(PhysicsPart* part, const Vector3d& impulse)
{
    if (platform::PhysBody* body = PartBody(part))
        body->AddImpulse(Kit(impulse));
}

void Physics_C::AddModelImpulse(PhysicsPart* part, float x, float y, float z)
{
    AddModelImpulse(part, Vector3d{x, y, z});
}

void Physics_C::AddModelImpulseAtPosition(PhysicsPart* part, const Vector3d& impulse,
                                          const Vector3d& position)
{
    if (platform::PhysBody* body = PartBody(part))
        body->AddImpulseAtPosition(Kit(impulse), Kit(position));
}

void Physics_C::GetModelKineticEnergy(PhysicsPart* part, float& energy)
{
    if (const platform::PhysBody* body = PartBody(part))
        energy = body->KineticEnergy();
}

void Physics_C::GetModelCenterOfMass(PhysicsPart* part, Vector3d& centre)
{
    const platform::PhysBody* body = PartBody(part);
    centre = body ? Game(body->CentreOfMass()) : Vector3d{};
}

void Physics_C::SetModelSteeringAngle(PhysicsPart* part, float radians)
{
    if (!part)
        return;
    if (!part->carWheel) {
        // Prismatic and spring wheels have no steering motor here, so steering them is quietly
        // ignored. The trace is kept for parts that are not wheels at all.
        if (!part->prismatic && !part->spring)
            PhysicsTrace(
                "Physics_C::SetModelSteeringAngle(): This call is only valid for car wheel constraints.\n");
        return;
    }
    // Folds an angle given as 0 to a full turn into the range from -pi to pi, so that the wheel
    // takes the short way round: 6.0 becomes about -0.283.
    if (radians > kPi)
        radians -= kTwoPi;
    // The motor turns the joint's measured angle toward the target: the error is the target less the angle
    // (the angle added to the target made the hold run away from it, the wheel turning on and on).
    const float error = std::clamp(radians - part->carWheel->SteeringAngle(), -0.5f, 0.5f);
    // The drive is proportional to the error. A target of 0.3 with the wheel at 0.1 gives 0.2 and
    // a value of 1.6; the clamp at 0.5 limits it to 4 either way. The error is measured once per
    // call, so the caller has to repeat the call while the wheel turns.
    part->carWheel->SetSteeringMotor(8.0f * error, 1e12f);
}

void Physics_C::GetModelAttachmentPosition(PhysicsPart* part, Vector3d& position)
{
    position = part && part->relativePose ? Game(part->relativePose->Attachment(0)) : Vector3d{};
}

// Sets attachment 0 of the part's relative pose, the value that GetModelAttachmentPosition reads
// back. The warp methods write attachment 1 and the relative orientation, so they do not overwrite
// it.
void Physics_C::SetModelRPRO(PhysicsPart* part, const Vector3d& position)
{
    if (!part || !part->relativePose)
        return;
    part->relativePose->SetAttachment(0, Kit(position));
    if (DebugFlags::Any(DebugFlags::kPhysicsTrace)) {
        PhysicsDebugLog::Write("\n**** SET MODEL RPRO %.4f, %.4f, %.4f ********\n", position.x, position.y,
                               position.z);
        WriteReport();
    }
}

void Physics_C::GetModelAngularVelocity(PhysicsPart* part, Vector3d& velocity)
{
    if (const platform::PhysBody* body = PartBody(part))
        velocity = Game(body->AngularVelocity());
}

void Physics_C::SetModelAngularVelocity(PhysicsPart* part, const Vector3d& velocity)
{
    if (platform::PhysBody* body = PartBody(part))
        body->SetAngularVelocity(Kit(velocity));
}

namespace {

enum class WheelFlag { Steers, Drives, Brakes };

// Answers from the template rather than from a live part, so it works without an instance of that
// template. An unknown template or primitive name gives false, the same as a flag that is off.
bool TemplateWheelFlag(const PhysicsFactory_C& factory, const char* templateName, const char* primitiveName,
                       WheelFlag flag)
{
    const PhysicsModelTemplate* modelTemplate = factory.FindTemplate(InternedName(templateName));
    if (!modelTemplate)
        return false;
    const auto found = modelTemplate->primitives.find(InternedName(primitiveName));
    if (found == modelTemplate->primitives.end())
        return false;
    const PhysicsPrimitive& primitive = *found->second;
    // The switch has no default, so a flag added to WheelFlag without a case here would fall
    // through to the answer for the other wheel types.
    if (primitive.carWheel) {
        switch (flag) {
        case WheelFlag::Steers:
            return primitive.carWheel->steers;
        case WheelFlag::Drives:
            return primitive.carWheel->drives;
        case WheelFlag::Brakes:
            return primitive.carWheel->brakes;
        }
    }
    // Prismatic and spring wheels have no separate flags, so they answer true to all three
    // questions. A primitive that is no wheel answers false.
    return primitive.prismaticWheel || primitive.springWheel;
}

} // namespace

bool Physics_C::TemplateWheelSteers(const char* templateName, const char* primitiveName)
{
    return TemplateWheelFlag(m_factory, templateName, primitiveName, WheelFlag::Steers);
}

bool Physics_C::TemplateWheelDrives(const char* templateName, const char* primitiveName)
{
    return TemplateWheelFlag(m_factory, templateName, primitiveName, WheelFlag::Drives);
}

bool Physics_C::TemplateWheelBrakes(const char* templateName, const char* primitiveName)
{
    return TemplateWheelFlag(m_factory, templateName, primitiveName, WheelFlag::Brakes);
}

// Works on the part's own model and changes the geometry alone; mass and inertia stay as they
// were. For a wheel held by a joint, SetWheelRadius is the one that finds the body and updates its
// inertia too.
bool Physics_C::SetPartSphereRadius(PhysicsPart* part, float radius)
{
    if (!part || !part->model || part->model->Geometry()->Kind() != platform::kPhysSphere)
        return false;
    Universe().SetSphereRadius(part->model->Geometry(), radius);
    return true;
}

float Physics_C::GetPartSphereRadius(const PhysicsPart* part)
{
    if (!part || !part->model || part->model->Geometry()->Kind() != platform::kPhysSphere)
        return -1.0f;
    return part->model->Geometry()->Radius();
}

// Reaches the sphere through the wheel's body and its user data. False means that the part has no
// wheel body, or that its model is missing or not a sphere; nothing has been changed then.
bool Physics_C::SetWheelRadius(PhysicsPart* part, float radius)
{
    platform::PhysBody* wheel = WheelBody(part);
    const auto* model = wheel ? static_cast<platform::PhysModel*>(wheel->UserData()) : nullptr;
    if (!model || model->Geometry()->Kind() != platform::kPhysSphere)
        return false;
    Universe().SetSphereRadius(model->Geometry(), radius);
    // Prismatic and spring wheels skip this step but still get the new radius and inertia.
    if (part->carWheel)
        part->carWheel->SetSuspension(50000.0f, 0.4f, 0.25f, -0.75f * radius, 0.75f * radius, 0.0f);
    const float inertia = 0.4f * radius * wheel->Mass(); // the radius to the first power, as for spheres
    wheel->SetInertia(inertia, inertia, inertia);
    return true;
}

float Physics_C::GetWheelRadius(const PhysicsPart* part)
{
    const platform::PhysBody* wheel = WheelBody(part);
    const auto* model = wheel ? static_cast<const platform::PhysModel*>(wheel->UserData()) : nullptr;
    if (!model || model->Geometry()->Kind() != platform::kPhysSphere)
        return -1.0f;
    return model->Geometry()->Radius();
}

// Zero is also the answer for a part without a car wheel, so this and the two getters below can't
// be used to tell whether a part has a suspension.
float Physics_C::GetSuspensionHighLimit(const PhysicsPart* part)
{
    return part && part->carWheel ? part->carWheel->HighLimit() : 0.0f;
}

float Physics_C::GetSuspensionLowLimit(const PhysicsPart* part)
{
    return part && part->carWheel ? part->carWheel->LowLimit() : 0.0f;
}

float Physics_C::GetSuspensionReference(const PhysicsPart* part)
{
    return part && part->carWheel ? part->carWheel->Reference() : 0.0f;
}

void Physics_C::SetSuspensionHighLimit(PhysicsPart* part, float limit)
{
    if (!part || !part->carWheel)
        return;
    platform::PhysCarWheel& w = *part->carWheel;
    // The kit sets the six suspension values together, so the other five are read back and passed
    // on unchanged. The low limit and reference setters work the same way; the order of the
    // arguments matters, as low comes before high.
    w.SetSuspension(w.Stiffness(), w.Damping(), w.Softness(), w.LowLimit(), limit, w.Reference());
}

void Physics_C::SetSuspensionLowLimit(PhysicsPart* part, float limit)
{
    if (!part || !part->carWheel)
        return;
    platform::PhysCarWheel& w = *part->carWheel;
    w.SetSuspension(w.Stiffness(), w.Damping(), w.Softness(), limit, w.HighLimit(), w.Reference());
}

void Physics_C::SetSuspensionReference(PhysicsPart* part, float reference)
{
    if (!part || !part->carWheel)
        return;
    platform::PhysCarWheel& w = *part->carWheel;
    w.SetSuspension(w.Stiffness(), w.Damping(), w.Softness(), w.LowLimit(), w.HighLimit(), reference);
}

// Applies when the root part has an aggregate model; otherwise the inertia is left as it is. The
// bounds and the total mass must already be set.
void Physics_C::SetInertiaScale(const Vector3d& scale)
{
    if (!m_rootPart || !m_rootPart->aggregateModel)
        return;
    platform::PhysBody* body = m_rootPart->aggregateModel->Body();
    const float dx = m_boundsMaximum.x - m_boundsMinimum.x;
    const float dy = m_boundsMaximum.y - m_boundsMinimum.y;
    const float dz = m_boundsMaximum.z - m_boundsMinimum.z;
    const float m = m_totalMass;
    // Each axis uses the two box sides across it. Sides of 2, 4 and 1 with mass 10 and a scale of
    // 0.1 give 17, 5 and 20. The formula for a solid box has a further factor of 1/12, which is
    // not applied here, so the scale has to include it if that inertia is wanted.
    body->SetInertia(m * (dy * dy + dz * dz) * scale.x, m * (dx * dx + dz * dz) * scale.y,
                     m * (dx * dx + dy * dy) * scale.z);
}

// A null owner is allowed: it clears the link and leaves the inertia alone. For an owner that
// supplies a scale, call this after the root part, bounds and mass are in place, because
// SetInertiaScale reads them.
void Physics_C::SetGameObject(PhysicsOwner* owner)
{
    m_owner = owner;
    Vector3d scale;
    if (owner && owner->GetVehicleInertiaScale(scale))
        SetInertiaScale(scale);
}

const char* Physics_C::FindMaterialById(int id)
{
    return m_factory.FindMaterialById(id);
}

// Changes the first part that is an aggregate with geometry and at least two members, then stops;
// later aggregates are not touched.
void Physics_C::SetSecondMemberHeight(float z)
{
    for (PhysicsPart* part : m_parts) {
        if (!part->isAggregate || part->members.size() < 2 || !part->aggregateGeometry)
            continue;
        const auto& elements = part->aggregateGeometry->Elements();
        // Members and geometry elements are separate lists, so the element count is checked too
        // before index 1 is used. Too few elements end the search instead of moving on to the next
        // part.
        if (elements.size() < 2)
            return;
        // Works on a copy and replaces just the z of the translation row, so the element keeps its
        // rotation and its x and y. The change takes effect through the universe call, not by
        // writing to the element.
        platform::PhysMatrix relative = elements[1].relative;
        relative.m[3][2] = z;
        Universe().SetAggregateElementTransform(part->aggregateGeometry, 1, relative);
        return;
    }
}
