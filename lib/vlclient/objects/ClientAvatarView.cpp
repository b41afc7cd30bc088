// The avatar's operations for the player's view and controls: the breath gauge under water.
#include "game_objects/model/Avatar.h"
#include "game_objects/model/AvatarArmor.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/hud/HUDOxygenWindow.h"
#include "vlclient/objects/ClientAvatar.h"
#include "vlclient/objects/ClientObjectHost.h"

#include <algorithm>
#include <cmath>

namespace {

// Health above this is alive enough to see the gauge.
constexpr float kAliveHealth = 0.01f;
// The gauge shows while the breath's share lies within these.
constexpr float kGaugeLow = 0.01f;
constexpr float kGaugeHigh = 0.99f;

} // namespace

void ClientAvatar::SetOxygenState(float fraction, bool draining)
{
    Avatar* avatar = GetAvatar();
    const AvatarArmor* armor = avatar != nullptr ? avatar->GetAvatarArmor() : nullptr;
    if (armor == nullptr)
        return;
    fraction = std::isnan(fraction) ? 0.0f : std::clamp(fraction, 0.0f, 1.0f);
    const float breathTime = armor->GetWaterUnderwaterLifespan();
    m_breathValue = breathTime * fraction;
    SetControlFlag(AvatarFlags::kControlBreathDraining, draining);
    UpdateOxygenGauge(0.0f, breathTime, armor->GetWaterUnderwaterLifespanRecovery(),
                      avatar->mHealth > kAliveHealth);
}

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
    const bool draining = HasControlFlag(AvatarFlags::kControlBreathDraining);
    if (draining)
        m_breathValue = std::max(m_breathValue - seconds, 0.0f);
    else if (recoveryTime <= 0.0f)
        m_breathValue = breathTime;
    else
        m_breathValue = std::min(m_breathValue + seconds * breathTime / recoveryTime, breathTime);
    const float ratio = breathTime > 0.0f ? m_breathValue / breathTime : 0.0f;
    if (ratio >= kGaugeLow && ratio <= kGaugeHigh) {
        // Showing places the window and brings it to the front: once, not every frame over whatever page
        // the player has open.
        if (!gauge->IsVisible())
            gauge->SetVisible(true);
    } else if (gauge->IsVisible() && !draining)
        gauge->Hide();
    gauge->SetBarFraction(ratio);
}
