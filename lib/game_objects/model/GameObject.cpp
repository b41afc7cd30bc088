// The game object's setters, events, queued commands, companions and searches.
#include "game_objects/model/GameObject.h"

#include "game_engine/core/Matrix.h"
#include "game_objects/definitions/GameObjectProperties.h"
#include "game_objects/model/GOS_IsCloaking.h"
#include "game_objects/model/GOS_IsHacked.h"
#include "game_objects/model/GameObjectEvent.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/GameObjectState.h"
#include "utils/AsciiCase.h"
#include "utils/LogSink.h"
#include "utils/Timer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <string_view>

namespace {

// The comparison is exact, with no tolerance, so the smallest difference counts as a change for
// the position and velocity setters.
bool SameVector(const Vector3d& a, const Vector3d& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// The offset turned by the orientation, row vectors: x times row 0, plus y times row 1, plus z times row 2.
Vector3d Rotate(const Vector3d& v, const EulerAngles16& orientation)
{
    Matrix m;
    MatrixFromAngles16(m, orientation);
    return {v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0],
            v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1],
            v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2]};
}

// The table is indexed by empire number, so its order has to follow the constants from kEmpireTR
// to kEmpireVS.
const char* const kEmpireTags[] = {"TR", "NC", "VS"};

} // namespace

// The properties are read here and again by many getters without a null check, so they must be
// non-null and outlive the object. The destructor does not delete them.
GameObject::GameObject(GameObjectProperties* properties, uint16_t guid)
    : mProperties(properties), mGuid(guid), mHealth(properties->maxhealth), mMaxHealth(properties->maxhealth)
{
}

GameObject::~GameObject()
{
    // The states go first: their destructors withdraw observations this object made for them.
    mStates.Clear();
}

void GameObject::NotifyObjectChanged(const GameObjectEvent& event)
{
    GameObject* object = event.object;
    if (object == nullptr)
        return;
    // A destroyed object still exists, so only the interaction with it ends. Links and related
    // states are kept until it is deleted.
    if (event.id == kEventObjectDestroyed) {
        if (object == mInteractionObject)
            SetInteractionObject(nullptr, false);
        return;
    }
    if (event.id != kEventObjectDeleted)
        return;
    // The link and interaction checks are separate rather than alternatives, because one deleted
    // object may fill several of these roles and no pointer to it may stay behind.
    if (object == mLinkedObjectA) {
        StopObserving(object, kEventObjectDeleted);
        mLinkedObjectA = nullptr;
    }
    if (object == mLinkedObjectB) {
        StopObserving(object, kEventObjectDeleted);
        mLinkedObjectB = nullptr;
    }
    if (object == mInteractionObject)
        SetInteractionObject(nullptr, false);
    // States that refer to the deleted object are removed with it, as they would otherwise keep a
    // pointer to freed memory.
    mStates.RemoveStatesRelatedTo(object);
}

bool GameObject::Initialize()
{
    return true;
}

bool GameObject::IsKindOf(GameObjectTypeId type) const
{
    return type == kGameObjectTypeGeneric;
}

InternedName GameObject::MapChildClassName(InternedName name) const
{
    return name;
}

void GameObject::Update()
{
}

void GameObject::CreateDefaultChildren()
{
}

int32_t GameObject::GetQuantity() const
{
    return 1;
}

void GameObject::SetQuantity(int32_t)
{
}

void GameObject::SetPosition(const Vector3d& position)
{
    // The previous position is updated even when the object has not moved, so a second call with
    // the same position leaves both equal and the difference between them 0.
    mPreviousPosition = mPosition;
    if (SameVector(position, mPosition))
        return;
    mPosition = position;
    // A move is passed straight to the client listener and not through RaiseEvent, so the
    // manager's observers do not hear of it.
    if (mClientListener != nullptr)
        mClientListener->OnPositionChanged();
}

void GameObject::SetOrientation(const EulerAngles16& orientation)
{
    if (orientation.x == mOrientation.x && orientation.y == mOrientation.y && orientation.z == mOrientation.z)
        return;
    mOrientation = orientation;
    if (mClientListener != nullptr)
        mClientListener->OnOrientationChanged();
}

void GameObject::SetEmpire(int32_t empire)
{
    if (empire == mEmpire)
        return;
    // Both empires are stored before the event, so an observer can read the old one and the new
    // one from the object.
    mPreviousEmpire = mEmpire;
    mEmpire = empire;
    RaiseEvent(kEventEmpireChanged);
}

void GameObject::SetHealth(float health)
{
    // Setting a dead object to 0 again ends here. A negative value passes this test, is held at 0
    // below and raises the health event once more, but not the destroyed event.
    if (health == mHealth)
        return;
    const float oldHealth = mHealth;
    // Only the lower end is limited here; a value above the maximum health is stored as given.
    mHealth = health < 0.0f ? 0.0f : health;
    mHealthTime = Timer::Instance()->GetMilliseconds();
    if (mHealth != 0.0f) {
        // The destroyed flag is cleared before the event so that observers see a living object.
        // Clearing the announced flag as well lets a later death be announced again.
        mFlags &= ~kFlagDestroyed;
        RaiseEvent(FloatValueEvent(this, kEventHealthChanged, oldHealth));
        mFlags &= ~kFlagDeathAnnounced;
        AddCloakingDamage(oldHealth, health);
        return;
    }
    // The flag is set before the events, so observers of the health change already find the object
    // destroyed.
    mFlags |= kFlagDestroyed;
    RaiseEvent(FloatValueEvent(this, kEventHealthChanged, oldHealth));
    // One death is announced once. The object's own OnDestroyed hook runs before observers are
    // told, and the announced flag stays set until the health rises above 0.
    if ((mFlags & kFlagDeathAnnounced) == 0) {
        LogWrite(LOG_DEBUG, "GameObject", "SetHealth", "Object %d was destroyed", mGuid);
        OnDestroyed();
        RaiseEvent(kEventObjectDestroyed);
        mFlags |= kFlagDeathAnnounced;
    }
    // The requested health is passed rather than the stored one, so overkill counts in full: a
    // drop from 10 to -40 adds 50 points of delay, not 10.
    AddCloakingDamage(oldHealth, health);
}

void GameObject::AddCloakingDamage(float oldHealth, float newHealth)
{
    // Healing adds no delay. The negated form also stops here when either value is not a number,
    // which could not be converted below.
    if (!(oldHealth > newHealth))
        return;
    GOS_IsCloaking* cloak = GOS_IsCloaking::From(mStates.GetState(kStateCloaking));
    if (cloak == nullptr)
        return;
    // The damage in whole points (halves to even), held within the delay's range.
    const double damage = std::nearbyint(static_cast<double>(oldHealth) - static_cast<double>(newHealth));
    // A drop from 80 to 77.5 is 2.5 and counts as 2; a drop of 3.5 counts as 4. The limit is
    // tested in double, which holds 2147483647 exactly, before a conversion that would otherwise
    // be out of range.
    const int32_t points = damage >= 2147483647.0 ? 2147483647 : static_cast<int32_t>(damage);
    cloak->AddDamageDelay(points);
}

bool GameObject::IsDoor() const
{
    return false;
}

bool GameObject::IsAlive() const
{
    return true;
}

// Setting the flag cancels a running countdown, and clearing it starts one, after which
// UpdateTimedFlag sets the flag again. The hooks run only on a real change, but the countdown is
// reset on every call, so clearing twice restarts the delay.
void GameObject::SetTimedFlag(bool set)
{
    const bool wasSet = (mFlags & kFlagTimed) != 0;
    if (set) {
        mFlags |= kFlagTimed;
        mTimedFlagCountdown = 0.0f;
        if (!wasSet)
            OnTimedFlagSet();
        return;
    }
    mFlags &= ~kFlagTimed;
    mTimedFlagCountdown = kTimedFlagDelay;
    mTimedFlagTime = 0.0f;
    if (wasSet)
        OnTimedFlagCleared();
}

void GameObject::UpdateTimedFlag(float seconds)
{
    // While the countdown runs, no flag time is added. The update in which it ends sets the flag
    // and returns, so counting starts from 0 with the following update.
    if (mTimedFlagCountdown > 0.0f) {
        mTimedFlagCountdown -= seconds;
        if (mTimedFlagCountdown <= 0.0f)
            SetTimedFlag(true);
        return;
    }
    mTimedFlagTime += seconds;
}

bool GameObject::IsTimedFlagSet() const
{
    return (mFlags & kFlagTimed) != 0;
}

float GameObject::GetTimedFlagTime() const
{
    return mTimedFlagTime;
}

void GameObject::SetTimedFlagTime(float seconds)
{
    if (IsTimedFlagSet())
        mTimedFlagTime = seconds;
}

void GameObject::OnTimedFlagSet()
{
}

void GameObject::OnTimedFlagCleared()
{
}

bool GameObject::CanAnchor() const
{
    // Either flag blocks anchoring, so an object whose timed flag is set cannot be anchored
    // through TryAnchor even when it is not anchored.
    return (mFlags & (kFlagAnchored | kFlagTimed)) == 0;
}

void GameObject::TryAnchor()
{
    if (CanAnchor())
        Anchor();
}

void GameObject::Anchor()
{
    mFlags |= kFlagAnchored;
    // Anchoring sets the timed flag at once and thereby drops a countdown that was still running.
    SetTimedFlag(true);
}

void GameObject::Unanchor()
{
    // The timed flag stays set here, so CanAnchor remains false until SetTimedFlag(false) clears
    // it.
    mFlags &= ~kFlagAnchored;
}

InventoryGrid* GameObject::GetInventoryGrid() const
{
    return nullptr;
}

void GameObject::SetLinkedObject(GameObject*)
{
}

GameObject* GameObject::GetLinkedObject() const
{
    return nullptr;
}

void GameObject::ProcessEvent(int32_t type, int32_t, int32_t)
{
    // Type 0 kills the object through SetHealth, so the usual death events follow. Other types do
    // nothing at this level.
    if (type == 0)
        SetHealth(0.0f);
}

int32_t GameObject::GetSlotIndexByName(InternedName) const
{
    return 0;
}

int32_t GameObject::GetNumChildSlots() const
{
    return static_cast<int32_t>(mChildren.size());
}

bool GameObject::IsValidSlotIndex(uint32_t slot) const
{
    // The index is unsigned, so a negative value converted to it becomes very large and fails the
    // test. With no slots, no index is valid.
    return slot < static_cast<uint32_t>(GetNumChildSlots());
}

bool GameObject::IsInValidSlot(const GameObject* child) const
{
    return child->mSlotIndex < static_cast<uint32_t>(GetNumChildSlots());
}

float GameObject::GetMovementAcceleration() const
{
    return mProperties->movement_acceleration;
}

bool GameObject::CanCloak() const
{
    return (mProperties->flags & GameObjectProperties::kFlagCloakIsActive) != 0;
}

uint32_t GameObject::GetCloakAtMaxSpeed() const
{
    return mProperties->cloak_at_max_speed;
}

uint32_t GameObject::GetCloakAtZeroSpeed() const
{
    return mProperties->cloak_at_zero_speed;
}

void GameObject::SetTriggerPulled(bool)
{
}

void GameObject::SetAimAngles(const EulerAngles16& angles)
{
    mAimAngles = angles;
}

const EulerAngles16* GameObject::GetAimAngles() const
{
    return &mAimAngles;
}

void GameObject::SetAimOrigin(const Vector3d& origin)
{
    mAimOrigin = origin;
}

const Vector3d* GameObject::GetAimOrigin() const
{
    return &mAimOrigin;
}

void GameObject::GetSphereCenter(Vector3d& center) const
{
    const Vector3d& offset = mProperties->sphere_offset;
    // With x and y both 0 the offset is added as it stands, whatever the z angle, and no matrix is
    // built.
    if (mOrientation.x == 0 && mOrientation.y == 0)
        center = mPosition + offset;
    else
        center = mPosition + Rotate(offset, mOrientation);
}

int32_t GameObject::HasAI() const
{
    return mProperties->has_ai;
}

bool GameObject::IsDestructible() const
{
    return false;
}

bool GameObject::CanRepairArmor(bool) const
{
    return false;
}

bool GameObject::IsDamaged() const
{
    return false;
}

int32_t GameObject::GetRadarStealthLevel() const
{
    return mProperties->radar_stealth_level;
}

int32_t GameObject::GetHackingEmpire() const
{
    // A plain marker state of the hacked id carries no empire.
    const GameObjectState* state = mStates.GetState(kStateHacked);
    if (state == nullptr || std::string_view(state->GetName()) != GOS_IsHacked::kName)
        return kEmpireNone;
    return static_cast<const GOS_IsHacked*>(state)->GetHackingEmpire();
}

int32_t GameObject::GetInteraction(GameObject*)
{
    return 0;
}

void GameObject::SetMembership(bool member, int32_t key)
{
    if (member)
        mMembership.insert(key);
    else
        mMembership.erase(key);
    // The event goes out even when the key was already present or already absent, so a receiver
    // cannot take it as proof of a change.
    RaiseEvent(MembershipEvent(this, kEventMembershipChanged, member, key));
}

GameObject* GameObject::FindNearestWithinA(const std::vector<GameObject*>& list, float& distanceSquared,
                                           float maxDistance) const
{
    GameObject* nearest = FindNearestA(list, distanceSquared);
    // Both sides are squared, which saves a root: a limit of 10 is compared with 100, and an
    // object at exactly 10 still counts. The distance written to the caller stays set even when
    // null is returned.
    return maxDistance * maxDistance < distanceSquared ? nullptr : nearest;
}

GameObject* GameObject::FindNearestWithinB(const std::vector<GameObject*>& list, float& distanceSquared,
                                           float maxDistance) const
{
    GameObject* nearest = FindNearestB(list, distanceSquared);
    return maxDistance * maxDistance < distanceSquared ? nullptr : nearest;
}

GameObject* GameObject::FindNearestA(const std::vector<GameObject*>& list, float& distanceSquared) const
{
    GameObject* nearest = nullptr;
    // An empty list, or one of nulls, leaves this largest value in the caller's variable and
    // returns null.
    distanceSquared = std::numeric_limits<float>::max();
    for (GameObject* object : list) {
        if (object == nullptr)
            continue;
        const float d2 = mPosition.DistanceSquared(object->mPosition);
        // The strict comparison keeps the first of equally near objects. This object is not left
        // out, so if the list contains it, it is found at distance 0.
        if (d2 < distanceSquared) {
            distanceSquared = d2;
            nearest = object;
        }
    }
    return nearest;
}

GameObject* GameObject::FindNearestB(const std::vector<GameObject*>& list, float& distanceSquared) const
{
    // The qualified name picks this class's search, even for a subclass that has its own
    // FindNearestA.
    return GameObject::FindNearestA(list, distanceSquared);
}

void GameObject::OnDestroyed()
{
}

MessageVector GameObject::GetPosition() const
{
    return {mPosition.x, mPosition.y, mPosition.z};
}

MessageAngles GameObject::GetAngles() const
{
    return {mOrientation.x, mOrientation.y, mOrientation.z};
}

MessageVector GameObject::GetVelocity() const
{
    return {mVelocity.x, mVelocity.y, mVelocity.z};
}

uint32_t GameObject::GetStateFlags() const
{
    return 0;
}

const char* GameObject::GetClassName() const
{
    return mProperties->name.Text();
}

float GameObject::GetRadius() const
{
    return mProperties->radius;
}

float GameObject::GetUseRadius() const
{
    return mProperties->useradius;
}

Vector3d GameObject::GetSphereCenter() const
{
    Vector3d center;
    GetSphereCenter(center);
    return center;
}

void GameObject::LocalToWorld(const Vector3d& local, Vector3d& world) const
{
    // Local coordinates start at the sphere's centre, not at the object's position, so a local
    // point of 0, 0, 0 gives the sphere's centre.
    world = GetSphereCenter() + Rotate(local, mOrientation);
}

void GameObject::SetVelocity(const Vector3d& velocity)
{
    // As with the position, the previous value is refreshed even for an unchanged velocity. A real
    // change is raised as an event, which the manager's observers receive too.
    mPreviousVelocity = mVelocity;
    if (SameVector(velocity, mVelocity))
        return;
    mVelocity = velocity;
    RaiseEvent(kEventVelocityChanged);
}

void GameObject::SetScale(const Vector3d& scale)
{
    mScale = scale;
    // There is no test for a change, so the event reports that the scale was set and can repeat
    // the same value.
    RaiseEvent(kEventScaleSet);
}

void GameObject::SetMaxHealth(float maxHealth)
{
    // The current health is left alone, so lowering the maximum can leave it above the new limit.
    mMaxHealth = maxHealth;
    RaiseEvent(kEventMaxHealthSet);
}

void GameObject::SetShieldStrength(float strength)
{
    if (strength == mShieldStrength)
        return;
    const float oldStrength = mShieldStrength;
    // The strength is capped first and then raised to at least 0: with a cap of 100, a request of
    // 150 stores 100 and one of -5 stores 0.
    mShieldStrength = std::max(0.0f, std::min(strength, mProperties->max_shield_strength));
    RaiseEvent(FloatValueEvent(this, kEventShieldStrengthChanged, oldStrength));
}

void GameObject::SetStateReceived(bool received)
{
    if (ChangeFlag(kFlagStateReceived, received))
        RaiseEvent(kEventStateReceivedChanged);
}

bool GameObject::IsVaporized() const
{
    // Both bits have to be set. Restoring health clears the destroyed bit, so the object then no
    // longer counts as vaporized although the other bit remains.
    return (mFlags & (kFlagDestroyed | kFlagVaporized)) == (kFlagDestroyed | kFlagVaporized);
}

void GameObject::SetVaporized(bool vaporized)
{
    if (vaporized == IsVaporized())
        return;
    ChangeFlag(kFlagVaporized, vaporized);
    RaiseEvent(kEventVaporizedChanged);
}

void GameObject::SetJammed(bool jammed)
{
    if (ChangeFlag(kFlagJammed, jammed))
        RaiseEvent(kEventJammedChanged);
}

void GameObject::SetInsideDome(bool inside)
{
    if (ChangeFlag(kFlagInsideDome, inside))
        RaiseEvent(kEventInsideDomeChanged);
}

void GameObject::SetClientActive(bool active)
{
    if (ChangeFlag(kFlagClientActive, active))
        RaiseEvent(BoolValueEvent(this, kEventClientActiveChanged, active));
}

void GameObject::SetAutoRepairInactive(bool inactive)
{
    if (inactive == mAutoRepairInactive)
        return;
    mAutoRepairInactive = inactive;
    RaiseEvent(kEventAutoRepairInactiveChanged);
}

void GameObject::SetAutoRepairDamageState(int32_t state)
{
    if (state == mAutoRepairDamageState)
        return;
    mAutoRepairDamageState = state;
    RaiseEvent(kEventAutoRepairDamageStateChanged);
}

void GameObject::RaiseEvent38(int32_t value)
{
    RaiseEvent(IntValueEvent(this, kEventDeconstructionStarted, value));
}

void GameObject::SetInteractionObject(GameObject* object, bool force)
{
    GameObject* previous = mInteractionObject;
    // The old object's observations are withdrawn before the new ones are made. When the same
    // object is passed again, this order leaves it observed; the reverse would remove what was
    // just added.
    if (previous != nullptr) {
        StopObserving(previous, kEventObjectDeleted);
        StopObserving(previous, kEventObjectDestroyed);
    }
    mInteractionObject = object;
    if (object != nullptr) {
        Observe(object, kEventObjectDeleted);
        Observe(object, kEventObjectDestroyed);
    }
    // The pointer is already replaced when the event goes out. Force raises it even for the same
    // object, with previous and new being equal.
    if (force || object != previous)
        RaiseEvent(InteractionChangeEvent(this, kEventInteractionObjectChanged, previous, object));
}

void GameObject::SetLinkedObjects(GameObject* first, GameObject* second, int32_t value)
{
    // Each stored pointer is paired with its new value, so both links go through the same steps.
    // An unchanged link keeps its registration.
    for (auto [stored, next] : {std::pair{&mLinkedObjectA, first}, std::pair{&mLinkedObjectB, second}}) {
        if (*stored == next)
            continue;
        if (*stored != nullptr)
            StopObserving(*stored, kEventObjectDeleted);
        *stored = next;
        if (next != nullptr)
            Observe(next, kEventObjectDeleted);
    }
    // The value is stored even when both links stay as they were, and no event announces it.
    mLinkValue = value;
}

const char* GameObject::EmpireTag(int32_t empire)
{
    // A number outside the three empires, such as that of no empire, gives null, so callers have
    // to be ready for it.
    return empire >= kEmpireTR && empire <= kEmpireVS ? kEmpireTags[empire] : nullptr;
}

int32_t GameObject::EmpireFromTag(const char* tag)
{
    if (tag == nullptr)
        return kEmpireNone;
    for (int32_t empire = kEmpireTR; empire <= kEmpireVS; ++empire) {
        if (AsciiEqualsNoCase(tag, kEmpireTags[empire]))
            return empire;
    }
    return kEmpireNone;
}

void GameObject::SetEmpireByTag(const char* tag)
{
    // A null or unknown tag is not rejected: it takes the object out of its empire by setting
    // kEmpireNone.
    SetEmpire(EmpireFromTag(tag));
}

void GameObject::RaiseEvent(const GameObjectEvent& event)
{
    // Event 9 is about a child that changed slots; the parent's client object is the one that shows it.
    GameObjectListener* listener = mClientListener;
    // For a slot change without a parent there is no client listener to tell, but the manager's
    // observers are still notified.
    if (event.id == kEventSlotChanged)
        listener = mParent != nullptr ? mParent->mClientListener : nullptr;
    // Objects without a client object, and objects being deleted, have no listener.
    if (listener != nullptr)
        listener->NotifyObjectChanged(event);
    // The client listener comes first, then the observers of this object, then those of the event.
    // An object without a manager reaches only the listener.
    if (mManager != nullptr) {
        mManager->NotifyObjectObservers(event);
        mManager->NotifyEventObservers(event);
    }
}

void GameObject::RaiseEvent(int32_t eventId)
{
    RaiseEvent(GameObjectEvent(this, eventId));
}

void GameObject::PostEvent(int32_t type, int32_t first, int32_t second)
{
    mEventQueue.push_back({type, first, second});
    // Unless events are held, the command has run by the time this returns, after those queued
    // before it.
    ProcessQueuedEvents();
}

void GameObject::ProcessQueuedEvents()
{
    // The held flag is tested again for each command, so a handler that sets it stops the rest of
    // the queue.
    while (!mEventQueue.empty() && (mFlags & kFlagEventsHeld) == 0) {
        // The command is copied and taken off the queue before it runs. Its handler may post
        // another one, which would otherwise run this command again and could move the vector's
        // storage under a reference.
        const QueuedEvent command = mEventQueue.front();
        mEventQueue.erase(mEventQueue.begin());
        ProcessEvent(command.type, command.first, command.second);
    }
    // Commands are left over only when the queue is held. The scheduled flag keeps the object from
    // being handed to the manager a second time.
    if (!mEventQueue.empty() && (mFlags & kFlagEventsScheduled) == 0 && mManager != nullptr)
        mManager->ScheduleEventProcessing(this);
}

void GameObject::RemoveQueuedEvents(int32_t type)
{
    std::erase_if(mEventQueue, [type](const QueuedEvent& command) { return command.type == type; });
}

bool GameObject::HasQueuedEvent(int32_t type) const
{
    return std::any_of(mEventQueue.begin(), mEventQueue.end(),
                       [type](const QueuedEvent& command) { return command.type == type; });
}

bool GameObject::HasQueuedEvent(int32_t type, int32_t first) const
{
    return std::any_of(mEventQueue.begin(), mEventQueue.end(), [type, first](const QueuedEvent& command) {
        return command.type == type && command.first == first;
    });
}

void GameObject::AddObserver(GameObjectObserver* observer, int32_t eventId)
{
    mObservers.Add(this, observer, eventId);
}

void GameObject::RemoveObserver(GameObjectObserver* observer, int32_t eventId, bool all, bool keepRecord)
{
    const size_t position = mObservers.Remove(this, observer, eventId, all, keepRecord);
    // The manager hears of the removal only when a registration was found, and gets its position
    // in the object's list.
    if (position != ObserverRegistry::kNotFound && mManager != nullptr)
        mManager->OnRegistrationRemoved(this, eventId, position);
}

int32_t GameObject::GetCloakingProgress() const
{
    const GameObjectState* state = mStates.GetState(kStateCloaking);
    // Progress belongs to the base state, so this needs no cast and also works for a plain marker
    // state.
    return state != nullptr ? state->GetProgress() : 0;
}

void GameObject::StartCloaking(bool disturbed)
{
    if (!CanCloak() || IsCloaking())
        return;
    // When memory runs out the object simply stays uncloaked, as no exception is thrown.
    auto* cloak = new (std::nothrow) GOS_IsCloaking;
    if (cloak == nullptr)
        return;
    // The flag is set before the state is added, so the state is already marked as disturbed when
    // it joins the object.
    cloak->SetFlag(disturbed);
    mStates.AddState(cloak);
}

void GameObject::SetCloakingLevel(int32_t level)
{
    // A plain marker state has no level to set, so From returns null for it and the call does
    // nothing.
    if (GOS_IsCloaking* cloak = GOS_IsCloaking::From(mStates.GetState(kStateCloaking)))
        cloak->SetLevel(level);
}

void GameObject::StopCloaking()
{
    mStates.RemoveState(kStateCloaking);
}

void GameObject::ToggleCloaking()
{
    if (IsCloaking())
        StopCloaking();
    else
        StartCloaking(false);
}

void GameObject::StopAutoTargeting()
{
    mStates.RemoveState(kStateAutoTargeting);
}

uint16_t GameObject::GetAutoTargetGuid() const
{
    const GameObjectState* state = mStates.GetState(kStateAutoTargeting);
    // Guid 0 stands for no target, whether the state is absent or has no related object.
    if (state == nullptr || state->GetRelatedObject() == nullptr)
        return 0;
    return state->GetRelatedObject()->mGuid;
}

bool GameObject::ChangeFlag(uint32_t bits, bool set)
{
    // The result is compared as a whole, so with several bits in the mask one differing bit is
    // enough to return true. The setters raise their events on that answer.
    const uint32_t flags = set ? (mFlags | bits) : (mFlags & ~bits);
    if (flags == mFlags)
        return false;
    mFlags = flags;
    return true;
}

void GameObject::Observe(GameObject* object, int32_t eventId)
{
    // Observations are kept through the manager, so without one nothing is registered and this
    // object is not told when the other goes away.
    if (mManager != nullptr)
        mManager->StartObservingObject(this, object, eventId);
}

void GameObject::StopObserving(GameObject* object, int32_t eventId)
{
    if (mManager != nullptr)
        mManager->StopObservingObject(this, object, eventId);
}
