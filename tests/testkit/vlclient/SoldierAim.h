// Where the player's soldier looks and where he should look: the view's yaw and pitch (angle units, 16384 to
// a turn) and the turn that brings them onto a point, for tests that steer him with the keys and the mouse.
#pragma once

#include "game_objects/model/Avatar.h"

#include <cmath>
#include <cstdint>

namespace testkit {

struct SoldierAim {
    static constexpr int32_t kTurn = 16384;
    // The eye above the soldier's feet.
    static constexpr float kEyeHeight = 1.55f;

    // An angle as a turn either way: above half a turn it counts backwards.
    static int32_t Signed(int32_t angle)
    {
        angle &= kTurn - 1;
        return angle > kTurn / 2 ? angle - kTurn : angle;
    }
    // Where the soldier looks: his body's heading and his head's turn; the pitch grows looking down.
    static int32_t Yaw(const Avatar& soldier)
    {
        return (soldier.mOrientation.z + soldier.GetViewAngles().z) & (kTurn - 1);
    }
    static int32_t Pitch(const Avatar& soldier) { return Signed(soldier.GetViewAngles().y); }
    // The yaw and pitch from the soldier's eye to a point.
    static void Toward(const Avatar& soldier, const Vector3d& at, int32_t& yaw, int32_t& pitch)
    {
        constexpr float kUnitsPerRadian = float(kTurn) / 6.2831853f;
        const Vector3d eye = soldier.mPosition + Vector3d{0.0f, 0.0f, kEyeHeight};
        const float dx = at.x - eye.x, dy = at.y - eye.y;
        yaw = int32_t(std::lround(std::atan2(dy, dx) * kUnitsPerRadian)) & (kTurn - 1);
        pitch = int32_t(std::lround(std::atan2(eye.z - at.z, std::hypot(dx, dy)) * kUnitsPerRadian));
    }
    // The mouse motion that turns the view by about the error (a unit of motion turns about three angle
    // units at the shipped sensitivity; to the right the yaw falls, toward the player the pitch grows),
    // limited to a hand's flick a frame.
    static int MotionForYaw(int32_t yawError, int limit) { return Limited(-yawError / 6, limit); }
    static int MotionForPitch(int32_t pitchError, int limit) { return Limited(pitchError / 6, limit); }

private:
    static int Limited(int32_t motion, int limit)
    {
        if (motion == 0)
            return 0;
        const int32_t clamped = motion < -limit ? -limit : (motion > limit ? limit : motion);
        return clamped > 0 ? (clamped < 1 ? 1 : int(clamped)) : (clamped > -1 ? -1 : int(clamped));
    }
};

} // namespace testkit
