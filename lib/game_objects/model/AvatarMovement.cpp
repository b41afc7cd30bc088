// The avatar's movement and combat values: speeds from its armour or its class, running, crouching,
// jumping and jump jets, deploying heavy armour, stamina and fatigue, the capacitor, view angles, the held
// weapon's cone of fire, health while protected, the interaction with another avatar and missile guiding.
#include "game_objects/definitions/ArmorProperties.h"
#include "game_objects/definitions/AvatarProperties.h"
#include "game_objects/definitions/FireModeProperties.h"
#include "game_objects/definitions/GameProperties.h"
#include "game_objects/definitions/WeaponProperties.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/AvatarArmor.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/ImplantSlots.h"
#include "game_objects/model/InventoryObject.h"
#include "game_objects/model/SimpleObjectStates.h"
#include "game_objects/model/Weapon.h"
#include "utils/Timer.h"

#include <algorithm>

namespace {

// A view angle's turn in 1/16384 units.
constexpr int32_t kTurn = 16384;

// The fire modes a heavy weapon takes when its wearer deploys in place and when it packs up again.
constexpr uint32_t kMobileMode = 0;
// Only a pounder keeps its choice of fire across a deployment: its modes pair up as 0 with 1 and 2
// with 3, so deploying moves 2 to 3 and packing up moves 3 back to 2. Other weapons go to plain 1
// and back to 0.
constexpr uint32_t kDeployedMode = 1;
constexpr uint32_t kPounderMobileAltMode = 2;
constexpr uint32_t kPounderDeployedAltMode = 3;

// The effect data of the surge implant that holds the run speed factor of an armour type.
int32_t SurgeFactorIndex(int32_t armorType)
{
    // An armour type without a case of its own, heavy armour included, reads entry 0 of the effect
    // data.
    switch (armorType) {
    case Avatar::kArmorLite:
        return 2;
    case Avatar::kArmorMedium:
        return 3;
    case Avatar::kArmorStealth:
        return 1;
    default:
        return 0;
    }
}

// Gives null both for empty hands and for a held object that is not a weapon, so callers need one
// test before they touch weapon values.
Weapon* AsWeapon(GameObject* object)
{
    return object != nullptr && object->IsKindOf(kGameObjectTypeWeapon) ? static_cast<Weapon*>(object)
                                                                        : nullptr;
}

// The weapon's current fire mode record; null when the mode has none (its values then read as 0).
const FireModeProperties* CurrentFireMode(const Weapon& weapon)
{
    // The weapon must have its properties set; only the mode record itself may be missing, and
    // callers have to test for that.
    return weapon.mWeaponProperties->GetFireMode(static_cast<int32_t>(weapon.GetFireMode()));
}

} // namespace

// The armour's value of a movement key while one is worn, else the class's.
#define AVATAR_MOVEMENT_VALUE(Getter, key)                                                                   \
    float Avatar::Getter() const                                                                             \
    {                                                                                                        \
        return mArmor != nullptr ? mArmor->mArmorProperties->key : mAvatarProperties->key;                   \
    }
// The getters look at mArmor on each call and store nothing, so putting armour on or taking it off
// changes the values at once. Armour replaces the class's value; the two are not combined.
AVATAR_MOVEMENT_VALUE(GetWalkForwardSpeed, walk_forward_speed)
AVATAR_MOVEMENT_VALUE(GetWalkBackwardSpeed, walk_backward_speed)
AVATAR_MOVEMENT_VALUE(GetRunBackwardSpeed, run_backward_speed)
AVATAR_MOVEMENT_VALUE(GetCrouchForwardSpeed, crouch_forward_speed)
AVATAR_MOVEMENT_VALUE(GetCrouchBackwardSpeed, crouch_backward_speed)
AVATAR_MOVEMENT_VALUE(GetStrafeWalkSpeed, strafe_walk_speed)
AVATAR_MOVEMENT_VALUE(GetStrafeRunSpeed, strafe_run_speed)
AVATAR_MOVEMENT_VALUE(GetStrafeCrouchSpeed, strafe_crouch_speed)
AVATAR_MOVEMENT_VALUE(GetWalkForwardMeshSpeed, walk_forward_mesh_speed)
AVATAR_MOVEMENT_VALUE(GetWalkBackwardMeshSpeed, walk_backward_mesh_speed)
AVATAR_MOVEMENT_VALUE(GetRunBackwardMeshSpeed, run_backward_mesh_speed)
AVATAR_MOVEMENT_VALUE(GetCrouchForwardMeshSpeed, crouch_forward_mesh_speed)
AVATAR_MOVEMENT_VALUE(GetCrouchBackwardMeshSpeed, crouch_backward_mesh_speed)
AVATAR_MOVEMENT_VALUE(GetStrafeWalkMeshSpeed, strafe_walk_mesh_speed)
AVATAR_MOVEMENT_VALUE(GetStrafeRunMeshSpeed, strafe_run_mesh_speed)
AVATAR_MOVEMENT_VALUE(GetStrafeCrouchMeshSpeed, strafe_crouch_mesh_speed)
AVATAR_MOVEMENT_VALUE(GetMinTurnRate, min_turn_rate)
AVATAR_MOVEMENT_VALUE(GetMaxTurnRate, max_turn_rate)
AVATAR_MOVEMENT_VALUE(GetJumpSpeed, jump_speed)
#undef AVATAR_MOVEMENT_VALUE

uint32_t Avatar::GetJumpInterval() const
{
    // The interval is in milliseconds, since Anchor adds it to the millisecond clock.
    return mArmor != nullptr ? mArmor->mArmorProperties->jump_interval : mAvatarProperties->jump_interval;
}

// Builds the speed in a fixed order: the base from armour or class, then the armour's multiplier
// for empty hands, then the surge factor. With a base of 6, a multiplier of 1.5 and a surge factor
// of 2 the result is 18.
float Avatar::GetRunSpeed() const
{
    float speed = mArmor != nullptr ? mArmor->mArmorProperties->run_forward_speed
                                    : mAvatarProperties->run_forward_speed;
    // Without armour there is no multiplier for empty hands: the speed stays as it is.
    if (mHeldObject == nullptr && mArmor != nullptr)
        speed *= mArmor->GetNoHeldWeaponRunSpeedMultiplier();
    int32_t slot = 0;
    if (!FindActiveImplant(kSurgeImplant, slot))
        return speed;
    // The factor depends on the armour worn, so the same implant speeds up different armour types
    // differently. Only a factor above 1 counts; an entry of 0 would otherwise bring the avatar to
    // a halt.
    const float factor = mImplants->GetEffectData(slot, SurgeFactorIndex(GetArmorType()));
    return factor > 1.0f ? speed * factor : speed;
}

// Follows GetRunSpeed for the base and the surge factor, but takes no account of empty hands.
float Avatar::GetRunMeshSpeed() const
{
    const float speed = mArmor != nullptr ? mArmor->mArmorProperties->run_forward_mesh_speed
                                          : mAvatarProperties->run_forward_mesh_speed;
    int32_t slot = 0;
    if (!FindActiveImplant(kSurgeImplant, slot))
        return speed;
    const float factor = mImplants->GetEffectData(slot, SurgeFactorIndex(GetArmorType()));
    return factor > 1.0f ? speed * factor : speed;
}

// Fatigue is tested apart from stamina because it outlasts an empty bar: after reaching 0 the
// avatar can't run again until SetStamina has lifted it above the fatigue threshold.
bool Avatar::CanRun() const
{
    return mAvatarProperties->can_run && (mArmor == nullptr || mArmor->CanRun()) && mStamina > 0.0f &&
           !IsFatigued();
}

bool Avatar::CanCrouch() const
{
    return mAvatarProperties->can_crouch && (mArmor == nullptr || mArmor->CanCrouch());
}

bool Avatar::HasJumpJets() const
{
    // The armour's jump lift doubles as the switch for jump jets: 0 means it has none.
    return mArmor != nullptr && mArmor->GetJumpLift() != 0.0f;
}

bool Avatar::CanAnchorArmor() const
{
    // This concerns deploying heavy armour, which is tracked by kAvatarAnchored in mAvatarFlags.
    // CanAnchor, Anchor and Unanchor concern the jump, which uses kFlagAnchored in mFlags; the two
    // must not be mixed up.
    return mArmor != nullptr && mArmor->GetArmorType() == kArmorHeavy && mArmor->CanAnchor();
}

bool Avatar::CanAnchor() const
{
    // Stamina equal to kMinJumpStamina is enough to jump. Armour that can't jump by itself still
    // passes when it has a jump lift, as jump jets then carry the avatar.
    return GameObject::CanAnchor() && mAvatarProperties->can_jump && (mFlags & kFlagEventsHeld) == 0 &&
           (mAvatarFlags & kAvatarJumpForbidden) == 0 && !(mStamina < kMinJumpStamina) &&
           IsJumpIntervalOver() && (mArmor == nullptr || mArmor->CanJump() || mArmor->GetJumpLift() != 0.0f);
}

void Avatar::Anchor()
{
    GameObject::Anchor();
    // The next jump is timed from take-off, not from landing. The time is set before the event
    // goes out, so a listener that asks CanAnchor already sees the interval running.
    mNextJumpTime = MillisecondsNow() + GetJumpInterval();
    RaiseEvent(kEventJumped);
}

void Avatar::Unanchor()
{
    // Without this test, a call for an avatar that is not in a jump would announce the end of a
    // jump that never began.
    if ((mFlags & kFlagAnchored) == 0)
        return;
    GameObject::Unanchor();
    RaiseEvent(kEventJumpEnded);
}

bool Avatar::IsJumpIntervalOver() const
{
    return MillisecondsNow() >= mNextJumpTime;
}

void Avatar::StartJumpJets()
{
    if (!HasJumpJets() || (mAvatarFlags & kAvatarJumpJets) != 0)
        return;
    mAvatarFlags |= kAvatarJumpJets;
    RaiseEvent(kEventJumpJetsOn);
}

void Avatar::StopJumpJets()
{
    // Tests only the flag and not HasJumpJets, so the jets can still be switched off when the
    // armour that provided them is gone.
    if ((mAvatarFlags & kAvatarJumpJets) == 0)
        return;
    mAvatarFlags &= ~kAvatarJumpJets;
    RaiseEvent(kEventJumpJetsOff);
}

void Avatar::SetCrouching()
{
    // CanCrouch is not asked here; the caller decides whether crouching is allowed. Repeated calls
    // raise no second event.
    if (IsCrouching())
        return;
    mAvatarFlags |= kAvatarCrouching;
    RaiseEvent(kEventCrouchingSet);
}

void Avatar::ClearCrouching()
{
    if (!IsCrouching())
        return;
    mAvatarFlags &= ~kAvatarCrouching;
    RaiseEvent(kEventCrouchingCleared);
}

void Avatar::StartAnchoring()
{
    // Deploying starts only from rest: not while moving, nor while already deploying or deployed.
    // The flag set next marks the transition; SetAnchored completes it.
    if ((mAvatarFlags & (kAvatarAnchoring | kAvatarAnchored | kAvatarMoving)) != 0 || !CanAnchorArmor())
        return;
    mAvatarFlags |= kAvatarAnchoring;
    RaiseEvent(kEventAnchoringStarted);
    Weapon* weapon = AsWeapon(mHeldObject);
    if (weapon == nullptr)
        return;
    // Any other weapon goes to the deployed mode whatever mode it was in. A pounder moves from 0
    // to 1 or from 2 to 3, and in a mode outside those pairs it stays as it is.
    if (!weapon->IsPounderWeapon())
        weapon->SetFireMode(kDeployedMode);
    else if (weapon->GetFireMode() == kMobileMode)
        weapon->SetFireMode(kDeployedMode);
    else if (weapon->GetFireMode() == kPounderMobileAltMode)
        weapon->SetFireMode(kPounderDeployedAltMode);
}

void Avatar::StartUnanchoring()
{
    // kAvatarAnchored stays set while the armour packs up, so StartAnchoring keeps refusing until
    // SetAnchored(false) has cleared it.
    if ((mAvatarFlags & kAvatarAnchored) == 0 || (mAvatarFlags & kAvatarUnanchoring) != 0)
        return;
    mAvatarFlags |= kAvatarUnanchoring;
    RaiseEvent(kEventUnanchoringStarted);
    Weapon* weapon = AsWeapon(mHeldObject);
    if (weapon == nullptr)
        return;
    if (!weapon->IsPounderWeapon())
        weapon->SetFireMode(kMobileMode);
    else if (weapon->GetFireMode() == kDeployedMode)
        weapon->SetFireMode(kMobileMode);
    else if (weapon->GetFireMode() == kPounderDeployedAltMode)
        weapon->SetFireMode(kPounderMobileAltMode);
}

void Avatar::SetCapacitorShield(bool on)
{
    if (((mAvatarFlags & kAvatarCapacitorShield) != 0) == on)
        return;
    // The test above has shown that the flag differs from the wanted state, so flipping it gives
    // exactly that state.
    mAvatarFlags ^= kAvatarCapacitorShield;
    RaiseEvent(kEventCapacitorShieldChanged);
}

void Avatar::SetAnchored(bool anchored)
{
    if (anchored)
        mAvatarFlags |= kAvatarAnchored;
    else
        mAvatarFlags &= ~kAvatarAnchored;
    // Either outcome ends both transitions. If one of these bits stayed behind, the matching start
    // method would refuse from then on.
    mAvatarFlags &= ~(kAvatarAnchoring | kAvatarUnanchoring);
}

void Avatar::SetFatigued(bool fatigued)
{
    if (IsFatigued() == fatigued)
        return;
    mAvatarFlags ^= kAvatarFatigued;
    RaiseEvent(kEventFatiguedChanged);
}

void Avatar::SetProtected(bool isProtected)
{
    if (isProtected)
        mAvatarFlags |= kAvatarProtected;
    else
        mAvatarFlags &= ~kAvatarProtected;
}

bool Avatar::IsVulnerable() const
{
    // Two separate bits protect the avatar, and either is enough. SetProtected changes only its
    // own, so clearing that one leaves the protection by the server in force.
    return (mAvatarFlags & (kAvatarProtectedByServer | kAvatarProtected)) == 0;
}

void Avatar::SetStamina(float stamina)
{
    // The cap comes before the comparison, so setting more than the maximum on a full bar changes
    // nothing and raises no event.
    const float value = std::min(stamina, mMaxStamina);
    if (value == mStamina)
        return;
    mStamina = value;
    // Fatigue has two separate limits so that it doesn't flicker around one value. With a
    // threshold of 20 it starts at 0, still holds at 20 and ends at 21. Its event precedes the
    // stamina event, but mStamina is already new in both.
    if (value == 0.0f && !IsFatigued()) {
        mAvatarFlags |= kAvatarFatigued;
        RaiseEvent(kEventFatiguedChanged);
    } else if (value > mAvatarProperties->avatar_fatigue_threshold && IsFatigued()) {
        mAvatarFlags &= ~kAvatarFatigued;
        RaiseEvent(kEventFatiguedChanged);
    }
    RaiseEvent(kEventStaminaChanged);
}

void Avatar::SetMaxStamina(float stamina)
{
    if (stamina == mMaxStamina)
        return;
    // The current stamina is not cut here; a lower maximum takes effect on it at the next
    // SetStamina.
    mMaxStamina = stamina;
    RaiseEvent(kEventMaxStaminaChanged);
}

void Avatar::SetCapacitor(float capacitor)
{
    if (capacitor != mCapacitor) {
        mCapacitor = capacitor;
        RaiseEvent(kEventCapacitorChanged);
    }
    // This stands outside the change test on purpose: a shield switched on while the capacitor is
    // already empty is dropped by the next report of 0, although the value itself didn't change.
    if ((mAvatarFlags & kAvatarCapacitorShield) != 0 && capacitor == 0.0f) {
        mAvatarFlags &= ~kAvatarCapacitorShield;
        RaiseEvent(kEventCapacitorShieldChanged);
    }
}

void Avatar::SetViewAngles(int32_t x, int32_t y, int32_t z)
{
    // C++'s remainder keeps the sign of the angle, as the view code expects.
    mViewAngles = {x, y, z % kTurn};
    RaiseEvent(kEventViewAnglesSet);
}

void Avatar::ClearViewAngles()
{
    mViewAngles = {};
    RaiseEvent(kEventViewAnglesSet);
}

void Avatar::SetGrenadeState(int32_t state)
{
    if (state == mGrenadeState)
        return;
    mGrenadeState = state;
    RaiseEvent(kEventGrenadeStateChanged);
}

float Avatar::GetReloadTime(const GameObject* weapon) const
{
    // A missing object, an object that is not a weapon and a fire mode without a record all yield
    // 0. A speed factor of 2 halves the time.
    if (weapon == nullptr || !weapon->IsKindOf(kGameObjectTypeWeapon))
        return 0.0f;
    const FireModeProperties* mode = CurrentFireMode(*static_cast<const Weapon*>(weapon));
    const float reloadTime = mode != nullptr ? mode->reloadtime : 0.0f;
    // A factor of 0 or less would make the reload endless (or negative); the time then stays as it is.
    return mReloadSpeedFactor > 0.0f ? reloadTime / mReloadSpeedFactor : reloadTime;
}

bool Avatar::IsHeldWeaponEmpty() const
{
    Weapon* weapon = AsWeapon(mHeldObject);
    return weapon != nullptr && weapon->GetAmmoCount() == 0;
}

float Avatar::GetHolsterTime(const GameObject* item)
{
    return item != nullptr && item->IsKindOf(kGameObjectTypeInventoryObject)
               ? static_cast<const InventoryObject*>(item)->GetHolsterTime()
               : 0.0f;
}

float Avatar::GetEquipTime(const GameObject* item)
{
    return item != nullptr && item->IsKindOf(kGameObjectTypeInventoryObject)
               ? static_cast<const InventoryObject*>(item)->GetEquipTime()
               : 0.0f;
}

// Moves the cone towards a floor set by stance, movement, turning and damage, and is meant to be
// called with the seconds passed since the last call. Without armour only the fire mode's own
// values count.
void Avatar::UpdateConeOfFire(float seconds)
{
    Weapon* weapon = AsWeapon(mHeldObject);
    if (weapon == nullptr)
        return;
    const FireModeProperties* mode = CurrentFireMode(*weapon);
    const float max = mode != nullptr ? mode->maxCOF : 0.0f;
    float floor = mode != nullptr ? (IsCrouching() ? mode->crouchCOF : mode->defaultCOF) : 0.0f;
    float recovery = mode != nullptr ? mode->COFrecovery : 0.0f;
    if (mArmor != nullptr) {
        const AvatarArmor& armor = *mArmor;
        // Recovery acts as a divisor below, so a smaller value closes the cone faster; that is why
        // the bonuses are subtracted.
        recovery -= armor.GetRecoilAimRecoveryBonus();
        // Exactly one of these cases applies, and the jump comes first: an avatar in the air gets
        // the jump penalty whether or not it also moves or crouches.
        if ((mFlags & kFlagAnchored) != 0) {
            floor += armor.GetJumpCofPenalty();
        } else if ((mAvatarFlags & kAvatarMoving) == 0) {
            recovery -= IsCrouching() ? armor.GetStationaryCrouchRecoilAimRecoveryBonus()
                                      : armor.GetStationaryRecoilAimRecoveryBonus();
        } else if (IsCrouching()) {
            floor += armor.GetCrouchWalkCofPenalty();
        } else {
            floor +=
                (mAvatarFlags & kAvatarWalking) != 0 ? armor.GetWalkCofPenalty() : armor.GetRunCofPenalty();
        }
        if (mTurnAmount > 0.0f) {
            const WeaponProperties& definition = *weapon->mWeaponProperties;
            // Turning is used up by the update that counts it, so it widens the cone once. An
            // amount of 10 with a penalty of 0.1 would add 1, but a maximum of 0.5 limits it to
            // 0.5.
            floor += std::min(mTurnAmount * definition.turncofpenalty, definition.turncofpenalty_max);
            mTurnAmount = 0.0f;
        }
        if (mDamageSpread > 0.0f) {
            floor += std::min(mDamageSpread * armor.GetDamageCofPenalty(), armor.GetDamageCofPenaltyMax());
            mDamageSpread = 0.0f;
        }
    }
    float cone = weapon->GetConeOfFire();
    if (recovery > 0.0f)
        cone -= 1000.0f / recovery * seconds;
    // The upper limit is applied last, so it wins when the penalties have pushed the floor above
    // it. Without a mode record the limit is 0, and so is the cone.
    cone = std::min(std::max(cone, floor), max);
    weapon->SetConeOfFire(cone);
}

void Avatar::SetHealth(float health)
{
    // Protection drops only losses; healing still goes through.
    if (health < mHealth && !IsVulnerable())
        return;
    GameObject::SetHealth(health);
}

void Avatar::ToggleCloaking()
{
    int32_t slot = 0;
    // The counterpart of SetImplantActive, which ends cloaking when the personal shield comes on:
    // while the shield is active, cloaking can't be toggled.
    if (FindActiveImplant(kPersonalShieldImplant, slot))
        return;
    GameObject::ToggleCloaking();
}

int32_t Avatar::GetInteraction(GameObject* actor)
{
    if (actor == nullptr)
        return 0;
    const GameProperties* game = mManager != nullptr ? mManager->GetGameProperties() : nullptr;
    if (game == nullptr)
        return 0;
    const float range = game->player_interaction_range;
    // Compares squares, which saves a square root. An actor exactly at the range can still
    // interact.
    if (range * range < mPosition.DistanceSquared(actor->mPosition))
        return 0;
    // A dead avatar that has been released is treated like a living one; only a dead one not yet
    // released counts as an unreleased body.
    if (IsAlive() || (mAvatarFlags & kAvatarReleased) != 0)
        return kInteractionAvatar;
    return kInteractionUnreleasedBody;
}

void Avatar::SetGuidedObject(GameObject* object)
{
    if (object == nullptr)
        mStates.RemoveState(kStateGuiding);
    else
        mStates.AddState(new GOS_IsGuiding(object));
}

void Avatar::StopGuiding()
{
    mStates.RemoveState(kStateGuiding);
}

GameObject* Avatar::GetGuidedObject() const
{
    const GameObjectState* state = mStates.GetState(kStateGuiding);
    // The cast relies on kStateGuiding being used for GOS_IsGuiding states alone, as
    // SetGuidedObject does.
    return state != nullptr ? static_cast<const GOS_IsGuiding*>(state)->GetGuided() : nullptr;
}

bool Avatar::IsGuidingObject(const GameObject* object) const
{
    // The null test matters: without it, asking about null would give true whenever nothing is
    // being guided.
    return object != nullptr && GetGuidedObject() == object;
}
