// The client avatar's behaviours: which kind moves it, the server's states handed to it, and the movement
// heading and speed that the local keys or another player's velocity give.
#include "game_engine/core/EngineSinTable.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/Vehicle.h"
#include "vlclient/objects/Behavior.h"
#include "vlclient/objects/ClientAvatar.h"
#include "vlclient/objects/LocalPlayerBehavior.h"
#include "vlclient/objects/NetworkPlayerBehavior.h"

#include <array>
#include <cmath>

namespace {

// The movement heading relative to the view by the keys, indexed by side - 3 x forward + 4 (forward +1 for
// forward alone, side +1 for strafe right alone).
constexpr std::array<int32_t, 9> kMoveHeadings = {2048, 0, -2048, 4096, 0, -4096, 6144, 8192, -6144};
constexpr int32_t kAngleMask = 16383;
// Slower than this another player's avatar counts as standing.
constexpr float kStandingSpeed = 0.1f;

enum MoveKey { kKeyForward = 0, kKeyBackward = 1, kKeyLeft = 2, kKeyRight = 3 };

} // namespace

// ---- The kind of behaviour

bool ClientAvatar::IsDriving()
{
    ClientGameObject* parent = GetParent();
    GameObject* vehicle = parent != nullptr ? parent->GetGameObject() : nullptr;
    return vehicle != nullptr && vehicle->IsKindOf(kGameObjectTypeVehicle) &&
           static_cast<Vehicle*>(vehicle)->IsDriver(GetGameObject());
}

bool ClientAvatar::SwitchToNetworkBehavior()
{
    const bool answer = ClientGameObject::SwitchToNetworkBehavior();
    if (GetBehavior() == nullptr)
        SetBehavior(new NetworkPlayerBehavior);
    if (IsDriving())
        GetParent()->SwitchToNetworkBehavior();
    return answer;
}

bool ClientAvatar::SwitchToLocalBehavior()
{
    const bool answer = ClientGameObject::SwitchToLocalBehavior();
    if (GetBehavior() == nullptr)
        SetBehavior(new LocalPlayerBehavior);
    if (IsDriving())
        GetParent()->SwitchToLocalBehavior();
    return answer;
}

void ClientAvatar::SetControlled(bool controlled)
{
    if (controlled)
        SwitchToLocalBehavior();
    else
        SwitchToNetworkBehavior();
}

void ClientAvatar::ReceiveNetworkState(GameMessage& message)
{
    if (Behavior* behavior = GetBehavior())
        behavior->ProcessStatePacket(message);
}

// ---- Movement heading and speed

void ClientAvatar::UpdateMovementHeading(float seconds)
{
    Avatar* avatar = GetAvatar();
    if (avatar == nullptr || avatar->IsDestroyed())
        return;
    int32_t forward =
        static_cast<int32_t>(m_moveKeys[kKeyForward]) - static_cast<int32_t>(m_moveKeys[kKeyBackward]);
    int32_t side = static_cast<int32_t>(m_moveKeys[kKeyRight]) - static_cast<int32_t>(m_moveKeys[kKeyLeft]);
    if (HasControlFlag(AvatarFlags::kControlSeatSequence))
        forward = side = 0;
    m_headingOffset = kMoveHeadings[static_cast<size_t>(side - 3 * forward + 4)] & kAngleMask;

    // Autorun stands still while it spins up and follows its own ramp while it accelerates or decelerates.
    if (HasControlFlag(AvatarFlags::kControlAutorunEngaging) || (forward == 0 && side == 0)) {
        m_movementSpeed = 0.0f;
        return;
    }
    if (HasControlFlag(AvatarFlags::kControlAutorunAccelerating | AvatarFlags::kControlAutorunDecelerating)) {
        m_movementSpeed = GetAutorunSpeed(seconds);
        return;
    }
    const bool walking =
        (avatar->mAvatarFlags & Avatar::kAvatarWalking) != 0 && !HasControlFlag(AvatarFlags::kControlAutorun);
    if (avatar->IsCrouching())
        m_movementSpeed = forward > 0   ? avatar->GetCrouchForwardSpeed()
                          : forward < 0 ? avatar->GetCrouchBackwardSpeed()
                                        : avatar->GetStrafeCrouchSpeed();
    else if (walking)
        m_movementSpeed = forward > 0   ? avatar->GetWalkForwardSpeed()
                          : forward < 0 ? avatar->GetWalkBackwardSpeed()
                                        : avatar->GetStrafeWalkSpeed();
    else
        m_movementSpeed = forward > 0   ? avatar->GetRunSpeed()
                          : forward < 0 ? avatar->GetRunBackwardSpeed()
                                        : avatar->GetStrafeRunSpeed();
}

void ClientAvatar::InferMoveKeys(const Vector3d& velocity)
{
    m_moveKeys = {};
    const float speed = std::hypot(velocity.x, velocity.y);
    GameObject* generic = GetGameObject();
    if (speed <= kStandingSpeed || generic == nullptr) {
        m_movementSpeed = 0.0f;
        return;
    }
    // Along the yaw and along its right-hand side (a quarter turn clockwise).
    const int32_t yaw = generic->mOrientation.z & kAngleMask;
    const float cosine = EngineSinTable::cosine[yaw];
    const float sine = EngineSinTable::sine[yaw];
    const float along = velocity.x * cosine + velocity.y * sine;
    const float across = velocity.x * sine - velocity.y * cosine;
    const float half = speed * 0.5f;
    if (std::fabs(along) > half)
        m_moveKeys[along > 0.0f ? kKeyForward : kKeyBackward] = true;
    if (std::fabs(across) > half)
        m_moveKeys[across > 0.0f ? kKeyRight : kKeyLeft] = true;
    m_movementSpeed = speed;
}

float ClientAvatar::GetArmorSpeed()
{
    Avatar* avatar = GetAvatar();
    return avatar != nullptr ? avatar->GetWalkForwardSpeed() : 0.0f;
}

float ClientAvatar::GetSpeedFactor()
{
    Avatar* avatar = GetAvatar();
    return avatar != nullptr ? avatar->GetRunSpeed() : 0.0f;
}
