// The client object's motion between server updates: the fixed-step motion toward the force source's goal,
// the contact sums that decide the plane it moves on, and the landing check of a jump.
#include "vlclient/objects/ClientGameObject.h"

#include "game_engine/core/EngineSinTable.h"
#include "game_objects/model/GameObject.h"
#include "physics/Physics.h"
#include "vlclient/objects/ClientGameObjectManager.h"
#include "vlclient/objects/ClientObjectHost.h"

namespace {

const Vector3d kGravity{0.0f, 0.0f, -9.81f};
// How far ahead of the step the physics instance is placed.
constexpr float kLookAhead = 0.04f;
// How close to a point counts as arrived.
constexpr float kArrivalTolerance = 0.2f;
// Below this speed a body on the ground is held where it is.
constexpr float kRestSpeed = 0.1f;
// Strengths up to this are none; contact directions shorter than this (squared) are none.
constexpr float kNoStrength = 1e-8f;
constexpr float kNoDirectionSquared = 1e-8f;
// Contact sums up to this long give no direction.
constexpr float kContactSumThreshold = 10.0f;
// The player's avatar does not climb more than this above the ground by its own motion.
constexpr float kStepUpLimit = 0.35f;
constexpr float kStepUpSpeed = 1.0f;
constexpr float kStepUpDamping = 0.1f;
// A jump shorter than this does not land.
constexpr float kLandingTimeLimit = 0.25f;

void ProcessGroup(ContactGroup& group)
{
    const float length = group.sum.Length();
    if (!(length > kContactSumThreshold))
        return;
    group.direction = group.sum.Scaled(1.0f / length);
    if (group.direction.z < group.bestNormal.z)
        group.direction = group.bestNormal;
}

} // namespace

void ClientGameObject::StepMotion(const MotionStep& step)
{
    GameObject* generic = GetGameObject();
    if (generic == nullptr)
        return;
    generic->UpdateTimedFlag(step.dt);
    const float strength = m_force.GetStrength();
    m_force.SetStrength(strength * step.strengthFactor);

    const bool hasBody = m_physics != nullptr && m_physics->IsEnabled();
    int32_t mode = ForceSource::kModeFree;
    bool inAir = false;
    if ((m_clientFlags & kFlagFreeMotion) == 0 && hasBody) {
        mode = ForceSource::kModeSurface;
        inAir = generic->IsTimedFlagSet();
        if (inAir && m_force.GetStrength() <= kNoStrength)
            mode = ForceSource::kModeNone;
    }
    Vector3d normal = m_contacts[0].direction;
    if (inAir || Dot(normal, normal) < kNoDirectionSquared)
        normal = kGravity;

    Vector3d velocity;
    GetVelocity(velocity);
    const Vector3d position = generic->mPosition;
    const float limitFactor = inAir ? step.airFactor : 1.0f;
    m_force.SetAcceleration(GetForceAcceleration() * limitFactor);
    m_force.SetBraking(GetForceBraking() * limitFactor);

    Vector3d change;
    m_force.Step(step, mode, kGravity, normal, velocity, position, kArrivalTolerance, change, nullptr);
    velocity = velocity + change;
    m_motionSpeed = velocity.Length();

    const Vector3d ahead = position + velocity.Scaled(step.dt + kLookAhead);
    if (IsGuardedPlayer(inAir) && ahead.z - GetGroundHeight(ahead, false) > kStepUpLimit &&
        velocity.z > kStepUpSpeed)
        velocity.z *= kStepUpDamping;

    if (m_physics != nullptr)
        m_physics->SetVelocityVector(velocity);
    m_velocity = velocity;

    if (m_physics != nullptr) {
        m_physics->SetPosition(ahead);
        if (mode == ForceSource::kModeSurface && velocity.Length() < kRestSpeed) {
            float linear = 0.0f;
            float angular = 0.0f;
            GetRestDamping(linear, angular);
            m_physics->ConstrainPosition(linear, angular, 0.0f);
        } else {
            m_physics->ConstrainPosition(0.0f, 0.0f, 0.0f);
        }
        if (hasBody) {
            m_force.SetStrength(strength);
            return;
        }
    }
    generic->SetPosition(position + velocity.Scaled(step.dt));
    m_force.SetStrength(strength);
}

bool ClientGameObject::IsGuardedPlayer(bool inAir)
{
    GameObject* generic = GetGameObject();
    return !inAir && ClientObjectHost::Get().GetControlledObject() == this &&
           generic->IsKindOf(kGameObjectTypeAvatar) && (generic->mFlags & GameObject::kFlagAnchored) == 0;
}

void ClientGameObject::ResetContacts()
{
    for (ContactGroup& group : m_contacts) {
        group.sum = {};
        group.bestNormal = {};
        group.strongestPoint = {};
        group.strongestSquared = 0.0f;
    }
}

void ClientGameObject::OnContact(const Vector3d& force, const Vector3d& normal, const Vector3d& point,
                                 bool groupA)
{
    ContactGroup& group = m_contacts[groupA ? 0 : 1];
    if (normal.z > group.bestNormal.z)
        group.bestNormal = normal;
    group.sum = group.sum + force;
    const float strength = Dot(force, force);
    if (strength > group.strongestSquared) {
        group.strongestPoint = point;
        group.strongestSquared = strength;
    }
}

bool ClientGameObject::ProcessContacts()
{
    const bool groupA = m_contacts[0].sum.Length() > kContactSumThreshold;
    for (ContactGroup& group : m_contacts)
        ProcessGroup(group);
    return groupA;
}

bool ClientGameObject::CheckLanding(const Vector3d& normal, int32_t slope)
{
    GameObject* generic = GetGameObject();
    if (m_physics == nullptr || generic == nullptr)
        return false;
    if (!(normal.z > EngineSinTable::cosine[slope & (EngineSinTable::kSize - 1)]))
        return false;
    if ((generic->mFlags & GameObject::kFlagAnchored) != 0 &&
        generic->GetTimedFlagTime() <= kLandingTimeLimit)
        return false;
    generic->Unanchor();
    generic->SetTimedFlag(false);
    return true;
}
