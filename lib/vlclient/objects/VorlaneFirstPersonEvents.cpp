// How the first-person view follows the player's avatar and the object in its hands: the observations, the
// avatar's and the weapon's events, and what the view reads of the held weapon.
#include "vlclient/objects/VorlaneFirstPerson.h"

#include "game_objects/definitions/ClientWeaponProperties.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/AvatarArmor.h"
#include "game_objects/model/GameObjectEvent.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/GameObjectTypes.h"
#include "game_objects/model/Weapon.h"
#include "vlclient/objects/AvatarFlags.h"
#include "vlclient/objects/ClientAvatar.h"
#include "vlclient/objects/ClientGameObjectManager.h"
#include "vlclient/objects/ClientObjectHost.h"
#include "vlclient/objects/ClientWeapon.h"
#include "vlclient/objects/FirstPersonEngine.h"

#include <algorithm>

namespace {

using Anim = FirstPersonAnimations;

// What the view hears of the avatar, and of the object in its hands.
constexpr int32_t kAvatarEvents[] = {
    kEventAmmoTypeChangeCommand, kEventArmorReplaced,       kEventHeldObjectChanged,
    kEventCommandRankChanged,    kEventReloadCommand,       kEventAvatarCommand4,
    kEventObjectDeleted,         kEventEmpireChanged,       kEventAnchoringStarted,
    kEventUnanchoringStarted,    kEventGrenadeStateChanged, kEventStateChanged,
    kEventStateProgress};
// Both lists hold kEventObjectDeleted, so NotifyObjectChanged tells the two deletions apart by the
// event's object. The same list serves for starting and stopping, which keeps the registrations in
// pairs.
constexpr int32_t kHeldObjectEvents[] = {kEventWeaponFiringChanged,   kEventWeaponShotFired,
                                         kEventWeaponOutOfAmmo,       kEventWeaponJammed,
                                         kEventWeaponFireModeChanged, kEventObjectDeleted};

// Compared with the state id of kEventStateChanged; changes to other states leave the cloak flag
// alone.
constexpr int32_t kCloakingState = 7;
// The grenade states the avatar goes through while throwing.
constexpr int32_t kGrenadePriming = 0;
constexpr int32_t kGrenadeHolding = 1;
constexpr int32_t kGrenadeThrowing = 2;
constexpr int32_t kGrenadeDone = 3;
// A lock-down or lock-up without an armour time of its own.
constexpr float kDefaultLockSeconds = 2.0f;
// The weapon with two barrels that fire together.
constexpr const char* kDualCycler = "trhev_dualcycler";

GameObjectManager* Manager()
{
    return GameObjectManager::Instance();
}

} // namespace

// The kind is checked before the cast, so empty hands and a held object that is no weapon both
// give null.
Weapon* VorlaneFirstPerson::HeldWeapon() const
{
    return m_heldObject != nullptr && m_heldObject->IsKindOf(kGameObjectTypeWeapon)
               ? static_cast<Weapon*>(m_heldObject)
               : nullptr;
}

// The definition is looked up by class name on every call and not kept, so it follows m_heldObject
// without any refresh. Null means no weapon, no manager, or whatever the manager returns for a
// name.
ClientWeaponProperties* VorlaneFirstPerson::HeldWeaponDefinition() const
{
    if (HeldWeapon() == nullptr)
        return nullptr;
    ClientGameObjectManager* manager = ClientObjectHost::Get().GetObjectManager();
    return manager != nullptr ? manager->GetWeaponDefinition(InternedName(m_heldObject->GetClassName()))
                              : nullptr;
}

// Zero stands both for the first fire mode and for no weapon; a caller that must tell them apart
// has to ask HeldWeapon as well.
int32_t VorlaneFirstPerson::HeldFireMode() const
{
    const Weapon* weapon = HeldWeapon();
    return weapon != nullptr ? static_cast<int32_t>(weapon->GetFireMode()) : 0;
}

uint32_t VorlaneFirstPerson::HeldShotCount() const
{
    const ClientWeapon* weapon = ClientWeapon::Of(m_heldObject);
    return weapon != nullptr ? weapon->GetShotCount(-1) : 0u;
}

// Calls the given definition test with the current fire mode. A true result also proves that
// HeldWeapon is not null, since without a weapon there is no definition; ReactToFiringChange
// relies on this.
bool VorlaneFirstPerson::HeldModeHas(bool (ClientWeaponProperties::*test)(uint32_t) const) const
{
    const ClientWeaponProperties* definition = HeldWeaponDefinition();
    return definition != nullptr && (definition->*test)(static_cast<uint32_t>(HeldFireMode()));
}

// One switch serves the avatar's events, the held object's events and the change of controlled
// object, which is in neither observation list. Cases that need the avatar or a weapon cope with
// null, because either may be gone when an event arrives.
void VorlaneFirstPerson::NotifyObjectChanged(const GameObjectEvent& event)
{
    Avatar* avatar = m_owner != nullptr ? m_owner->GetAvatar() : nullptr;
    switch (event.id) {
    case kEventControlledObjectChanged:
        FollowAvatar(event.object);
        break;
    case kEventEmpireChanged:
    case kEventArmorReplaced:
        // The held object itself is unchanged here, so it is equipped again without rebinding its
        // observations.
        EquipHeldObject();
        break;
    case kEventObjectDeleted:
        // The pointer is matched against the avatar first, then the held object; a deletion of
        // anything else leaves the view as it is. Observations end before the pointer is cleared,
        // because the calls still need it.
        if (event.object != nullptr && event.object == m_ownerObject) {
            for (int32_t id : kAvatarEvents)
                Manager()->StopObservingObject(this, m_ownerObject, id);
            m_ownerObject = nullptr;
            m_owner = nullptr;
        } else if (event.object != nullptr && event.object == m_heldObject) {
            for (int32_t id : kHeldObjectEvents)
                Manager()->StopObservingObject(this, m_heldObject, id);
            m_heldObject = nullptr;
        } else {
            break;
        }
        ShowBareHands();
        break;
    case kEventStateChanged: {
        const auto& change = static_cast<const StateChangeEvent&>(event);
        if (change.stateId != kCloakingState)
            break;
        m_cloaked = change.added;
        // ApplyLook sets the arms' opacity only while cloaked, so the return to full opacity, 255,
        // has to be started here when the state is removed.
        if (!m_cloaked && m_armsMesh != nullptr) {
            m_engine.SurfaceEffectAlphaChange(m_armsMesh, 255, 1.0f, 0, 2, 1);
            m_engine.SetFirstPassState(m_armsMesh, true, true);
        }
        break;
    }
    case kEventAmmoTypeChangeCommand:
    case kEventReloadCommand: {
        Weapon* weapon = HeldWeapon();
        if (weapon == nullptr)
            break;
        // The reload animations are taken as three consecutive ids from kReload. Fire mode 1 with
        // non-standard ammo and an alternate animation gives 1 + 1 = 2; mode 2 would give 3 and is
        // held at 2.
        int32_t reload = HeldFireMode();
        if (HeldModeHas(&ClientWeaponProperties::UsesAlternateReloadAnim) &&
            !weapon->IsLoadedWithStandardAmmo())
            ++reload;
        reload = std::min(reload, 2);
        // While this flag is set, ReactToHeldObjectChange prefers the chamber-open holster; a
        // reload closes the chamber.
        m_chamberOpen = false;
        PlayAnimation(Anim::kReload + reload, avatar != nullptr ? avatar->GetReloadTime(weapon) : 0.0f);
        break;
    }
    case kEventAnchoringStarted:
    case kEventUnanchoringStarted: {
        const AvatarArmor* armour = avatar != nullptr ? avatar->GetAvatarArmor() : nullptr;
        // No armour, or a delay of zero, falls through to the default, so the animation gets 2
        // seconds.
        const float lock = armour != nullptr ? armour->GetAnchorDelay() : 0.0f;
        PlayAnimation(event.id == kEventAnchoringStarted ? Anim::kLockingDown : Anim::kLockingUp,
                      lock > 0.0f ? lock : kDefaultLockSeconds);
        break;
    }
    case kEventCommandRankChanged:
        if (event.object != nullptr && event.object == m_ownerObject)
            ApplySkin();
        break;
    case kEventGrenadeStateChanged:
        ReactToGrenadeState();
        break;
    case kEventHeldObjectChanged:
        ReactToHeldObjectChange();
        break;
    case kEventAvatarCommand4:
        PlayAnimation(Anim::kUse, 0.0f);
        break;
    case kEventWeaponFiringChanged: {
        const Weapon* weapon = HeldWeapon();
        // Firing is read from the weapon's state bits, not from the event, so the weapon must have
        // updated them before it notifies.
        ReactToFiringChange(weapon != nullptr && (weapon->mWeaponState & Weapon::kStateFiring) != 0);
        break;
    }
    case kEventWeaponShotFired:
        ReactToShot();
        break;
    case kEventWeaponOutOfAmmo:
    case kEventWeaponJammed:
        // The loop ends here without waiting for the trigger's release. EndContinuousFire clears
        // the flag, so a later firing-stopped event does not play the end animation again.
        if (HeldModeHas(&ClientWeaponProperties::IsLoopingFireAnim) && m_continuousFire)
            EndContinuousFire();
        break;
    case kEventWeaponFireModeChanged:
        if (const Weapon* weapon = HeldWeapon())
            PlayAnimation(weapon->IsKnife() ? Anim::kFlipSwitch : Anim::kChangeFireMode1, 0.0f);
        break;
    default:
        break;
    }
}

// Moves the observations from the old avatar to the new one. Null or an object that is no avatar
// leaves the view without an owner. The owner must be set before BindHeldObject, which reaches the
// held object through it.
void VorlaneFirstPerson::FollowAvatar(GameObject* object)
{
    GameObjectManager* manager = Manager();
    if (m_ownerObject != nullptr && manager != nullptr)
        for (int32_t id : kAvatarEvents)
            manager->StopObservingObject(this, m_ownerObject, id);
    m_ownerObject = nullptr;
    m_owner = nullptr;
    if (object != nullptr && object->IsKindOf(kGameObjectTypeAvatar) && manager != nullptr) {
        for (int32_t id : kAvatarEvents)
            manager->StartObservingObject(this, object, id);
        m_ownerObject = object;
        // The client object of every generic avatar is a client avatar.
        m_owner = static_cast<ClientAvatar*>(object->mClientObject);
    }
    BindHeldObject();
    EquipHeldObject();
}

// Drops the old object's observations before taking the avatar's present one. Without an avatar
// the held object stays null; showing the result is left to the caller.
void VorlaneFirstPerson::BindHeldObject()
{
    GameObjectManager* manager = Manager();
    if (m_heldObject != nullptr && manager != nullptr)
        for (int32_t id : kHeldObjectEvents)
            manager->StopObservingObject(this, m_heldObject, id);
    m_heldObject = nullptr;
    Avatar* avatar = m_owner != nullptr ? m_owner->GetAvatar() : nullptr;
    if (avatar == nullptr || manager == nullptr)
        return;
    m_heldObject = avatar->GetHeldObject();
    if (m_heldObject != nullptr)
        for (int32_t id : kHeldObjectEvents)
            manager->StartObservingObject(this, m_heldObject, id);
}

void VorlaneFirstPerson::EquipHeldObject()
{
    if (m_heldObject != nullptr)
        EquipWeapon(m_heldObject->GetClassName(), Avatar::GetEquipTime(m_heldObject));
    else
        ShowBareHands();
}

// Also the delayed end of a holster: Render and ProcessAnims call it when m_reselectPending is
// set.
void VorlaneFirstPerson::ShowBareHands()
{
    SelectWeapon("bare_hands");
    ApplySkin();
    ResetAnimation();
    PickIdleAnimation();
}

void VorlaneFirstPerson::ReactToHeldObjectChange()
{
    // During a throw, a change of held object only breaks off the sequence: the timer is cancelled
    // and the animation reset, while the bound object stays as it was.
    if (m_grenadeSequence) {
        m_grenadeSequence = false;
        CancelGrenadeHold();
        ResetAnimation();
        return;
    }
    // The old object is used before BindHeldObject replaces it, since the holster time comes from
    // the object being put away.
    if (GameObject* old = m_heldObject) {
        if (m_owner != nullptr && m_owner->HasStateFlag(AvatarFlags::kStateWeaponRaisePending)) {
            m_reselectPending = true;
        } else {
            // The chamber-open holster needs an open chamber, light arms and an animation set that
            // has that trigger; otherwise the plain holster plays.
            const bool chamberHolster =
                !m_heavyMode && m_chamberOpen && m_armsWeaponAnimations != nullptr &&
                m_engine.HasTrigger(m_armsWeaponAnimations,
                                    InternedName(Anim::Table()[Anim::kHolsterChamberOpen].name));
            // Without a holster to play, the emptied hands show bare on the next frame, not the old weapon.
            if (!PlayAnimation(chamberHolster ? Anim::kHolsterChamberOpen : Anim::kHolster,
                               Avatar::GetHolsterTime(old)))
                m_reselectPending = true;
        }
    }
    BindHeldObject();
    // Empty hands are not shown bare at once, as EquipHeldObject would do, because that would
    // reset the holster just started.
    if (m_heldObject != nullptr)
        EquipWeapon(m_heldObject->GetClassName(), Avatar::GetEquipTime(m_heldObject));
}

void VorlaneFirstPerson::ReactToGrenadeState()
{
    Avatar* avatar = m_owner != nullptr ? m_owner->GetAvatar() : nullptr;
    if (avatar == nullptr)
        return;
    switch (avatar->mGrenadeState) {
    case kGrenadePriming: {
        PlayAnimation(Anim::kGrenadePrime, 0.0f);
        m_grenadeSequence = true;
        // The hold is timed to follow the prime animation: a length of 0.75 seconds becomes 750
        // milliseconds. A negative length is raised to 0 before the unsigned cast, which would
        // otherwise turn it into a huge delay.
        const float length = m_engine.GetAnimationDuration(
            m_armsWeaponAnimations, InternedName(Anim::Table()[Anim::kGrenadePrime].name));
        // An earlier timer is cancelled before its handle is overwritten, or it could no longer be
        // reached.
        CancelGrenadeHold();
        EventScheduler* scheduler = Scheduler();
        m_grenadeHoldEvent =
            scheduler != nullptr
                ? scheduler->Schedule(Anim::kGrenadeHold,
                                      static_cast<uint32_t>(std::max(0L, std::lround(length * 1000.0f))), 0,
                                      0, nullptr, this)
                : nullptr;
        // Counted only when the scheduler really gave an event, so the count matches the timers
        // pending.
        if (m_grenadeHoldEvent != nullptr)
            ++m_pendingTimedCount;
        break;
    }
    case kGrenadeHolding:
        PlayAnimation(Anim::kGrenadeHold, 0.0f);
        m_grenadeHoldEvent = nullptr;
        break;
    case kGrenadeThrowing:
        PlayAnimation(Anim::kGrenadeThrow, 0.0f);
        CancelGrenadeHold();
        break;
    case kGrenadeDone:
        ResetAnimation();
        m_grenadeSequence = false;
        break;
    default:
        break;
    }
}

void VorlaneFirstPerson::ReactToFiringChange(bool firing)
{
    if (!HeldModeHas(&ClientWeaponProperties::IsLoopingFireAnim))
        return;
    Weapon* weapon = HeldWeapon();
    // An empty weapon does not start the loop. A stop is acted on only if a loop was started, so
    // the end animation has a matching start.
    if (firing && weapon->GetAmmoCount(-1) != 0) {
        m_continuousFire = true;
        PlayAnimation(HeldFireMode() != 0 ? Anim::kFire2Start : Anim::kFire1Start, 0.0f);
    } else if (!firing && m_continuousFire) {
        EndContinuousFire();
    }
}

void VorlaneFirstPerson::EndContinuousFire()
{
    m_continuousFire = false;
    PlayAnimation(HeldFireMode() != 0 ? Anim::kFire2End : Anim::kFire1End, 0.0f);
}

// A looping mode gets muzzle effects only, while other modes play a fire animation chosen by heavy
// arms, knife or fire mode.
void VorlaneFirstPerson::ReactToShot()
{
    const Weapon* weapon = HeldWeapon();
    if (weapon == nullptr)
        return;
    const int32_t mode = HeldFireMode();
    const bool alternates = HeldModeHas(&ClientWeaponProperties::IsAlternatingFire);
    // Parity picks the side: for an alternating heavy weapon, shot count 1 gives fire1 and count 2
    // gives fire2.
    const bool oddShot = (HeldShotCount() & 1u) != 0;
    if (HeldModeHas(&ClientWeaponProperties::IsLoopingFireAnim)) {
        // The loop plays on: only the muzzle effects.
        if (m_effects == nullptr || !m_visible)
            return;
        const InternedName fire1("fire1");
        if (m_heavyMode) {
            const InternedName muzzle = alternates && !oddShot ? InternedName("fire2") : fire1;
            const int32_t effect = m_engine.GetEffectIndex(m_effects, muzzle);
            // GetMuzzle reads this bone, so it has to follow the barrel in use; an effect that is
            // not found falls back to bone 0.
            m_muzzleBone = effect >= 0 ? m_engine.GetEffectBoneIndex(m_effects, effect) : 0;
        }
        m_engine.TriggerEffect(m_effects, fire1);
        if (m_weaponName == InternedName(kDualCycler))
            m_engine.TriggerEffect(m_effects, InternedName("fire2"));
        return;
    }
    if (m_heavyMode) {
        PlayAnimation(alternates && !oddShot ? Anim::kFire2 : Anim::kFire1, 0.0f);
    } else if (weapon->IsKnife()) {
        // In mode 0 the knife swaps between two strokes, odd counts playing kFire1 and even ones
        // kFire2; any other mode plays kFire3.
        PlayAnimation(mode != 0 ? Anim::kFire3 : oddShot ? Anim::kFire1 : Anim::kFire2, 0.0f);
    } else {
        const ClientWeaponProperties* definition = HeldWeaponDefinition();
        if (definition != nullptr && !definition->PlaysFireAnimation(static_cast<uint32_t>(mode)))
            return;
        const int32_t byMode[] = {Anim::kFire1, Anim::kFire2, Anim::kFire3, Anim::kFire4};
        // Mode 2 plays kFire3, for example. Mode 0 and modes beyond the table play kFire1, which
        // keeps the index in range.
        PlayAnimation(mode >= 1 && mode <= 3 ? byMode[mode] : Anim::kFire1, 0.0f);
    }
}
