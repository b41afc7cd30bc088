// The player's keys and mouse on the client avatar: the per-frame controls, the key actions pressed once,
// the mouse look and the movement flags the game controller watches.
#include "game_objects/model/Avatar.h"
#include "game_objects/model/AvatarArmor.h"
#include "game_objects/model/GameObjectState.h"
#include "game_objects/model/Weapon.h"
#include "utils/Timer.h"
#include "vlclient/comm/VlComm.h"
#include "vlclient/frontend/KeyMapManager.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/objects/ClientAvatar.h"
#include "vlclient/objects/ClientObjectHost.h"

#include <algorithm>

namespace {

// The jump jets burn this much energy offline, where no capacitor is kept.
constexpr float kOfflineJetEnergy = 100.0f;
// The top bit of the generic weapon's state byte: it keeps firing while the holder's events are held.
constexpr uint32_t kWeaponFiresThroughHold = 0x80;

// Counts the time spent anchoring as well as the anchored state, so movement is already refused
// while the armour is still locking down.
bool IsAnchoringOrAnchored(const Avatar& avatar)
{
    return (avatar.mAvatarFlags & (Avatar::kAvatarAnchoring | Avatar::kAvatarAnchored)) != 0;
}

bool ControlsEventsHeld(const GameObject& object)
{
    return (object.mFlags & GameObject::kFlagEventsHeld) != 0;
}

} // namespace

// Hands out the whole flag word, not just the movement bits. Zero means either no avatar or no
// flag set.
uint32_t ClientAvatar::GetMovementState()
{
    Avatar* avatar = GetAvatar();
    return avatar != nullptr ? avatar->mAvatarFlags : 0;
}

HUD* ClientAvatar::Hud()
{
    return ClientObjectHost::Get().GetHud();
}

VlComm* ClientAvatar::Comm()
{
    return ClientObjectHost::Get().GetComm();
}

void ClientAvatar::SwitchAutorunOff()
{
    if (!HasControlFlag(AvatarFlags::kControlAutorun))
        return;
    // Heavy armour goes through DisengageAutorun, while other armour simply drops the flag and
    // stops autorunning at once.
    if (GetArmorType() == Avatar::kArmorHeavy)
        DisengageAutorun(false);
    else
        SetControlFlag(AvatarFlags::kControlAutorun, false);
}

void ClientAvatar::StopHeldWeaponFiring()
{
    GameObject* held = GetHeldObject();
    if (held != nullptr && held->IsKindOf(kGameObjectTypeWeapon))
        static_cast<Weapon*>(held)->StopFiring();
}

// Works as a chain of gates: each state that takes over the input handles it and returns, and only
// an avatar on foot, alive and free reaches the jump, movement and fire steps at the end.
void ClientAvatar::ProcessControls(KeyMapManager& keys)
{
    Avatar* avatar = GetAvatar();
    if (avatar == nullptr || HasStateFlag(AvatarFlags::kStateOnBuildingPath))
        return;
    // Cleared before the gates below, so a frame that returns early at one of them leaves no
    // movement key or turn flag from the frame before.
    m_moveKeys = {};
    SetControlFlag(AvatarFlags::kControlTurnLeft | AvatarFlags::kControlTurnRight, false);
    const bool fireDown = keys.IsActionDown(kKeyWeaponFire);
    // True only on the frame the key goes down. Stopping a hack, ending guidance and printing a
    // refusal depend on it to happen once per press.
    const bool fireWentDown = fireDown && !keys.WasActionDown(kKeyWeaponFire);

    if (HasControlFlag(AvatarFlags::kControlBusy)) {
        if (avatar->mStates.GetState(kStateHacking) != nullptr) {
            // A fire key still held from before the hack must not cancel it. While the flag is
            // set, presses are ignored; the release clears it, and the next press stops the
            // hacking.
            if (HasStateFlag(AvatarFlags::kStateFireHeldSinceHack)) {
                if (!fireDown)
                    SetStateFlag(AvatarFlags::kStateFireHeldSinceHack, false);
            } else if (fireWentDown) {
                StopHacking();
            }
        }
        return;
    }
    // Placed ahead of the parent and destroyed checks, so the squad list key also works for a
    // seated or dead soldier.
    if (HUD* hud = Hud())
        hud->SetSquadListKeyHeld(keys.IsActionDown(kKeyToggleSquadList));
    // Inside a container the parent gets the keys and nothing below runs for the occupant.
    if (ClientGameObject* parent = GetParent()) {
        parent->OnOccupantInput(keys, this);
        return;
    }
    if (avatar->IsDestroyed()) {
        StopHeldWeaponFiring();
        return;
    }
    if (avatar->mStates.GetState(kStateGuiding) != nullptr) {
        SetControlFlag(AvatarFlags::kControlAutorun, false);
        if (fireWentDown) {
            avatar->StopGuiding();
            ReleaseEvents();
            // The press that ends guidance would otherwise fire the held weapon on the next frame.
            // The block stays until the key is released.
            SetStateFlag(AvatarFlags::kStateFireBlocked, true);
        }
        return;
    }
    if (HasControlFlag(AvatarFlags::kControlAutorunEngaging))
        return;
    if (HasStateFlag(AvatarFlags::kStateFireBlocked) && !fireDown)
        SetStateFlag(AvatarFlags::kStateFireBlocked, false);

    // Jumping comes first because it clears the crouch toggle, which the movement step then reads
    // in the same frame.
    ProcessJumpControls(keys, *avatar);
    ProcessMovementKeys(keys, *avatar);
    ProcessFireControls(keys, *avatar, fireWentDown);
}

void ClientAvatar::ProcessJumpControls(KeyMapManager& keys, Avatar& avatar)
{
    const bool jump = keys.IsActionDown(kKeyJump);
    const bool jumpBefore = keys.WasActionDown(kKeyJump);
    const AvatarArmor* armor = avatar.GetAvatarArmor();
    const ArmorProperties* properties = armor != nullptr ? armor->GetArmorProperties() : nullptr;
    // A plain jump is for armour with neither jump jets nor anchoring. The branches below and the
    // release handling both rely on this split.
    const bool jumps = avatar.GetJumpSpeed() > 0.0f && !avatar.HasJumpJets() && !avatar.CanAnchorArmor();
    if (jump) {
        SetStateFlag(AvatarFlags::kStateCrouchToggled, false);
        if (avatar.HasJumpJets()) {
            const bool offline = ClientObjectHost::Get().IsOfflineTraining();
            const float energy = offline ? kOfflineJetEnergy : avatar.mCapacitor;
            const float minimum = properties != nullptr ? properties->capacitor_jump_min : 0.0f;
            // The minimum applies only while the timed flag is clear; once it is set, any energy
            // above zero will do. With a minimum of 10, an energy of 4 keeps the jets going with
            // the flag set but cannot start them without it.
            if (energy > 0.0f && (avatar.IsTimedFlagSet() || energy >= minimum)) {
                const float lift = properties != nullptr ? properties->capacitor_jump_lift : 0.0f;
                // Scaled by the frame time so the climb does not depend on the frame rate: a lift
                // of 20 over a frame of 0.05 seconds adds 1 to the upward speed.
                const float thrust = lift * Timer::Instance()->GetFrameSeconds();
                avatar.StartJumpJets();
                Vector3d velocity;
                GetVelocity(velocity);
                velocity.z += thrust;
                SetVelocity(velocity);
            } else {
                avatar.StopJumpJets();
            }
        } else if (jumps) {
            if (avatar.CanAnchor()) {
                const float v = avatar.GetJumpSpeed();
                Vector3d velocity;
                GetVelocity(velocity);
                // The jump adds its speed but never lifts the result above it. With v at 5, a
                // vertical speed of 0 becomes 5, -2 becomes 3 and 3 becomes 5; at 6 nothing
                // happens.
                if (velocity.z <= v) {
                    avatar.Anchor();
                    velocity.z = std::min(velocity.z + v, v);
                    SetVelocity(velocity);
                }
            }
        } else if (avatar.CanAnchorArmor()) {
            // One toggle per press; without the test on the previous frame a held key would ask
            // again every frame.
            if (!jumpBefore && !ControlsEventsHeld(avatar))
                ToggleAnchoring(avatar);
        } else if (!jumpBefore) {
            if (VlComm* comm = Comm())
                comm->SendAvatarJumpSet();
        }
    } else if (jumpBefore && !jumps) {
        // Sent on release for all armour without a plain jump, so jets and anchoring armour send
        // it too.
        if (VlComm* comm = Comm())
            comm->SendAvatarJumpClear();
        if ((avatar.mAvatarFlags & Avatar::kAvatarJumpJets) != 0)
            avatar.StopJumpJets();
    }
}

void ClientAvatar::ToggleAnchoring(Avatar& avatar)
{
    const uint32_t flags = avatar.mAvatarFlags;
    VlComm* comm = Comm();
    // A press in the middle of a change does nothing: neither branch matches while the armour is
    // anchoring, or while it is unanchoring with the anchored flag still set.
    if ((flags & Avatar::kAvatarAnchored) != 0 && (flags & Avatar::kAvatarUnanchoring) == 0) {
        ClientObjectHost::Get().DebugOutput("@ArmorUnanchoring");
        if (comm != nullptr)
            comm->SendGenericObjectActionToggle(true);
        avatar.StartUnanchoring();
    } else if ((flags & (Avatar::kAvatarAnchored | Avatar::kAvatarAnchoring)) == 0) {
        // The jump step runs before the movement step, so this flag is the one left by an earlier
        // frame, not by the keys of this one.
        if ((flags & Avatar::kAvatarMoving) != 0) {
            ClientObjectHost::Get().DebugOutput("@ArmorCantAnchorWhileMoving");
            return;
        }
        ClientObjectHost::Get().DebugOutput("@ArmorAnchoring");
        if (comm != nullptr)
            comm->SendGenericObjectActionToggle(false);
        avatar.StartAnchoring();
    }
}

void ClientAvatar::ProcessMovementKeys(KeyMapManager& keys, Avatar& avatar)
{
    enum { kForward = 0, kBackward = 1, kLeft = 2, kRight = 3 };
    if (keys.IsActionDown(kKeyForward)) {
        m_moveKeys[kForward] = true;
        // Forward cancels autorun only on a new press. If the key was already down when autorun
        // began, holding it changes nothing.
        if (HasControlFlag(AvatarFlags::kControlAutorun) && !HasControlFlag(AvatarFlags::kControlForward))
            SwitchAutorunOff();
        SetControlFlag(AvatarFlags::kControlForward, true);
    } else {
        SetControlFlag(AvatarFlags::kControlForward, false);
    }
    const std::array<std::pair<int32_t, int>, 3> others = {std::pair{kKeyBackward, kBackward},
                                                           std::pair{kKeyStrafeLeft, kLeft},
                                                           std::pair{kKeyStrafeRight, kRight}};
    // Unlike forward, these keys cancel autorun on every frame they are down.
    for (const auto& [action, key] : others)
        if (keys.IsActionDown(action)) {
            m_moveKeys[static_cast<size_t>(key)] = true;
            SwitchAutorunOff();
        }

    // Walk and run: the option says what holding the key does.
    const bool walkKey = keys.IsActionDown(kKeyWalkRun);
    // An avatar that cannot run always walks. Otherwise the key inverts the option: with run by
    // default, holding it walks; without, holding it runs.
    bool walk = true;
    if (avatar.CanRun())
        walk = ClientObjectHost::Get().IsRunByDefault() ? walkKey : !walkKey;
    avatar.mAvatarFlags =
        walk ? avatar.mAvatarFlags | Avatar::kAvatarWalking : avatar.mAvatarFlags & ~Avatar::kAvatarWalking;

    if (!avatar.CanCrouch() || avatar.IsTimedFlagSet()) {
        avatar.ClearCrouching();
    } else if (keys.IsActionDown(kKeyCrouch)) {
        // Holding the crouch key replaces the toggle, so letting go of the key stands the soldier
        // up.
        SetStateFlag(AvatarFlags::kStateCrouchToggled, false);
        avatar.SetCrouching();
    } else if (HasStateFlag(AvatarFlags::kStateCrouchToggled)) {
        avatar.SetCrouching();
    } else {
        avatar.ClearCrouching();
    }

    // Turning sets no entry in the move keys, so a soldier turning on the spot does not count as
    // moving.
    if (keys.IsActionDown(kKeyLookLeft) || keys.IsActionDown(kKeyTurnLeft)) {
        SetControlFlag(AvatarFlags::kControlTurnLeft, true);
        SwitchAutorunOff();
    }
    if (keys.IsActionDown(kKeyLookRight) || keys.IsActionDown(kKeyTurnRight)) {
        SetControlFlag(AvatarFlags::kControlTurnRight, true);
        SwitchAutorunOff();
    }
    // Autorun stands in for the forward key. It is added before the anchor and freeze checks so
    // that they stop it too.
    if (HasControlFlag(AvatarFlags::kControlAutorun | AvatarFlags::kControlAutorunDecelerating))
        m_moveKeys[kForward] = true;

    const bool anyKey = std::any_of(m_moveKeys.begin(), m_moveKeys.end(), [](bool key) { return key; });
    if (IsAnchoringOrAnchored(avatar)) {
        // The notice appears once and is armed again only when every movement key is up, so
        // holding a key does not repeat it.
        if (anyKey && !HasControlFlag(AvatarFlags::kControlAnchoredNoticeShown)) {
            SetControlFlag(AvatarFlags::kControlAnchoredNoticeShown, true);
            ClientObjectHost::Get().DebugOutput("@ArmorAnchoredCantMove");
        } else if (!anyKey) {
            SetControlFlag(AvatarFlags::kControlAnchoredNoticeShown, false);
        }
        m_moveKeys = {};
    }
    if (m_movementFreeze)
        m_moveKeys = {};
    // Asked again, since the anchor and freeze checks may have emptied the keys after the first
    // count.
    const bool moving = std::any_of(m_moveKeys.begin(), m_moveKeys.end(), [](bool key) { return key; });
    avatar.mAvatarFlags =
        moving ? avatar.mAvatarFlags | Avatar::kAvatarMoving : avatar.mAvatarFlags & ~Avatar::kAvatarMoving;
}

void ClientAvatar::ProcessFireControls(KeyMapManager& keys, Avatar& avatar, bool fireWentDown)
{
    GameObject* held = GetHeldObject();
    Weapon* weapon =
        held != nullptr && held->IsKindOf(kGameObjectTypeWeapon) ? static_cast<Weapon*>(held) : nullptr;
    // While events are held no shot can start, and a running one is stopped unless the weapon's
    // state carries the fire-through bit.
    if (ControlsEventsHeld(avatar)) {
        if (weapon != nullptr && (weapon->mWeaponState & kWeaponFiresThroughHold) == 0)
            weapon->StopFiring();
        return;
    }
    if (weapon == nullptr || HasStateFlag(AvatarFlags::kStateFireBlocked))
        return;
    const bool fireDown = keys.IsActionDown(kKeyWeaponFire);
    const bool grenade = weapon->IsKindOf(kGameObjectTypeHandGrenade);
    if (!fireDown) {
        // A grenade works in two steps: the press pulls the pin and the release throws. The
        // release does not ask CanUseHeldItem, so a grenade with its pin out is thrown even if use
        // is now refused.
        if (grenade && m_grenadePinPulled) {
            m_grenadePinPulled = false;
            avatar.SetGrenadeState(kGrenadeThrown);
            weapon->StartFiring();
        } else {
            weapon->StopFiring();
        }
        return;
    }
    std::string refusal;
    if (!CanUseHeldItem(refusal)) {
        // The reason is printed only on the frame of the press, to keep a held key from filling
        // the chat. A refusal without a message stays silent, but firing stops either way.
        if (fireWentDown && !refusal.empty())
            if (HUD* hud = Hud())
                hud->PrintLocalizedToChat(refusal.c_str());
        weapon->StopFiring();
        return;
    }
    if (grenade && !m_grenadePinPulled) {
        m_grenadePinPulled = true;
        avatar.SetGrenadeState(kGrenadePinPulled);
        return;
    }
    // A grenade with its pin out just waits here while the key stays down.
    if (!grenade)
        weapon->StartFiring();
}

void ClientAvatar::OnMouseLook(const MouseState& input)
{
    if (HasControlFlag(AvatarFlags::kControlBusy))
        return;
    // Turning gathered so far is thrown away, so it does not jump the view once the kick has
    // recovered.
    if (IsLocalPlayer() && HasStateFlag(AvatarFlags::kStateViewKickRecovering)) {
        m_mouseTurn = {};
        return;
    }
    // Movement is added up, not assigned, so several mouse events before the turn is used all
    // count. The horizontal sign is flipped: a dx of 5 gives -5.
    m_mouseTurn[0] -= static_cast<float>(input.dx);
    m_mouseTurn[1] += static_cast<float>(input.dy);
    Avatar* avatar = GetAvatar();
    if (avatar != nullptr && avatar->mStates.GetState(kStateGuiding) != nullptr) {
        if (ClientGameObject* guided =
                (avatar->GetGuidedObject() != nullptr ? avatar->GetGuidedObject()->mClientObject : nullptr))
            guided->OnMouseLook(input);
        // The guided object took the movement, so the soldier's own turn is emptied and the motion
        // flag below goes off.
        m_mouseTurn = {};
    } else if (ClientGameObject* parent = GetParent()) {
        parent->OnOccupantMouseLook(input, this);
    }
    SetControlFlag(AvatarFlags::kControlMouseMotion, m_mouseTurn[0] != 0.0f || m_mouseTurn[1] != 0.0f);
}
