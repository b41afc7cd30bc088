// The client object's opacity: the stored value and its scale applied to every mesh sequence at once or
// faded, the fading of objects outside the player's portal zone, half opacity, and surface effects.
#include "vlclient/objects/ClientGameObject.h"

#include "game_objects/model/GameObject.h"
#include "vlclient/objects/ClientObjectEngine.h"
#include "vlclient/objects/ClientObjectHost.h"

#include <algorithm>
#include <cmath>

namespace {

// This duration is used only by SetOpacity; FadeOpacity is given its own by the caller.
constexpr float kFadeSeconds = 2.0f;
// The rate is in units of opacity scale, so going all the way between 0 and 1 takes two thirds of
// a second.
constexpr float kZoneFadePerSecond = 1.5f;
// Both limits are inclusive and are compared with the scaled value: 5 is sent as 0 while 6 stays
// 6, and 250 is sent as 255 while 249 stays 249.
constexpr int32_t kClearBelow = 5;
constexpr int32_t kOpaqueFrom = 250;

// Rounds to the nearest whole value, halves away from zero: 255 at scale 0.5 is 127.5 and gives
// 128.
int32_t Scaled(int32_t alpha, float scale)
{
    return static_cast<int32_t>(std::lround(static_cast<float>(alpha) * scale));
}

} // namespace

void ClientGameObject::SetOpacity(int32_t alpha, int32_t sourceBlend, int32_t mode, int32_t toChildren,
                                  bool immediate)
{
    // The unscaled value is stored, even when there are no meshes yet, so that a later change of
    // scale can be applied to it without compounding the earlier scale.
    m_opacity = alpha;
    int32_t value = Scaled(alpha, m_opacityScale);
    if (value <= kClearBelow)
        value = 0;
    else if (value >= kOpaqueFrom)
        value = 255;
    if (m_meshes == nullptr)
        return;
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    // An object without kFlagDrawn takes the value at once, whatever the caller asked for.
    const bool atOnce = immediate || (m_clientFlags & kFlagDrawn) == 0;
    for (EngineHandle* sequence : *m_meshes) {
        if (atOnce)
            engine.SetAlpha(sequence, value, sourceBlend, mode, toChildren != 0);
        else
            engine.SurfaceEffectAlphaChange(sequence, value, kFadeSeconds, sourceBlend, mode, toChildren);
    }
}

// Leaves m_opacity alone, so the next SetOpacity made from the stored value, as in FinishFade or
// SetOpacityScale, ends this fade's result. The scaled value is sent as it is, without the
// snapping to 0 or 255 that SetOpacity does.
void ClientGameObject::FadeOpacity(int32_t alpha, float seconds, int32_t sourceBlend, int32_t mode,
                                   int32_t toChildren, bool immediate)
{
    if (m_meshes == nullptr)
        return;
    const int32_t value = Scaled(alpha, m_opacityScale);
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    const bool atOnce = immediate || (m_clientFlags & kFlagDrawn) == 0;
    for (EngineHandle* sequence : *m_meshes) {
        if (atOnce)
            engine.SetAlpha(sequence, value, 0, 0, true);
        else
            engine.SurfaceEffectAlphaChange(sequence, value, seconds, sourceBlend, mode, toChildren);
    }
}

// Puts the meshes at the stored opacity times the current scale without a transition.
void ClientGameObject::FinishFade()
{
    SetOpacity(m_opacity, 0, 2, 1, true);
}

bool ClientGameObject::FadePackageEffect(const std::string& name, bool fadeIn, float seconds)
{
    // The packages are loaded the first time an effect of them is asked for.
    if (GetEffectPackage(0) == nullptr)
        CreateEffectPackages();
    // Fetched again because CreateEffectPackages may just have run; it can still be null, and then
    // there is nothing to fade.
    EngineHandle* package = GetEffectPackage(0);
    if (package == nullptr)
        return false;
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    const int32_t index = engine.GetEffectIndex(package, InternedName(name.c_str()));
    if (index < 0)
        return false;
    return fadeIn ? engine.FadeIn(package, index, seconds) : engine.FadeOut(package, index, seconds);
}

void ClientGameObject::SetOpacityScale(float scale)
{
    m_opacityScale = std::clamp(scale, 0.0f, 1.0f);
    SetOpacity(m_opacity, 0, 2, 1, true);
}

// The scale is changed only when the flag really changes, so a repeated call doesn't disturb it,
// but the zone is set on each call. The setting is passed down the whole tree of children that
// have client objects.
void ClientGameObject::SetHalfOpacity(bool on)
{
    const bool half = (m_clientFlags & kFlagHalfOpacity) != 0;
    if (on) {
        if (!half) {
            SetClientFlags(kFlagHalfOpacity, true);
            m_opacityScale = 0.5f;
            SetOpacity(m_opacity, 0, 2, 1, true);
        }
        // Zone -1 makes UpdateZoneFade and SetZone return early, which keeps the zone fade from
        // moving the scale away from 0.5.
        m_zoneId = -1;
    } else {
        if (half) {
            SetClientFlags(kFlagHalfOpacity, false);
            m_opacityScale = 1.0f;
            SetOpacity(m_opacity, 0, 2, 1, true);
        }
        // Any zone other than -1 lets zone fading work again; SetZone can then fill in the real
        // one.
        m_zoneId = 0;
    }
    if (GameObject* generic = GetGameObject())
        for (GameObject* child : generic->mChildren)
            if (child != nullptr && child->mClientObject != nullptr)
                child->mClientObject->SetHalfOpacity(on);
}

// Moves only the scale and never touches the meshes. A changed scale is announced through
// kFlagReapplyOpacity, which is cleared again at the next call.
void ClientGameObject::UpdateZoneFade(float seconds)
{
    if (m_zoneId == -1)
        return;
    SetClientFlags(kFlagReapplyOpacity, false);
    ClientGameObject* container = GetParent();
    if (container != nullptr && container->GetClientFlags() != 0)
        return;
    const float before = m_opacityScale;
    if (IsInPlayerZone()) {
        if (m_opacityScale < 1.0f)
            m_opacityScale = std::min(1.0f, m_opacityScale + seconds * kZoneFadePerSecond);
    } else if (m_opacityScale > 0.0f) {
        // A frame of 0.1 seconds moves the scale by 0.15, so 0.1 goes to 0 and not below it.
        m_opacityScale = std::max(0.0f, m_opacityScale - seconds * kZoneFadePerSecond);
    }
    // Exact comparison is enough here: a scale already at its limit isn't written at all.
    if (m_opacityScale != before)
        SetClientFlags(kFlagReapplyOpacity, true);
}

void ClientGameObject::SetZone(int32_t zone)
{
    if (m_zoneId == -1)
        return;
    if (zone != m_zoneId) {
        m_zoneId = zone;
        StampTime();
    }
    // Children are visited even when this object's own zone is unchanged, so a child attached
    // since the last call still gets the zone.
    if (GameObject* generic = GetGameObject())
        for (GameObject* child : generic->mChildren)
            if (child != nullptr && child->mClientObject != nullptr)
                child->mClientObject->SetZone(zone);
}

bool ClientGameObject::IsInPlayerZone()
{
    const int32_t playerZone = ClientObjectHost::Get().GetCurrentZone();
    if (m_zoneId == playerZone)
        return true;
    // The vehicle whose hold the player is in stays in view around him, as it is in view from outside.
    const GameObject* generic = GetGameObject();
    // Zone 0 is excluded because client-only objects have guid 0 and would otherwise match it.
    return playerZone != 0 && generic != nullptr && generic->GetGuid() == playerZone;
}

void ClientGameObject::StartSurfaceEffect(InternedName material, uint32_t colour, float fadeIn, float hold,
                                          float fadeOut, int32_t toChildren)
{
    if ((m_clientFlags & kFlagVrEffect) != 0 || m_meshes == nullptr)
        return;
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    for (EngineHandle* sequence : *m_meshes)
        engine.SurfaceEffectSecondPassChange(sequence, material, colour, fadeIn, hold, fadeOut, toChildren);
}
