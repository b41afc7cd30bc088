// A weapon: every gun, knife, grenade, tool and vehicle or turret gun. Over the carried object it adds the
// fire modes and the ammunition objects that feed them, the firing clock with automatic bursts, fire-mode
// cycling, the search for reload ammunition, the cone of fire and its recoil growth, the effective range,
// and the projectile its holder is guiding.
#pragma once

#include "game_engine/core/EulerAngles16.h"
#include "game_engine/core/Vector3d.h"
#include "game_objects/definitions/WeaponProperties.h"
#include "game_objects/model/InventoryObject.h"

#include <cstdint>

class Ammunition;
class FireModeProperties;

// Whether CreateDefaultChildren fills a new weapon's ammunition slots. Off during play, where the server
// sends the ammunition; client code turns it on for a moment while it builds objects from definitions.
extern bool WeaponDefaultAmmoEnabled;

// Moves the direction to a random point of the cone (in degrees) around itself, keeping its length along
// the axis: two draws of RandomFloat01, the distance from the axis first, then the angle around it. A
// direction shorter than 0.0001 is left alone.
void SpreadDirection(float coneDegrees, Vector3d& direction);

class Weapon : public InventoryObject {
public:
    // Bits of mWeaponState.
    enum State : uint32_t {
        kStateFiring = 0x01,          // the trigger is held
        kStateConsumesAmmo = 0x02,    // a shot needs the ammunition per shot in the current ammunition object
        kStateDepleted = 0x04,        // a weapon that consumes no ammunition can't fire while set
        kStateReady = 0x08,           // no shot is fired while clear
        kStateOutOfAmmoPosted = 0x10, // the lack of ammunition has been reported
        kStateJamPosted = 0x20,       // the jam has been reported
        kStateGuiding = 0x40,         // guiding a projectile
    };
    static constexpr uint32_t kInitialState = kStateConsumesAmmo | kStateReady;

    // Commands the weapon queues for itself.
    enum Command : int32_t {
        kCommandShot = 11,
        kCommandOutOfAmmo = 12,
        kCommandJammed = 13,
        kCommandFireModeChanged = 14,
    };

    // No more shots than this are fired by one UpdateFiring, and shots are at least a millisecond apart.
    static constexpr int kMaxShotsPerUpdate = 32;
    // The quantity of the ammunition that a full Initialize gives.
    static constexpr int32_t kFullAmmo = 65535;

    Weapon(WeaponProperties* properties, uint16_t guid);
    // The observer base withdraws the watch on the ammunition children and on the guided projectile.
    ~Weapon() override;

    // Ammunition quantities, the guided projectile's end, the weapon's move to another holder, and its own
    // firing and fire-mode changes.
    void NotifyObjectChanged(const GameObjectEvent& event) override;
    // Starts watching its own events 21, 125 and 129, which it reacts to.
    bool Initialize() override;
    // True for 0, 5 and 6.
    bool IsKindOf(GameObjectTypeId type) const override;
    // With WeaponDefaultAmmoEnabled: an ammunition object of each fire mode's type in the mode's slot,
    // full to the mode's maximum (fire modes sharing fire mode 0's ammunition get none of their own).
    void CreateDefaultChildren() override;
    // The weapon's commands (shot, out of ammunition, jammed, fire mode changed); any other goes to the base.
    void ProcessEvent(int32_t type, int32_t first, int32_t second) override;
    // Children in slots 0 and 1 are the ammunition: watched for their quantity, with event 130.
    bool AddChild(GameObject* child, uint32_t slot) override;
    void RemoveChild(GameObject* child) override;
    // The carried object's state, then the fire mode in 8 bits.
    void WriteStateToStream(MessageBitStream& stream, bool detailed) const override;
    void ReadStateFromStream(MessageBitStream& stream, bool detailed, bool isChild) override;
    // The firing bit.
    void WriteDetailsToStream(MessageBitStream& stream, bool detailed) const override;
    void ReadDetailsFromStream(MessageBitStream& stream, bool detailed, bool isChild) override;
    // Knives go in holster 4, hand grenades only in the hip holsters.
    bool FitsHolster(uint32_t slot) const override;
    // The weapon's state word.
    uint32_t GetStateFlags() const override;

    // Whether the weapon can be used on the target; tools narrow it.
    virtual bool CanUseOn(GameObject* target);
    // The quantity of the fire mode's ammunition (-1 for the current mode); -1 with infinite ammunition, 0
    // without an ammunition object.
    virtual int32_t GetAmmoCount(int32_t fireMode = -1);
    // The ammunition child of the fire mode's slot (slot 0 for a mode sharing fire mode 0's ammunition);
    // null when the slot holds no ammunition.
    virtual Ammunition* GetAmmunition(int32_t fireMode = -1) const;
    virtual Ammunition* GetAmmunitionObject(int32_t fireMode = -1) const;
    // The current fire mode's ammunition per shot; 1 without a fire mode.
    virtual int32_t GetAmmoPerUse() const;
    // Guiding: the projectile is watched for its detonation (136), destruction (13) and deletion (22), any
    // of which ends the guiding. StopGuiding detonates the projectile and forgets it.
    virtual void StartGuiding(GameObject* projectile);
    virtual void StopGuiding();
    virtual bool IsGuiding() const;

    // Firing. StartFiring needs a living controller and sets the firing clock going; UpdateFiring fires
    // the shots due by now and answers whether it fired one; StopFiring ends the firing.
    void StartFiring();
    void StopFiring();
    bool UpdateFiring();
    // Whether a shot would be allowed now, as UpdateFiring decides it.
    bool CanFire() const;
    // Announces one shot (spending the ammunition) and sets the time of the next.
    void FireShot(uint32_t time);
    // The next shot is due now; answers the current fire delay.
    int32_t ResetFireTimer();
    // The current fire mode's fire delay in milliseconds (0 without a fire mode).
    int32_t GetFireDelay() const;

    // Fire modes. A new mode raises event 129. CycleFireMode takes the next mode of the current one's
    // cycle (special modes cycle among themselves); false, with nothing changed, during a burst or when
    // the cycle has no other mode.
    void SetFireMode(uint32_t fireMode);
    bool CycleFireMode();
    uint32_t GetFireMode() const { return mFireMode; }

    // Cone of fire, in degrees. A new cone raises event 131; recoil grows it without an event.
    void SetConeOfFire(float degrees);
    float GetConeOfFire() const { return mConeOfFire; }
    void AddRecoil();
    // The angles' forward axis spread by the cone of fire (or the fire mode's shot spread), written back as
    // angles without roll. The shot spread form changes nothing without a spread.
    void GetFireAngles(EulerAngles16& angles) const;
    void GetShotSpreadAngles(EulerAngles16& angles) const;

    // The effective range: the lock-on range of an automatic-lock mode, else how far the ammunition's
    // projectile flies, else 5.
    void UpdateRange();
    float GetRange() const { return mRange; }

    // Ammunition. Fills every empty ammunition slot with an object of its fire mode's type: 65535 units
    // when full, else the mode's maximum.
    void Initialize(bool full);
    bool GetAmmoTypeName(InternedName& name, int32_t fireMode) const;
    bool GetAmmoTypeAt(InternedName& name, int32_t index, int32_t fireMode = -1) const;
    // The number of the fire mode's own ammunition types; 0 without the mode.
    int32_t GetAmmoTypeCount(int32_t fireMode = -1) const;
    // Whether the current ammunition object is of the current fire mode's first ammunition type.
    bool IsLoadedWithStandardAmmo() const;
    void SetAmmoCount(int32_t count, int32_t fireMode = -1);
    // Searches the holder's inventory for the smallest non-empty stack below the quantity: of the loaded
    // class (mode 1), or of the fire mode's other ammunition types in turn after the loaded one (mode 0).
    // The stack found and its quantity are written out; true when one was found.
    bool FindReloadAmmunition(int32_t mode, GameObject*& stack, int32_t& quantity) const;
    // Whether the holder's inventory holds ammunition for the weapon: with mode 1, a non-empty stack of the
    // loaded class (of the current fire mode's first type when nothing is loaded); with mode 0, of the fire
    // mode's other types as FindReloadAmmunition searches them. The smallest stack found and its slot are
    // written out (null and -1 when none is).
    bool FindInventoryAmmo(int32_t mode, GameObject*& item, int32_t& slot) const;
    uint32_t GetDeploySurfaces() const;

    // Fire-mode values, by mode (-1 for the current one), with their fallbacks without a mode.
    // refiretime rounded, times the refire factor, rounded again.
    uint32_t GetRefireInterval(int32_t fireMode = -1) const;
    // ammo_max, fire mode 0's for a mode sharing its ammunition; 0 without a mode.
    int32_t GetFireModeMaxAmmo(int32_t fireMode = -1) const;
    bool UsesCommonAmmo(int32_t fireMode = -1) const;
    int32_t GetProjectileIndex(int32_t fireMode = -1) const;

    // The definition's weapon-wide values.
    int32_t GetAnimationType() const { return mWeaponProperties->animation_type; }
    bool IsKnife() const { return mWeaponProperties->HasWeaponFlag(WeaponProperties::kFlagIsAKnife); }
    bool HasInfiniteAmmo() const
    {
        return mWeaponProperties->HasWeaponFlag(WeaponProperties::kFlagHasInfiniteAmmo);
    }
    bool IsPounderWeapon() const
    {
        return mWeaponProperties->HasWeaponFlag(WeaponProperties::kFlagPounderWeapon);
    }

    WeaponProperties* mWeaponProperties;
    uint32_t mWeaponState = kInitialState;
    uint32_t mLastShotTime = 0;
    uint32_t mNextShotTime = 0;
    float mConeOfFire = 0.0f;
    uint32_t mFireMode = 0;
    uint32_t mBurstShotsLeft = 0;
    float mRefireRateFactor = 1.0f;
    float mRange = 20.0f;
    GameObject* mGuidedProjectile = nullptr;
    uint32_t mConsecutiveShots = 0;
    uint32_t mLastRecoilTime = 0;

private:
    // The fire mode record; null outside the list or for an empty slot. -1 is the current mode.
    const FireModeProperties* Mode(int32_t fireMode) const;
    const FireModeProperties* CurrentMode() const { return Mode(-1); }
    // Whether the definition lets every shot go without ammunition.
    bool FiresWithoutAmmo() const;
    // The fire delay and refire interval between two shots outside a burst; at least a millisecond.
    uint32_t NormalSpacing() const;
    // The time to the next shot after one fired now: the burst's spacing or the normal one; at least a
    // millisecond.
    uint32_t ShotSpacing() const;
    // Clears the firing bits and raises event 125 when the trigger was held.
    void EndFiring();
    // Forgets the guided projectile and the watch on it.
    void ForgetGuidedProjectile();
    // The ammunition object of the class in the fire mode's slot, made through the manager.
    GameObject* CreateAmmunition(InternedName ammoType);
    // The smallest stack below the quantity among the holder's grid slots of that class.
    static bool SearchStack(const GameObject& holder, uint32_t first, uint32_t count, InternedName className,
                            GameObject*& stack, int32_t& quantity);
    void SpreadForward(float coneDegrees, EulerAngles16& angles) const;
};
