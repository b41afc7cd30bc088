// The armour an avatar wears: its definition and its current and maximum armour points, answering what the
// avatar asks of its armour; and the heavy-weapon kind of a weapon, which heavy armour's subtype follows.
#pragma once

#include "game_objects/definitions/ArmorProperties.h"
#include "utils/InternedName.h"

#include <cstdint>
#include <string_view>

class GameObject;

class AvatarArmor {
public:
    // The holster slots: 0 right hip, 1 left hip, 2 right back, 3 left back, 4 the knife slot.
    static constexpr int32_t kHolsterSlotCount = 5;

    // Around the definition, which must outlive the armour; both armour point values start at its
    // max_integrity.
    explicit AvatarArmor(ArmorProperties* properties);
    virtual ~AvatarArmor();
    AvatarArmor(const AvatarArmor&) = delete;
    AvatarArmor& operator=(const AvatarArmor&) = delete;

    // Whether this is a usable armour; every armour is.
    bool IsValid() const { return true; }

    const ArmorProperties* GetArmorProperties() const { return mArmorProperties; }

    int32_t GetArmorType() const { return mArmorProperties->armor_type; }
    float GetWalkForwardSpeed() const { return mArmorProperties->walk_forward_speed; }
    float GetRunForwardSpeed() const { return mArmorProperties->run_forward_speed; }
    float GetRunForwardMeshSpeed() const { return mArmorProperties->run_forward_mesh_speed; }
    // Milliseconds.
    uint32_t GetAutorunInitDelay() const { return mArmorProperties->autorun_init_delay_ms; }
    uint32_t GetAutorunAccelTime() const { return mArmorProperties->autorun_acceltime_ms; }
    uint32_t GetAutorunDecelTime() const { return mArmorProperties->autorun_deceltime_ms; }
    int32_t GetHeavyTurnRateCap() const { return mArmorProperties->heavy_armor_turn_rate_cap; }
    float GetMinPitchRate() const { return mArmorProperties->min_pitch_rate; }
    float GetMaxPitchRate() const { return mArmorProperties->max_pitch_rate; }
    int32_t GetHeavyPitchRateCap() const { return mArmorProperties->heavy_armor_pitch_rate_cap; }
    uint32_t GetJumpInterval() const { return mArmorProperties->jump_interval; }
    int32_t GetJumpStamina() const { return mArmorProperties->jump_stamina; }

    // The cone-of-fire penalties and aim recovery bonuses.
    float GetRecoilAimRecoveryBonus() const { return mArmorProperties->recoilaimrecoverybonus; }
    float GetJumpCofPenalty() const { return mArmorProperties->jumpcofpenalty; }
    float GetCrouchWalkCofPenalty() const { return mArmorProperties->crouchwalkcofpenalty; }
    float GetWalkCofPenalty() const { return mArmorProperties->walkcofpenalty; }
    float GetRunCofPenalty() const { return mArmorProperties->runcofpenalty; }
    float GetStationaryCrouchRecoilAimRecoveryBonus() const
    {
        return mArmorProperties->stationarycrouchrecoilaimrecoverybonus;
    }
    float GetStationaryRecoilAimRecoveryBonus() const
    {
        return mArmorProperties->stationaryrecoilaimrecoverybonus;
    }
    float GetDamageCofPenalty() const { return mArmorProperties->damagecofpenalty; }
    float GetDamageCofPenaltyMax() const { return mArmorProperties->damagecofpenalty_max; }

    int32_t GetExperienceBonus() const { return mArmorProperties->experience_bonus; }
    bool CanJump() const { return mArmorProperties->HasFlag(ArmorProperties::kFlagCanJump); }
    bool CanRun() const { return mArmorProperties->HasFlag(ArmorProperties::kFlagCanRun); }
    bool CanCrouch() const { return mArmorProperties->HasFlag(ArmorProperties::kFlagCanCrouch); }
    bool CanAnchor() const { return mArmorProperties->HasFlag(ArmorProperties::kFlagCanAnchor); }
    float GetAnchorDelay() const { return mArmorProperties->anchor_delay; }

    // The energy capacitor: a maximum of 0 means none.
    bool HasCapacitor() const { return mArmorProperties->capacitor_max != 0.0f; }
    float GetCapacitorMax() const { return mArmorProperties->capacitor_max; }
    uint32_t GetCapacitorRechargeDelay() const { return mArmorProperties->capacitor_recharge_delay_ms; }
    float GetCapacitorRechargeRate() const { return mArmorProperties->capacitor_recharge_per_second; }
    bool HasShield() const { return mArmorProperties->HasFlag(ArmorProperties::kFlagHasShield); }
    uint32_t GetShieldDepletionRate() const { return mArmorProperties->capacitor_shield_depletion_per_sec; }
    uint32_t GetShieldOverrideTime() const { return mArmorProperties->capacitor_shield_override_time; }
    float GetJumpLift() const { return mArmorProperties->capacitor_jump_lift; }
    float GetJumpMinCapacitor() const { return mArmorProperties->capacitor_jump_min; }
    float GetJumpPower() const { return mArmorProperties->capacitor_jump_power_per_second; }

    // The size of the inventory grid in cells, as the definition gives it (the grid checks it).
    int32_t GetInventoryWidth() const { return mArmorProperties->inventory_x_dim; }
    int32_t GetInventoryHeight() const { return mArmorProperties->inventory_y_dim; }

    InternedName GetArmorName() const { return mArmorProperties->armor_name; }
    int32_t GetLoadoutWeaponCount() const { return mArmorProperties->loadout_weapon_count; }
    // "null" outside the loadout.
    InternedName GetLoadoutWeapon(int32_t index) const { return mArmorProperties->GetLoadoutWeapon(index); }
    // The heavy armour's subtype.
    int32_t GetWeaponLoadoutId() const { return mArmorProperties->weaponloadoutid; }

    float GetFallingDamageThreshold() const { return mArmorProperties->falling_damage_velocity_threshold; }
    float GetFallingDamageStopThreshold() const
    {
        return mArmorProperties->falling_damage_stop_velocity_threshold;
    }
    float GetFallingDamageFactor() const { return mArmorProperties->falling_damage_factor; }
    float GetWaterMaxDragDepth() const { return mArmorProperties->water_maxdragdepth; }
    float GetWaterMaxSpeedPercentage() const { return mArmorProperties->water_maxspeedpercentage; }
    float GetWaterUnderwaterLifespan() const { return mArmorProperties->water_underwaterlifespan; }
    float GetWaterUnderwaterLifespanRecovery() const
    {
        return mArmorProperties->water_underwaterlifespanrecovery;
    }
    float GetNoHeldWeaponRunSpeedMultiplier() const
    {
        return mArmorProperties->no_held_weapon_run_speed_multiplier;
    }
    float GetCollisionMassFactor() const { return mArmorProperties->collision_mass_factor; }
    float GetCollisionForceFactor() const { return mArmorProperties->collision_force_factor; }
    uint32_t GetPurchaseInterval() const { return mArmorProperties->purchase_interval; }

    // Whether the armour has the holster slot; slot 4 always, any slot outside 0 to 4 never.
    bool HasHolsterSlot(int32_t slot) const;
    // The armour's fire-rate multiplier for the weapon class (compared byte for byte) and fire mode; 1.0
    // without one.
    float GetFireRateMultiplier(std::string_view weaponClass, int32_t fireMode) const
    {
        return mArmorProperties->GetFireRateMultiplier(weaponClass, fireMode);
    }

    ArmorProperties* mArmorProperties;
    float mArmorPoints;
    float mMaxArmorPoints;
    // The client's armour object; its client subclass sets it to itself.
    AvatarArmor* mClientArmor = nullptr;
};

// The heavy armour subtypes that heavy weapons call for.
enum HeavyWeaponKind : int32_t {
    kHeavyWeaponNone = 0,
    kHeavyWeaponAntiPersonnel = 1,
    kHeavyWeaponAntiVehicle = 2,
    kHeavyWeaponAntiAircraft = 3,
};

// The kind of a heavy weapon by the exact class name of its definition (case included); kHeavyWeaponNone
// for null, for an object that is no heavy weapon and for any other class.
int32_t GetHeavyWeaponKind(const GameObject* object);
