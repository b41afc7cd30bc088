// The first-person view's animations: play by priority on the arms' and weapon's animation systems, timed
// ends on the game's scheduler, the idle choice, the emotes and the fire-mode switch's animation event.
#include "vlclient/objects/VorlaneFirstPerson.h"

#include "game_objects/definitions/ClientWeaponProperties.h"
#include "game_objects/definitions/InventoryObjectProperties.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObjectTypes.h"
#include "game_objects/model/Weapon.h"
#include "utils/Timer.h"
#include "vlclient/objects/ClientAvatar.h"
#include "vlclient/objects/ClientAvatarHost.h"
#include "vlclient/objects/ClientGameObjectManager.h"
#include "vlclient/objects/ClientObjectHost.h"
#include "vlclient/objects/FirstPersonEngine.h"

#include <cmath>

namespace {

using Anim = FirstPersonAnimations;

// The grenade sequence's avatar states: holding the primed grenade, and done.
constexpr int32_t kGrenadeHolding = 1;
// Given to the avatar when the throw's timed end arrives, not when the throw starts.
constexpr int32_t kGrenadeDone = 3;
constexpr float kActiveFadeSeconds = 0.5f;
// Must stay equal to the speed SelectWeapon uses, or the tread would change pace after the first
// fire-mode switch.
constexpr float kTreadSpeed = 10.0f;

// Does no range check; PlayAnimation rejects bad indices before they get here.
InternedName NameOf(int32_t index)
{
    return InternedName(Anim::Table()[index].name);
}

// Rounds to the nearest millisecond: 0.25 becomes 250 and 0.0006 becomes 1. Zero and negative
// times give 0, which also keeps a negative value out of the unsigned cast.
uint32_t Milliseconds(float seconds)
{
    return seconds > 0.0f ? static_cast<uint32_t>(std::lround(seconds * 1000.0f)) : 0u;
}

// The indices whose play ends on a timer, as the arms' and weapon's shared animations.
bool IsTimedArmsAnimation(int32_t index)
{
    // No index here is also a fire loop edge, so PlayAnimation schedules at most one end for a
    // play.
    switch (index) {
    case 0:
    case 4:
    case 18:
    case 19:
    case 23:
    case 24:
    case 25:
    case 26:
    case 29:
    case 30:
    case 32:
    case 33:
        return true;
    default:
        return false;
    }
}

// The start and end animations of a looping fire, played at full weight.
bool IsFireLoopEdge(int32_t index)
{
    return index == 9 || index == 11 || index == 12 || index == 14 || index == 15 || index == 17;
}

} // namespace

// May be null, and the users here check for it; without a scheduler no timed end is made.
EventScheduler* VorlaneFirstPerson::Scheduler() const
{
    return ClientAvatarHost::Get().GetScheduler();
}

// The gate for every animation: range, running idle, priority, then one of three ways to play.
// True means it plays or already runs; false means it was refused, failed or is never played as an
// animation.
bool VorlaneFirstPerson::PlayAnimation(int32_t index, float seconds)
{
    if (index < 0 || index >= Anim::kCount)
        return false;
    const FirstPersonAnimation& entry = Anim::Table()[index];
    // An idle loop is not restarted.
    if (m_currentPriority == 0 && index == m_currentAnimation)
        return true;
    // Only a lower priority is refused; an equal one takes over. Against a current priority of 2,
    // an entry of 2 plays and one of 1 does not.
    if (entry.priority < m_currentPriority)
        return false;
    m_currentAnimation = index;
    m_currentPriority = entry.priority;
    // The old end must be cancelled before a new one is scheduled: m_timedAnimationEvent holds
    // just one, and a forgotten event would still fire and end the new animation early. A
    // reselection still waiting is dropped too.
    if (m_timedAnimationEvent != nullptr) {
        CancelTimedEnd();
        m_reselectPending = false;
        ResetAnimation();
    }

    if (index == Anim::kChangeFireMode1) {
        // Never played: the rotate bone turns instead, once until its turn has passed.
        if (m_rotateBone > 0 && m_rotateStart == 0)
            m_rotateStart = Timer::Instance()->GetMilliseconds();
        ResetAnimation();
        // False even when a turn has begun, because no animation plays and no end is scheduled.
        return false;
    }

    bool played = false;
    // Fire and emotes schedule their own ends inside their methods; the rest is scheduled here,
    // where the index that really played is known.
    if (index >= Anim::kFire1 && index <= Anim::kFire4) {
        played = PlayFire(index);
    } else if (index >= Anim::kFirstEmote && index <= Anim::kLastEmote) {
        played = PlayEmoteAnimation(index, seconds);
    } else {
        int32_t endIndex = index;
        played = PlayOnArmsAndWeapon(index, seconds, endIndex);
        if (played && IsTimedArmsAnimation(index))
            ScheduleTimedEnd(endIndex, seconds);
        else if (played && IsFireLoopEdge(index))
            ScheduleTimedEnd(index, 0.0f);
    }
    // Takes back the index and priority recorded above. Otherwise a play that failed would keep
    // blocking lower priorities with no timed end to free them.
    if (!played)
        ResetAnimation();
    return played;
}

// Plays the entry on the arms and, if they played, on the weapon. The arms alone decide the
// result; endIndex changes only when an earlier reload stands in.
bool VorlaneFirstPerson::PlayOnArmsAndWeapon(int32_t index, float seconds, int32_t& endIndex)
{
    const bool fullWeight = IsFireLoopEdge(index);
    // Rate that fits the clip into the wanted time: a 3 second clip asked for in 1.5 seconds runs
    // at 2. The length always comes from the arms' set, so arms and weapon stay in step. No time
    // or no known length gives 1.
    auto rateOf = [&](InternedName name) {
        if (fullWeight || seconds <= 0.0f)
            return 1.0f;
        const float length = m_engine.GetAnimationDuration(m_armsWeaponAnimations, name);
        return length > 0.0f ? length / seconds : 1.0f;
    };
    InternedName name = NameOf(index);
    bool armsPlayed = m_armsWeaponAnimations != nullptr &&
                      m_engine.TriggerAnimation(m_armsWeaponAnimations, name, rateOf(name));
    // Goes back one step only: if the reload before it is missing too, nothing plays.
    if (!armsPlayed && (index == Anim::kReload2 || index == Anim::kReload3) &&
        m_armsWeaponAnimations != nullptr) {
        // A missing second or third reload plays the one before it, and ends under that one's index.
        endIndex = index - 1;
        name = NameOf(endIndex);
        armsPlayed = m_engine.TriggerAnimation(m_armsWeaponAnimations, name, rateOf(name));
    }
    // A heavy weapon is part of the arms mesh, so it has no second system to drive.
    if (armsPlayed && !m_heavyMode && m_weaponAnimations != nullptr)
        m_engine.TriggerAnimation(m_weaponAnimations, name, rateOf(name));
    // The start and end of a looping fire show their effect whether or not the arms played.
    if ((armsPlayed || fullWeight) && m_visible && m_effects != nullptr)
        m_engine.TriggerEffect(m_effects, name);
    return armsPlayed;
}

// Fires at natural speed and ignores the time given to PlayAnimation. When the view is not drawn
// the animations are triggered but the answer is false, so no end is scheduled and PlayAnimation
// resets the state.
bool VorlaneFirstPerson::PlayFire(int32_t index)
{
    const InternedName name = NameOf(index);
    if (m_armsWeaponAnimations == nullptr || !m_engine.TriggerAnimation(m_armsWeaponAnimations, name, 1.0f))
        return false;
    if (m_heavyMode) {
        if (!m_visible || m_effects == nullptr)
            return false;
        m_engine.TriggerEffect(m_effects, name);
        // The heavy weapon has no mesh of its own to search for a muzzle, so the bone of the fire
        // effect is used, or 0 when the package lacks that effect.
        const int32_t effect = m_engine.GetEffectIndex(m_effects, name);
        m_muzzleBone = effect >= 0 ? m_engine.GetEffectBoneIndex(m_effects, effect) : 0;
    } else {
        if (m_weaponAnimations != nullptr)
            m_engine.TriggerAnimation(m_weaponAnimations, name, 1.0f);
        if (!m_visible)
            return false;
        if (m_effects != nullptr)
            m_engine.TriggerEffect(m_effects, name);
    }
    ScheduleTimedEnd(index, 0.0f);
    return true;
}

// Bare hands use their own set. With a weapon, the weapon's set is preferred and the generic arms
// set comes next; if neither has the emote, nothing plays.
bool VorlaneFirstPerson::PlayEmoteAnimation(int32_t index, float seconds)
{
    const InternedName name = NameOf(index);
    EngineHandle* system = nullptr;
    if (m_bareHands)
        system = m_bareHandAnimations;
    else if (m_weaponAnimations != nullptr && m_engine.HasTrigger(m_weaponAnimations, name))
        system = m_weaponAnimations;
    else if (m_genericAnimations != nullptr && m_engine.HasTrigger(m_genericAnimations, name))
        system = m_genericAnimations;
    if (system == nullptr)
        return false;
    const float length = m_engine.GetAnimationDuration(system, name);
    const float rate = seconds > 0.0f && length > 0.0f ? length / seconds : 1.0f;
    if (!m_engine.TriggerAnimation(system, name, rate))
        return false;
    // The emote's own length: the arms' weapon set, which the table's other entries use, has no emotes.
    const float end = seconds > 0.0f ? seconds : length;
    ScheduledEvent* event = Scheduler() != nullptr
                                ? Scheduler()->Schedule(index, Milliseconds(end), 0, 0, nullptr, this)
                                : nullptr;
    if (event != nullptr) {
        m_timedAnimationEvent = event;
        // Each scheduled event adds one here, and its firing or cancelling takes one away.
        // PickIdleAnimation stays out while the count is not 0.
        ++m_pendingTimedCount;
    }
    return true;
}

// The index becomes the event's id and comes back in OnTimedEvent, where it decides what follows.
// A time of 0 or less is replaced by the clip's length in the arms' set.
void VorlaneFirstPerson::ScheduleTimedEnd(int32_t index, float seconds)
{
    const float length =
        seconds > 0.0f ? seconds : m_engine.GetAnimationDuration(m_armsWeaponAnimations, NameOf(index));
    EventScheduler* scheduler = Scheduler();
    ScheduledEvent* event = scheduler != nullptr
                                ? scheduler->Schedule(index, Milliseconds(length), 0, 0, nullptr, this)
                                : nullptr;
    // Pointer and count change only for an event that exists, or the count would never return to 0
    // and the idle choice would stop.
    if (event == nullptr)
        return;
    m_timedAnimationEvent = event;
    ++m_pendingTimedCount;
}

void VorlaneFirstPerson::CancelTimedEnd()
{
    if (m_timedAnimationEvent == nullptr)
        return;
    // A cancelled throw never reaches OnTimedEvent, which would have ended the sequence, so it
    // ends here. The id is read before the cancel, while the event is still valid.
    if (m_timedAnimationEvent->GetId() == Anim::kGrenadeThrow)
        m_grenadeSequence = false;
    if (EventScheduler* scheduler = GetScheduler())
        scheduler->Cancel(m_timedAnimationEvent);
    m_timedAnimationEvent = nullptr;
    --m_pendingTimedCount;
}

// The priming has its own event beside the timed animation's but shares the pending count, so
// cancelling one leaves the other running.
void VorlaneFirstPerson::CancelGrenadeHold()
{
    if (m_grenadeHoldEvent == nullptr)
        return;
    if (EventScheduler* scheduler = GetScheduler())
        scheduler->Cancel(m_grenadeHoldEvent);
    m_grenadeHoldEvent = nullptr;
    --m_pendingTimedCount;
}

bool VorlaneFirstPerson::OnEvent(uint32_t, ScheduledEvent* event)
{
    // The pointers are cleared before OnTimedEvent runs, so that nothing it calls can cancel the
    // event that has just fired and count it down twice.
    if (event == m_timedAnimationEvent)
        m_timedAnimationEvent = nullptr;
    if (event == m_grenadeHoldEvent)
        m_grenadeHoldEvent = nullptr;
    --m_pendingTimedCount;
    OnTimedEvent(event->GetId());
    return true;
}

void VorlaneFirstPerson::OnTimedEvent(int32_t id)
{
    // Frees the priority and makes the idle choice due, whichever animation ended.
    ResetAnimation();
    Avatar* avatar = m_owner != nullptr ? m_owner->GetAvatar() : nullptr;
    switch (id) {
    case Anim::kHolster:
    case Anim::kHolsterChamberOpen:
        // Only marks the need; the next Render or ProcessAnims does the reselection, so meshes are
        // not replaced inside a scheduler callback.
        m_reselectPending = true;
        break;
    case Anim::kGrenadeThrow: {
        Weapon* weapon = HeldWeapon();
        // The avatar's state and the grenade's removal are handled only while the view is drawn;
        // the sequence itself ends below in either case.
        if (m_visible && avatar != nullptr && weapon != nullptr) {
            if (weapon->IsKindOf(kGameObjectTypeHandGrenade))
                avatar->SetGrenadeState(kGrenadeDone);
            // The grenade setting the state may have let go of it: look again.
            weapon = HeldWeapon();
            const auto* carried = weapon != nullptr ? weapon->mInventoryProperties : nullptr;
            // The object is removed only when it is flagged for deletion after use and has no
            // ammunition left; a stack with some left stays.
            if (carried != nullptr &&
                (carried->inventory_flags & InventoryObjectProperties::kFlagDeleteAfterUse) != 0 &&
                weapon->GetAmmoCount(-1) == 0)
                if (ClientGameObjectManager* manager = ClientObjectHost::Get().GetObjectManager())
                    manager->RemoveObject(weapon, true);
        }
        m_grenadeSequence = false;
        // A priming event still waiting would otherwise put the avatar back into the holding state
        // after the throw is done.
        CancelGrenadeHold();
        break;
    }
    case Anim::kGrenadeHold:
        // The held object may have changed during the priming, so it is checked again before the
        // state is set.
        if (avatar != nullptr && m_heldObject != nullptr &&
            m_heldObject->IsKindOf(kGameObjectTypeHandGrenade))
            avatar->SetGrenadeState(kGrenadeHolding);
        m_grenadeHoldEvent = nullptr;
        break;
    default:
        break;
    }
}

// Chooses the loop from the view's flags. It waits while a timed end or the priming is pending, or
// while an animation above priority 0 is current.
void VorlaneFirstPerson::PickIdleAnimation()
{
    if (m_pendingTimedCount != 0 || m_currentPriority > 0)
        return;
    const bool secondFire = HeldFireMode() != 0;
    int32_t choice = Anim::kIdle;
    // Order sets precedence. Heavy mode looks at fire, then moving, then running, and has no
    // open-chamber loops. Otherwise bare hands win, then the grenade, then fire, then running.
    // Bare hands stay idle even while running.
    if (m_heavyMode) {
        if (m_continuousFire)
            choice = secondFire ? Anim::kFire2Idle : Anim::kFire1Idle;
        else
            choice = m_moving ? Anim::kJog : m_running ? Anim::kRun : Anim::kIdle;
    } else if (m_bareHands) {
        choice = Anim::kIdle;
    } else if (m_grenadeSequence) {
        choice = Anim::kGrenadeHold;
    } else if (m_continuousFire) {
        choice = secondFire ? Anim::kFire2Idle : Anim::kFire1Idle;
    } else if (m_running) {
        choice = m_chamberOpen ? Anim::kRunChamberOpen : Anim::kRun;
    } else {
        choice = m_chamberOpen ? Anim::kIdleChamberOpen : Anim::kIdle;
    }
    // Not every weapon has the open-chamber loops; a missing one falls back to the plain idle or
    // run.
    if (choice == Anim::kIdleChamberOpen || choice == Anim::kRunChamberOpen) {
        EngineHandle* system = m_heavyMode ? m_weaponAnimations : m_armsWeaponAnimations;
        if (system == nullptr || !m_engine.HasTrigger(system, NameOf(choice)))
            choice = choice == Anim::kIdleChamberOpen ? Anim::kIdle : Anim::kRun;
    }
    // Asking again for the loop that already runs is harmless, because PlayAnimation does not
    // restart it.
    PlayAnimation(choice, 0.0f);
}

bool VorlaneFirstPerson::PlayEmote(int32_t emoteType)
{
    Avatar* avatar = m_owner != nullptr ? m_owner->GetAvatar() : nullptr;
    // Some emotes may depend on the empire; -1 is passed without an avatar. A negative index means
    // no animation, and PlayAnimation can still refuse one for its priority.
    const int32_t index =
        FirstPersonAnimations::EmoteAnimation(emoteType, avatar != nullptr ? avatar->mEmpire : -1);
    return index >= 0 && PlayAnimation(index, 0.0f);
}

void VorlaneFirstPerson::AnimationEnded(int)
{
}

void VorlaneFirstPerson::AnimationTimeReached(int index, float time)
{
    OnAnimationEvent(index, time);
}

void VorlaneFirstPerson::OnAnimationEvent(int32_t index, float)
{
    if (index != Anim::kFlipSwitch || HeldWeapon() == nullptr)
        return;
    // The fire mode is read when the animation reaches its event, so effect and tread change at
    // that moment of the switch and not when it starts.
    const bool running = HeldFireMode() != 0;
    if (m_activeEffect >= 0 && m_effects != nullptr) {
        if (running)
            m_engine.FadeIn(m_effects, m_activeEffect, kActiveFadeSeconds);
        else
            m_engine.FadeOut(m_effects, m_activeEffect, kActiveFadeSeconds);
    }
    // The material is set only for the chainblade, so other weapons skip this.
    if (m_treadMaterial != nullptr && m_weaponMesh != nullptr)
        m_engine.SetSpeedRollUV(m_weaponMesh, m_treadMaterial, running ? kTreadSpeed : 0.0f, 0.0f);
}

// Turning one motion on clears the other; turning it off leaves the other alone. PickIdleAnimation
// reads both flags at its next choice.
void VorlaneFirstPerson::SetRunning(bool running)
{
    m_running = running;
    if (running)
        m_moving = false;
}

void VorlaneFirstPerson::SetMoving(bool moving)
{
    m_moving = moving;
    if (moving)
        m_running = false;
}

void VorlaneFirstPerson::SetChamberOpen(bool open)
{
    // Without this test, repeated calls with the same value would reset the current animation each
    // time.
    if (open == m_chamberOpen)
        return;
    m_chamberOpen = open;
    // A timed end already pending is not cancelled, so the new idle still waits for it.
    ResetAnimation();
}
