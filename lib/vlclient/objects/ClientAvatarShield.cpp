// The soldier's shields: the armour ability's switch, the NC heavy armour's shield mesh shown and hidden with
// it and flashing when the soldier is hit, and the personal shield's shimmer.
#include "game_objects/definitions/ClientArmorProperties.h"
#include "game_objects/definitions/GameObjectProperties.h"
#include "game_objects/model/Avatar.h"
#include "utils/EventScheduler.h"
#include "vlclient/objects/AvatarFlags.h"
#include "vlclient/objects/ClientAvatar.h"
#include "vlclient/objects/ClientObjectEngine.h"
#include "vlclient/objects/ClientObjectHost.h"

#include <cmath>

namespace {

// The raised shield rests at alpha 50, reached over 4 s; a hit lights it to 200, from which it fades by 150
// a second back to 50. Lowered, it fades out over a second, after which it is no longer drawn.
constexpr int32_t kShieldRestAlpha = 50;
constexpr int32_t kShieldFlashAlpha = 200;
constexpr float kShieldFlashFade = 150.0f;
constexpr float kShieldRaiseSeconds = 4.0f;
constexpr float kShieldLowerSeconds = 1.0f;
constexpr uint32_t kShieldLowerMs = 1000;
constexpr int32_t kShieldHiddenKind = 38;
constexpr int32_t kShieldBlend = 2;
// The personal shield's shimmer is half-white; a hit's fades.
constexpr uint32_t kShimmerColour = 0x80FFFFFF;
constexpr float kHitShimmer = 0.2f;

} // namespace

void ClientAvatar::OnArmourAbilityChanged()
{
    Avatar* avatar = GetAvatar();
    if (avatar == nullptr)
        return;
    const ClientArmorProperties* armour = GetClientArmour();
    const bool audible = armour != nullptr && !ClientObjectHost::Get().IsSoundDisabled();
    if ((avatar->mAvatarFlags & Avatar::kAvatarCapacitorShield) != 0) {
        // Only the player's own capacitor is reported; another soldier's ability runs on a full one.
        if (!IsLocalPlayer())
            avatar->mCapacitor = 1.0f;
        if (HasEffectFlag(AvatarFlags::kEffectAbilityActive))
            return;
        SetEffectFlag(AvatarFlags::kEffectAbilityActive, true);
        SetEffectFlag(AvatarFlags::kEffectAbilityLoop, true);
        if (audible)
            PlayArmorSoundAtCentre(armour->sound_activate);
        ShowShieldMesh();
    } else if (HasEffectFlag(AvatarFlags::kEffectAbilityActive)) {
        SetEffectFlag(AvatarFlags::kEffectAbilityActive, false);
        StopAbilityLoop();
        if (audible)
            PlayArmorSoundAtCentre(avatar->mCapacitor <= 0.0f ? armour->sound_extra : armour->sound_deactivate);
        HideShieldMesh();
    }
}

void ClientAvatar::ShowShieldMesh()
{
    if (m_shieldMesh == nullptr)
        return;
    if (m_shieldHideEvent != nullptr && m_scheduler != nullptr)
        m_scheduler->Cancel(m_shieldHideEvent);
    m_shieldHideEvent = nullptr;
    SetEffectFlag(AvatarFlags::kEffectShieldMeshShown, true);
    ClientObjectHost::Get().GetEngine().SurfaceEffectAlphaChange(m_shieldMesh, kShieldRestAlpha,
                                                                 kShieldRaiseSeconds, 0, kShieldBlend, 0);
    m_shieldAlpha = kShieldRestAlpha;
}

void ClientAvatar::HideShieldMesh()
{
    if (m_shieldMesh == nullptr || !HasEffectFlag(AvatarFlags::kEffectShieldMeshShown))
        return;
    ClientObjectHost::Get().GetEngine().SurfaceEffectAlphaChange(m_shieldMesh, 0, kShieldLowerSeconds, 0,
                                                                 kShieldBlend, 0);
    if (m_scheduler == nullptr)
        return;
    if (m_shieldHideEvent != nullptr)
        m_scheduler->Cancel(m_shieldHideEvent);
    m_shieldHideEvent = m_scheduler->Schedule(kShieldHiddenKind, kShieldLowerMs, 0, 0, nullptr, this);
}

void ClientAvatar::UpdateShieldFlash(float seconds)
{
    if (!HasEffectFlag(AvatarFlags::kEffectShieldMeshShown))
        return;
    if (m_shieldMesh == nullptr) {
        m_shieldAlpha = 0;
        SetEffectFlag(AvatarFlags::kEffectShieldMeshShown, false);
        return;
    }
    if (m_shieldAlpha <= kShieldRestAlpha)
        return;
    m_shieldFlashTime += seconds;
    const int32_t alpha =
        m_shieldFlashTime < 1.0f
            ? kShieldFlashAlpha - static_cast<int32_t>(std::lround(m_shieldFlashTime * kShieldFlashFade))
            : kShieldRestAlpha;
    if (alpha == m_shieldAlpha)
        return;
    m_shieldAlpha = alpha;
    ClientObjectHost::Get().GetEngine().SetAlpha(m_shieldMesh, m_shieldAlpha, 0, kShieldBlend, false);
}

void ClientAvatar::FlashShieldMesh()
{
    if (m_shieldMesh == nullptr)
        return;
    m_shieldAlpha = kShieldFlashAlpha;
    m_shieldFlashTime = 0.0f;
    ClientObjectHost::Get().GetEngine().SetAlpha(m_shieldMesh, m_shieldAlpha, 0, kShieldBlend, false);
}

void ClientAvatar::PlayPersonalShieldFlash()
{
    PlayPersonalShieldShimmer(kHitShimmer, kHitShimmer, kHitShimmer);
}

void ClientAvatar::PlayPersonalShieldShimmer(float fadeIn, float hold, float fadeOut)
{
    GameObject* generic = GetGameObject();
    if (generic == nullptr || generic->mProperties == nullptr || !IsDrawnNow())
        return;
    StartSurfaceEffect(generic->mProperties->impact_effect, kShimmerColour, fadeIn, hold, fadeOut, 1);
}
