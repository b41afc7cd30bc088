// The client avatar's recovery from a view kick: the view angles return to rest at a steady rate.
#include "vlclient/objects/ClientAvatar.h"

#include "game_objects/model/Avatar.h"
#include "vlclient/objects/AvatarFlags.h"

#include <cmath>
#include <cstdlib>

namespace {

// The angle moved toward 0 by the step, never past it.
int32_t TowardZero(int32_t angle, int32_t step)
{
    if (angle > 0)
        return angle > step ? angle - step : 0;
    return -angle > step ? angle + step : 0;
}

} // namespace

void ClientAvatar::StartViewKickRecovery(int32_t rate)
{
    m_viewKickRecoveryRate = std::abs(rate);
    SetStateFlag(AvatarFlags::kStateViewKickRecovering, rate != 0);
}

void ClientAvatar::UpdateViewKickRecovery(float seconds)
{
    Avatar* avatar = GetAvatar();
    if (avatar == nullptr)
        return;
    const auto step = static_cast<int32_t>(std::lround(static_cast<float>(m_viewKickRecoveryRate) * seconds));
    const EulerAngles16 view = avatar->GetViewAngles();
    const EulerAngles16 next{TowardZero(view.x, step), TowardZero(view.y, step), TowardZero(view.z, step)};
    avatar->SetViewAngles(next.x, next.y, next.z);
    if (next.x == 0 && next.y == 0 && next.z == 0) {
        m_viewKickRecoveryRate = 0;
        SetStateFlag(AvatarFlags::kStateViewKickRecovering, false);
    }
}
