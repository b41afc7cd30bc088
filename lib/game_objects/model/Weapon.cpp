// The weapon's firing clock, bursts, fire modes, ammunition, reload search, cone of fire, range and guiding.
#include "game_objects/model/Weapon.h"

#include "game_engine/core/Matrix.h"
#include "game_objects/definitions/FireModeProperties.h"
#include "game_objects/definitions/ProjectileProperties.h"
#include "game_objects/definitions/ValueParsers.h"
#include "game_objects/model/Ammunition.h"
#include "game_objects/model/GameObjectEvent.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/InventoryGrid.h"
#include "game_objects/model/Projectile.h"
#include "messages/MessageBitStream.h"
#include "utils/LogSink.h"
#include "utils/RandomFloat01.h"
#include "utils/Timer.h"

#include <algorithm>
#include <cmath>

// Runs a weapon on a millisecond clock. StartFiring sets when the next shot is due, and repeated
// UpdateFiring calls pass due shots to FireShot, which takes ammunition and posts a command;
// ProcessEvent turns such commands into events and counts the burst. The current fire mode selects
// timing, ammunition, recoil and range, and ammunition objects are children in the slot of their
// mode's index. Bits in mWeaponState gate firing and guiding. Through the manager the weapon also
// observes itself, its ammunition and a guided projectile, and NotifyObjectChanged reacts by
// refreshing the range, ending the fire or dropping the projectile.
bool WeaponDefaultAmmoEnabled = false;

namespace {

uint32_t Now()
{
    return Timer::Instance()->GetMilliseconds();
}

// A rounded number of milliseconds, ties to even, kept within 32 bits.
int64_t RoundMilliseconds(double value)
{
    const double rounded = std::nearbyint(value);
    // Both limits are tested before the cast, which is undefined for values that don't fit. NaN
    // fails this first comparison and so takes the lower limit.
    if (!(rounded > -4294967296.0))
        return -4294967295LL;
    if (!(rounded < 4294967296.0))
        return 4294967295LL;
    return static_cast<int64_t>(rounded);
}

bool NearZero(const Vector3d& v)
{
    return std::fabs(v.x) <= 0.0001f && std::fabs(v.y) <= 0.0001f && std::fabs(v.z) <= 0.0001f;
}

const InternedName& NoProjectile()
{
    static const InternedName name("none");
    return name;
}

} // namespace

// Moves the tip of the direction to a random point on a disc lying across it, changing the vector
// in place. The disc's radius is tan(cone) times the length, so 45 degrees and length 1 give a
// radius of 1. The distance from the middle is drawn evenly, which gathers results toward the
// centre, and the result is not scaled back to the old length.
void SpreadDirection(float coneDegrees, Vector3d& direction)
{
    // A direction this short has no usable perpendicular, so it stays as it is.
    const float length = direction.Length();
    if (length <= 0.0001f)
        return;
    const float radius = RandomFloat01() * std::tan(coneDegrees * 0.017453292f) * length;
    const float theta = RandomFloat01() * 6.2831855f;
    Vector3d u = Cross(direction, {0.0f, 0.0f, 1.0f});
    // A direction along the z axis has no cross product with it; the y axis then supplies the
    // perpendicular.
    if (NearZero(u))
        u = Cross(direction, {0.0f, 1.0f, 0.0f});
    const Vector3d v = Cross(u, direction).Normalized();
    u = u.Normalized();
    const float across = radius * std::cos(theta);
    const float around = radius * std::sin(theta);
    direction.x += u.x * across + v.x * around;
    direction.y += u.y * across + v.y * around;
    direction.z += u.z * across + v.z * around;
}

Weapon::Weapon(WeaponProperties* properties, uint16_t guid)
    : InventoryObject(properties, guid), mWeaponProperties(properties)
{
}

Weapon::~Weapon() = default;

// A negative fireMode stands for the current one. The callers here allow for a null result.
const FireModeProperties* Weapon::Mode(int32_t fireMode) const
{
    return mWeaponProperties->GetFireMode(fireMode < 0 ? static_cast<int32_t>(mFireMode) : fireMode);
}

// Either flag is enough. Such a weapon passes CanFire at once, and FireShot leaves its ammunition
// untouched.
bool Weapon::FiresWithoutAmmo() const
{
    return mWeaponProperties->HasWeaponFlag(WeaponProperties::kFlagHasInfiniteAmmo) ||
           mWeaponProperties->HasWeaponFlag(WeaponProperties::kFlagDeployableIsActive);
}

void Weapon::NotifyObjectChanged(const GameObjectEvent& event)
{
    InventoryObject::NotifyObjectChanged(event);
    switch (event.id) {
    case kEventObjectDestroyed:
    case kEventProjectileDetonated:
    case kEventObjectDeleted:
        // Deletion drops the pointer whatever the state, since it must not outlive the object.
        // Detonation and destruction matter only while the guiding bit is set.
        if (event.object != nullptr && event.object == mGuidedProjectile &&
            (event.id == kEventObjectDeleted || (mWeaponState & kStateGuiding) != 0))
            ForgetGuidedProjectile();
        break;
    case kEventParentChanged:
        // A weapon that changes hands or is put away stops firing; the parent changes of other
        // objects are ignored.
        if (event.object == this)
            EndFiring();
        break;
    case kEventQuantityChanged:
        // Passes on a quantity change in the ammunition, watched since AddChild, as an event of
        // the weapon itself.
        if (event.object != this)
            RaiseEvent(kEventWeaponAmmoChanged);
        break;
    case kEventWeaponFiringChanged:
    case kEventWeaponFireModeChanged:
        if (event.object == this)
            UpdateRange();
        break;
    default:
        break;
    }
}

bool Weapon::Initialize()
{
    const bool initialized = InventoryObject::Initialize();
    // The weapon observes itself so that its own events come back to NotifyObjectChanged. Without
    // a manager, a new fire mode or parent has no such effect on range or firing.
    if (mManager != nullptr) {
        mManager->StartObservingObject(this, this, kEventParentChanged);
        mManager->StartObservingObject(this, this, kEventWeaponFiringChanged);
        mManager->StartObservingObject(this, this, kEventWeaponFireModeChanged);
    }
    return initialized;
}

bool Weapon::IsKindOf(GameObjectTypeId type) const
{
    return type == kGameObjectTypeWeapon || InventoryObject::IsKindOf(type);
}

GameObject* Weapon::CreateAmmunition(InternedName ammoType)
{
    if (mManager == nullptr)
        return nullptr;
    // A weapon that has a guid gets its ammunition as a local object at its own place; one with
    // guid 0 goes through CreateGameObject.
    if (mGuid != 0)
        return mManager->CreateLocalGameObject(ammoType, mPosition, mOrientation);
    return mManager->CreateGameObject(ammoType, 0, 0);
}

void Weapon::CreateDefaultChildren()
{
    // Off by default, so weapons get no ammunition here unless the switch has been turned on.
    if (!WeaponDefaultAmmoEnabled)
        return;
    const int32_t count = static_cast<int32_t>(mWeaponProperties->GetFireModeCount());
    for (int32_t i = 0; i < count; ++i) {
        InternedName ammoType;
        if (!mWeaponProperties->GetAmmoType(i, ammoType)) {
            LogWrite(LOG_ERROR, "Weapon", "Initialize", "Weapon %s did not have a standard ammo type defined",
                     GetClassName());
            continue;
        }
        // A later mode that uses the common ammunition draws on slot 0 and needs no child of its
        // own.
        if (i > 0 && UsesCommonAmmo(i))
            continue;
        GameObject* ammo = CreateAmmunition(ammoType);
        if (ammo == nullptr)
            continue;
        // The quantity is set before AddChild starts observing the child, so filling it doesn't
        // reach the weapon as a quantity change.
        ammo->SetQuantity(GetFireModeMaxAmmo(i));
        AddChild(ammo, static_cast<uint32_t>(i));
    }
}

// Fills only the slots that are still empty and ignores WeaponDefaultAmmoEnabled. Ammunition
// already loaded keeps its type and quantity.
void Weapon::Initialize(bool full)
{
    const int32_t count = static_cast<int32_t>(mWeaponProperties->GetFireModeCount());
    for (int32_t i = 0; i < count; ++i) {
        if (GetChildAt(static_cast<uint32_t>(i)) != nullptr)
            continue;
        InternedName ammoType;
        if (!mWeaponProperties->GetAmmoType(i, ammoType)) {
            LogWrite(LOG_ERROR, "Weapon", "Initialize", "Weapon %s did not have a standard ammo type defined",
                     GetClassName());
            continue;
        }
        GameObject* ammo = CreateAmmunition(ammoType);
        if (ammo == nullptr)
            continue;
        ammo->SetQuantity(full ? kFullAmmo : GetFireModeMaxAmmo(i));
        AddChild(ammo, static_cast<uint32_t>(i));
    }
}

void Weapon::ProcessEvent(int32_t type, int32_t first, int32_t second)
{
    switch (type) {
    case kCommandShot:
        // The first shot of a burst loads the counter from autofirecount and each later one takes
        // one off. With autofirecount 2 the counter runs 2, 1, 0, which makes three shots, and the
        // fourth shot starts a new burst. A negative count is treated as 0.
        if (mBurstShotsLeft != 0) {
            --mBurstShotsLeft;
        } else {
            const FireModeProperties* mode = CurrentMode();
            mBurstShotsLeft = mode != nullptr ? static_cast<uint32_t>(std::max(mode->autofirecount, 0)) : 0;
        }
        RaiseEvent(kEventWeaponShotFired);
        break;
    case kCommandOutOfAmmo:
        RaiseEvent(kEventWeaponOutOfAmmo);
        // Ends the burst, so ShotSpacing returns to the normal spacing and CycleFireMode is
        // allowed again.
        mBurstShotsLeft = 0;
        break;
    case kCommandJammed:
        RaiseEvent(kEventWeaponJammed);
        mBurstShotsLeft = 0;
        break;
    case kCommandFireModeChanged:
        RaiseEvent(kEventWeaponFireModeChanged);
        break;
    default:
        InventoryObject::ProcessEvent(type, first, second);
        break;
    }
}

bool Weapon::AddChild(GameObject* child, uint32_t slot)
{
    // Slots 0 and 1 count as ammunition slots; children elsewhere are not observed.
    const bool ammunitionSlot = child != nullptr && slot <= 1;
    if (ammunitionSlot && mManager != nullptr) {
        mManager->StartObservingObject(this, child, kEventQuantityChanged);
        RaiseEvent(kEventWeaponAmmoChanged);
    }
    const bool added = InventoryObject::AddChild(child, slot);
    // Takes the observation back after a failed add. A child that already belongs to this weapon
    // keeps it, as it is still loaded and its changes still matter.
    if (!added && ammunitionSlot && mManager != nullptr && child->mParent != this)
        mManager->StopObservingObject(this, child, kEventQuantityChanged);
    // The loaded ammunition decides the projectile, and with it the range.
    UpdateRange();
    return added;
}

void Weapon::RemoveChild(GameObject* child)
{
    // The child's parent and slot are checked before the base call takes it out. A child of
    // another object leaves the observations alone and raises no ammunition event.
    if (child != nullptr && child->mParent == this && child->mSlotIndex <= 1) {
        if (mManager != nullptr)
            mManager->StopObservingObject(this, child, kEventQuantityChanged);
        RaiseEvent(kEventWeaponAmmoChanged);
    }
    InventoryObject::RemoveChild(child);
}

void Weapon::WriteStateToStream(MessageBitStream& stream, bool detailed) const
{
    InventoryObject::WriteStateToStream(stream, detailed);
    stream.WriteByteBits(static_cast<uint8_t>(mFireMode), 8);
}

void Weapon::ReadStateFromStream(MessageBitStream& stream, bool detailed, bool isChild)
{
    InventoryObject::ReadStateFromStream(stream, detailed, isChild);
    const uint32_t fireMode = stream.ReadUnsigned(8);
    // The event is raised only for a different mode, so a repeated state update is quiet.
    if (fireMode != mFireMode) {
        mFireMode = fireMode;
        RaiseEvent(kEventWeaponFireModeChanged);
    }
}

void Weapon::WriteDetailsToStream(MessageBitStream& stream, bool) const
{
    stream.WriteFlag((mWeaponState & kStateFiring) != 0);
}

void Weapon::ReadDetailsFromStream(MessageBitStream& stream, bool, bool)
{
    // Goes through StartFiring with its conditions, so a set flag starts nothing on a weapon
    // without a living controller. Repeating the present state has no effect either way.
    if (stream.ReadFlag())
        StartFiring();
    else
        EndFiring();
}

bool Weapon::FitsHolster(uint32_t slot) const
{
    // Slot 4 is settled first and by IsKnife alone, so a grenade or any other weapon that is not a
    // knife is refused there.
    if (slot == 4)
        return IsKnife();
    if (IsKindOf(kGameObjectTypeHandGrenade))
        return slot <= 1;
    return InventoryObject::FitsHolster(slot);
}

uint32_t Weapon::GetStateFlags() const
{
    return mWeaponState;
}

bool Weapon::CanUseOn(GameObject*)
{
    return true;
}

int32_t Weapon::GetAmmoCount(int32_t fireMode)
{
    // Here -1 means unlimited, while a missing ammunition object counts as 0.
    if (HasInfiniteAmmo())
        return -1;
    const Ammunition* ammo = GetAmmunition(fireMode);
    return ammo != nullptr ? ammo->GetQuantity() : 0;
}

Ammunition* Weapon::GetAmmunition(int32_t fireMode) const
{
    const int32_t mode = fireMode < 0 ? static_cast<int32_t>(mFireMode) : fireMode;
    // Modes that share the common ammunition all read slot 0; the others read the slot of their
    // own index.
    const uint32_t slot = UsesCommonAmmo(mode) ? 0 : static_cast<uint32_t>(mode);
    GameObject* child = GetChildAt(slot);
    // The kind is checked before the cast because the slot may hold a child that is not
    // ammunition; that counts as nothing loaded.
    return child != nullptr && child->IsKindOf(kGameObjectTypeAmmunition) ? static_cast<Ammunition*>(child)
                                                                          : nullptr;
}

Ammunition* Weapon::GetAmmunitionObject(int32_t fireMode) const
{
    return GetAmmunition(fireMode);
}

int32_t Weapon::GetAmmoPerUse() const
{
    const FireModeProperties* mode = CurrentMode();
    return mode != nullptr ? mode->ammopershot : 1;
}

void Weapon::StartGuiding(GameObject* projectile)
{
    if (projectile == nullptr)
        return;
    // Only one projectile is guided at a time. The earlier one is let go without being detonated.
    if (mGuidedProjectile != nullptr && mGuidedProjectile != projectile)
        ForgetGuidedProjectile();
    // Passing the projectile that is already guided skips this block, so it is not observed a
    // second time.
    if (mGuidedProjectile == nullptr && mManager != nullptr) {
        mManager->StartObservingObject(this, projectile, kEventProjectileDetonated);
        mManager->StartObservingObject(this, projectile, kEventObjectDestroyed);
        mManager->StartObservingObject(this, projectile, kEventObjectDeleted);
    }
    mGuidedProjectile = projectile;
    mWeaponState |= kStateGuiding;
}

void Weapon::StopGuiding()
{
    GameObject* projectile = mGuidedProjectile;
    // Detonates real projectiles only; any other guided object is simply released.
    if (projectile != nullptr && projectile->IsKindOf(kGameObjectTypeProjectile))
        static_cast<Projectile*>(projectile)->Detonate(nullptr, nullptr);
    // The detonation may already have ended the guiding through event 136.
    ForgetGuidedProjectile();
}

bool Weapon::IsGuiding() const
{
    return (mWeaponState & kStateGuiding) != 0;
}

// Ends the three observations that StartGuiding began. It may run twice in a row: the second call
// finds no projectile and just clears the bit again.
void Weapon::ForgetGuidedProjectile()
{
    if (mGuidedProjectile != nullptr && mManager != nullptr) {
        mManager->StopObservingObject(this, mGuidedProjectile, kEventProjectileDetonated);
        mManager->StopObservingObject(this, mGuidedProjectile, kEventObjectDestroyed);
        mManager->StopObservingObject(this, mGuidedProjectile, kEventObjectDeleted);
    }
    mGuidedProjectile = nullptr;
    mWeaponState &= ~kStateGuiding;
}

uint32_t Weapon::GetRefireInterval(int32_t fireMode) const
{
    const FireModeProperties* mode = Mode(fireMode);
    // The mode's time is rounded before the factor is applied, and the product is rounded again. A
    // refiretime of 333.4 with a factor of 0.5 gives 333, then 166.5, then 166, as ties go to
    // even. Without a mode the base is 500.
    const double refire = mode != nullptr ? static_cast<double>(RoundMilliseconds(mode->refiretime)) : 500.0;
    return static_cast<uint32_t>(RoundMilliseconds(refire * mRefireRateFactor));
}

int32_t Weapon::GetFireModeMaxAmmo(int32_t fireMode) const
{
    const FireModeProperties* mode = Mode(fireMode);
    if (mode == nullptr)
        return 0;
    // Shared ammunition lies in slot 0, so its limit comes from mode 0 and not from the mode asked
    // about.
    if (mode->HasFlag(FireModeProperties::kFlagUseCommonAmmo))
        mode = Mode(0);
    return mode != nullptr ? mode->ammo_max : 0;
}

bool Weapon::UsesCommonAmmo(int32_t fireMode) const
{
    const FireModeProperties* mode = Mode(fireMode);
    return mode != nullptr && mode->HasFlag(FireModeProperties::kFlagUseCommonAmmo);
}

int32_t Weapon::GetProjectileIndex(int32_t fireMode) const
{
    const FireModeProperties* mode = Mode(fireMode);
    return mode != nullptr ? mode->projectile_index : 0;
}

uint32_t Weapon::NormalSpacing() const
{
    const FireModeProperties* mode = CurrentMode();
    const int64_t fireDelay = mode != nullptr ? mode->fire_delay : 0;
    // The delay and the refire interval add up: 100 and 400 give 500. The minimum of 1 matters
    // because UpdateFiring divides by the spacing and needs the clock to move on.
    return static_cast<uint32_t>(std::max<int64_t>(fireDelay + GetRefireInterval(), 1));
}

// Inside a burst the shots follow at autofiretime; with no burst shots left the normal spacing
// applies. Here too the result is at least 1.
uint32_t Weapon::ShotSpacing() const
{
    if (mBurstShotsLeft == 0)
        return NormalSpacing();
    const FireModeProperties* mode = CurrentMode();
    return static_cast<uint32_t>(std::max<int64_t>(mode != nullptr ? mode->autofiretime : 0, 1));
}

void Weapon::StartFiring()
{
    // Needs a living controller and an intact weapon. A weapon already firing returns here, so its
    // clock is not reset.
    if (mController == nullptr || mController->IsDestroyed() || (mWeaponState & kStateFiring) != 0 ||
        IsDestroyed())
        return;
    const uint32_t now = Now();
    // A controller with the client-active flag can't start before the next shot is due. For other
    // controllers firing starts now, and the first shot waits for its time in UpdateFiring.
    if ((mController->mFlags & kFlagClientActive) != 0 && mNextShotTime > now)
        return;
    // Brings an old due time up to now, so that idle time is not paid back as a run of shots.
    if (mNextShotTime < now)
        mNextShotTime = now;
    // Sets the last shot one spacing back, so that adding the spacing in UpdateFiring lands on the
    // due time: due at 10000 with spacing 500 gives 9500.
    mLastShotTime = mNextShotTime - NormalSpacing();
    mWeaponState |= kStateFiring;
    RaiseEvent(kEventWeaponFiringChanged);
}

void Weapon::StopFiring()
{
    EndFiring();
}

void Weapon::EndFiring()
{
    if ((mWeaponState & kStateFiring) == 0)
        return;
    // Clears the two posted marks as well, so the next round of firing can report a jam or empty
    // weapon again.
    mWeaponState &= ~(kStateFiring | kStateOutOfAmmoPosted | kStateJamPosted);
    RaiseEvent(kEventWeaponFiringChanged);
}

bool Weapon::CanFire() const
{
    if (FiresWithoutAmmo())
        return true;
    // Without the consuming bit the count is not looked at; the depleted bit alone decides.
    if ((mWeaponState & kStateConsumesAmmo) == 0)
        return (mWeaponState & kStateDepleted) == 0;
    const Ammunition* ammo = GetAmmunitionObject();
    // There must be enough for a whole use: with 2 per shot, a single remaining unit can't be
    // fired.
    return ammo != nullptr && ammo->GetQuantity() >= GetAmmoPerUse();
}

// Fires the shots that are due and tells whether there were any. It does nothing while a
// projectile is guided, or unless the weapon is both ready and firing.
bool Weapon::UpdateFiring()
{
    if ((mWeaponState & kStateGuiding) != 0 || (mWeaponState & kStateReady) == 0 ||
        (mWeaponState & kStateFiring) == 0)
        return false;
    const uint32_t now = Now();
    bool fired = false;
    // A late call can catch up on several shots, but at most kMaxShotsPerUpdate of them, which
    // bounds the work of one call.
    for (int shots = 0; shots < kMaxShotsPerUpdate && mNextShotTime <= now; ++shots) {
        if ((mFlags & kFlagJammed) != 0) {
            // The mark lets one jam command through per round of firing, however often this is
            // called while the weapon stays jammed.
            if ((mWeaponState & kStateJamPosted) == 0) {
                mWeaponState |= kStateJamPosted;
                PostEvent(kCommandJammed, 0, 0);
            }
            break;
        }
        if (!CanFire()) {
            // Reported once, like the jam. The weapon stays in the firing state until EndFiring.
            if ((mWeaponState & kStateOutOfAmmoPosted) == 0) {
                mWeaponState |= kStateOutOfAmmoPosted;
                PostEvent(kCommandOutOfAmmo, 0, 0);
            }
            break;
        }
        // Read before FireShot, which posts a shot command that changes the burst count and
        // thereby the spacing. The shot is stamped with its planned time instead of the current
        // one, so late calls don't stretch the rate.
        const uint32_t spacing = ShotSpacing();
        FireShot(mLastShotTime + spacing);
        fired = true;
        // Moves the due time on by whole spacings to the first one not before now. Due at 1000
        // with spacing 300 and now 1700, (700 - 1) / 300 + 1 is 3, which gives 1900.
        if (mNextShotTime < now && (mWeaponState & kStateConsumesAmmo) == 0)
            mNextShotTime += spacing * ((now - mNextShotTime - 1) / spacing + 1);
    }
    return fired;
}

void Weapon::FireShot(uint32_t time)
{
    if (FiresWithoutAmmo()) {
        PostEvent(kCommandShot, 0, 0);
    } else if (Ammunition* ammo = GetAmmunitionObject(); ammo != nullptr) {
        const int32_t perUse = GetAmmoPerUse();
        // Ammunition whose projectile is "none", or a use of 0, keeps its quantity; the shot is
        // posted all the same.
        if (ammo->GetProjectileEntry(0) != NoProjectile() && perUse != 0)
            ammo->SetQuantity(ammo->GetQuantity() - perUse);
        PostEvent(kCommandShot, 0, 0);
    }
    // The clock moves on even when there was no ammunition object and no shot was posted.
    mLastShotTime = time;
    mNextShotTime = time + ShotSpacing();
}

int32_t Weapon::ResetFireTimer()
{
    const uint32_t now = Now();
    const FireModeProperties* mode = CurrentMode();
    const int32_t fireDelay = mode != nullptr ? mode->fire_delay : 0;
    // Makes the next shot due at once and sets the last one a normal spacing back, as StartFiring
    // does. The returned delay is for the caller and is not added to the due time.
    mNextShotTime = now;
    mLastShotTime = now - NormalSpacing();
    return fireDelay;
}

int32_t Weapon::GetFireDelay() const
{
    const FireModeProperties* mode = CurrentMode();
    return mode != nullptr ? mode->fire_delay : 0;
}

void Weapon::SetFireMode(uint32_t fireMode)
{
    if (fireMode == mFireMode)
        return;
    mFireMode = fireMode;
    // With a manager this event returns to NotifyObjectChanged, which refreshes the range for the
    // new mode.
    RaiseEvent(kEventWeaponFireModeChanged);
}

bool Weapon::CycleFireMode()
{
    // The mode can't change while a burst still has shots left.
    if (mBurstShotsLeft != 0)
        return false;
    const uint32_t count = static_cast<uint32_t>(mWeaponProperties->GetFireModeCount());
    const auto isSpecial = [this](uint32_t index) {
        const FireModeProperties* mode = Mode(static_cast<int32_t>(index));
        return mode != nullptr && mode->HasFlag(FireModeProperties::kFlagIsSpecial);
    };
    const FireModeProperties* current = CurrentMode();
    bool wantSpecial = false;
    // Cycling stays within one group: from a special mode only to special ones, from an ordinary
    // mode only to ordinary ones. A single ordinary mode has nowhere to go.
    if (count < 2 || isSpecial(mFireMode)) {
        if (current == nullptr || !isSpecial(mFireMode))
            return false;
        wantSpecial = true;
    }
    // Tries the other modes in order, wrapping at the end. With three modes, 0 current and 1
    // special, step 1 is passed over and step 2 selects mode 2.
    for (uint32_t step = 1; step < count; ++step) {
        const uint32_t index = (mFireMode + step) % count;
        if (index == mFireMode)
            break;
        if (isSpecial(index) != wantSpecial)
            continue;
        // Firing ends while the old mode is still set. The mode event then comes from ProcessEvent
        // when it handles the posted command.
        EndFiring();
        mFireMode = index;
        PostEvent(kCommandFireModeChanged, 0, 0);
        return true;
    }
    return false;
}

void Weapon::SetConeOfFire(float degrees)
{
    if (degrees == mConeOfFire)
        return;
    mConeOfFire = degrees;
    RaiseEvent(kEventWeaponConeOfFireChanged);
}

void Weapon::AddRecoil()
{
    const uint32_t now = Now();
    const FireModeProperties* mode = CurrentMode();
    const uint32_t slop = mode != nullptr ? static_cast<uint32_t>(mode->burst_refire_slop) : 0;
    // A shot no later than the refire interval plus the slop after the last one continues the
    // streak. With 200 and 50 and the last shot at 1000, one at 1250 still counts on, while one at
    // 1251 starts again at 1.
    if (mLastRecoilTime < now - GetRefireInterval() - slop)
        mConsecutiveShots = 1;
    else
        ++mConsecutiveShots;
    mLastRecoilTime = now;
    const int32_t maxShots = mode != nullptr ? mode->max_shots_per_burst_before_cof_penalty : 0;
    // With a limit of 3 the first two shots of a streak are free and the third onward widen the
    // cone. A limit of 0 gives recoil from the first shot.
    if (maxShots != 0 && static_cast<int64_t>(mConsecutiveShots) < maxShots)
        return;
    mConeOfFire += mode != nullptr ? mode->recoil : 0.0f;
}

// Turns the angles into a forward vector, spreads it, and turns it back into angles in place.
void Weapon::SpreadForward(float coneDegrees, EulerAngles16& angles) const
{
    Matrix rotation;
    MatrixFromAngles16(rotation, angles);
    // The forward axis is the first row of the rotation matrix.
    Vector3d forward{rotation.m[0][0], rotation.m[0][1], rotation.m[0][2]};
    SpreadDirection(coneDegrees, forward);
    const float yaw = std::atan2(forward.y, forward.x);
    // The minus sign is there because pitch runs opposite to z. Only yaw and pitch are recovered
    // from the vector; roll is set to 0, so a roll in the given angles is lost.
    const float pitch = std::atan2(-forward.z, std::sqrt(forward.x * forward.x + forward.y * forward.y));
    MatrixFromEuler(rotation, 0.0f, pitch, yaw);
    angles = EulerAngles16FromMatrix(rotation);
}

void Weapon::GetFireAngles(EulerAngles16& angles) const
{
    SpreadForward(mConeOfFire, angles);
}

void Weapon::GetShotSpreadAngles(EulerAngles16& angles) const
{
    const FireModeProperties* mode = CurrentMode();
    // The mode's own spread is separate from the cone of fire. Without one the angles keep their
    // exact value and skip the conversion to a matrix and back.
    if (mode == nullptr || mode->shotspread == 0.0f)
        return;
    SpreadForward(mode->shotspread, angles);
}

void Weapon::UpdateRange()
{
    // This range stays when the ammunition, the manager or the projectile's properties are
    // missing.
    mRange = 5.0f;
    const FireModeProperties* mode = CurrentMode();
    // An autolock mode has a fixed range and needs no ammunition for it.
    if (mode != nullptr && mode->HasFlag(FireModeProperties::kFlagAutolock)) {
        mRange = mode->autolockrange;
        return;
    }
    const Ammunition* ammo = GetAmmunitionObject();
    if (ammo == nullptr || mManager == nullptr)
        return;
    const ProjectileProperties* projectile =
        mManager->GetProjectileProperties(ammo->GetProjectileEntry(GetProjectileIndex()));
    if (projectile == nullptr)
        return;
    // In double precision, so that a projectile without acceleration and with the unbounded default
    // acceleration time adds nothing rather than 0 times infinity.
    const double until = projectile->acceleration_until;
    const double addVelocity = mode != nullptr ? mode->add_velocity : 0.0;
    // Half the acceleration times its time squared, plus lifespan times starting speed.
    // Acceleration 10 until 2, lifespan 3 and speed 100 with nothing added give 20 + 300 = 320.
    mRange = static_cast<float>(projectile->acceleration * until * until * 0.5 +
                                projectile->lifespan * (projectile->initial_velocity + addVelocity));
}

bool Weapon::GetAmmoTypeName(InternedName& name, int32_t fireMode) const
{
    return mWeaponProperties->GetAmmoType(fireMode < 0 ? static_cast<int32_t>(mFireMode) : fireMode, name);
}

bool Weapon::GetAmmoTypeAt(InternedName& name, int32_t index, int32_t fireMode) const
{
    return mWeaponProperties->GetAmmoTypeAt(name, index,
                                            fireMode < 0 ? static_cast<int32_t>(mFireMode) : fireMode);
}

int32_t Weapon::GetAmmoTypeCount(int32_t fireMode) const
{
    const FireModeProperties* mode = Mode(fireMode);
    return mode != nullptr ? static_cast<int32_t>(mode->ammo_types.size()) : 0;
}

bool Weapon::IsLoadedWithStandardAmmo() const
{
    InternedName standard;
    const Ammunition* ammo = GetAmmunitionObject();
    // Compares the loaded class with the current mode's standard type; with nothing loaded the
    // answer is false.
    return GetAmmoTypeName(standard, -1) && ammo != nullptr && ammo->mProperties->name == standard;
}

void Weapon::SetAmmoCount(int32_t count, int32_t fireMode)
{
    // Without an ammunition object in the mode's slot the count is dropped; none is created.
    if (Ammunition* ammo = GetAmmunitionObject(fireMode); ammo != nullptr)
        ammo->SetQuantity(count);
}

// Finds the smallest non-empty stack of the class. The quantity is both input and output: a stack
// must be below it to be taken, and then sets the new bar. Stacks of 50, 20 and 20 yield the first
// 20, since an equal one doesn't replace it. When nothing is found both outputs keep their values.
bool Weapon::SearchStack(const GameObject& holder, uint32_t first, uint32_t count, InternedName className,
                         GameObject*& stack, int32_t& quantity)
{
    bool found = false;
    // Comparing the offset from first, not an end slot, keeps the loop right even if first + count
    // would pass 32 bits.
    for (uint32_t slot = first; slot - first < count; ++slot) {
        GameObject* child = holder.GetChildAt(slot);
        if (child == nullptr || !child->IsKindOf(kGameObjectTypeAmmunition) ||
            child->mProperties->name != className)
            continue;
        const int32_t units = child->GetQuantity();
        if (units > 0 && units < quantity) {
            stack = child;
            quantity = units;
            found = true;
        }
    }
    return found;
}

// Mode 1 looks for more of the loaded class, mode 0 for another class the fire mode accepts; other
// values find nothing. Something must be loaded, and the parent must have an inventory grid.
bool Weapon::FindReloadAmmunition(int32_t mode, GameObject*& stack, int32_t& quantity) const
{
    const Ammunition* loaded = GetAmmunitionObject();
    if (loaded == nullptr || mParent == nullptr)
        return false;
    const InventoryGrid* grid = mParent->GetInventoryGrid();
    if (grid == nullptr)
        return false;
    const uint32_t first = grid->GetFirstSlot();
    // Multiplied in 64 bits and then capped, so a product too large for 32 bits doesn't wrap to a
    // small count.
    const uint64_t cells = static_cast<uint64_t>(grid->GetWidth()) * grid->GetHeight();
    const uint32_t count = static_cast<uint32_t>(std::min<uint64_t>(cells, UINT32_MAX));
    const InternedName loadedClass = loaded->mProperties->name;
    if (mode == 1)
        return SearchStack(*mParent, first, count, loadedClass, stack, quantity);
    if (mode != 0)
        return false;
    const FireModeProperties* current = CurrentMode();
    const int32_t types = GetAmmoTypeCount();
    // Changing type needs at least two types, and a caller that has no stack yet.
    if (current == nullptr || types < 2 || stack != nullptr)
        return false;
    // A loaded class that is not in the list counts as the last position, so the search below
    // begins at type 0.
    int32_t loadedPosition = types - 1;
    for (int32_t i = 0; i < types; ++i) {
        if (current->ammo_types[static_cast<size_t>(i)] == loadedClass) {
            loadedPosition = i;
            break;
        }
    }
    // Starts after the loaded type and wraps around without returning to it: with three types and
    // position 1 loaded it tries 2, then 0. The first type with a stack wins, even if a later type
    // has a smaller one.
    for (int32_t i = 0; i < types - 1; ++i) {
        const InternedName sought =
            current->ammo_types[static_cast<size_t>((i + 1 + loadedPosition) % types)];
        if (SearchStack(*mParent, first, count, sought, stack, quantity))
            return true;
    }
    return false;
}

bool Weapon::FindInventoryAmmo(int32_t mode, GameObject*& item, int32_t& slot) const
{
    // Clearing the item also meets FindReloadAmmunition's demand for an empty stack in mode 0.
    // After a failed search the caller is left with null and -1.
    item = nullptr;
    slot = -1;
    // Starts at the largest value so that the size of the first matching stack sets the bar for
    // the rest.
    int32_t quantity = INT32_MAX;
    bool found = false;
    if (mode == 1 && GetAmmunitionObject() == nullptr) {
        // Nothing loaded: the kind the current fire mode takes first.
        InternedName sought;
        const InventoryGrid* grid = mParent != nullptr ? mParent->GetInventoryGrid() : nullptr;
        if (grid == nullptr || !GetAmmoTypeName(sought, -1))
            return false;
        const uint64_t cells = static_cast<uint64_t>(grid->GetWidth()) * grid->GetHeight();
        found =
            SearchStack(*mParent, grid->GetFirstSlot(),
                        static_cast<uint32_t>(std::min<uint64_t>(cells, UINT32_MAX)), sought, item, quantity);
    } else {
        found = FindReloadAmmunition(mode, item, quantity);
    }
    if (!found || item == nullptr)
        return false;
    // The slot is the item's place in the weapon's parent, as the searches look only through the
    // parent's children.
    slot = static_cast<int32_t>(item->mSlotIndex);
    return true;
}

uint32_t Weapon::GetDeploySurfaces() const
{
    return mWeaponProperties->GetDeploySurfaces(static_cast<int32_t>(mFireMode));
}
