// The server-fed behaviour of a projectile another player fired: it follows the server's states and
// detonates on arrival.
#pragma once

#include "game_engine/core/EulerAngles16.h"
#include "game_engine/core/Vector3d.h"
#include "vlclient/objects/Behavior.h"

#include <cstdint>

class ClientProjectile;
class ProjectileStateMessage;

// Steers the projectile toward the last state carried along its velocity, or, once the server marked it as
// homing, toward its target object (its target point when the object is gone); a homing one detonates
// within reach of that target.
class NetworkProjectileBehavior final : public Behavior {
public:
    static constexpr float kEaseWeight = 0.125f;
    static constexpr float kMaxExtrapolationSeconds = 3.0f;
    static constexpr float kSnapMargin = 55.0f;
    // A homing state that comes in the millisecond of the reset counts from this much later.
    static constexpr uint32_t kHomingDelayMs = 200;
    // Within this of its target point a projectile detonates.
    static constexpr float kArrivalDistance = 3.0f;

    void SetOwner(ClientGameObject* owner) override;
    void Reset() override;
    // Always false.
    bool Update(float seconds) override;
    // A ProjectileStateMessage; other messages are ignored.
    void ProcessStatePacket(GameMessage& message) override;
    void ProcessState(const ProjectileStateMessage& message);
    void Suspend() override { m_suspended = true; }
    void Resume() override { m_suspended = false; }
    bool IsLocallyControlled() override { return false; }

    // Where the projectile heads after the seconds since the last state.
    Vector3d Target(float seconds) const;
    uint32_t GetReceiveTime() const { return m_receiveTime; }
    const Vector3d& GetPacketPosition() const { return m_packetPosition; }

private:
    ClientProjectile* m_projectile = nullptr;
    bool m_suspended = false;
    uint32_t m_resetTime = 0;
    uint32_t m_receiveTime = 0;
    Vector3d m_packetPosition;
    Vector3d m_packetVelocity;
    EulerAngles16 m_packetAngles;
    Vector3d m_positionAtReceipt;
    Vector3d m_velocityAtReceipt;
    EulerAngles16 m_anglesAtReceipt;
};
