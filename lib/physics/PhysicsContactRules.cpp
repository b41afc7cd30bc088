// The seven class rules of instances against fixed models and the world geometry.
#include "physics/PhysicsContactRules.h"

#include "game_engine/core/EulerAngles16.h"
#include "physics/Physics.h"
#include "physics/PhysicsEngineServices.h"
#include "physics/PhysicsOwner.h"
#include "physics/PhysicsPart.h"
#include "platform/physkit/PhysContact.h"
#include "platform/physkit/PhysGeometry.h"
#include "platform/physkit/PhysModel.h"

#include <cfloat>
#include <cmath>
#include <cstring>

namespace {

constexpr float kRadiansToAngleUnits = 2607.5945f;
// Heading angles from here on move into the surface (more than 135 degrees from its normal).
constexpr int32_t kHeadOn = 6144;
// Tilts above this keep a hull's material parameters (about 100 degrees).
constexpr int32_t kOverturned = 4550;
// Tilts above this (45 degrees) make single-body parts slide.
constexpr int32_t kSteep = 2048;

bool Contains(const PhysicsPart* part, const char* word)
{
    return part && std::strstr(part->cookie.Text(), word) != nullptr;
}

bool IsAggregate(const platform::PhysModel* model)
{
    return model && model->Geometry()->Kind() == platform::kPhysAggregate;
}

Vector3d ContactNormal(const platform::PhysContact& contact)
{
    return {contact.normal[0], contact.normal[1], contact.normal[2]};
}

Vector3d ContactPosition(const platform::PhysContact& contact)
{
    return {contact.position[0], contact.position[1], contact.position[2]};
}

// What every rule works with: the instance, its owner, the touched member (aggregates) or part, and the
// owner's answer for trigger kinds.
struct RuleContext {
    Physics* instance = nullptr;
    PhysicsOwner* owner = nullptr;
    bool aggregate = false;
    // The touched member of an aggregate, or the part of a plain model.
    PhysicsPart* part = nullptr;
};

RuleContext Context(const platform::PhysIntersectResult& result, const platform::PhysContact& contact,
                    platform::PhysModel* model, Physics* instance)
{
    RuleContext context;
    context.instance = instance;
    context.owner = instance ? instance->GetOwner() : nullptr;
    context.aggregate = IsAggregate(model);
    // Every rule stops at once without an owner; the part is looked for only when one goes on.
    if (instance && context.owner) {
        context.part = context.aggregate
                           ? TouchedPart(result, MatchingContactPoint(result, contact), model, instance)
                           : instance->FindPartByModel(model);
    }
    return context;
}

// The owner's trigger answer for static kinds other than 0 (world), 8 and 9 (deployed structures).
bool TriggerAnswer(PhysicsOwner& owner, const platform::PhysContact& contact, int32_t staticKind)
{
    if (staticKind == 0 || staticKind == 8 || staticKind == 9)
        return false;
    return owner.StartPathTravel(ContactPosition(contact), staticKind);
}

// Between the instance's direction of travel and the contact normal; 4096 at rest.
int32_t HeadingAngle(Physics& instance, const platform::PhysContact& contact)
{
    Vector3d velocity;
    instance.GetVelocityVector(velocity);
    return AngleUnitsFromCosine(Dot(velocity.Normalized(), ContactNormal(contact)));
}

Matrix Rotation(const EulerAngles16& angles)
{
    Matrix rotation;
    MatrixFromAngles16(rotation, angles);
    return rotation;
}

// Between the game object's up axis and the world's z axis.
int32_t TiltAngle(PhysicsOwner& owner)
{
    return AngleUnitsFromCosine(Rotation(owner.GetGameObjectAngles()).m[2][2]);
}

void Slide(platform::PhysContact& contact, float slip = 0.01f)
{
    contact.params.SetFriction(0.0f);
    contact.params.SetPrimarySlip(slip);
    contact.params.SetSecondarySlip(slip);
}

void SlideWithoutBounce(platform::PhysContact& contact)
{
    Slide(contact);
    contact.params.SetRestitution(0.0f);
}

void StopDrive(PhysicsOwner& owner)
{
    owner.SetDrivePower(0.0f);
    owner.SetDriveCommand(0.0f);
}

// The hull of a vehicle that touched with a member of its aggregate: stopped when driving into the surface,
// left alone when overturned, else made to slide along it.
bool HullContact(Physics& instance, PhysicsOwner& owner, platform::PhysContact& contact, bool trigger)
{
    if (owner.HasLinkedObject() || trigger)
        return true;
    if (HeadingAngle(instance, contact) >= kHeadOn) {
        StopDrive(owner);
        return false;
    }
    if (TiltAngle(owner) > kOverturned)
        return false;
    SlideWithoutBounce(contact);
    return false;
}

// A single-body part of a vehicle: linked vehicles only rest on floors; steep tilts slide.
bool SingleBodyContact(PhysicsOwner& owner, platform::PhysContact& contact, float floorZ, bool trigger)
{
    if (owner.HasLinkedObject() && contact.normal[2] < floorZ)
        return true;
    if (TiltAngle(owner) > kSteep)
        Slide(contact);
    return trigger;
}

// The hover vehicle's thrust with its lateral thrust added when that is more than a breath.
Vector3d HoverThrust(PhysicsOwner& owner)
{
    Vector3d thrust = owner.GetThrustVector();
    float x = 0.0f;
    float y = 0.0f;
    owner.GetLateralThrust(x, y);
    if (std::sqrt(x * x + y * y) > 0.01f)
        thrust.Add(x, y, 0.0f);
    return thrust;
}

void SetVector(float target[3], const Vector3d& v)
{
    target[0] = v.x;
    target[1] = v.y;
    target[2] = v.z;
}

} // namespace

int32_t AngleUnitsFromCosine(float cosine)
{
    const float clamped = std::fmax(-1.0f, std::fmin(1.0f, cosine));
    return static_cast<int32_t>(std::lround(std::acos(clamped) * kRadiansToAngleUnits));
}

int MatchingContactPoint(const platform::PhysIntersectResult& result, const platform::PhysContact& contact)
{
    const float depth = std::fabs(contact.penetration);
    for (int i = 0; i < result.count; ++i)
        if (std::fabs(std::fabs(result.contacts[i].separation) - depth) <= 1e-6f)
            return i;
    return 0;
}

PhysicsPart* TouchedPart(const platform::PhysIntersectResult& result, int pointIndex,
                         const platform::PhysModel* model, const Physics* instance)
{
    if (!instance || pointIndex < 0 || pointIndex >= result.count)
        return nullptr;
    const platform::PhysCollisionContact& point = result.contacts[pointIndex];
    // The element on the model's own side of the pair, whichever side that is.
    const int element = model == result.model1 ? point.element1 : point.element2;
    return instance->FindPartByGeometry(platform::ElementGeometry(model, element));
}

bool SoldierContactRule(const platform::PhysIntersectResult& result, platform::PhysContact& contact,
                        platform::PhysModel* model, Physics* instance, int32_t staticKind, StaticModelRecord*,
                        PhysicsEngineServices*)
{
    const RuleContext c = Context(result, contact, model, instance);
    if (!c.instance || !c.owner)
        return false;
    PhysicsOwner& owner = *c.owner;
    if (c.part && std::strncmp(c.part->cookie.Text(), "feetland", 8) == 0) {
        if (staticKind != 5)
            owner.OnLanded();
        return true;
    }
    switch (staticKind) {
    case 2:
    case 8:
        return true; // soldiers pass through these
    case 0:
    case 9:
        break;
    default:
        if (owner.StartPathTravel(ContactPosition(contact), staticKind))
            return true;
        break;
    }
    if (owner.GetAvatarStateFlags() & PhysicsOwner::kAvatarPassesThroughWorld)
        return true;

    // Push: a contact ahead of the soldier along the normal gets a force that takes his speed away in one
    // step, so the solver does not push him back.
    const Vector3d n = ContactNormal(contact);
    const Vector3d at = ContactPosition(contact);
    const Vector3d centre = owner.GetGameObjectPosition();
    const float ahead = (at.x - centre.x) * n.x + (at.y - centre.y) * n.y;
    if (ahead <= 0.1f)
        return false;
    const float strength = c.instance->GetTotalMass() * owner.GetSpeed() * 60.0f;
    c.instance->AddModelForceAtPosition(c.instance->FindModelById(InternedName("root")), n.Scaled(-strength),
                                        at);
    return true;
}

bool HoverContactRule(const platform::PhysIntersectResult& result, platform::PhysContact& contact,
                      platform::PhysModel* model, Physics* instance, int32_t staticKind, StaticModelRecord*,
                      PhysicsEngineServices*)
{
    const RuleContext c = Context(result, contact, model, instance);
    if (!c.instance || !c.owner)
        return false;
    PhysicsOwner& owner = *c.owner;
    const bool trigger = TriggerAnswer(owner, contact, staticKind);
    if (c.aggregate && c.part) {
        if (owner.HasLinkedObject() || trigger)
            return true;
        if (HeadingAngle(*c.instance, contact) < kHeadOn) {
            if (TiltAngle(owner) <= kOverturned)
                SlideWithoutBounce(contact);
            return false;
        }
        if (contact.normal[2] < 0.85f)
            StopDrive(owner);
        return false;
    }
    if (!c.aggregate && Contains(c.part, "dirt")) {
        // The hover pads: the thrust moves the surface under them.
        bool drop = trigger;
        if (owner.HasLinkedObject() && contact.normal[2] < 0.7f)
            drop = true;
        if (owner.IsLocallyControlled()) {
            SetVector(contact.surfaceVelocity, HoverThrust(owner));
            contact.params.SetSecondaryFriction(0.0f);
        }
        return drop;
    }
    return trigger;
}

bool TankContactRule(const platform::PhysIntersectResult& result, platform::PhysContact& contact,
                     platform::PhysModel* model, Physics* instance, int32_t staticKind, StaticModelRecord*,
                     PhysicsEngineServices*)
{
    const RuleContext c = Context(result, contact, model, instance);
    if (!c.instance || !c.owner)
        return false;
    PhysicsOwner& owner = *c.owner;
    const bool trigger = TriggerAnswer(owner, contact, staticKind);
    if (c.aggregate && c.part) {
        if (owner.HasLinkedObject() || trigger)
            return true;
        if (Contains(c.part, "dirt")) {
            // Tracks: no sliding sideways.
            contact.params.SetPrimaryFriction(0.0f);
            contact.params.SetSecondaryFriction(FLT_MAX);
            contact.params.SetPrimarySlip(0.01f);
            contact.params.SetSecondarySlip(0.01f);
            contact.params.SetRestitution(0.0f);
            return false;
        }
        return HullContact(*c.instance, owner, contact, false);
    }
    if (!c.aggregate)
        return SingleBodyContact(owner, contact, 0.75f, trigger);
    return trigger;
}

bool BuggyContactRule(const platform::PhysIntersectResult& result, platform::PhysContact& contact,
                      platform::PhysModel* model, Physics* instance, int32_t staticKind, StaticModelRecord*,
                      PhysicsEngineServices*)
{
    const RuleContext c = Context(result, contact, model, instance);
    if (!c.instance || !c.owner)
        return false;
    PhysicsOwner& owner = *c.owner;
    const bool trigger = TriggerAnswer(owner, contact, staticKind);
    if (c.aggregate && c.part)
        return HullContact(*c.instance, owner, contact, trigger);
    if (!c.aggregate)
        return SingleBodyContact(owner, contact, 0.7f, trigger);
    return trigger;
}

bool UtilityVehicleContactRule(const platform::PhysIntersectResult& result, platform::PhysContact& contact,
                               platform::PhysModel* model, Physics* instance, int32_t staticKind,
                               StaticModelRecord*, PhysicsEngineServices*)
{
    const RuleContext c = Context(result, contact, model, instance);
    if (!c.instance || !c.owner)
        return false;
    PhysicsOwner& owner = *c.owner;
    const bool trigger = TriggerAnswer(owner, contact, staticKind);
    if (c.aggregate && c.part) {
        if (owner.HasLinkedObject() || trigger)
            return true;
        if (Contains(c.part, "dirt")) {
            // Tracks and wheels move the ground under them at the vehicle's speed.
            SlideWithoutBounce(contact);
            const EulerAngles16 angles = owner.GetGameObjectAngles();
            const Matrix rotation = Rotation({0, angles.y, angles.z});
            const Vector3d forward{rotation.m[0][0], rotation.m[0][1], rotation.m[0][2]};
            const Vector3d velocity = forward.Scaled(owner.GetForwardSpeed());
            SetVector(contact.surfaceVelocity, velocity);
            SetVector(contact.frictionDirection, velocity.Normalized());
            return false;
        }
        if (Contains(c.part, "floor"))
            return true;
        return HullContact(*c.instance, owner, contact, false);
    }
    if (!c.aggregate)
        return SingleBodyContact(owner, contact, 0.7f, trigger);
    return trigger;
}

bool AircraftContactRule(const platform::PhysIntersectResult& result, platform::PhysContact& contact,
                         platform::PhysModel* model, Physics* instance, int32_t staticKind,
                         StaticModelRecord*, PhysicsEngineServices*)
{
    const RuleContext c = Context(result, contact, model, instance);
    if (!c.instance || !c.owner)
        return false;
    PhysicsOwner& owner = *c.owner;
    const bool trigger = TriggerAnswer(owner, contact, staticKind);
    if (c.aggregate && c.part) {
        const int32_t state = owner.GetFlightState();
        if ((state >= 5 && state <= 7) || (state >= 11 && state <= 14))
            Slide(contact, 0.1f); // flying: frictionless, restitution as the materials say
        return owner.OnSkidContact(Contains(c.part, "dirt"), ContactPosition(contact));
    }
    return trigger;
}

bool LightTankContactRule(const platform::PhysIntersectResult& result, platform::PhysContact& contact,
                          platform::PhysModel* model, Physics* instance, int32_t staticKind,
                          StaticModelRecord*, PhysicsEngineServices* engine)
{
    const RuleContext c = Context(result, contact, model, instance);
    if (!c.instance || !c.owner)
        return false;
    PhysicsOwner& owner = *c.owner;
    const bool trigger = TriggerAnswer(owner, contact, staticKind);
    if (c.aggregate && c.part)
        return HullContact(*c.instance, owner, contact, trigger);
    if (c.aggregate || !Contains(c.part, "dirt"))
        return trigger;

    // A skid or track: pitch the bone named after the cookie's first "_" to follow the ground, once a step.
    if (owner.HasLinkedObject() && contact.normal[2] < 0.7f)
        return true;
    if (TiltAngle(owner) > kSteep)
        Slide(contact);
    if (trigger)
        return true;
    PhysicsPart& part = *c.part;
    ++part.contactCount;
    const char* separator = std::strchr(part.cookie.Text(), '_');
    if (separator && part.contactCount == 1 && engine) {
        EngineHandle* mesh = owner.GetMeshSequence(0);
        const int32_t bone = engine->GetBoneIndex(mesh, InternedName(separator + 1));
        if (bone >= 1) {
            const Matrix rotation = Rotation(owner.GetGameObjectAngles());
            const Vector3d forward{rotation.m[0][0], rotation.m[0][1], rotation.m[0][2]};
            const Vector3d ground{result.normal[0], result.normal[1], result.normal[2]};
            const int32_t a = AngleUnitsFromCosine(Dot(forward, ground));
            engine->SetBoneRotation(mesh, bone, {0, 4096 - a, 0});
        }
    }
    return false;
}

ContactRule ContactRuleFor(PhysicsModelType type)
{
    switch (type) {
    case 0:
    case 24:
        return &SoldierContactRule;
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 25:
    case 26:
    case 27:
        return &UtilityVehicleContactRule;
    case 7:
    case 8:
    case 12:
    case 29:
    case 30:
    case 34:
        return &AircraftContactRule;
    case 9:
    case 31:
        return &LightTankContactRule;
    case 10:
    case 21:
    case 32:
    case 43:
        return &HoverContactRule;
    case 11:
    case 14:
    case 22:
    case 33:
    case 36:
    case 44:
        return &TankContactRule;
    case 15:
    case 16:
    case 18:
    case 19:
    case 20:
    case 37:
    case 38:
    case 40:
    case 41:
    case 42:
        return &BuggyContactRule;
    default:
        return nullptr;
    }
}
