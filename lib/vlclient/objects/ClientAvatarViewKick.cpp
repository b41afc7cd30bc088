// The client avatar's view kicks: the flinch of a hit, and the recovery in which the view angles return to
// rest at a steady rate.
#include "vlclient/objects/ClientAvatar.h"

#include "game_objects/definitions/GameObjectProperties.h"
#include "game_objects/model/Avatar.h"
#include "platform/sys/Rand.h"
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

// A hit's flinch: the view is thrown up by this much and to one side by up to half of it (angle units),
// and comes back at this rate (angle units per second): about a fifth of a second in all.
constexpr int32_t kFlinchPitch = 364;
constexpr int32_t kFlinchYaw = 182;
constexpr int32_t kFlinchRecoveryRate = 2048;

} // namespace

void ClientAvatar::Flinch()
{
    Avatar* avatar = GetAvatar();
    if (avatar == nullptr || avatar->IsDestroyed())
        return;
    // A class that may not flinch carries the definition's first flag.
    const GameObjectProperties* definition = avatar->mProperties;
    if (definition != nullptr &&
        (definition->flags & GameObjectProperties::kFlagRepairableByNanoDispenser) != 0)
        return;
    const int32_t side = static_cast<int32_t>(platform::Rand() % (2 * kFlinchYaw + 1)) - kFlinchYaw;
    const EulerAngles16 view = avatar->GetViewAngles();
    avatar->SetViewAngles(view.x, view.y - kFlinchPitch, view.z + side);
    StartViewKickRecovery(kFlinchRecoveryRate);
}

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
