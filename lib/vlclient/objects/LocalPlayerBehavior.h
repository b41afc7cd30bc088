// The input-fed behaviour of the player's own avatar: the keyboard and the mouse turn it, the movement keys
// drive its force source, and the server's corrections place it at once.
#pragma once

#include "game_engine/core/Vector3d.h"
#include "vlclient/objects/Behavior.h"

#include <cstdint>

class Avatar;
class ClientAvatar;
class PlayerStateMessage;

// Runs every frame while the avatar is locally controlled, also while it sits in a vehicle (then only the
// view turns, inside the seat's limits).
class LocalPlayerBehavior final : public Behavior {
public:
    // The view pitch on foot stays within this many angle units (75 degrees) either side.
    static constexpr int32_t kPitchLimit = 3414;
    // How far the head turns before the body follows in the idle animations: 60 degrees, 45 in heavy armour.
    static constexpr int32_t kHeadYawLimit = 2731;
    static constexpr int32_t kHeavyHeadYawLimit = 2048;
    // Seconds the eye takes to reach a lower stance's height.
    static constexpr float kViewHeightChangeTime = 0.4f;
    // The previous position before the first frame: no walked distance is counted then.
    static constexpr float kNoPosition = -10000.0f;

    LocalPlayerBehavior() = default;
    ~LocalPlayerBehavior() override = default;

    // Turns and moves the avatar; false only for a destroyed avatar, which stops at once.
    bool Update(float seconds) override;
    // The server's correction of the player's own avatar: position, heading and view angles taken as sent.
    void ProcessStatePacket(GameMessage& message) override;
    void ProcessState(const PlayerStateMessage& message);
    void Suspend() override {}
    void Resume() override {}
    bool IsLocallyControlled() override { return true; }

    const Vector3d& GetPreviousPosition() const { return m_previousPosition; }

private:
    // The mouse's turn and pitch for the frame by the armour (and the heavy armour's speed), in angle units.
    void MouseMotion(ClientAvatar& owner, Avatar& avatar, float seconds, int32_t& yaw, int32_t& pitch);
    // The eye's offset below the standing height by the stance.
    void StepViewHeight(ClientAvatar& owner, Avatar& avatar, float seconds);
    // The walked distance and the force that carries the avatar in the direction its keys ask.
    void Move(ClientAvatar& owner, Avatar& avatar, float seconds, int32_t heading);

    Vector3d m_previousPosition{kNoPosition, kNoPosition, kNoPosition};
};
