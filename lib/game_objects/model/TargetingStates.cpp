// The lock-on and automatic targeting states, and the game object's operations on automatic targeting.
#include "game_objects/model/TargetingStates.h"

#include "game_engine/core/Quaternion.h"
#include "game_objects/definitions/GameObjectProperties.h"
#include "game_objects/model/AngleConversions.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/Vehicle.h"

#include <cmath>

namespace {

// Angle units (16384 to a turn) per radian.
constexpr double kUnitsPerRadian = 2607.5945;

// Round to nearest, ties to even, held within the 32-bit range (no number gives 0).
int32_t RoundToInt(double value)
{
    const double rounded = std::nearbyint(value);
    // NaN is the one value unequal to itself; it has to be caught here because it would also fail
    // both range tests and reach the cast.
    if (!(rounded == rounded))
        return 0;
    // The limits are tested before the cast, since converting a double outside the int32_t range
    // is undefined behaviour.
    if (rounded >= 2147483647.0)
        return 2147483647;
    if (rounded <= -2147483648.0)
        return -2147483647 - 1;
    return static_cast<int32_t>(rounded);
}

float Dot(const Quaternion& a, const Quaternion& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

// The interpolation of the bots' aim: the shorter arc, linear weights when the two are within 0.0001.
Quaternion Slerp(const Quaternion& from, const Quaternion& to, float t)
{
    float d = Dot(from, to);
    float sign = 1.0f;
    // A quaternion and its negative are the same rotation, so a negative dot product means the
    // long way round. Flipping the weight of the start takes the short arc and leaves the end as
    // given.
    if (d < 0.0f) {
        d = -d;
        sign = -1.0f;
    }
    float a = 1.0f - t;
    float b = t;
    // Nearly equal rotations would divide by a sine close to 0. The test also keeps a dot product
    // that rounding pushed above 1 away from acos.
    if (1.0f - d > 0.0001f) {
        const float omega = std::acos(d);
        const float sinOmega = std::sin(omega);
        a = std::sin((1.0f - t) * omega) / sinOmega;
        b = std::sin(t * omega) / sinOmega;
    }
    a *= sign;
    return Quaternion{a * from.x + b * to.x, a * from.y + b * to.y, a * from.z + b * to.z,
                      a * from.w + b * to.w};
}

} // namespace

GOS_IsTargeting::GOS_IsTargeting() : GameObjectState(kStateTargeting, kName, nullptr)
{
}

void GOS_IsTargeting::OnAdded()
{
    ReportProgress(kAcquiring);
}

// Called once per step with whatever is under the aim. mElapsed is only compared and reset here,
// so its meaning depends on the phase: time on the same target while acquiring, time off the
// target while locked.
void GOS_IsTargeting::UpdateTarget(GameObject* target, float acquireTime, float switchTime)
{
    switch (mProgress) {
    case kAcquiring:
        if (target != nullptr && target == mRelatedObject) {
            if (mElapsed > acquireTime) {
                mElapsed = 0.0f;
                ReportProgress(kAcquired);
            }
        } else {
            // A new target, or none, restarts the clock, so the acquire time must be spent on one
            // target without a break.
            mElapsed = 0.0f;
            mRelatedObject = target;
            AddRelatedObject(target);
        }
        break;
    // This phase lasts a single call: the next step goes to locked whatever the target is.
    case kAcquired:
        mElapsed = 0.0f;
        ReportProgress(kLocked);
        break;
    case kLocked:
    case kLockedHeld:
        ReportProgress(kLockedHeld);
        // Each step on the target resets the clock. With a switch time of 0.5, looking away for
        // 0.3 seconds and back keeps the lock and starts again from 0.
        if (target == mRelatedObject) {
            mElapsed = 0.0f;
        } else if (mElapsed > switchTime) {
            // The replacement may be null; the lock is then given up and acquiring begins with no
            // target.
            mRelatedObject = target;
            AddRelatedObject(target);
            mElapsed = 0.0f;
            ReportProgress(kAcquiring);
        }
        break;
    default:
        ReportProgress(kAcquiring);
        mElapsed = 0.0f;
        break;
    }
}

// A guid of 0 or a null manager leaves the related object null, and the first Update then ends the
// state.
GOS_IsAutoTargeting::GOS_IsAutoTargeting(uint16_t targetGuid, const GameObjectManager* manager)
    : GameObjectState(kStateAutoTargeting, kName,
                      manager != nullptr && targetGuid != 0 ? manager->GetObject(targetGuid) : nullptr)
{
}

GOS_IsAutoTargeting::~GOS_IsAutoTargeting()
{
    // The state can end in the middle of shooting, for example when the target is destroyed, and
    // Update does not release the trigger on that path.
    if (mOwner != nullptr)
        mOwner->SetTriggerPulled(false);
}

void GOS_IsAutoTargeting::OnAdded()
{
    if (mOwner == nullptr)
        return;
    const GameObjectProperties* properties = mOwner->mProperties;
    if (properties != nullptr) {
        mTurnRate = properties->autofire_turnrate;
        mTurnRateShooting = properties->autofire_turnrate_shooting;
        mAccuracy = properties->autofire_accuracy;
        mChargeDuration = RoundToInt(properties->autofire_charge_duration);
        mShootingDuration = RoundToInt(properties->autofire_shooting_duration);
        mOrientationDuration = RoundToInt(properties->autofire_orientation_duration);
        mShootingRate = RoundToInt(properties->autofire_shooting_rate);
        mDamageDuration = RoundToInt(properties->autofire_damage_duration);
    }
    mOwner->SetAimAngles(mOwner->mOrientation);
    // Only an owner made under the vehicle code is cast and asked for its kind; Aim uses the flag
    // when it picks the height to aim at.
    if (mOwner->mTypeCode == kGameObjectTypeVehicle)
        mTurret = static_cast<const Vehicle*>(mOwner)->GetVehicleKind() == kVehicleKindMannedTurret;
}

GOS_IsAutoTargeting::Tuning GOS_IsAutoTargeting::GetTuning() const
{
    return Tuning{mTurnRate,      mTurnRateShooting, mAccuracy,       mChargeDuration,
                  mShootingDuration, mShootingRate,  mDamageDuration, mOrientationDuration};
}

// Replaces the values in use but leaves phase and timers alone, so a shorter duration can end the
// current phase at the next Update. Values set before OnAdded are overwritten there if the owner
// has a definition.
void GOS_IsAutoTargeting::SetTuning(const Tuning& tuning)
{
    mTurnRate = tuning.turnRate;
    mTurnRateShooting = tuning.turnRateShooting;
    mAccuracy = tuning.accuracy;
    mChargeDuration = tuning.chargeDuration;
    mShootingDuration = tuning.shootingDuration;
    mShootingRate = tuning.shootingRate;
    mDamageDuration = tuning.damageDuration;
    mOrientationDuration = tuning.orientationDuration;
}

void GOS_IsAutoTargeting::OnDamaged(bool hit)
{
    // The phase timer is not reset, so time already spent in the interrupted phase counts towards
    // the damage duration.
    if (hit)
        ReportProgress(kHit);
}

bool GOS_IsAutoTargeting::Update(float seconds)
{
    if (mOwner == nullptr || mRelatedObject == nullptr || mRelatedObject->IsDestroyed())
        return false;
    const int32_t ms = RoundToInt(static_cast<double>(seconds) * 1000.0);
    mPhaseTimer += ms;
    mShotTimer += ms;
    const float rate = mProgress == kShooting ? mTurnRateShooting : mTurnRate;
    // The share of the remaining turn made in this step: a rate of 36 over 0.05 seconds gives 0.5.
    // The cap at 1 keeps a long frame from turning past the target.
    mBlend = std::fmin(seconds * rate * 0.2777778f, 1.0f);
    // Aim comes before the phase step because it moves aiming on to charging. It zeroes the phase
    // timer when it does, so the charging case below cannot also finish in the same update.
    Aim(seconds);
    mOwner->SetAimOrigin(mOwner->mPosition);
    switch (mProgress) {
    case kIdle:
        mPhaseTimer = 0;
        ReportProgress(kAiming);
        break;
    case kCharging:
        // The comparison is strict and unsigned: a duration of 500 ends at 501 ms, and a negative
        // one such as -1 turns into 4294967295 and in practice never runs out.
        if (static_cast<uint32_t>(mPhaseTimer) > static_cast<uint32_t>(mChargeDuration)) {
            mPhaseTimer = 0;
            mShotTimer = 0;
            ReportProgress(kShooting);
        }
        break;
    case kShooting:
        if (static_cast<uint32_t>(mPhaseTimer) > static_cast<uint32_t>(mShootingDuration)) {
            mPhaseTimer = 0;
            mOwner->SetTriggerPulled(false);
            ReportProgress(kIdle);
        } else {
            mOwner->SetTriggerPulled(true);
        }
        break;
    case kHit:
        // With a damage duration of 0 the phase goes straight on to shooting and the timer keeps
        // running; otherwise the owner has to aim and charge again.
        if (mDamageDuration == 0) {
            ReportProgress(kShooting);
        } else if (static_cast<uint32_t>(mPhaseTimer) > static_cast<uint32_t>(mDamageDuration)) {
            mPhaseTimer = 0;
            ReportProgress(kAiming);
        }
        break;
    // Aiming lands here, since it is left only through Aim.
    default:
        break;
    }
    return true;
}

void GOS_IsAutoTargeting::Aim(float seconds)
{
    GameObject& owner = *mOwner;
    GameObject& target = *mRelatedObject;
    Vector3d eye;
    owner.GetSphereCenter(eye);
    eye.z += owner.GetRadius() * 0.5f;
    Vector3d aim = target.mPosition;
    if (target.IsKindOf(kGameObjectTypeAvatar) && !mTurret)
        aim.z += target.GetRadius() * 0.25f;
    // Leads the target by twice the way it covers in this step: a speed of 10 over 0.05 seconds
    // moves the point by 1.
    aim.x += target.mVelocity.x * 2.0f * seconds;
    aim.y += target.mVelocity.y * 2.0f * seconds;
    aim.z += target.mVelocity.z * 2.0f * seconds;

    const double dx = static_cast<double>(aim.x) - eye.x;
    const double dy = static_cast<double>(aim.y) - eye.y;
    // The mask wraps negative angles into one turn: a quarter turn to the right is -4096 and
    // becomes 12288.
    const int32_t yaw = RoundToInt(std::atan2(dy, dx) * kUnitsPerRadian) & 0x3FFF;
    const int32_t pitch =
        RoundToInt(std::atan2(static_cast<double>(eye.z) - aim.z, std::sqrt(dx * dx + dy * dy)) *
                   kUnitsPerRadian) &
        0x3FFF;
    const Quaternion desired = AnglesToQuaternion({0, pitch, yaw});
    const Quaternion current = AnglesToQuaternion(mCurrentAim);
    const EulerAngles16* ownerAim = owner.GetAimAngles();

    Quaternion aimed = desired;
    // Bot avatars turn gradually by the blend; other owners take the wanted direction at once.
    if (owner.mTypeCode == kGameObjectTypeAvatarBot && owner.IsKindOf(kGameObjectTypeAvatar)) {
        aimed = Slerp(current, desired, mBlend);
        EulerAngles16 angles;
        QuaternionToAngles16(aimed, angles.x, angles.y, angles.z);
        static_cast<Avatar&>(owner).SetViewAngles(0, angles.y, 0);
        // Copied before SetAimAngles below, so the stored aim is the one from before this step.
        if (ownerAim != nullptr)
            mCurrentAim = *ownerAim;
        owner.SetAimAngles(angles);
        // The body turns only about z; the pitch goes into the view angles above.
        owner.SetOrientation(EulerAngles16{0, 0, angles.z});
    } else {
        if (ownerAim != nullptr)
            mCurrentAim = *ownerAim;
        EulerAngles16 angles;
        QuaternionToAngles16(desired, angles.x, angles.y, angles.z);
        // Here the aim angles are stored relative to the owner's orientation, so that is taken off
        // on each axis.
        angles.x -= owner.mOrientation.x;
        angles.y -= owner.mOrientation.y;
        angles.z -= owner.mOrientation.z;
        owner.SetAimAngles(angles);
    }

    // The match is the cosine of half the angle between the two rotations: 20 degrees apart gives
    // about 0.985. Its sign is dropped below because opposite quaternions are the same rotation.
    // Owners that do not blend compare the wanted direction with itself and get about 1, so for
    // them the orientation duration sets the pace.
    const float lengths = std::sqrt(Dot(aimed, aimed) * Dot(desired, desired));
    const float match = lengths > 0.0f ? Dot(aimed, desired) / lengths : 0.0f;
    if (std::fabs(match) > mAccuracy &&
        static_cast<uint32_t>(mPhaseTimer) > static_cast<uint32_t>(mOrientationDuration) &&
        mProgress == kAiming) {
        mPhaseTimer = 0;
        ReportProgress(kCharging);
    }
}

GameObjectState* GameObject::StartAutoTargeting(uint16_t targetGuid)
{
    mStates.AddState(new GOS_IsAutoTargeting(targetGuid, mManager));
    // Looked up by id after the add, so the caller gets the state the list holds rather than the
    // pointer made above.
    return mStates.GetState(kStateAutoTargeting);
}
