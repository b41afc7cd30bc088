// Another player's projectile, following the server's states.
#include "vlclient/vehicles/NetworkProjectileBehavior.h"

#include "game_objects/definitions/ProjectileProperties.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/Projectile.h"
#include "messages/CombatReportMessages.h"
#include "messages/MessageTypes.h"
#include "vlclient/objects/ClientObjectEngine.h"
#include "vlclient/objects/ClientObjectHost.h"
#include "vlclient/objects/ClientProjectile.h"
#include "vlclient/objects/NetworkPlayerBehavior.h"
#include "vlclient/vehicles/VehicleBehavior.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint32_t kStateCrossColour = 0x8080FF;
constexpr float kStateDrawValue = 60.0f;
// Used only for the point force that steers the shot; detonation is decided by the target's radius
// or kArrivalDistance.
constexpr float kArrivalRadius = 5.0f;

Vector3d ToVector(const MessageVector& v)
{
    return {v.x, v.y, v.z};
}

bool Finite(const Vector3d& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

} // namespace

// An owner that is not a ClientProjectile leaves m_projectile null; Target then only extrapolates
// and Update never detonates. The packet fields start from the object's present pose, and a null
// owner leaves them unchanged.
void NetworkProjectileBehavior::SetOwner(ClientGameObject* owner)
{
    Behavior::SetOwner(owner);
    m_projectile = dynamic_cast<ClientProjectile*>(owner);
    GameObject* generic = owner != nullptr ? owner->GetGameObject() : nullptr;
    if (generic == nullptr)
        return;
    m_packetPosition = generic->mPosition;
    m_packetAngles = generic->mOrientation;
    m_packetVelocity = m_velocityAtReceipt = generic->mVelocity;
}

void NetworkProjectileBehavior::Reset()
{
    m_resetTime = VehicleBehavior::Now();
    GameObject* generic = GetOwner() != nullptr ? GetOwner()->GetGameObject() : nullptr;
    if (generic != nullptr) {
        m_positionAtReceipt = m_packetPosition = generic->mPosition;
        m_anglesAtReceipt = m_packetAngles = generic->mOrientation;
        m_velocityAtReceipt = m_packetVelocity = generic->mVelocity;
    }
    // Equal reset and receive times are the mark for "no state yet" that Update tests, so both
    // must be set together.
    m_receiveTime = m_resetTime;
}

void NetworkProjectileBehavior::ProcessStatePacket(GameMessage& message)
{
    if (message.GetType() == PPT_PROJECTILESTATE)
        ProcessState(static_cast<ProjectileStateMessage&>(message));
}

void NetworkProjectileBehavior::ProcessState(const ProjectileStateMessage& message)
{
    GameObject* generic = GetOwner() != nullptr ? GetOwner()->GetGameObject() : nullptr;
    const Vector3d position = ToVector(message.GetPosition());
    const Vector3d velocity = ToVector(message.GetVelocity());
    // Rejected before anything is stored, so after a bad state the projectile goes on following
    // the last good one.
    if (generic == nullptr || !Finite(position) || !Finite(velocity))
        return;
    // From its first state on, another player's shot is this behaviour's to move: the object model's own
    // flight would move it a second time each frame. The player's own shots fly on their own flight.
    if (generic->IsKindOf(kGameObjectTypeProjectile)) {
        uint32_t& flags = static_cast<Projectile*>(generic)->mProjectileFlags;
        if ((flags & Projectile::kLocalShot) == 0)
            flags |= Projectile::kFollowsServer;
    }
    const uint32_t now = VehicleBehavior::Now();
    // Without the delay a hit arriving in the millisecond of the reset would look like no state at
    // all. A reset at 5000 with a hit at 5000 gives 5200, which differs from the reset time and
    // lets Update steer.
    m_receiveTime = message.GetHit() && now == m_resetTime ? now + kHomingDelayMs : now;
    m_velocityAtReceipt = velocity;
    // The receipt fields record where the object itself was when the state came, the packet fields
    // what the server said.
    m_positionAtReceipt = generic->mPosition;
    m_anglesAtReceipt = generic->mOrientation;
    m_packetPosition = position;
    m_packetVelocity = velocity;
    const MessageAngles& angles = message.GetOrientation();
    m_packetAngles = {angles[0], angles[1], angles[2]};
    if (ClientObjectHost::Get().ShowsNetworkAvatarStates())
        ClientObjectHost::Get().GetEngine().DebugCross(position, kStateCrossColour, kStateDrawValue);
}

Vector3d NetworkProjectileBehavior::Target(float seconds) const
{
    // The extrapolation stops growing after kMaxExtrapolationSeconds: at 100 units a second and 5
    // s without a new state, the point lies 300 units ahead, not 500.
    if (m_projectile == nullptr || !m_projectile->IsHoming())
        return m_packetPosition + m_packetVelocity.Scaled(std::min(seconds, kMaxExtrapolationSeconds));
    GameObject* generic = m_projectile->GetGameObject();
    // Looked up by guid at each call, so a moving target is followed and one that has been removed
    // falls back to the impact point.
    GameObject* target = generic != nullptr && generic->mManager != nullptr
                             ? generic->mManager->GetObject(m_projectile->GetImpactGuid())
                             : nullptr;
    return target != nullptr ? target->mPosition : m_projectile->GetImpactPoint();
}

bool NetworkProjectileBehavior::Update(float seconds)
{
    ClientGameObject* owner = GetOwner();
    GameObject* generic = owner != nullptr ? owner->GetGameObject() : nullptr;
    if (generic == nullptr || !generic->IsKindOf(kGameObjectTypeProjectile))
        return false;
    auto* projectile = static_cast<Projectile*>(generic);
    // Detonated shots and the player's own shots are left alone here.
    if ((projectile->mProjectileFlags & (Projectile::kDetonated | Projectile::kLocalShot)) != 0)
        return false;

    const float elapsed = VehicleBehavior::SecondsSince(m_receiveTime);
    const EulerAngles16& present = generic->mOrientation;
    // Worked out from the orientation before the motion step and applied after it, so each steered
    // frame ends with the eased angles.
    const EulerAngles16 eased{NetworkPlayerBehavior::EaseAngle(present.x, m_packetAngles.x, kEaseWeight),
                              NetworkPlayerBehavior::EaseAngle(present.y, m_packetAngles.y, kEaseWeight),
                              NetworkPlayerBehavior::EaseAngle(present.z, m_packetAngles.z, kEaseWeight)};
    // A packet speed of 100 allows up to 155 before the projectile is put straight onto its target
    // point.
    const float limit = m_packetVelocity.Length() + kSnapMargin;
    const Vector3d target = Target(elapsed);
    const bool stateArrived = m_receiveTime != m_resetTime;
    // Until a state has come there is nothing to follow, so neither steering nor detonation
    // happens.
    if (!stateArrived)
        return false;

    float speed = generic->mVelocity.Length();
    const float initial = projectile->GetProjectileProperties().initial_velocity;
    bool steer = true;
    // Take an initial velocity of 80 and a limit of 155. An object moving at 60 is steered at 80,
    // one at 120 keeps 120, and one at 160 is over the limit and jumps to the target. The jump is
    // tested only when the object is not slower than its initial velocity.
    if (initial > speed) {
        speed = initial;
    } else if (speed > limit) {
        generic->SetPosition(target);
        steer = false;
    }
    if (steer) {
        // The point force and its strength are set anew in each steered frame, because the target
        // moves; both must be in place before StepMotion.
        owner->SetPointForce(target, kArrivalRadius, 1.0f, 1.0f);
        owner->GetForceSource().SetStrength(speed);
        owner->StepMotion(MotionStep{seconds, 1.0f, 0.0f});
        generic->SetOrientation(eased);
    }

    // Arrival ends only a shot the server marked as homing on its impact: one that is not follows its own
    // extrapolated point, always near it, and flies on until the server reports its impact or deletes it.
    if (m_projectile == nullptr || !m_projectile->IsHoming())
        return false;
    // Within the target object's radius of it, else within reach of the target point.
    const float distanceSquared = generic->mPosition.DistanceSquared(target);
    // The same guid that Target uses, so the reach belongs to the object being chased.
    GameObject* targetObject =
        generic->mManager != nullptr ? generic->mManager->GetObject(m_projectile->GetImpactGuid()) : nullptr;
    // Compared as squares: without a target object the shot detonates once the squared distance is
    // below 9.
    const float reach = targetObject != nullptr ? targetObject->GetRadius() : kArrivalDistance;
    if (distanceSquared < reach * reach)
        projectile->Detonate(nullptr, nullptr);
    return false;
}
