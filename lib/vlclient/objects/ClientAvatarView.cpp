// The avatar's operations for the player's view and controls: the darkening view of the dead player, the
// breath gauge under water, short request timeouts and the top speed and facing queries.
#include "game_engine/core/EulerAngles16.h"
#include "game_engine/render/ViewTint.h"
#include "game_objects/definitions/ArmorProperties.h"
#include "game_objects/definitions/AvatarProperties.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/AvatarArmor.h"
#include "game_objects/model/GameObjectState.h"
#include "messages/Shortcut.h"
#include "utils/EventScheduler.h"
#include "utils/Timer.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/hud/HUDOxygenWindow.h"
#include "vlclient/map/HUDOverheadMap.h"
#include "vlclient/objects/ClientAvatar.h"
#include "vlclient/objects/ClientObjectEngine.h"
#include "vlclient/objects/ClientObjectHost.h"

#include <algorithm>
#include <cmath>

namespace {

// Health above this is alive enough to see the gauge.
constexpr float kAliveHealth = 0.01f;
// The gauge shows while the breath's share lies within these.
constexpr float kGaugeLow = 0.01f;
constexpr float kGaugeHigh = 0.99f;
// The death view: steps at most this often (ms), over this time (ms) from its start to its rest.
constexpr uint32_t kDeathViewStepMs = 10;
constexpr float kDeathViewSpanMs = 6000.0f;
// Start plus travel gives the rest value: 0.02 - 0.22 and 0.72 - 0.92 are both the floor of -0.2,
// and 0.1 + 0.515 is the ceiling of 0.615. Change one and the others must follow, or the fade no
// longer ends with the span.
constexpr float kDeathViewStart[3] = {0.02f, 0.72f, 0.1f};
constexpr float kDeathViewTravel[3] = {-0.22f, -0.92f, 0.515f};
constexpr float kDeathViewFloor = -0.2f;
constexpr float kDeathViewCeiling = 0.615f;
// The timed events of a reload request's timeout and of a timed hold's end.
constexpr int32_t kKindReloadRequestOver = 30;
constexpr int32_t kKindTimedHoldOver = 36;
// 45 degrees in angle units.
constexpr int32_t kFacingDownAngle = 2048;
constexpr float kAngleUnitsPerRadian = 8192.0f / 3.14159265358979f; // 16384 a turn

// Rounds to the nearest millisecond, so 1.5 gives 1500. Zero, negative and NaN input fail the
// comparison and give 0, which keeps a negative from becoming a huge unsigned delay.
uint32_t Milliseconds(float seconds)
{
    return seconds > 0.0f ? static_cast<uint32_t>(std::lround(seconds * 1000.0f)) : 0;
}

} // namespace

// Takes the breath left as a share of the armor's underwater time and stores it in seconds: 0.5 of
// a 60 second breath stores 30. Without an avatar or armor neither the breath nor the draining
// flag changes.
void ClientAvatar::SetOxygenState(float fraction, bool draining)
{
    Avatar* avatar = GetAvatar();
    const AvatarArmor* armor = avatar != nullptr ? avatar->GetAvatarArmor() : nullptr;
    if (armor == nullptr)
        return;
    // NaN is caught first because clamp would let it through into the breath value.
    fraction = std::isnan(fraction) ? 0.0f : std::clamp(fraction, 0.0f, 1.0f);
    const float breathTime = armor->GetWaterUnderwaterLifespan();
    m_breathValue = breathTime * fraction;
    // Must precede the gauge update, which reads this flag to tell draining from recovery. The
    // zero seconds passed there let no time run.
    SetControlFlag(AvatarFlags::kControlBreathDraining, draining);
    UpdateOxygenGauge(0.0f, breathTime, armor->GetWaterUnderwaterLifespanRecovery(),
                      avatar->mHealth > kAliveHealth);
}

// Advances the breath by the elapsed seconds and makes the gauge match. Without a gauge window it
// returns before the breath changes; for a dead player it hides the gauge and leaves the breath as
// it stands.
void ClientAvatar::UpdateOxygenGauge(float seconds, float breathTime, float recoveryTime, bool alive)
{
    HUD* hud = ClientObjectHost::Get().GetHud();
    auto* gauge = hud != nullptr ? dynamic_cast<HUDOxygenWindow*>(hud->GetAvatarOxygen()) : nullptr;
    if (gauge == nullptr)
        return;
    if (!alive) {
        if (gauge->IsVisible())
            gauge->Hide();
        return;
    }
    // Draining takes one second of breath per second, down to 0. Recovery is scaled so that an
    // empty breath fills in recoveryTime: with 60 seconds of breath and a recovery of 10, half a
    // second gives back 3. A recovery time of zero or less fills it at once and avoids the
    // division.
    const bool draining = HasControlFlag(AvatarFlags::kControlBreathDraining);
    if (draining)
        m_breathValue = std::max(m_breathValue - seconds, 0.0f);
    else if (recoveryTime <= 0.0f)
        m_breathValue = breathTime;
    else
        m_breathValue = std::min(m_breathValue + seconds * breathTime / recoveryTime, breathTime);
    const float ratio = breathTime > 0.0f ? m_breathValue / breathTime : 0.0f;
    // Outside the range the gauge is hidden only when breath is not draining, so one already on
    // screen stays up at empty while the flag is set.
    if (ratio >= kGaugeLow && ratio <= kGaugeHigh) {
        // Showing places the window and brings it to the front: once, not every frame over whatever page
        // the player has open.
        if (!gauge->IsVisible())
            gauge->SetVisible(true);
    } else if (gauge->IsVisible() && !draining)
        gauge->Hide();
    gauge->SetBarFraction(ratio);
}

void ClientAvatar::UpdateDeathView(float /*seconds*/)
{
    const uint32_t now = Timer::Instance()->GetMilliseconds();
    auto& [deathTime, lastStep] = m_deathViewTimes;
    if (now - lastStep <= kDeathViewStepMs)
        return;
    // Measured up to the previous step, not to now. At 3000 ms the share is 0.5, giving -0.09,
    // 0.26 and 0.3575.
    const float share = static_cast<float>(lastStep - deathTime) / kDeathViewSpanMs;
    bool changed = false;
    for (int i = 0; i < 2; ++i)
        if (m_deathView[i] > kDeathViewFloor) {
            // The clamp lands on the floor exactly, which makes the test above false from then on;
            // once all three values rest, no further tint is sent.
            m_deathView[i] = std::max(kDeathViewStart[i] + kDeathViewTravel[i] * share, kDeathViewFloor);
            changed = true;
        }
    if (m_deathView[2] < kDeathViewCeiling) {
        m_deathView[2] = std::min(kDeathViewStart[2] + kDeathViewTravel[2] * share, kDeathViewCeiling);
        changed = true;
    }
    if (changed)
        SetDeathViewTint(m_deathView[0], m_deathView[1], m_deathView[2]);
    lastStep = now;
}

// The death view's three values become the tint's brightness, saturation and share of its red; the tint
// colour itself is fixed.
void ClientAvatar::SetDeathViewTint(float x, float y, float z)
{
    ViewTint tint;
    tint.brightness = x;
    tint.saturation = y;
    tint.tintShare = z;
    ClientObjectHost::Get().GetEngine().SetViewTint(tint);
}

// Puts back a default tint but leaves m_deathView alone, so an UpdateDeathView step made while
// those values are still moving tints the view again.
void ClientAvatar::ResetDeathViewTint()
{
    ClientObjectHost::Get().GetEngine().SetViewTint(ViewTint{});
}

// Cancels the pending timeout before anything else, so a new request replaces the old one's event,
// and an avatar that is gone or destroyed is left with none.
void ClientAvatar::StartReloadRequest(float timeout)
{
    if (m_scheduler != nullptr && m_reloadEvent != nullptr)
        m_scheduler->Cancel(m_reloadEvent);
    m_reloadEvent = nullptr;
    Avatar* avatar = GetAvatar();
    if (avatar == nullptr || avatar->IsDestroyed())
        return;
    m_lastRequestedAction = kKeyReload;
    if (m_scheduler != nullptr)
        m_reloadEvent = m_scheduler->Schedule(kKindReloadRequestOver, Milliseconds(timeout), 0, 0, nullptr, this);
}

void ClientAvatar::BeginTimedHold(float seconds)
{
    // The flag the hold's end clears.
    SetStateFlag(AvatarFlags::kStateDeployingObject, true);
    if (m_scheduler != nullptr)
        m_scheduler->Schedule(kKindTimedHoldOver, Milliseconds(seconds), 0, 0, nullptr, this);
    HoldEvents(seconds);
}

float ClientAvatar::GetTopSpeed()
{
    Avatar* avatar = GetAvatar();
    const AvatarProperties* properties = avatar != nullptr ? avatar->GetAvatarProperties() : nullptr;
    return properties != nullptr ? 2.0f * properties->run_forward_speed : ClientGameObject::GetTopSpeed();
}

// Turns the object's own up axis by its orientation and measures the angle from vertical, so a
// tilt to any side counts. A tilt of 60 degrees is about 2731 units and passes; 30 degrees is
// about 1365 and does not.
bool ClientAvatar::IsFacingDown(const GameObject* object)
{
    if (object == nullptr)
        return false;
    Matrix turn;
    MatrixFromAngles16(turn, object->mOrientation);
    Vector3d up;
    turn.TransformNormal({0.0f, 0.0f, 1.0f}, up);
    const float length = std::sqrt(up.x * up.x + up.y * up.y + up.z * up.z);
    if (length <= 0.0f)
        return false;
    // Rounding can push the quotient just past 1, where acos gives NaN, hence the clamp.
    const float angle = std::acos(std::clamp(up.z / length, -1.0f, 1.0f)) * kAngleUnitsPerRadian;
    return angle > static_cast<float>(kFacingDownAngle);
}

void ClientAvatar::SetStasis(bool inStasis)
{
    // A repeated value ends here, so the map's layers are refreshed only on a real change.
    if (inStasis == m_inStasis)
        return;
    m_inStasis = inStasis;
    if (HUD* hud = Hud())
        if (HUDOverheadMap* map = hud->GetOverheadMap())
            map->RefreshLayers();
}

// Returns false with the three outputs untouched when the avatar, its armor or the armor's
// properties are missing, so callers must check the result before using them.
bool ClientAvatar::GetFallValues(float& fallSpeed, float& stopSpeed, float& factor)
{
    Avatar* avatar = GetAvatar();
    const AvatarArmor* armour = avatar != nullptr ? avatar->GetAvatarArmor() : nullptr;
    const ArmorProperties* properties = armour != nullptr ? armour->GetArmorProperties() : nullptr;
    if (properties == nullptr)
        return false;
    fallSpeed = properties->falling_damage_velocity_threshold;
    stopSpeed = properties->falling_damage_stop_velocity_threshold;
    factor = properties->falling_damage_factor;
    return true;
}

void ClientAvatar::DropTrackedTarget()
{
    if (Avatar* avatar = GetAvatar(); avatar != nullptr && avatar->mStates.IsPresent(kStateTargeting))
        avatar->mStates.RemoveState(kStateTargeting);
}

void ClientAvatar::SetShortcut(const Shortcut& shortcut, int32_t slot)
{
    Avatar* avatar = GetAvatar();
    if (avatar == nullptr)
        return;
    Avatar::Shortcut record;
    record.slot = static_cast<uint32_t>(slot);
    record.kind = shortcut.kind;
    record.text1 = shortcut.name;
    record.text2 = shortcut.label;
    record.text3 = shortcut.text;
    avatar->SetShortcut(record, slot);
}

void ClientAvatar::SetFavorites(int32_t slot, const std::u16string& name, const std::string& contents,
                                int32_t armorType, int32_t armorSubtype)
{
    if (Avatar* avatar = GetAvatar())
        avatar->SetFavorite(slot, name, contents, armorType, armorSubtype);
}

void ClientAvatar::SetSearchCriteria(const std::array<uint8_t, 4>& criteria)
{
    // Passes a bare pointer without a length; the count of four is fixed only by this method's
    // parameter type.
    if (Avatar* avatar = GetAvatar())
        avatar->SetServerBytes(criteria.data());
}
