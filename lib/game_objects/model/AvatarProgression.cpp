// The avatar's progression: experience and ranks, certifications and their neutralisation, implants, grief
// and the equipment lock, item timers, first-time events, command abilities and their timers, and the
// values that the server sets.
#include "game_objects/model/Avatar.h"

#include "game_objects/definitions/CertificationSet.h"
#include "game_objects/definitions/GameObjectProperties.h"
#include "game_objects/definitions/GameProperties.h"
#include "game_objects/definitions/ValueParsers.h"
#include "game_objects/model/AvatarProgressionTables.h"
#include "game_objects/model/GameObjectEvent.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/ImplantSlots.h"

#include <algorithm>

namespace {

// Command abilities 1 to 3 by command rank 0 to 5; an ability is open where its value is above 0.
constexpr float kAbilityValues[3][kMaxCommandRank + 1] = {
    {0, 0, 0, 0, 128, 1500},
    {0, 0, 0, 150, 300, 600},
    {0, 0, 0, 0, 10, 25},
};
// Indexed directly by the ability, 0 included, while kAbilityValues starts with ability 1.
constexpr uint32_t kAbilityCooldowns[Avatar::kCommandAbilityCount] = {300000, 300000, 600000, 5000};
constexpr uint32_t kAbilityLongInterval = 1200000;

float AbilityValue(int32_t ability, uint32_t commandRank)
{
    // The ability must be 1 to 3, as it is not checked here; a rank beyond the table gives 0.
    // Ability 2 at rank 4 reads row 1, column 4, which is 300.
    return commandRank <= kMaxCommandRank ? kAbilityValues[ability - 1][commandRank] : 0.0f;
}

bool IsAbility(int32_t ability)
{
    return ability >= 0 && ability < Avatar::kCommandAbilityCount;
}

float Progress(uint32_t experience, uint32_t low, uint32_t high)
{
    // Catches a rank with no higher threshold after it, where the unsigned difference would be 0
    // or wrap round. The experience must not lie below low. With 1500 between 1000 and 3000 the
    // result is 500 / 2000 = 0.25.
    if (low >= high)
        return 0.0f;
    return static_cast<float>(experience - low) / static_cast<float>(high - low);
}

} // namespace

// Experience and ranks.

void Avatar::SetBattleExperience(uint32_t experience)
{
    // Ranks are not stored but worked out from the experience, so this method is where a change of
    // battle rank is noticed. The events go out in order: experience, rank, implant slots.
    if (experience == mBattleExperience)
        return;
    const uint32_t previous = mBattleExperience;
    const uint32_t previousRank = GetBattleRankFromExperience(previous);
    mBattleExperience = experience;
    // The experience and rank events carry the old value, since the new one can already be read
    // from the avatar. The slot count event below carries the new count.
    RaiseEvent(UnsignedValueEvent(this, kEventBattleExperienceChanged, previous));
    const uint32_t rank = GetBattleRankFromExperience(experience);
    if (rank == previousRank)
        return;
    RaiseEvent(IntValueEvent(this, kEventBattleRankChanged, static_cast<int32_t>(previousRank)));
    const int32_t slots = ::GetImplantSlotCount(static_cast<int32_t>(rank));
    // A count outside 0 to kMaxImplantSlots is ignored and the old one stays. The range is tested
    // before the cast, which would turn a negative count into a huge one. The count follows the
    // rank down as well as up.
    if (slots >= 0 && slots <= kMaxImplantSlots && static_cast<uint32_t>(slots) != mImplantSlotCount) {
        mImplantSlotCount = static_cast<uint32_t>(slots);
        RaiseEvent(IntValueEvent(this, kEventImplantSlotCountChanged, slots));
    }
}

void Avatar::SetCommandExperience(uint32_t experience)
{
    if (experience == mCommandExperience)
        return;
    const uint32_t previous = mCommandExperience;
    const uint32_t previousRank = GetCommandRankFromExperience(previous);
    mCommandExperience = experience;
    RaiseEvent(UnsignedValueEvent(this, kEventCommandExperienceChanged, previous));
    // The command rank has no implant slots tied to it, so the rank event is the last step.
    if (GetCommandRankFromExperience(experience) != previousRank)
        RaiseEvent(IntValueEvent(this, kEventCommandRankChanged, static_cast<int32_t>(previousRank)));
}

void Avatar::AddBattleExperience(uint32_t points)
{
    // Goes through the setter so that rank, implant slots and events follow. Adding 0 raises
    // nothing.
    SetBattleExperience(mBattleExperience + points);
}

void Avatar::AddCommandExperience(uint32_t points)
{
    SetCommandExperience(mCommandExperience + points);
}

void Avatar::SetBattleRank(uint32_t rank)
{
    // Setting a rank puts the experience at the start of that rank. When the avatar already holds
    // it, nothing is touched, so progress made within the rank is not lost.
    if (GetBattleRank() != rank)
        SetBattleExperience(GetBattleRankThreshold(rank));
}

void Avatar::SetCommandRank(uint32_t rank)
{
    if (GetCommandRank() != rank)
        SetCommandExperience(GetCommandRankThreshold(rank));
}

uint32_t Avatar::GetBattleRank() const
{
    return GetBattleRankFromExperience(mBattleExperience);
}

uint32_t Avatar::GetCommandRank() const
{
    return GetCommandRankFromExperience(mCommandExperience);
}

float Avatar::GetBattleRankProgress() const
{
    const uint32_t rank = GetBattleRank();
    // The share is measured between the thresholds of this rank and the next, so it starts again
    // at 0 with each new rank.
    return Progress(mBattleExperience, GetBattleRankThreshold(rank), GetBattleRankThreshold(rank + 1));
}

float Avatar::GetCommandRankProgress() const
{
    const uint32_t rank = GetCommandRank();
    return Progress(mCommandExperience, GetCommandRankThreshold(rank), GetCommandRankThreshold(rank + 1));
}

// Certifications.

bool Avatar::HasCertification(InternedName name) const
{
    // In training every certification counts as held, even without a certification set. Otherwise
    // the name may match a certification directly or a category in which one is held.
    if (IsTraining())
        return true;
    if (mCertifications == nullptr)
        return false;
    return mCertifications->Contains(name) || mCertifications->HasCertificationInCategory(name);
}

bool Avatar::HasCertificationForObject(const GameObject* object) const
{
    if (IsTraining())
        return true;
    // Outside training, an object that names no certification gives false, the same as one whose
    // certification is missing.
    if (object == nullptr || object->mProperties->certification == NullName())
        return false;
    return HasCertification(object->mProperties->certification);
}

bool Avatar::AddCertification(InternedName name)
{
    // The Contains test keeps a certification that is already held from being announced again;
    // false therefore means that nothing changed, not only that adding failed.
    if (mCertifications == nullptr || mCertifications->Contains(name) || !mCertifications->Add(name))
        return false;
    RaiseEvent(CertificationEvent(this, kEventCertificationChanged, true, name));
    return true;
}

bool Avatar::RemoveCertification(InternedName name)
{
    // The mirror of AddCertification: removing one that is not held returns false without an
    // event.
    if (mCertifications == nullptr || !mCertifications->Contains(name) || !mCertifications->Remove(name))
        return false;
    RaiseEvent(CertificationEvent(this, kEventCertificationChanged, false, name));
    return true;
}

void Avatar::SetCertificationPoints(int32_t points)
{
    const int32_t previous = mCertificationPoints;
    // Negative points become 0. The event is raised even when the value stays the same, and it
    // carries the previous points.
    mCertificationPoints = std::max(points, 0);
    RaiseEvent(IntValueEvent(this, kEventCertificationPointsSet, previous));
}

bool Avatar::StartNeutralizeTimer(InternedName certification, uint32_t seconds)
{
    // A running neutralisation is neither extended nor replaced; the caller learns of it through
    // false.
    if (IsNeutralizing())
        return false;
    mNeutralizeName = certification;
    mNeutralizeDuration = seconds;
    mNeutralizeStart = SecondsNow();
    RaiseEvent(kEventNeutralizeTimerStarted);
    return true;
}

uint32_t Avatar::GetNeutralizeRemaining() const
{
    const uint32_t elapsed = SecondsNow() - mNeutralizeStart;
    // Comparing before subtracting keeps the unsigned result from wrapping once the time is over.
    // Of 60 seconds, 45 elapsed leave 15, and 60 or more leave 0.
    return elapsed < mNeutralizeDuration ? mNeutralizeDuration - elapsed : 0;
}

// Implants.

bool Avatar::SetImplantSlotCount(uint32_t count)
{
    if (count > static_cast<uint32_t>(kMaxImplantSlots))
        return false;
    // An unchanged count is a success without an event; only a count that is too large gives
    // false.
    if (count == mImplantSlotCount)
        return true;
    mImplantSlotCount = count;
    RaiseEvent(IntValueEvent(this, kEventImplantSlotCountChanged, static_cast<int32_t>(count)));
    return true;
}

// Tells whether a slot could be activated and changes nothing. The message may be null, and it is
// not written for a locked slot or a missing implant set, so callers must not rely on a text with
// each refusal.
bool Avatar::CanActivateImplant(int32_t slot, std::string* message) const
{
    if (!IsUnlockedSlot(slot) || mImplants == nullptr)
        return false;
    // Probation is tested before the implant itself, so its message takes precedence over others.
    if ((mAvatarFlags & kAvatarImplantProbation) != 0) {
        if (message != nullptr)
            *message = "@ImplantOnProbation";
        return false;
    }
    if (!mImplants->CanActivate(slot, message))
        return false;
    if (GetArmorType() == kArmorHeavy) {
        if (mImplants->IsHeavyArmorOK(slot))
            return true;
        if (message != nullptr)
            *message = "@ImplantIncompatibleHeavy";
        return false;
    }
    if (mParent != nullptr && mParent->IsKindOf(kGameObjectTypeVehicle)) {
        if (mImplants->IsVehicleOK(slot))
            return true;
        if (message != nullptr)
            *message = "@ImplantIncompatibleVehicle";
        return false;
    }
    return true;
}

bool Avatar::SetImplant(int32_t slot, int32_t implantType)
{
    if (!IsUnlockedSlot(slot) || mImplants == nullptr || !mImplants->SetImplant(slot, implantType))
        return false;
    RaiseEvent(ImplantEvent(this, kEventImplantChanged, slot, implantType, false));
    return true;
}

bool Avatar::RemoveImplant(int32_t slot)
{
    if (mImplants == nullptr)
        return false;
    // An active implant is switched off while the slot still holds it, because SetImplantActive
    // reads the type for its event; after ClearImplant that type would be gone.
    if (mImplants->IsSlotActive(slot))
        SetImplantActive(slot, false);
    if (!mImplants->ClearImplant(slot))
        return false;
    RaiseEvent(ImplantEvent(this, kEventImplantChanged, slot, kNoImplant, false));
    return true;
}

bool Avatar::SetImplantEnabled(int32_t slot, bool enabled)
{
    if (!IsUnlockedSlot(slot) || mImplants == nullptr)
        return false;
    if (mHealth <= 0.0f || !enabled) {
        // A dead avatar's implants can't be enabled; disabling deactivates first.
        if (enabled)
            return false;
        // Deactivating first means listeners get the active event before the enabled event, and no
        // implant is left active in a disabled slot.
        if (mImplants->IsSlotActive(slot))
            SetImplantActive(slot, false);
    }
    if (!mImplants->SetSlotEnabled(slot, enabled))
        return false;
    // Type and state are read back from the slot, so the event reports what is stored and not what
    // was asked for.
    RaiseEvent(ImplantEvent(this, kEventImplantEnabledChanged, slot, mImplants->GetImplantType(slot),
                            mImplants->IsSlotEnabled(slot)));
    return true;
}

bool Avatar::SetImplantActive(int32_t slot, bool active)
{
    // Probation blocks switching off as well as switching on.
    if (!IsUnlockedSlot(slot) || mImplants == nullptr || (mAvatarFlags & kAvatarImplantProbation) != 0)
        return false;
    // The limits of armour and vehicle apply only to switching on, so an implant can still be
    // switched off after the avatar has changed armour or entered a vehicle.
    if (active) {
        if (GetArmorType() == kArmorHeavy && !mImplants->IsHeavyArmorOK(slot))
            return false;
        if (mParent != nullptr && mParent->IsKindOf(kGameObjectTypeVehicle) && !mImplants->IsVehicleOK(slot))
            return false;
    }
    if (!mImplants->SetSlotActive(slot, active))
        return false;
    const int32_t implantType = mImplants->GetImplantType(slot);
    // The personal shield and cloaking exclude each other, for the avatar and for the object that
    // carries it. Cloaking ends only after the slot has really become active, and before the
    // event, so listeners never see both at once through this path.
    if (active && implantType == kPersonalShieldImplant) {
        if (IsCloaking())
            StopCloaking();
        if (mParent != nullptr && mParent->IsCloaking())
            mParent->StopCloaking();
    }
    RaiseEvent(
        ImplantEvent(this, kEventImplantActiveChanged, slot, implantType, mImplants->IsSlotActive(slot)));
    return true;
}

void Avatar::SetImplantProbation(bool probation)
{
    if (probation == ((mAvatarFlags & kAvatarImplantProbation) != 0))
        return;
    // Only the flag changes here; CanActivateImplant and SetImplantActive read it and refuse while
    // it is set.
    if (probation)
        mAvatarFlags |= kAvatarImplantProbation;
    else
        mAvatarFlags &= ~kAvatarImplantProbation;
    RaiseEvent(BoolValueEvent(this, kEventImplantProbationChanged, probation));
}

bool Avatar::FindEnabledImplant(int32_t implantType, int32_t& slot) const
{
    if (mImplants == nullptr)
        return false;
    // The loop ends at the first locked slot, so unlocked slots must be contiguous from 0.
    for (int32_t i = 0; IsUnlockedSlot(i); ++i) {
        if (mImplants->GetImplantType(i) != implantType)
            continue;
        // The first slot with the type decides: if it is disabled the search ends, and a later
        // slot with the same type is not looked at. The output slot is written only on success.
        if (!mImplants->IsSlotEnabled(i))
            return false;
        slot = i;
        return true;
    }
    return false;
}

bool Avatar::FindActiveImplant(int32_t implantType, int32_t& slot) const
{
    if (mImplants == nullptr)
        return false;
    for (int32_t i = 0; IsUnlockedSlot(i); ++i) {
        if (mImplants->GetImplantType(i) != implantType)
            continue;
        // An active implant counts only while its slot is enabled too. GetRunSpeed,
        // GetRunMeshSpeed and ToggleCloaking depend on this test.
        if (!mImplants->IsSlotEnabled(i) || !mImplants->IsSlotActive(i))
            return false;
        slot = i;
        return true;
    }
    return false;
}

// Grief and the equipment lock.

void Avatar::SetGriefPoints(float points)
{
    // The old points are needed twice: for their level, which decides whether the lock is touched
    // at all, and for the rise. The change that first reaches the lock level therefore locks
    // nothing.
    const float previous = mGriefPoints;
    mGriefPoints = points < 0.0f ? 0.0f : points;
    RaiseEvent(FloatValueEvent(this, kEventGriefPointsChanged, previous));
    // Grief locks equipment only once the character already stood at the lock level: each further point
    // adds a minute, and falling below the level ends the lock.
    if (::GetGriefLevel(previous) < kGriefLockLevel)
        return;
    if (::GetGriefLevel(mGriefPoints) >= kGriefLockLevel) {
        const float rise = mGriefPoints - previous;
        // The new time is added to what is left, since SetEquipmentLockTime replaces the time and
        // restarts its clock. A drop that stays at the lock level leaves the running lock alone.
        if (rise > 0.0f)
            SetEquipmentLockTime(GetEquipmentLockRemaining() + rise * kGriefLockSecondsPerPoint);
    } else if (GetEquipmentLockRemaining() > 0.0f) {
        SetEquipmentLockTime(0.0f);
    }
}

int32_t Avatar::GetGriefLevel(float points)
{
    // The leading colons pick the free function; without them this method would call itself
    // without end.
    return ::GetGriefLevel(points);
}

void Avatar::SetEquipmentLockTime(float seconds)
{
    // The event carries the time as it was last set, not what was left of it.
    const float previous = mEquipmentLockTime;
    const GameProperties* game = mManager != nullptr ? mManager->GetGameProperties() : nullptr;
    const float limit =
        game != nullptr ? static_cast<float>(game->grief_lock_max_seconds) : kDefaultGriefLockMaxSeconds;
    // Written so that a NaN ends up as 0.
    mEquipmentLockTime = seconds > 0.0f ? std::min(seconds, limit) : 0.0f;
    // The start moves together with the time, since the remaining time is the difference of both.
    // Setting one alone would lengthen or shorten the lock.
    mEquipmentLockStart = SecondsNow();
    RaiseEvent(FloatValueEvent(this, kEventEquipmentLockTimeSet, previous));
}

float Avatar::GetEquipmentLockRemaining() const
{
    // A lock of 120 seconds asked about 50 seconds later gives 70. Once it has run out the
    // difference turns negative and is reported as 0.
    const float remaining = mEquipmentLockTime - static_cast<float>(SecondsNow() - mEquipmentLockStart);
    return remaining > 0.0f ? remaining : 0.0f;
}

// Item timers.

void Avatar::SetItemTimer(InternedName name, uint32_t expiry)
{
    // Each name has at most one entry, so the first match is the only one. An unchanged expiry
    // raises no event.
    for (size_t index = 0; index < mItemTimers.size(); ++index) {
        if (!(mItemTimers[index].name == name))
            continue;
        if (mItemTimers[index].expiry == expiry)
            return;
        mItemTimers[index].expiry = expiry;
        // The event carries the position in the list, which a listener can hand to GetItemTimerAt
        // to read name and expiry.
        RaiseEvent(IntValueEvent(this, kEventItemTimerSet, static_cast<int32_t>(index)));
        return;
    }
    mItemTimers.push_back({name, expiry});
    RaiseEvent(IntValueEvent(this, kEventItemTimerSet, static_cast<int32_t>(mItemTimers.size() - 1)));
}

uint32_t Avatar::GetItemTimer(InternedName name) const
{
    for (const ItemTimer& timer : mItemTimers) {
        if (timer.name == name)
            return timer.expiry;
    }
    // An unknown name gives 0, which can't be told from a timer whose expiry was set to 0.
    return 0;
}

bool Avatar::GetItemTimerAt(uint32_t index, InternedName& name, uint32_t& expiry) const
{
    // On false the name and expiry of the caller are left untouched.
    if (index >= mItemTimers.size())
        return false;
    name = mItemTimers[index].name;
    expiry = mItemTimers[index].expiry;
    return true;
}

// First-time events.

void Avatar::AddXpEvent(InternedName name, GameObject* object)
{
    // The insertion does two things at once: it records the name and tells whether it was new, so
    // the event goes out once for each name.
    if (name == NullName() || !mFirstTimeEvents.insert(name).second)
        return;
    RaiseEvent(FirstTimeEventsEvent(this, kEventFirstTimeEvent, {name}, object));
}

void Avatar::MarkXpEventSeen(InternedName name)
{
    // Records the name silently, so a later AddXpEvent with it raises nothing.
    if (!(name == NullName()))
        mFirstTimeEvents.insert(name);
}

bool Avatar::IsXpEventNew(InternedName name) const
{
    // The null name always counts as new here as far as the two methods above go, because neither
    // stores it.
    return mFirstTimeEvents.count(name) == 0;
}

void Avatar::NotifyExperienceEvent(GameObject* object, InternedName name)
{
    // A given name takes precedence; the object's own event name is only the fallback. Nothing is
    // recorded in mFirstTimeEvents, so the same event can be announced repeatedly.
    if (name == NullName() && object != nullptr)
        name = object->mProperties->xp_event;
    if (name == NullName())
        return;
    RaiseEvent(SubjectEvent(this, kEventExperienceEventAnnounced, object, name));
}

void Avatar::NotifyObjectNotice(GameObject* object)
{
    RaiseEvent(SubjectEvent(this, kEventObjectNotice, object, NullName()));
}

// Command abilities and their timers.

bool Avatar::IsCommandAbilityAvailable(int32_t ability, uint32_t commandRank)
{
    // Ability 0 has no row in the value table and opens at rank 2. By the table, ability 2 opens
    // at rank 3, and abilities 1 and 3 at rank 4.
    if (ability == 0)
        return commandRank >= 2;
    // Keeps other numbers away from AbilityValue, which would index outside the table.
    if (ability < 1 || ability > 3)
        return false;
    return AbilityValue(ability, commandRank) > 0.0f;
}

float Avatar::GetAbility1Value(uint32_t commandRank)
{
    return AbilityValue(1, commandRank);
}

float Avatar::GetAbility2Value(uint32_t commandRank)
{
    return AbilityValue(2, commandRank);
}

float Avatar::GetAbility3Value(uint32_t commandRank)
{
    return AbilityValue(3, commandRank);
}

uint32_t Avatar::GetAbilityCooldown(int32_t ability)
{
    // An ability outside the table gives 0, which StartAbilityTimer would treat as a timer that is
    // over at once.
    return IsAbility(ability) ? kAbilityCooldowns[ability] : 0;
}

uint32_t Avatar::GetAbilityLongInterval(int32_t ability)
{
    return IsAbility(ability) ? kAbilityLongInterval : 0;
}

void Avatar::Start(CountdownTimer& timer, uint32_t milliseconds)
{
    // A duration of 0 ends the timer directly and leaves the old expiry in place, which TimeLeft
    // ignores once the flag is set.
    if (milliseconds == 0) {
        timer.expired = true;
        return;
    }
    // The sum may wrap with the clock: started at 4294967040 for 1000 milliseconds, the expiry
    // becomes 744, and at a clock of 244 TimeLeft still finds 500. Durations must stay below 2^31
    // milliseconds, about 24.8 days, or they read as already past.
    timer.expiry = MillisecondsNow() + milliseconds;
    timer.expired = false;
}

uint32_t Avatar::TimeLeft(CountdownTimer& timer)
{
    if (timer.expired)
        return 0;
    // The clock wraps; the expiry is compared as a signed distance from now.
    const int32_t left = static_cast<int32_t>(timer.expiry - MillisecondsNow());
    // The end is remembered in the flag. Without it, the signed distance would turn positive again
    // after about 24.8 days and the finished timer would seem to run. This is why asking for the
    // time left changes the timer.
    if (left < 0)
        timer.expired = true;
    return left > 0 ? static_cast<uint32_t>(left) : 0;
}

void Avatar::StartAbilityTimer(int32_t ability, uint32_t milliseconds)
{
    if (IsAbility(ability))
        Start(mAbilityTimers[static_cast<size_t>(ability)], milliseconds);
}

void Avatar::ExpireAbilityTimer(int32_t ability)
{
    // Setting the flag is enough, since TimeLeft looks at it before the expiry.
    if (IsAbility(ability))
        mAbilityTimers[static_cast<size_t>(ability)].expired = true;
}

uint32_t Avatar::GetAbilityTimeLeft(int32_t ability)
{
    return IsAbility(ability) ? TimeLeft(mAbilityTimers[static_cast<size_t>(ability)]) : 0;
}

bool Avatar::IsAbilityTimerExpired(int32_t ability)
{
    // An unknown ability has 0 time left and so counts as expired; callers must check the number
    // themselves if that matters.
    return GetAbilityTimeLeft(ability) == 0;
}

void Avatar::StartExtraTimer(uint32_t milliseconds)
{
    // Shares Start and TimeLeft with the ability timers, so a duration of 0 and a wrapping clock
    // are handled alike.
    Start(mExtraTimer, milliseconds);
}

void Avatar::ExpireExtraTimer()
{
    mExtraTimer.expired = true;
}

uint32_t Avatar::GetExtraTimeLeft()
{
    return TimeLeft(mExtraTimer);
}

// Values the server sets.

namespace {

// Stores the value before it returns true, so the setters raise their event only for a real change
// and listeners already read the new value. Member and argument must have exactly the same type,
// or the template can't be deduced.
template <class T> bool Change(T& member, T value)
{
    if (member == value)
        return false;
    member = value;
    return true;
}

} // namespace

void Avatar::SetSquadId(int32_t id)
{
    if (Change(mSquadId, id))
        RaiseEvent(kEventSquadIdChanged);
}

void Avatar::SetDisconnected(bool disconnected)
{
    if (disconnected == IsDisconnected())
        return;
    // This flag is kept in mFlags with those of the base object, not in mAvatarFlags.
    if (disconnected)
        mFlags |= kFlagDisconnected;
    else
        mFlags &= ~kFlagDisconnected;
    RaiseEvent(kEventDisconnectedChanged);
}

void Avatar::SetServerValue(int32_t value)
{
    if (Change(mServerValue, value))
        RaiseEvent(kEventServerValueChanged);
}

void Avatar::SetOutfitId(int32_t id)
{
    if (Change(mOutfitId, id))
        RaiseEvent(kEventOutfitIdChanged);
}

void Avatar::SetOutfitName(std::u16string_view name)
{
    if (name == mOutfitName)
        return;
    mOutfitName.assign(name);
    RaiseEvent(kEventOutfitNameChanged);
}

void Avatar::SetOutfitPoints(int32_t points)
{
    if (Change(mOutfitPoints, points))
        RaiseEvent(kEventOutfitPointsChanged);
}

void Avatar::AddOutfitPoints(int32_t points)
{
    // The sum is formed with unsigned numbers because signed overflow is undefined in C++; past
    // the largest value it wraps round instead.
    if (points != 0)
        SetOutfitPoints(
            static_cast<int32_t>(static_cast<uint32_t>(mOutfitPoints) + static_cast<uint32_t>(points)));
}

void Avatar::SetOutfitTitle(int32_t title)
{
    if (Change(mOutfitTitle, title))
        RaiseEvent(kEventOutfitTitleChanged);
}

void Avatar::SetOutfitDecal(int32_t decal)
{
    if (Change(mOutfitDecal, decal))
        RaiseEvent(kEventOutfitDecalChanged);
}

void Avatar::SetSquadSearchActive(int32_t active)
{
    // The number is compared but the event carries only whether it is 0, so a change from 1 to 2
    // raises a second event with true.
    if (Change(mSquadSearchActive, active))
        RaiseEvent(BoolValueEvent(this, kEventSquadSearchChanged, active != 0));
}

void Avatar::SetReleased(bool released)
{
    if (released == ((mAvatarFlags & kAvatarReleased) != 0))
        return;
    // Only the release itself is announced; taking it back clears the flag silently.
    // GetInteraction reads this flag for a dead avatar.
    if (!released) {
        mAvatarFlags &= ~kAvatarReleased;
        return;
    }
    mAvatarFlags |= kAvatarReleased;
    RaiseEvent(kEventReleased);
}

void Avatar::SetServerBytes(const uint8_t bytes[4])
{
    // The 4 in the parameter is not enforced by C++, so the caller must supply at least four
    // readable bytes.
    std::copy(bytes, bytes + 4, mServerBytes.begin());
    // The first byte is the lowest: 1, 2, 0, 0 gives 1 + 2 * 256 = 513. Each byte is widened to
    // unsigned first, as shifting a plain int by 24 could reach its sign bit. The event is raised
    // on each call, changed or not.
    const uint32_t value = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    RaiseEvent(IntValueEvent(this, kEventServerBytesSet, static_cast<int32_t>(value)));
}
