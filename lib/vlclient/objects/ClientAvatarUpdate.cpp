// The client avatar's frame: its water state after every position sync, the per-frame update in its order
// (crouch camera, arrival effect, path, pending pose, zoom, body animation, gauges), drawing and the loops
// of its sounds.
#include "vlclient/objects/ClientAvatar.h"

#include "game_objects/model/Avatar.h"
#include "game_objects/model/AvatarArmor.h"
#include "physics/Physics.h"
#include "vlclient/game/WaterHeightManager.h"
#include "vlclient/objects/ClientAvatarHost.h"
#include "vlclient/objects/ClientObjectEngine.h"
#include "vlclient/objects/ClientObjectHost.h"
#include "vlclient/objects/ClientWeapon.h"
#include "vlclient/objects/RenderContext.h"
#include "vlclient/shell/Audio.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kWaterDepthScale = 0.625f;
// Compared with the scaled depth, not with the height itself: a surface 0.8 above the avatar's
// position gives 0.8 * 0.625 = 0.5 and counts as submerged.
constexpr float kSubmergedDepth = 0.5f;
constexpr int32_t kFreeEffectMode = 1;
constexpr float kArrivalSeconds = 1.5f;
// The most the zoom moves in one call of StepZoom, whatever the length of the frame.
constexpr float kZoomStep = 0.25f;
constexpr float kZoomSnap = 0.01f;
// A quarter of the 14-bit turn of 16384 steps, so the body's pose follows the view up to 90
// degrees to either side.
constexpr int32_t kPoseLimit = 4096;
constexpr float kAliveHealth = 0.01f;
constexpr float kBailLandingHeight = 0.75f;
// Special states whose own animations the movement selection leaves running.
constexpr int32_t kSpecialBailingOut = 4;
constexpr int32_t kSpecialBailIdle = 144;
constexpr int32_t kSpecialBailLanding = 145;
// The kinetic dampener loop of the bail-out fall.
constexpr const char* kDampenerLoop = "kinetic_dampener_loop.wav";
// Volume and range belong to the dampener loop alone; UpdateLoopingSounds also uses the range to
// decide when to start and stop it.
constexpr float kDampenerVolume = 0.7f;
constexpr float kDampenerRange = 25.0f;
constexpr int32_t kEndlessLoop = 0;
constexpr int32_t kSoundPriority = 1000;
// The base runs the loops every tenth of a second.
constexpr float kLoopSeconds = 0.1f;

EngineAngles ToEngine(const EulerAngles16& angles)
{
    return {angles.x, angles.y, angles.z};
}

// The angles that point along a direction: pitch about x, yaw about z.
EngineAngles AnglesAlong(const Vector3d& direction)
{
    // The direction needs no unit length, since atan2 looks at ratios. With the horizontal part
    // never negative, the pitch stays within a quarter turn up or down. Straight up, (0, 0, 1),
    // gives a quarter turn of pitch and a yaw of 0, and a zero vector gives 0 for both.
    const float horizontal = std::sqrt(direction.x * direction.x + direction.y * direction.y);
    const auto pitch =
        static_cast<int32_t>(std::lround(std::atan2(direction.z, horizontal) * kRadiansToEngineAngle));
    const auto yaw =
        static_cast<int32_t>(std::lround(std::atan2(direction.y, direction.x) * kRadiansToEngineAngle));
    return {pitch, 0, yaw};
}

} // namespace

// The base class moves the client object first; the water state is then worked out from the game
// object's position.
void ClientAvatar::SyncPosition()
{
    ClientGameObject::SyncPosition();
    UpdateWaterState();
}

// Works out the scaled depth at the avatar's position and derives the rest from it: the wake
// effect, the lava and water flags and m_submerged. The depth is set to 0 first, so dry ground, or
// a surface below the avatar, ends the wake and clears the flags.
void ClientAvatar::UpdateWaterState()
{
    GameObject* generic = GetGameObject();
    if (generic == nullptr)
        return;
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    Avatar* avatar = GetAvatar();
    const Vector3d& position = generic->mPosition;

    m_waterDepth = 0.0f;
    float surface = -1.0f;
    bool lava = false;
    const bool water = WaterHeightManager::Instance().GetWaterInfoAt(position.x, position.y, surface, lava);
    if (water) {
        // Without water the last surface height stays stored. That does no harm to the effects
        // below, which need a depth above 0 and so a surface found in this call.
        m_waterSurfaceHeight = surface;
        if (surface > position.z)
            m_waterDepth = (surface - position.z) * kWaterDepthScale;
    }

    const Vector3d atSurface{position.x, position.y, m_waterSurfaceHeight};
    const bool moving = avatar != nullptr && (avatar->mAvatarFlags & Avatar::kAvatarMoving) != 0;
    // The wake belongs to wading: it needs movement and a depth between 0 and 1, which is reached
    // when the surface stands 1.6 above the avatar's position (1.6 * 0.625 = 1).
    const bool keepWake = m_waterDepth > 0.0f && m_waterDepth < 1.0f && moving;
    if (keepWake) {
        const EngineAngles angles = ToEngine(generic->mOrientation);
        // A living wake is moved along with the avatar; one that has ended by itself is replaced
        // by a new effect.
        if (engine.IsEffectAlive(m_wakeEffect)) {
            engine.SetEffectPosition(m_wakeEffect, atSurface);
            engine.SetEffectOrientation(m_wakeEffect, angles);
        } else {
            const bool heavy = avatar != nullptr && avatar->GetArmorType() == Avatar::kArmorHeavy;
            m_wakeEffect =
                engine.CreateEffect(InternedName(heavy ? "water_wake_heavy" : "water_wake_soldier"),
                                    &atSurface, &angles, nullptr, 0, kFreeEffectMode);
        }
    }

    if (water && lava) {
        // In lava the water flag isn't touched and keeps its last value.
        SetStateFlag(AvatarFlags::kStateInLava, true);
    } else {
        SetStateFlag(AvatarFlags::kStateInLava, false);
        if (m_waterDepth > 0.0f) {
            if (!HasStateFlag(AvatarFlags::kStateInWater)) {
                SetStateFlag(AvatarFlags::kStateInWater, true);
                const bool airborne = (generic->mFlags & GameObject::kFlagAnchored) != 0;
                if ((GetClientFlags() & kFlagDrawn) != 0 && airborne)
                    engine.CreateEffect(InternedName("water_land_splash"), &atSurface, nullptr, nullptr, 0,
                                        kFreeEffectMode);
            }
        } else {
            SetStateFlag(AvatarFlags::kStateInWater, false);
        }
    }

    // Runs when the avatar stops, leaves the water or goes too deep. Forgetting the handle after
    // ending the effect keeps it from being ended twice.
    if (!keepWake && m_wakeEffect != nullptr) {
        engine.TerminateEffect(m_wakeEffect);
        m_wakeEffect = nullptr;
    }
    m_submerged = m_waterDepth >= kSubmergedDepth;
}

// Sets one direction and clears the other, so a stance changed halfway turns the camera round from
// where it is instead of letting both directions pull at it.
void ClientAvatar::StartCrouchCamera(bool down)
{
    SetStateFlag(down ? AvatarFlags::kStateCrouchCameraDown : AvatarFlags::kStateCrouchCameraUp, true);
    SetStateFlag(down ? AvatarFlags::kStateCrouchCameraUp : AvatarFlags::kStateCrouchCameraDown, false);
}

// Moves the eye offset between kCrouchCameraLowest (crouched) and 0 (standing) at a fixed speed.
// Reaching an end clears the direction's flag, and the value is cut to that end: from -0.1 with a
// travel of 0.15 it stops at 0, not at 0.05.
void ClientAvatar::StepCrouchCamera(float seconds)
{
    const float travel = kCrouchCameraSpeed * seconds;
    bool moved = false;
    if (HasStateFlag(AvatarFlags::kStateCrouchCameraUp)) {
        moved = true;
        m_crouchEyeOffset += travel;
        if (m_crouchEyeOffset >= 0.0f) {
            m_crouchEyeOffset = 0.0f;
            SetStateFlag(AvatarFlags::kStateCrouchCameraUp, false);
        }
    }
    if (HasStateFlag(AvatarFlags::kStateCrouchCameraDown)) {
        moved = true;
        m_crouchEyeOffset -= travel;
        if (m_crouchEyeOffset <= kCrouchCameraLowest) {
            m_crouchEyeOffset = kCrouchCameraLowest;
            SetStateFlag(AvatarFlags::kStateCrouchCameraDown, false);
        }
    }
    // The physics is told the new height only in frames that moved the camera, the last step
    // included. The offset is relative to the standing eye, so that height is added back.
    if (moved)
        if (Physics* physics = GetPhysics())
            physics->SetSecondMemberHeight(m_crouchEyeOffset + kStandingEyeHeight);
}

// Without smoothing the zoom jumps to its target. With it, each call takes one step and never
// passes the target: from 1.0 to 1.6 it goes 1.25, 1.5, 1.6.
void ClientAvatar::StepZoom()
{
    if (!HasControlFlag(AvatarFlags::kControlSmoothZoom)) {
        m_zoomCurrent = m_zoomTarget;
        return;
    }
    if (m_zoomCurrent < m_zoomTarget)
        m_zoomCurrent = std::min(m_zoomCurrent + kZoomStep, m_zoomTarget);
    else if (m_zoomCurrent > m_zoomTarget)
        m_zoomCurrent = std::max(m_zoomCurrent - kZoomStep, m_zoomTarget);
    // Takes up the small remainder that float steps can leave, so that the zoom comes to rest
    // exactly on its target.
    if (std::fabs(m_zoomCurrent - m_zoomTarget) < kZoomSnap)
        m_zoomCurrent = m_zoomTarget;
}

// Only stores the position; Update applies it once, after the base class's update. A second call
// before that replaces the first.
void ClientAvatar::SetPendingPosition(const Vector3d& position)
{
    m_pendingPosition = position;
    SetControlFlag(AvatarFlags::kControlApplyPendingPosition, true);
}

void ClientAvatar::SetPendingOrientation(const EulerAngles16& angles)
{
    m_pendingOrientation = angles;
    SetControlFlag(AvatarFlags::kControlApplyPendingOrientation, true);
}

// Stores the effect and raises a flag; the next Update creates the effect and starts the landing
// timer.
void ClientAvatar::SetArrivalEffect(InternedName name, const Vector3d& position, const Vector3d& direction)
{
    m_landingEffectName = name;
    m_arrivalPosition = position;
    m_arrivalDirection = direction;
    SetStateFlag(AvatarFlags::kStateArrivalPending, true);
}

// Turns the body's pose towards the view. The view's turn is negated, as the seat's yaw is in
// Update, and both angles are limited to a quarter turn: a view turn of 5000 becomes -5000 and is
// cut to -4096.
void ClientAvatar::PoseBody()
{
    Avatar* avatar = GetAvatar();
    if (avatar == nullptr || m_animationSystem == nullptr)
        return;
    const EulerAngles16& view = avatar->GetViewAngles();
    ClientObjectHost::Get().GetEngine().ComputeRefPose(m_animationSystem,
                                                       std::clamp(-view.z, -kPoseLimit, kPoseLimit),
                                                       std::clamp(view.y, -kPoseLimit, kPoseLimit));
}

// Leaves a running animation alone, as starting it anew in each frame would keep it at its
// beginning. The rate therefore counts only when the animation changes.
void ClientAvatar::StartDesiredAnimation(float rate)
{
    if (m_desiredAnimation != m_currentAnimation)
        PlayAnimation(m_desiredAnimation, rate, nullptr);
}

// The order matters: pending poses must come after the base class's update, and the movement
// choice before the pose and the start of its animation. Without a game object or avatar, only the
// two speech timers and the base class run.
void ClientAvatar::Update(float seconds)
{
    m_talkTimer = std::max(m_talkTimer - seconds, 0.0f);
    m_speechTimer = std::max(m_speechTimer - seconds, -1.0f);
    GameObject* generic = GetGameObject();
    Avatar* avatar = GetAvatar();
    if (generic == nullptr || avatar == nullptr) {
        ClientGameObject::Update(seconds);
        return;
    }
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    ClientAvatarHost& host = ClientAvatarHost::Get();
    const bool controlled = IsControlledObject();

    Vector3d velocity;
    GetVelocity(velocity);
    generic->SetVelocity(velocity);

    // Cleared first and set again only for the player's own avatar, so other avatars are never
    // marked as indoors here.
    SetStateFlag(AvatarFlags::kStateIndoors, false);
    if (IsLocalPlayer() && !IsOutside())
        SetStateFlag(AvatarFlags::kStateIndoors, true);

    if (HasStateFlag(AvatarFlags::kStateViewKickRecovering))
        UpdateViewKickRecovery(seconds);
    // Emptied before anything below reads the keys, so a frozen avatar doesn't act on keys that
    // are still pressed.
    if (m_movementFreeze)
        m_moveKeys = {};
    if (IsLocalPlayer())
        if (AvatarArmor* armor = avatar->GetAvatarArmor())
            UpdateOxygenGauge(seconds, armor->GetWaterUnderwaterLifespan(),
                              armor->GetWaterUnderwaterLifespanRecovery(), generic->mHealth > kAliveHealth);

    StepCrouchCamera(seconds);
    m_landingTimer = std::max(m_landingTimer - seconds, -1.0f);

    if (HasStateFlag(AvatarFlags::kStateArrivalPending)) {
        // The flag goes down before the effect is made, so one arrival gives one effect and one
        // notice to the host.
        SetStateFlag(AvatarFlags::kStateArrivalPending, false);
        m_landingTimer = kArrivalSeconds;
        if (controlled)
            host.NotifyArrival();
        const EngineAngles angles = AnglesAlong(m_arrivalDirection);
        engine.CreateEffect(m_landingEffectName, &m_arrivalPosition, &angles, nullptr, 0, kFreeEffectMode);
    }

    UpdatePhysicsActivity();
    Physics* physics = GetPhysics();
    // Minus one means that the avatar is on no path. An avatar with a parent, such as one in a
    // vehicle, counts as off the path too, whatever its index.
    if (avatar->mPathIndex == -1 || HasParent()) {
        if (HasStateFlag(AvatarFlags::kStateOnBuildingPath)) {
            SetStateFlag(AvatarFlags::kStateOnBuildingPath, false);
            UpdatePhysicsActivity();
            // Asked for again after UpdatePhysicsActivity instead of reusing the earlier pointer,
            // since that call may change which physics the avatar has.
            physics = GetPhysics();
            // Runs once, in the frame that leaves the path, and gives back the physics that the
            // path had switched off. An avatar with a parent doesn't get it back here.
            if (!HasParent() && physics != nullptr && !physics->IsEnabled())
                physics->Activate();
        }
    } else {
        SetStateFlag(AvatarFlags::kStateOnBuildingPath, true);
        UpdatePhysicsActivity();
        physics = GetPhysics();
        // The path moves the avatar, so its physics is switched off in each frame spent on it;
        // otherwise both would set the position.
        if (physics != nullptr)
            physics->Deactivate();
        if (controlled)
            UpdatePathTravel(seconds);
    }

    UpdateXpHints();
    ClientGameObject::Update(seconds);
    UpdateFeet();

    if (m_seatAnimationSystem != nullptr && HasParent())
        if (ClientGameObject* seat = GetParent()) {
            int32_t yaw = 0;
            int32_t pitch = 0;
            seat->GetViewOffsets(generic, yaw, pitch);
            engine.ComputeRefPose(m_seatAnimationSystem, -yaw, pitch);
        }

    // Applied after the base class's update, so the pending pose wins over what that update did to
    // the position. Both flags are then cleared together, whether or not they were set.
    if (HasControlFlag(AvatarFlags::kControlApplyPendingPosition))
        generic->SetPosition(m_pendingPosition);
    if (HasControlFlag(AvatarFlags::kControlApplyPendingOrientation))
        generic->SetOrientation(m_pendingOrientation);
    SetControlFlag(AvatarFlags::kControlApplyPendingPosition | AvatarFlags::kControlApplyPendingOrientation,
                   false);

    avatar->UpdateConeOfFire(seconds);
    // The held weapon's zoom: a held weapon smooths its own zoom as the avatar says.
    if (!HasMagnifierZoom()) {
        // The avatar's own zoom steps only with empty hands. A held object that isn't a
        // ClientWeapon leaves both zooms as they are.
        if (ClientGameObject* held = GetHeldWeapon()) {
            if (auto* weapon = dynamic_cast<ClientWeapon*>(held)) {
                weapon->SetSmoothZoom(HasControlFlag(AvatarFlags::kControlSmoothZoom));
                weapon->UpdateZoom();
            }
        } else {
            StepZoom();
        }
    }

    // The first case that fits decides: with a parent the desired animation is 0, a dead avatar
    // gets at most its death view, and a living one that is drawn, or is the player's own, chooses
    // its movement. A seat sequence skips all of this, as it runs its own animation.
    if (!HasControlFlag(AvatarFlags::kControlSeatSequence)) {
        const bool alive = avatar->IsAlive();
        if (HasParent()) {
            m_desiredAnimation = 0;
        } else if (!alive) {
            if (controlled)
                UpdateDeathView(seconds);
        } else if (m_animationSystem != nullptr && (IsDrawnNow() || IsLocalPlayer())) {
            SetControlFlag(AvatarFlags::kControlBodyAnimation, true);
            ChooseMovementAnimation(seconds);
            PoseBody();
            // While bailing out, idling in the fall or landing, the movement is still chosen and
            // the body posed; only the start is left out, which would replace the special
            // animation.
            if (m_specialState != kSpecialBailingOut && m_specialState != kSpecialBailIdle &&
                m_specialState != kSpecialBailLanding)
                StartDesiredAnimation(m_animationRate);
        } else if (HasControlFlag(AvatarFlags::kControlBodyAnimation)) {
            // The flag remembers that the body was being animated, so its influences are released
            // once, when it goes out of sight, and not in each hidden frame.
            SetControlFlag(AvatarFlags::kControlBodyAnimation, false);
            engine.ReleaseAllInfluence(m_animationSystem, 0);
            // Nothing plays any more: shown again, the body starts its choice anew.
            m_currentAnimation = -1;
        }
    }

    UpdateLandingAnimations(seconds);
    UpdateBailOut(seconds);
    if (IsLocalPlayer()) {
        // Waits until the object's state has been received and starts the search only if none is
        // running.
        if (!avatar->IsInfoSearching() && (generic->mFlags & GameObject::kFlagStateReceived) != 0)
            avatar->StartInfoSearch();
        if (avatar->IsAlive())
            host.ShowCapacitorGauge(static_cast<int32_t>(std::lround(avatar->mCapacitor)));
    }
    UpdateShieldFlash(seconds);
    SetTargeting(HeldAmmunitionTargets());
    // For a falling avatar without physics the landing is found here by height: at 0.75 or less
    // above the ground OnLanded is called.
    if (m_specialState == kSpecialBailIdle && GetPhysics() == nullptr) {
        const Vector3d& position = generic->mPosition;
        if (position.z - GetGroundHeight(position, true) <= kBailLandingHeight)
            OnLanded();
    }
}

// A body coming into view gets its animation, pose and orientation before the base class handles
// the change, so it doesn't first appear in an old pose. A choice of -1 means that there is
// nothing to start.
void ClientAvatar::OnVisibilityChanged(bool visible)
{
    if (visible) {
        m_animationSelectTimer = 1.0f;
        ChooseMovementAnimation(0.0f);
        if (m_desiredAnimation != -1) {
            PoseBody();
            SyncOrientation();
            StartDesiredAnimation(1.0f);
        }
    }
    ClientGameObject::OnVisibilityChanged(visible);
}

void ClientAvatar::Render(const RenderContext& context)
{
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    // Decided before the body's own tests, because the shield is rendered even when the body's
    // draw flags are both off.
    const bool shieldShown = m_shieldMesh != nullptr && HasEffectFlag(AvatarFlags::kEffectShieldMeshShown);
    if ((GetClientFlags() & (kFlagDraw | kFlagAlwaysDraw)) == 0) {
        if (shieldShown)
            engine.RenderMeshSequence(m_shieldMesh, context.seconds, context.eye);
        return;
    }
    if (m_ridingObject != nullptr && !HasParent()) {
        // A ridden vehicle is placed before the base class renders the avatar, and the avatar's
        // physics is stopped first so that it doesn't work against that placement.
        if (Physics* physics = GetPhysics())
            physics->DeactivateIfActive();
        PlaceRiddenVehicle();
    }
    SetClientFlags(kFlagNoVrEffect,
                   HasControlFlag(AvatarFlags::kControlShownOnCreation | AvatarFlags::kControlShownOnView));
    ClientGameObject::Render(context);
    // True unless the base class has marked the body as drawn and the never-draw flag is off.
    // Head, armour pieces and shield are separate meshes, so without this test they would appear
    // without a body.
    if ((GetClientFlags() & (kFlagDrawn | kFlagNeverDraw)) != kFlagDrawn)
        return;
    if (m_headMesh != nullptr)
        engine.RenderMeshSequence(m_headMesh, context.seconds, context.eye);
    for (EngineHandle* piece : m_armourPieceMeshes)
        engine.RenderMeshSequence(piece, context.seconds, context.eye);
    if (shieldShown)
        engine.RenderMeshSequence(m_shieldMesh, context.seconds, context.eye);
}

// Runs the loops according to the distance to the listener. With sound disabled or no audio,
// nothing after the base class's part runs, the footstep timer included.
void ClientAvatar::UpdateLoopingSounds()
{
    ClientGameObject::UpdateLoopingSounds();
    ClientObjectHost& host = ClientObjectHost::Get();
    Audio* audio = host.GetAudio();
    if (host.IsSoundDisabled() || audio == nullptr)
        return;
    Vector3d centre;
    GetCenterPoint(centre);
    const AudioVector local = audio->ToListenerFrame(AudioVector{centre.x, centre.y, centre.z});
    // In the listener's frame the listener is the origin, so the length of the vector is the
    // distance. It stays squared to save the root, and ranges must be squared to match: 25 is
    // compared as 625.
    const float distanceSquared = local.x * local.x + local.y * local.y + local.z * local.z;
    if (m_implantLoopMask != 0)
        UpdateImplantLoops(distanceSquared);
    if (HasEffectFlag(AvatarFlags::kEffectAbilityLoop))
        UpdateAbilityLoop(distanceSquared);
    if (HasEffectFlag(AvatarFlags::kEffectArmourLoop))
        UpdateAmbientLoop(distanceSquared);
    Avatar* avatar = GetAvatar();
    if (avatar != nullptr && avatar->IsFatigued())
        UpdatePanting(distanceSquared);
    if (HasEffectFlag(AvatarFlags::kEffectBailIdleLoop)) {
        const AudioVector at{centre.x, centre.y, centre.z};
        // In range the loop is started if it is missing or finished, and otherwise moved along
        // with the avatar. Out of range it is stopped and its handle set to 0, which makes it
        // start again when the avatar comes back into range.
        if (distanceSquared <= kDampenerRange * kDampenerRange) {
            if (m_kineticDampenerLoop == 0 || audio->Is3DFinished(m_kineticDampenerLoop))
                m_kineticDampenerLoop = audio->Play3D(InternedName(kDampenerLoop), kEndlessLoop, at,
                                                      kDampenerRange, kDampenerVolume, kSoundPriority);
            else
                audio->Update3D(m_kineticDampenerLoop, at);
        } else if (m_kineticDampenerLoop != 0) {
            audio->Stop3D(m_kineticDampenerLoop);
            m_kineticDampenerLoop = 0;
        }
    }
    // The body's animations carry the steps' audio keys while they run: for the player's own soldier always,
    // for another only while drawn. Where none runs (no animation system, or a figure without animations),
    // the timer steps.
    if (m_animationSystem == nullptr || m_currentAnimation < 0 || (!IsDrawnNow() && !IsLocalPlayer()))
        UpdateFootstepTimer(kLoopSeconds);
}
