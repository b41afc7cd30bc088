// The first-person view's frame: the animations advanced or the arms placed before the eye, the rotate
// bone turned, the cloak or training look applied, and both meshes drawn.
#include "vlclient/objects/VorlaneFirstPerson.h"

#include "game_engine/core/Matrix.h"
#include "game_engine/core/Quaternion.h"
#include "game_objects/definitions/GameObjectProperties.h"
#include "game_objects/definitions/WeaponProperties.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/GOS_IsCloaking.h"
#include "game_objects/model/GameObjectState.h"
#include "game_objects/model/Weapon.h"
#include "utils/Timer.h"
#include "vlclient/objects/ClientAvatar.h"
#include "vlclient/objects/ClientObjectHost.h"
#include "vlclient/objects/FirstPersonEngine.h"
#include "vlengine/TerrainSurfaces.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// How often the idle choice is looked at again.
constexpr float kIdleStep = 0.2f;
// The arms hang this far below the eye, and a heavy weapon this far to the side.
constexpr float kArmsDrop = 1.6f;
constexpr float kHeavySide = 0.2f;
// The grey of a shaded cell's light modulation (0xff808080 in each colour).
constexpr float kShadeGrey = 128.0f / 255.0f;
// The cloaked arms' look: the base opacity they fade from, and the shimmer's times.
constexpr int32_t kBaseAlpha = 255;
constexpr float kCloakAlphaSeconds = 0.25f;
constexpr float kShimmerFadeIn = 0.5f;
constexpr float kShimmerHold = 0.1f;
// The training look.
constexpr uint32_t kTrainingTfactor = 0x80ffffff;
constexpr const char* kTrainingMaterial = "vr_effect";

} // namespace

void VorlaneFirstPerson::Render(const Vector3d& cameraPosition, const Vector3d& eyePoint,
                                const EulerAngles16& viewAngles, float seconds)
{
    m_idleTimer += seconds;
    if (m_idleTimer >= kIdleStep) {
        m_idleTimer = 0.0f;
        PickIdleAnimation();
    }
    if (m_reselectPending) {
        ShowBareHands();
        m_reselectPending = false;
    }

    m_visible = true;
    if (m_portalMembership == nullptr && m_enabled)
        m_portalMembership = m_engine.CreatePortalMembership();
    EngineHandle* meshes[] = {m_armsMesh, m_weaponMesh};
    if (m_portalMembership != nullptr) {
        m_engine.NewPortalPos(m_portalMembership, cameraPosition);
        const bool outside = m_engine.IsOutside(m_portalMembership);
        uint32_t colours[3] = {};
        const bool shaded = outside && TerrainSurfaces::Instance().GetShadeColors(cameraPosition.x,
                                                                                  cameraPosition.y, colours);
        for (EngineHandle* mesh : meshes) {
            if (mesh == nullptr)
                continue;
            m_engine.SetOutside(mesh, outside);
            if (shaded)
                m_engine.SetLightModulation(mesh, kShadeGrey, kShadeGrey, kShadeGrey);
            else
                m_engine.ClearLightModulation(mesh);
        }
    }
    if (m_armsMesh == nullptr)
        return;

    // The arms turn about the eye, however far the weapon's placement moves them.
    const float side = m_heavyMode ? kHeavySide : 0.0f;
    const Vector3d position{eyePoint.x - side + m_moveOffset.x, eyePoint.y + m_moveOffset.y,
                            eyePoint.z - kArmsDrop + m_moveOffset.z};
    const EngineAngles angles{viewAngles.x + m_moveAngles.x, viewAngles.y + m_moveAngles.y,
                              viewAngles.z + m_moveAngles.z};
    const Vector3d pivot{side - m_moveOffset.x, -m_moveOffset.y, kArmsDrop - m_moveOffset.z};
    m_engine.SetPosRot(m_armsMesh, 0, position, angles, pivot);

    TurnRotateBone();
    ApplyLook();

    for (EngineHandle* mesh : meshes)
        if (mesh != nullptr)
            m_engine.RenderMeshSequence(mesh, seconds, cameraPosition);
}

bool VorlaneFirstPerson::ProcessAnims(float seconds)
{
    if (m_reselectPending) {
        ShowBareHands();
        m_reselectPending = false;
    }
    m_visible = false;
    const bool weapon = m_weaponMesh != nullptr && m_engine.ProcessAnims(m_weaponMesh, seconds);
    if (m_armsMesh == nullptr)
        return weapon;
    return m_engine.ProcessAnims(m_armsMesh, seconds);
}

bool VorlaneFirstPerson::GetMuzzle(Vector3d& position, Matrix& rotation)
{
    EngineHandle* mesh = GetActiveMesh();
    Quaternion turn;
    if (!m_visible || mesh == nullptr || !m_engine.GetBonePos(mesh, m_muzzleBone, position) ||
        !m_engine.GetBoneQuat(mesh, m_muzzleBone, turn))
        return false;
    rotation.SetIdentity();
    rotation.SetRotationFromQuaternion(turn);
    return true;
}

void VorlaneFirstPerson::TurnRotateBone()
{
    Weapon* weapon = HeldWeapon();
    if (m_rotateBone <= 0 || m_heldObject == nullptr)
        return;
    int32_t angle = 0;
    if (!m_rotateAlways && m_rotateAmount > 0) {
        angle = (HeldFireMode() * m_rotateAmount) % (3 * m_rotateAmount);
        if (m_rotateStart != 0) {
            // After a fire-mode change the bone starts one step on and turns back over the change time.
            const float turnTime = weapon != nullptr ? weapon->mWeaponProperties->changefiremodetime : 0.0f;
            const uint32_t elapsed = Timer::Instance()->GetMilliseconds() - m_rotateStart;
            if (turnTime > 0.0f && static_cast<float>(elapsed) < turnTime)
                angle += m_rotateAmount - static_cast<int32_t>(std::lround(m_rotateAmount / turnTime *
                                                                           static_cast<float>(elapsed)));
            else
                m_rotateStart = 0;
        }
    }
    m_rotateAngle = angle;
    m_engine.SetRot(m_heavyMode ? m_armsMesh : m_weaponMesh, m_rotateBone, EngineAngles{0, angle, 0});
}

void VorlaneFirstPerson::ApplyLook()
{
    Avatar* avatar = m_owner != nullptr ? m_owner->GetAvatar() : nullptr;
    const GameObjectState* cloak = avatar != nullptr ? avatar->mStates.GetState(kStateCloaking) : nullptr;
    if (m_cloaked && cloak != nullptr) {
        // A marker state carries only its reported progress, in percent.
        const float progress = std::strcmp(cloak->GetName(), GameObjectState::kMarkerName) != 0
                                   ? static_cast<const GOS_IsCloaking*>(cloak)->GetLevelFraction()
                                   : static_cast<float>(cloak->GetProgress()) * 0.01f;
        const float atMax = static_cast<float>(avatar->GetCloakAtMaxSpeed());
        const float atZero = static_cast<float>(avatar->GetCloakAtZeroSpeed());
        const float level = (atZero + (atMax - atZero) * progress) * 0.01f;
        const int32_t alpha =
            std::clamp(static_cast<int32_t>(std::lround(kBaseAlpha * (1.0f - level))), 0, kBaseAlpha);
        m_engine.SurfaceEffectAlphaChange(m_armsMesh, alpha, kCloakAlphaSeconds, 0, 2, 1);
        m_engine.SurfaceEffectSecondPassChange(m_armsMesh, avatar->mProperties->cloak_effect,
                                               (static_cast<uint32_t>(alpha) << 24) | 0xffffffu,
                                               kShimmerFadeIn, kShimmerHold, 0.0f, 1);
        return;
    }
    const bool training = ClientObjectHost::Get().IsTrainingMode();
    for (EngineHandle* mesh : {m_armsMesh, m_weaponMesh}) {
        if (mesh == nullptr)
            continue;
        // The arms and the weapon keep their own look, the first pass; the training look adds its second
        // pass over it. (Without the first pass a mesh shows only a second pass, and one with none shows
        // nothing.)
        m_engine.SetFirstPassState(mesh, true, true);
        if (training) {
            m_engine.SetTfactor(mesh, kTrainingTfactor, true);
            m_engine.SetSecondPassMaterial(mesh, InternedName(kTrainingMaterial), true);
        }
    }
}
