// The flying projectile: fixed steps, sweeps, impacts, the end of life, homing and interpolation.
#include "game_objects/model/Projectile.h"

#include "game_engine/core/Matrix.h"
#include "game_objects/definitions/ProjectileProperties.h"
#include "game_objects/model/AngleConversions.h"
#include "game_objects/model/Door.h"
#include "game_objects/model/EffectTimeScale.h"
#include "game_objects/model/GameObjectEvent.h"
#include "game_objects/model/GameObjectManager.h"
#include "messages/CombatReportMessages.h"
#include "utils/Timer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The squared length of the longest sweep, and the squared length below which a step starts none.
constexpr float kMaxSweepSquared = 250000.0f;
// The square root of kMaxSweepSquared. The two must change together: Step compares squared lengths
// but cuts the move to this one.
constexpr float kMaxSweep = 500.0f;
// Half a unit, squared. Shorter moves add up, since mSweepStart stays put until a sweep starts.
constexpr float kMinSweepSquared = 0.25f;
// Keeps a projectile off the surface it hit.
constexpr float kSurfaceOffset = 0.01f;

Vector3d ToVector(const MessageVector& v)
{
    return {v.x, v.y, v.z};
}

EulerAngles16 ToAngles(const MessageAngles& a)
{
    return {a[0], a[1], a[2]};
}

uint32_t CurrentMilliseconds()
{
    return Timer::Instance()->GetMilliseconds();
}

uint32_t FloatBits(float value)
{
    // Copies the bit pattern instead of converting the value: 1.0f gives 0x3F800000, not 1.
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

} // namespace

Projectile::Projectile(ProjectileProperties* properties, uint16_t guid)
    : GameObject(properties, guid), mProjectileProperties(properties),
      mProjectileFlags(kFirstStep | kLifeAction)
{
    // Makes the flag right before the first step; Advance works it out anew on each step.
    if (properties->acceleration > 0.0f && properties->acceleration_until > 0.0f)
        mProjectileFlags |= kThrusting;
}

Projectile::~Projectile()
{
    // A pending sweep holds a pointer to mSweepCallback, which is part of this object, so it must
    // be cancelled before the memory goes.
    if ((mProjectileFlags & kSweepPending) != 0 && mCollisionWorld != nullptr)
        mCollisionWorld->CancelCollisionSweep(&mSweepCallback);
    ForgetShooterRoot();
}

void Projectile::NotifyObjectChanged(const GameObjectEvent& event)
{
    GameObject::NotifyObjectChanged(event);
    // The pointer must be dropped now, or AcceptsObject would go on comparing roots with a deleted
    // object.
    if (event.id == kEventObjectDeleted && event.object != nullptr && event.object == mShooterRoot) {
        ForgetShooterRoot();
        return;
    }
    // Progress counts only when it comes from another object. Value 1 ends homing; value 3 starts
    // it on whatever the sender's targeting state is locked on, unless the projectile is homing
    // already.
    if (event.id != kEventStateProgress || event.object == nullptr || event.object == this)
        return;
    const auto& progress = static_cast<const StateProgressEvent&>(event);
    if (progress.value == 1) {
        mStates.RemoveState(kStateHoming);
    } else if (progress.value == 3 && !IsHoming()) {
        const GameObjectState* lock = event.object->mStates.GetState(kStateTargeting);
        GameObject* target = lock != nullptr ? lock->GetRelatedObject() : nullptr;
        if (target != nullptr) {
            auto* homing = new GameObjectState(kStateHoming, target);
            mStates.AddState(homing);
            homing->AddRelatedObject(target);
        }
    }
}

bool Projectile::Initialize()
{
    if (!GameObject::Initialize())
        return false;
    // Asks for the first Update; Update itself asks again as long as the projectile flies.
    RequestNextUpdate();
    return true;
}

bool Projectile::IsKindOf(GameObjectTypeId type) const
{
    return type == kGameObjectTypeProjectile || GameObject::IsKindOf(type);
}

void Projectile::SetShooter(GameObject* shooter)
{
    mStepAccumulator = 0.0f;
    // A null shooter resets the step accumulator but leaves an earlier shooter in place.
    if (shooter == nullptr)
        return;
    ForgetShooterRoot();
    mShooterGuid = shooter->GetGuid();
    // The root stands for everything the shooter is part of, so AcceptsObject can let the shot
    // pass a vehicle the shooter sits in.
    mShooterRoot = shooter->GetRootParent();
    if (mManager != nullptr && mShooterRoot != this)
        mManager->StartObservingObject(this, mShooterRoot, kEventObjectDeleted);
}

void Projectile::ForgetShooterRoot()
{
    if (mShooterRoot != nullptr && mManager != nullptr)
        mManager->StopObservingObject(this, mShooterRoot, kEventObjectDeleted);
    mShooterRoot = nullptr;
}

void Projectile::RequestNextUpdate()
{
    if (mManager != nullptr && (mFlags & kFlagDeleted) == 0)
        mManager->RequestUpdate(this);
}

void Projectile::DeleteObject()
{
    // The flag check lets several ends of the flight call this. Impact, ExpireLife and Destroy
    // still write mProjectileFlags afterwards, so the object has to outlive the call.
    if (mManager != nullptr && (mFlags & kFlagDeleted) == 0)
        mManager->DestroyGameObject(this, true);
}

// ---- flight

void Projectile::Update()
{
    // While a server state is being blended in, the projectile's own flight rests.
    if (mInterpolating) {
        Interpolate();
        return;
    }
    // Leaves without asking for another update; ApplyServerState asks again when the next state
    // comes.
    if ((mProjectileFlags & kFollowsServer) != 0)
        return;
    const float frame = Timer::Instance()->GetFrameSeconds() * EffectTimeScale::Current();
    mStepAccumulator += frame;
    // The first step is the frame itself when that is shorter than a fixed step; later ones are
    // full steps. A frame of 2.5 steps on an empty accumulator runs two steps and leaves 0.5 for
    // the next frame.
    float step = std::min(frame, kStepSeconds);

    if ((mFlags & kFlagDestroyed) == 0 && (mProjectileFlags & kDetonated) == 0 && IsHoming()) {
        const GameObjectState* homing = mStates.GetState(kStateHoming);
        if (homing->GetRelatedObject() != nullptr) {
            // Homing steers once per frame, before the steps, and harder with age: the fraction is
            // the share of the lifespan flown, 0.5 at half of it. A lifespan of 0 or less counts
            // as used up.
            const float lifespan = mProjectileProperties->lifespan;
            HomeOn(homing->GetRelatedObject(), mProjectileProperties->autolock_turnrate,
                   lifespan > 0.0f ? mElapsed / lifespan : 1.0f);
        }
    }

    bool flying = true;
    for (;;) {
        flying = Step(step) && (mFlags & kFlagDeleted) == 0;
        mStepAccumulator -= step;
        step = kStepSeconds;
        // The negated comparison also ends the loop when the accumulator is not a number.
        if (!flying || !(mStepAccumulator >= kStepSeconds))
            break;
    }
    if (flying)
        RequestNextUpdate();
}

bool Projectile::Step(float seconds)
{
    if (IsLifeOver())
        return StepAfterLife();

    const float flown = Advance(seconds);
    // A stopped projectile has aged in Advance but doesn't move. True keeps the updates coming, so
    // that its lifespan can still run out.
    if ((mProjectileFlags & kStopped) != 0)
        return true;

    const Vector3d displacement = mVelocity.Scaled(flown) + mStepCarry;
    Vector3d next = mPosition + displacement;
    mStepCarry = (next - mPosition) - displacement;

    if (mCollisionWorld != nullptr) {
        if ((mProjectileFlags & kFirstStep) != 0) {
            // Taken before the first move, so that the first sweep begins where the flight does.
            mSweepStart = mPosition;
            mProjectileFlags &= ~kFirstStep;
        }
        // One sweep runs at a time. Meanwhile the projectile flies on and mSweepStart stays at the
        // end of the last sweep, so the next one covers the gap.
        if ((mProjectileFlags & kSweepPending) == 0) {
            const float distanceSquared = mSweepStart.DistanceSquared(next);
            // At 600 units from mSweepStart the projectile is set down at 500 in the same
            // direction, so it doesn't get ahead of the sweep started next.
            if (distanceSquared > kMaxSweepSquared)
                next = mSweepStart + (next - mSweepStart).Normalized().Scaled(kMaxSweep);
            if (distanceSquared >= kMinSweepSquared && StartSweep(next, CollisionWorld::kQueryFlight))
                mSweepStart = next;
        }
    }
    SetPosition(next);
    return true;
}

// Ends the flight only after the last stretch has been swept, so that a hit between the last sweep
// and the final position still counts.
bool Projectile::StepAfterLife()
{
    if (mCollisionWorld != nullptr) {
        // A projectile that never stepped has swept nothing yet: its sweep starts where it is.
        if ((mProjectileFlags & kFirstStep) != 0) {
            mSweepStart = mPosition;
            mProjectileFlags &= ~kFirstStep;
        }
        // True keeps the updates coming until the result is in. A detonated projectile that was
        // not deleted also stays here.
        if ((mProjectileFlags & (kSweepPending | kDetonated)) != 0)
            return true;
        if (mPosition.x != mSweepStart.x || mPosition.y != mSweepStart.y || mPosition.z != mSweepStart.z) {
            // Once this sweep is accepted, the start equals the position, and the update after its
            // result goes on to ExpireLife. A refused sweep is tried again on the next update.
            if (StartSweep(mPosition, CollisionWorld::kQueryFinal))
                mSweepStart = mPosition;
            return true;
        }
    }
    ExpireLife();
    return false;
}

bool Projectile::StartSweep(const Vector3d& to, uint32_t queryFlags)
{
    const int32_t group =
        (mProjectileFlags & kLocalShot) != 0 ? CollisionWorld::kGroupLocal : CollisionWorld::kGroupRemote;
    if (!mCollisionWorld->StartCollisionSweep(mSweepStart, to, &mSweepCallback, mShooterGuid, group,
                                              queryFlags))
        return false;
    // Set only when the world has accepted the sweep, and cleared by OnSweepResult, so the result
    // has to arrive after the call above has returned.
    mProjectileFlags |= kSweepPending;
    return true;
}

// Ages the projectile, applies gravity and thrust to its velocity, and returns the seconds really
// flown, by which Step scales the new velocity.
float Projectile::Advance(float seconds)
{
    const float start = mElapsed;
    const float carried = seconds + mElapsedCarry;
    const float elapsed = start + carried;
    mElapsedCarry = elapsed - start - carried;
    // A detonated projectile ages twice as fast.
    mElapsed = (mProjectileFlags & kDetonated) != 0 ? elapsed + carried : elapsed;
    mProjectileFlags &= ~kThrusting;

    const ProjectileProperties& definition = *mProjectileProperties;
    // The last step is cut short: with a lifespan of 2, a step of 0.5 from 1.75 flies only 0.25.
    mElapsed = std::min(mElapsed, definition.lifespan);
    const float step = mElapsed - start;
    if (!(step > 0.0f))
        return 0.0f;

    Vector3d velocity = mVelocity;
    if (definition.HasProjectileFlag(ProjectileProperties::kFlagHasGravity))
        velocity.z -= step * kGravity;
    if (definition.acceleration != 0.0f) {
        // Thrust that ends within the step counts in part: with acceleration_until 1.0, a step
        // from 0.75 to 1.25 pushes for 0.25 seconds. Past the limit the difference is negative and
        // nothing pushes.
        const float thrust =
            definition.acceleration_until >= mElapsed ? step : definition.acceleration_until - start;
        if (thrust > 0.0f) {
            Matrix rotation;
            MatrixFromAngles16(rotation, mOrientation);
            // The push follows the projectile's orientation, the first row of its matrix, and not
            // its velocity.
            const float push = thrust * definition.acceleration;
            velocity.Add(push * rotation.m[0][0], push * rotation.m[0][1], push * rotation.m[0][2]);
            mProjectileFlags |= kThrusting;
        }
    }
    SetVelocity(velocity);
    return step;
}

bool Projectile::IsLifeOver() const
{
    // Advance caps the age at the lifespan, so equality has to count as over.
    return mProjectileProperties->lifespan <= mElapsed;
}

// ---- sweep results

void Projectile::SweepCallback::OnSweepResult(bool hit, const ContactRecord& record)
{
    Projectile& p = mProjectile;
    // Cleared before anything else, so that the next step may start a sweep whether this one hit
    // or not.
    p.mProjectileFlags &= ~kSweepPending;
    p.mLastHitRecord = record;
    // Points at the projectile's own copy, since the record passed in belongs to the caller. A
    // miss replaces the last record too.
    p.mLastHit = &p.mLastHitRecord;
    if (!hit)
        return;
    GameObject* object =
        record.hitGuid != 0 && p.mManager != nullptr ? p.mManager->GetObject(record.hitGuid) : nullptr;
    const Vector3d normal = GetContactNormal(record);
    const bool water = (record.surfaceFlags & ContactRecord::kSurfaceWater) != 0;
    // A hit with neither a known object nor a normal is no impact: there is nothing to act on and
    // no surface to bounce off.
    if (object != nullptr || normal.x != 0.0f || normal.y != 0.0f || normal.z != 0.0f)
        p.Impact(object, record.point, normal, water);
    // Impact may have moved the projectile, so the next sweep must start from the new place and
    // not from the end of this one.
    p.mSweepStart = p.mPosition;
}

bool Projectile::SweepCallback::AcceptsObject(uint16_t guid)
{
    Projectile& p = mProjectile;
    GameObject* object = guid != 0 && p.mManager != nullptr ? p.mManager->GetObject(guid) : nullptr;
    // With this flag only objects under the shooter's root are passed over; guid 0 and dead
    // objects are accepted, unlike below.
    if ((p.mProjectileFlags & kAutomatedShooter) != 0)
        return object == nullptr || object->GetRootParent() != p.mShooterRoot;
    if (guid == 0 || guid == p.GetGuid())
        return false;
    // A guid the manager doesn't know still stops the shot.
    if (object == nullptr)
        return true;
    // Dead objects and whatever shares the shooter's root let the shot through.
    return object->IsAlive() && object->GetRootParent() != p.mShooterRoot;
}

// ---- impacts and the end of the flight

void Projectile::Impact(GameObject* hit, const Vector3d& point, const Vector3d& normal, bool water)
{
    const ProjectileProperties& definition = *mProjectileProperties;
    // Counted before the action is known; a splash or an action of nothing takes it back.
    ++mImpactCount;
    if (water)
        mProjectileFlags |= kOnWater;

    int32_t action;
    if (hit != nullptr) {
        // An open door gets the action of nothing, so the shot flies on through it.
        const bool openDoor = hit->IsKindOf(kGameObjectTypeDoor) && static_cast<Door*>(hit)->IsOpen();
        action = openDoor ? ProjectileProperties::kActionNothing : definition.on_impact_object;
    } else {
        action = water ? definition.on_impact_water : definition.on_impact_terrain;
    }
    const Vector3d ahead = mVelocity.Normalized().Scaled(kSurfaceOffset);

    switch (action) {
    case ProjectileProperties::kActionDetonate:
        // Against the normal the position stops short of the surface, along it it moves past, so
        // it ends on the side the normal points to. It must be set before Detonate, which puts the
        // position in its event.
        SetPosition(Dot(mVelocity, normal) < 0.0f ? point - ahead : point + ahead);
        Detonate(hit, &normal);
        break;
    case ProjectileProperties::kActionStick:
        SetPosition(point);
        SetVelocity(Vector3d{});
        mProjectileFlags |= kStopped;
        break;
    case ProjectileProperties::kActionBounce: {
        // Raised before the velocity changes, so observers still find the incoming one.
        RaiseEvent(ProjectileImpactEvent(this, kEventProjectileBounced, hit, point, normal));
        const float k = Dot(mVelocity, normal);
        if (std::fabs(k) > 1.0f) {
            // Head on at 10 with a restitution of 0.5, the push is 15 and turns -10 along the
            // normal into 5. The speed along the surface is kept.
            const float push = (1.0f + definition.bounce_restitution) * std::fabs(k);
            const Vector3d bounced = mVelocity + normal.Scaled(push);
            SetVelocity(bounced);
            SetPosition(point + bounced.Normalized().Scaled(kSurfaceOffset));
        } else {
            // At a speed of 1 or less along the normal the projectile comes to rest instead of
            // bouncing, and ages where it lies.
            SetPosition(point);
            SetVelocity(Vector3d{});
            mProjectileFlags |= kStopped;
        }
        break;
    }
    case ProjectileProperties::kActionSplash:
        RaiseEvent(kEventProjectileSplashed);
        SetPosition(point + ahead);
        // Entering water uses up no bounce.
        --mImpactCount;
        break;
    case ProjectileProperties::kActionDud:
        RaiseEvent(ProjectileImpactEvent(this, kEventProjectileDud, nullptr, Vector3d{}, normal));
        DeleteObject();
        // Marks the flight as ended, so that a later ExpireLife or Detonate does nothing.
        mProjectileFlags |= kFinished | kDetonated;
        break;
    default: // nothing: the impact does not count
        SetPosition(point + ahead);
        --mImpactCount;
        break;
    }

    // With a bounce_count of 2 the third counted impact ends the flight. With 0 the first does,
    // even one that sticks. After a detonation ExpireLife finds kFinished set and returns.
    if (static_cast<uint32_t>(mImpactCount) > definition.bounce_count) {
        SetVelocity(Vector3d{});
        SetPosition(point);
        ExpireLife();
    }
}

void Projectile::ExpireLife()
{
    if ((mProjectileFlags & kFinished) != 0)
        return;
    // Without kLifeAction the end is only announced; the object is not deleted here.
    if ((mProjectileFlags & kLifeAction) == 0)
        RaiseEvent(kEventProjectileExpired);
    else if (mProjectileProperties->on_life_expired == ProjectileProperties::kActionDetonate)
        Detonate(nullptr, nullptr);
    else
        DeleteObject();
    // Set last, because Detonate returns at once when it finds this flag.
    mProjectileFlags |= kFinished;
}

void Projectile::Detonate(GameObject* hit, const Vector3d* normal)
{
    if ((mProjectileFlags & kFinished) != 0)
        return;
    // Set before the events, so that an observer calling back into Detonate or ExpireLife can't
    // end the flight twice.
    mProjectileFlags |= kFinished | kDetonated;
    RaiseEvent(ProjectileImpactEvent(this, kEventProjectileDetonated, hit, mPosition, Vector3d{}));
    // A dud raises the detonated event as well as its own, and is deleted whatever its damage
    // type.
    if ((mProjectileFlags & kDud) != 0) {
        RaiseEvent(ProjectileImpactEvent(this, kEventProjectileDud, nullptr, Vector3d{},
                                         normal != nullptr ? *normal : Vector3d{}));
        DeleteObject();
        return;
    }
    const int32_t damageType = mProjectileProperties->damage_type;
    // A local shot with a guid and damage type 1 or 2 outlives its detonation. With kFinished set,
    // ExpireLife won't delete it; Destroy still can.
    const bool stays =
        GetGuid() != 0 && (mProjectileFlags & kLocalShot) != 0 && (damageType == 1 || damageType == 2);
    if (!stays)
        DeleteObject();
}

void Projectile::OnUserInput()
{
    if (mProjectileProperties->on_user_input == ProjectileProperties::kActionDetonate)
        Detonate(nullptr, nullptr);
}

void Projectile::Destroy()
{
    // Ends the flight without a detonated or expired event of its own.
    DeleteObject();
    mProjectileFlags |= kFinished | kDetonated;
}

// ---- homing

void Projectile::HomeOn(GameObject* target, float turnRate, float fraction)
{
    // Aims above the target's position: by half the radius for an avatar, a quarter for a vehicle.
    Vector3d aim = target->mPosition;
    if (target->IsKindOf(kGameObjectTypeAvatar))
        aim.z += 0.5f * target->GetRadius();
    else if (target->IsKindOf(kGameObjectTypeVehicle))
        aim.z += 0.25f * target->GetRadius();

    const Quaternion from = AnglesToQuaternion(DirectionToAngles16(mVelocity));
    const Quaternion to = AnglesToQuaternion(DirectionToAngles16(aim - mPosition));
    // The share of the turn made in this call. A turn rate of 0.1 at half the lifespan gives 0.6;
    // at 1 the projectile points straight at the aim.
    const float weight = std::min(1.0f, turnRate + fraction);
    Quaternion turned;
    QuaternionSlerp(turned, from, to, weight);
    int32_t roll = 0, pitch = 0, yaw = 0;
    QuaternionToAngles16(turned, roll, pitch, yaw);
    // The roll is dropped, as a direction needs only yaw and pitch. Positive pitch points down,
    // hence the minus on z; the speed stays as it was.
    const double yawRadians = yaw / kAngleUnitsPerRadian;
    const double pitchRadians = pitch / kAngleUnitsPerRadian;
    const float speed = mVelocity.Length();
    SetVelocity(Vector3d{static_cast<float>(speed * std::cos(yawRadians) * std::cos(pitchRadians)),
                         static_cast<float>(speed * std::sin(yawRadians) * std::cos(pitchRadians)),
                         static_cast<float>(-speed * std::sin(pitchRadians))});

    // Besides turning, the projectile may be shifted towards the aim. With kAutomatedShooter a
    // weight of 0.1 closes 0.6 of the distance per call, and 0.5 or more lands on the aim; others
    // close 0.15 once the weight passes 0.55.
    float pull = 0.0f;
    if ((mProjectileFlags & kAutomatedShooter) != 0)
        pull = std::min(1.0f, weight + 0.5f);
    else if (weight > 0.55f)
        pull = 0.15f;
    if (pull > 0.0f)
        SetPosition(mPosition.Scaled(1.0f - pull) + aim.Scaled(pull));
}

// ---- the server's states

void Projectile::ApplyServerState(const ProjectileStateMessage& message)
{
    // Starts from the present values, even halfway through an earlier blend, so that a new state
    // causes no jump.
    mInterpFromPosition = mPosition;
    mInterpFromVelocity = mVelocity;
    mInterpFromOrientation = mOrientation;
    mInterpToPosition = ToVector(message.GetPosition());
    mInterpToVelocity = ToVector(message.GetVelocity());
    mInterpToOrientation = ToAngles(message.GetOrientation());
    const uint32_t now = CurrentMilliseconds();
    // Several states in one frame would halve the length to nothing; it stays at least a millisecond.
    if (mLastStateTime != 0)
        mInterpDuration = std::max<uint32_t>(1, (now + mInterpDuration - mLastStateTime) >> 1);
    mInterpolating = true;
    mLastStateTime = now;
    // A projectile whose own flight had ended follows the server again.
    RequestNextUpdate();
}

void Projectile::Interpolate()
{
    // The share of the blend done: 50 milliseconds into a length of 100 gives 0.5. The length must
    // not be 0.
    const float t =
        static_cast<float>(CurrentMilliseconds() - mLastStateTime) / static_cast<float>(mInterpDuration);
    if (t > 1.0f) {
        SetOrientation(mInterpToOrientation);
        SetVelocity(mInterpToVelocity);
        SetPosition(mInterpToPosition);
        mInterpolating = false;
    } else {
        Quaternion between;
        // Blended as quaternions, because raw 16-bit angles can't be averaged across the point
        // where they wrap.
        QuaternionSlerp(between, AnglesToQuaternion(mInterpFromOrientation),
                        AnglesToQuaternion(mInterpToOrientation), t);
        EulerAngles16 angles;
        QuaternionToAngles16(between, angles.x, angles.y, angles.z);
        SetOrientation(angles);
        SetVelocity(mInterpToVelocity.Scaled(t) + mInterpFromVelocity.Scaled(1.0f - t));
        SetPosition(mInterpToPosition.Scaled(t) + mInterpFromPosition.Scaled(1.0f - t));
    }
    // Asked for after the last blend too, so that Update can take up the projectile's own flight
    // again.
    RequestNextUpdate();
}

// ---- small readers

int32_t Projectile::GetLashInterval() const
{
    // Seconds to milliseconds, rounded and not cut, so that a product just under 290 still gives
    // 290.
    return static_cast<int32_t>(std::nearbyint(mProjectileProperties->lash_interval * 1000.0f));
}

int32_t Projectile::GetLashDelay() const
{
    return static_cast<int32_t>(std::nearbyint(mProjectileProperties->lash_delay * 1000.0f));
}

float Projectile::GetInitialVelocity() const
{
    return mProjectileProperties->initial_velocity;
}

float Projectile::GetLifespan() const
{
    return mProjectileProperties->lifespan;
}

// ---- what message constructors read

bool Projectile::MessageView::IsKindOf(int typeCode) const
{
    return mProjectile.IsKindOf(static_cast<GameObjectTypeId>(typeCode));
}

float Projectile::MessageView::GetInitialVelocity() const
{
    return mProjectile.mProjectileProperties->initial_velocity;
}

float Projectile::MessageView::GetReachFactor() const
{
    return mProjectile.mProjectileProperties->acceleration;
}

uint32_t Projectile::MessageView::GetDefinitionWord(size_t index) const
{
    // The definition's values in declaration order: five before the restitution, the five actions, twelve
    // floats, five durations, four words of the action table, then the flag word.
    const ProjectileProperties& d = *mProjectile.mProjectileProperties;
    // The order is the index mapping: an entry put in or moved shifts the words that callers read
    // after it.
    const float floats[] = {d.player_guided_turn_rate_pitch,
                            d.player_guided_turn_rate_yaw,
                            d.lash_radius,
                            d.lash_interval,
                            d.lash_delay,
                            d.autolock_angle,
                            d.autolock_range,
                            d.autolock_activate_duration,
                            d.autolock_deactivate_duration,
                            d.autolock_turnrate,
                            d.minimum_detonation_distance,
                            d.minimum_proximity_trigger_distance};
    const uint32_t durations[] = {d.avatar_jammed_effect_duration, d.turret_jammed_effect_duration,
                                  d.spitfire_jammed_effect_duration, d.motion_sensor_jammed_effect_duration,
                                  d.ams_jammed_effect_duration};
    const int32_t actions[] = {d.on_impact_object, d.on_impact_terrain, d.on_impact_water, d.on_user_input,
                               d.on_life_expired};
    switch (index) {
    case 0:
        return FloatBits(d.initial_velocity);
    case 1:
        return FloatBits(d.acceleration);
    case 2:
        return FloatBits(d.acceleration_until);
    case 3:
        return FloatBits(d.lifespan);
    case 4:
        return d.bounce_count;
    case 5:
        return FloatBits(d.bounce_restitution);
    case 32:
        return d.projectile_flags;
    default:
        break;
    }
    if (index >= 6 && index < 11)
        return static_cast<uint32_t>(actions[index - 6]);
    // Index 14 is entry 3, the bits of lash_interval.
    if (index >= 11 && index < 23)
        return FloatBits(floats[index - 11]);
    if (index >= 23 && index < 28)
        return durations[index - 23];
    // Reached for 28 to 31, the words of the action table, and beyond 32; they read as 0.
    return 0;
}

const std::vector<SplashEntry>& Projectile::MessageView::GetSplashList() const
{
    // A reference into the projectile, good only as long as the projectile lives.
    return mProjectile.mSplashList;
}
