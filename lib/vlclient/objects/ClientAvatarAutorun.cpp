// The heavy armour's autorun: the spin-up after engaging, the acceleration from walking to running speed and,
// on a release, the deceleration back to walking speed; the stance bit every observer sees and the server's
// toggle notices.
#include "game_objects/model/Avatar.h"
#include "game_objects/model/AvatarArmor.h"
#include "game_objects/model/game_object_events.h"
#include "vlclient/comm/VlComm.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/objects/ClientAvatar.h"

namespace {

// The generic avatar's stance bit of autorun.
constexpr uint32_t kAutorunStanceBit = 0x4000;
// The avatar's timed event that ends the spin-up.
constexpr int32_t kAutorunSpinUpEvent = 39;
// The seconds the engage and disengage messages stay.
constexpr float kAutorunMessageSeconds = 2.0f;

} // namespace

void ClientAvatar::ShowAutorunMessage(const char* key)
{
    if (HUD* hud = Hud())
        hud->ShowTimedMessage(hud->Localize(key), kAutorunMessageSeconds, 0);
}

// Flipping the bit is enough, because the early return leaves only the case where it differs from
// the wanted state. The event is therefore raised only on a real change.
void ClientAvatar::SetAutorunStance(bool on)
{
    Avatar* avatar = GetAvatar();
    if (avatar == nullptr || ((avatar->mAvatarFlags & kAutorunStanceBit) != 0) == on)
        return;
    avatar->mAvatarFlags ^= kAutorunStanceBit;
    avatar->RaiseEvent(kEventAvatarStanceChanged);
}

// Starts the spin-up, and returns false if the stance bit is already set. That bit stays on while
// autorun slows down, so it cannot be engaged again until walking speed is reached or it is
// stopped at once.
bool ClientAvatar::EngageAutorun()
{
    Avatar* avatar = GetAvatar();
    if (avatar == nullptr || (avatar->mAvatarFlags & kAutorunStanceBit) != 0)
        return false;
    SetControlFlag(AvatarFlags::kControlAutorunAccelerating | AvatarFlags::kControlAutorunDecelerating,
                   false);
    SetControlFlag(AvatarFlags::kControlAutorunEngaging | AvatarFlags::kControlAutorun, true);
    ShowAutorunMessage("@AutorunEngage");
    SetAutorunStance(true);
    if (VlComm* comm = Comm())
        comm->SendGenericObjectActionToggle(true);
    const AvatarArmor* armor = avatar->GetAvatarArmor();
    const uint32_t delay = armor != nullptr ? armor->GetAutorunInitDelay() : 0;
    if (m_scheduler != nullptr) {
        // The handle is about to be overwritten, so a spin-up still pending is cancelled first;
        // otherwise it could end the new one early.
        m_scheduler->Cancel(m_autorunSpinUpEvent);
        m_autorunSpinUpEvent = m_scheduler->Schedule(kAutorunSpinUpEvent, delay, 0, 0, nullptr, this);
    }
    return true;
}

// Hands over from standing to the ramp: UpdateMovementHeading holds the speed at 0 while engaging
// and asks GetAutorunSpeed once accelerating. The handle is dropped because its event is over.
void ClientAvatar::OnAutorunSpunUp()
{
    m_autorunSpinUpEvent = nullptr;
    SetControlFlag(AvatarFlags::kControlAutorunEngaging, false);
    SetControlFlag(AvatarFlags::kControlAutorunAccelerating, true);
}

// A gradual stop is refused during the spin-up and otherwise only starts the slowing;
// GetAutorunSpeed later clears the stance and tells the server. An immediate stop does all of that
// here.
bool ClientAvatar::DisengageAutorun(bool immediate)
{
    if (!immediate) {
        if (HasControlFlag(AvatarFlags::kControlAutorunEngaging))
            return false;
        SetControlFlag(AvatarFlags::kControlAutorunAccelerating | AvatarFlags::kControlAutorun, false);
        SetControlFlag(AvatarFlags::kControlAutorunDecelerating, true);
        return true;
    }
    SetControlFlag(AvatarFlags::kControlAutorun | AvatarFlags::kControlAutorunEngaging |
                       AvatarFlags::kControlAutorunAccelerating | AvatarFlags::kControlAutorunDecelerating,
                   false);
    // A spin-up left pending would set the accelerating flag after autorun has ended.
    if (m_scheduler != nullptr)
        m_scheduler->Cancel(m_autorunSpinUpEvent);
    m_autorunSpinUpEvent = nullptr;
    SetAutorunStance(false);
    if (VlComm* comm = Comm())
        comm->SendGenericObjectActionToggle(false);
    return true;
}

// Returns the speed for this frame, which the caller stores in m_movementSpeed, and ends a ramp
// that reaches its limit. Without armour or an active ramp the speed is returned unchanged.
float ClientAvatar::GetAutorunSpeed(float seconds)
{
    Avatar* avatar = GetAvatar();
    const AvatarArmor* armor = avatar != nullptr ? avatar->GetAvatarArmor() : nullptr;
    const float speed = m_movementSpeed;
    if (armor == nullptr)
        return speed;
    const float walk = armor->GetWalkForwardSpeed();
    const float run = armor->GetRunForwardSpeed();
    // The change of one frame over a ramp of the milliseconds; a ramp of 0 ms changes at once.
    auto step = [&](uint32_t rampMs) {
        // With walk 4, run 10, a 2000 ms ramp and a frame of 0.05 s, the step is 6 x 0.05 x 1000 /
        // 2000 = 0.15, so the ramp takes 40 frames.
        return rampMs == 0 ? run - walk : (run - walk) * seconds * 1000.0f / static_cast<float>(rampMs);
    };
    if (HasControlFlag(AvatarFlags::kControlAutorunAccelerating)) {
        // The spin-up leaves the speed at 0, so the first frame jumps to walking speed and the
        // ramp climbs from there.
        if (speed < walk)
            return walk;
        const float next = speed + step(armor->GetAutorunAccelTime());
        if (next >= run) {
            // Autorun itself stays on. With the ramp flag gone, UpdateMovementHeading takes the
            // ordinary speeds and ignores the walking flag.
            SetControlFlag(AvatarFlags::kControlAutorunAccelerating, false);
            return run;
        }
        return next;
    }
    if (HasControlFlag(AvatarFlags::kControlAutorunDecelerating)) {
        const float next = speed - step(armor->GetAutorunDecelTime());
        if (next > walk)
            return next;
        // The gradual stop ends here, at walking speed. Clearing the flag first makes the message
        // and the server's notice go out once.
        SetControlFlag(AvatarFlags::kControlAutorunDecelerating, false);
        ShowAutorunMessage("@AutorunDisengage");
        SetAutorunStance(false);
        if (VlComm* comm = Comm())
            comm->SendGenericObjectActionToggle(false);
        return walk;
    }
    return speed;
}
