// The server-fed behaviour of another player's avatar: it keeps the last state the server sent and moves
// the avatar towards an extrapolation of it.
#pragma once

#include "game_engine/core/Vector3d.h"
#include "vlclient/objects/Behavior.h"

#include <array>
#include <cstdint>

class ClientAvatar;
class PlayerStateMessage;

// Idle until the first state arrives; then the avatar's angles ease towards the state's, and its position is
// steered towards the state's position carried along its velocity for up to three seconds, or jumps there
// when it is too far off.
class NetworkPlayerBehavior final : public Behavior {
public:
    // The share of the remaining turn that the angles make each frame.
    static constexpr float kEaseWeight = 0.125f;
    // A silent peer drifts along its last velocity for at most this long.
    static constexpr float kMaxExtrapolationSeconds = 3.0f;
    // The steering speed per unit of distance to the prediction, and its floor.
    static constexpr float kSteerGain = 5.0f;
    static constexpr float kMinSteerSpeed = 0.5f;
    // Past 2 |v| + this (in steering speed) the avatar jumps to the prediction.
    static constexpr float kSnapMargin = 25.0f;

    NetworkPlayerBehavior() = default;
    ~NetworkPlayerBehavior() override = default;

    // Stores the owner; its physics instance's root constraint is brought back to the body.
    void SetOwner(ClientGameObject* owner) override;
    // The owner's present position and velocity become the last state, received now.
    void Reset() override;
    // Eases and steers the owner; always false.
    bool Update(float seconds) override;
    // A PlayerStateMessage; other messages, and states of the player's own avatar, are ignored.
    void ProcessStatePacket(GameMessage& message) override;
    void ProcessState(const PlayerStateMessage& message);
    void Suspend() override { m_suspended = true; }
    void Resume() override { m_suspended = false; }
    bool IsLocallyControlled() override { return false; }

    // The last state: when it arrived (the timer's milliseconds, 0 before the first), and what it said.
    bool IsSuspended() const { return m_suspended; }
    uint32_t GetReceiveTime() const { return m_receiveTime; }
    const Vector3d& GetPacketPosition() const { return m_packetPosition; }
    const Vector3d& GetPacketVelocity() const { return m_packetVelocity; }
    int32_t GetPacketHeading() const { return m_packetHeading; }
    const std::array<int32_t, 2>& GetPacketLook() const { return m_packetLook; }

    // One angle eased towards another along the shorter way round by the weight, through rotations about
    // the vertical axis.
    static int32_t EaseAngle(int32_t present, int32_t target, float weight);

private:
    void EaseAngles(ClientAvatar& avatar);

    ClientAvatar* m_avatar = nullptr;
    bool m_suspended = false;
    uint32_t m_receiveTime = 0;
    Vector3d m_packetPosition;
    Vector3d m_packetVelocity;
    int32_t m_packetHeading = 0;
    std::array<int32_t, 2> m_packetLook{};
};
