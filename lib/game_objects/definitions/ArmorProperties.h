// The definition of an armour type: movement speeds and their animation speeds, turning and pitch rates,
// jumping, cone-of-fire penalties and aim recovery, the energy capacitor, holsters and the inventory grid,
// falling damage, radar stealth, water, collisions, the certification it needs, its default weapon loadout
// and its fire-rate multipliers per weapon.
#pragma once

#include "game_objects/definitions/KeywordTable.h"
#include "game_objects/definitions/ObjectProperties.h"
#include "game_objects/definitions/ValueParsers.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

// The keywords parsed into the member of the same name: X(member, type, default, parser).
#define ARMOR_PROPERTIES_KEYWORDS(X)                                                                         \
    X(walk_forward_speed, float, 2.0f, ParseFloat)                                                           \
    X(walk_backward_speed, float, 1.0f, ParseFloat)                                                          \
    X(run_forward_speed, float, 5.0f, ParseFloat)                                                            \
    X(run_backward_speed, float, 3.0f, ParseFloat)                                                           \
    X(crouch_forward_speed, float, 2.0f, ParseFloat)                                                         \
    X(crouch_backward_speed, float, 1.0f, ParseFloat)                                                        \
    X(strafe_walk_speed, float, 3.0f, ParseFloat)                                                            \
    X(strafe_run_speed, float, 6.0f, ParseFloat)                                                             \
    X(strafe_crouch_speed, float, 2.0f, ParseFloat)                                                          \
    X(walk_forward_mesh_speed, float, 2.0f, ParseFloat)                                                      \
    X(walk_backward_mesh_speed, float, 1.0f, ParseFloat)                                                     \
    X(run_forward_mesh_speed, float, 5.0f, ParseFloat)                                                       \
    X(run_backward_mesh_speed, float, 3.0f, ParseFloat)                                                      \
    X(crouch_forward_mesh_speed, float, 2.0f, ParseFloat)                                                    \
    X(crouch_backward_mesh_speed, float, 1.0f, ParseFloat)                                                   \
    X(strafe_walk_mesh_speed, float, 3.0f, ParseFloat)                                                       \
    X(strafe_run_mesh_speed, float, 6.0f, ParseFloat)                                                        \
    X(strafe_crouch_mesh_speed, float, 2.0f, ParseFloat)                                                     \
    X(autorun_init_delay_ms, uint32_t, 1000u, ParseUnsigned)                                                 \
    X(autorun_acceltime_ms, uint32_t, 5000u, ParseUnsigned)                                                  \
    X(autorun_deceltime_ms, uint32_t, 3000u, ParseUnsigned)                                                  \
    X(min_turn_rate, float, 0.075f, ParseFloat)                                                              \
    X(max_turn_rate, float, 0.25f, ParseFloat)                                                               \
    X(heavy_armor_turn_rate_cap, int32_t, 5000, ParseInt)                                                    \
    X(min_pitch_rate, float, 0.075f, ParseFloat)                                                             \
    X(max_pitch_rate, float, 0.25f, ParseFloat)                                                              \
    X(heavy_armor_pitch_rate_cap, int32_t, 5000, ParseInt)                                                   \
    X(movement_acceleration, float, 45.0f, ParseFloat)                                                       \
    X(jump_speed, float, 11.0f, ParseFloat)                                                                  \
    X(jump_stamina, int32_t, 25, ParseInt)                                                                   \
    X(jump_interval, uint32_t, 1000u, ParseUnsigned)                                                         \
    X(recoilaimrecoverybonus, float, 0.0f, ParseFloat)                                                       \
    X(jumpcofpenalty, float, 0.0f, ParseFloat)                                                               \
    X(crouchwalkcofpenalty, float, 0.0f, ParseFloat)                                                         \
    X(walkcofpenalty, float, 0.0f, ParseFloat)                                                               \
    X(runcofpenalty, float, 0.0f, ParseFloat)                                                                \
    X(stationarycrouchrecoilaimrecoverybonus, float, 0.0f, ParseFloat)                                       \
    X(stationaryrecoilaimrecoverybonus, float, 0.0f, ParseFloat)                                             \
    X(damagecofpenalty, float, 0.0f, ParseFloat)                                                             \
    X(damagecofpenalty_max, float, 0.0f, ParseFloat)                                                         \
    X(max_integrity, float, 50.0f, ParseFloat) /* armour points */                                           \
    X(experience_bonus, int32_t, 0, ParseInt)                                                                \
    X(anchor_delay, float, 0.0f, ParseFloat)                                                                 \
    X(capacitor_max, float, 0.0f, ParseFloat)                                                                \
    X(capacitor_recharge_delay_ms, uint32_t, 0u, ParseUnsigned)                                              \
    X(capacitor_recharge_per_second, float, 0.0f, ParseFloat)                                                \
    X(capacitor_shield_depletion_per_sec, uint32_t, 0u, ParseUnsigned)                                       \
    X(capacitor_shield_override_time, uint32_t, 0u, ParseUnsigned)                                           \
    X(capacitor_jump_lift, float, 0.0f, ParseFloat)                                                          \
    X(capacitor_jump_min, float, 0.0f, ParseFloat)                                                           \
    X(capacitor_jump_power_per_second, float, 0.0f, ParseFloat)                                              \
    X(inventory_x_dim, int32_t, 0, ParseInt) /* cells; the grid checks the size */                           \
    X(inventory_y_dim, int32_t, 0, ParseInt)                                                                 \
    X(certification, InternedName, "null", ParseName)                                                        \
    X(falling_damage_velocity_threshold, float, 5.5f, ParseFloat)                                            \
    X(falling_damage_stop_velocity_threshold, float, 0.1f, ParseFloat)                                       \
    X(falling_damage_factor, float, 1.0f, ParseFloat)                                                        \
    X(radar_stealth_level, int32_t, 2, ParseInt)                                                             \
    X(alternate_radar_stealth_level, int32_t, 1, ParseInt)                                                   \
    X(water_maxdragdepth, float, 2.0f, ParseFloat)                                                           \
    X(water_maxspeedpercentage, float, 0.33f, ParseFloat)                                                    \
    X(water_underwaterlifespan, float, 60.0f, ParseFloat)                                                    \
    X(water_underwaterlifespanrecovery, float, 10.0f, ParseFloat)                                            \
    X(no_held_weapon_run_speed_multiplier, float, 1.0f, ParseFloat)                                          \
    X(collision_mass_factor, float, 1.0f, ParseFloat)                                                        \
    X(collision_force_factor, float, 1.0f, ParseFloat)                                                       \
    X(purchase_interval, uint32_t, 0u, ParseUnsigned)

// The keywords of the bits of the flag word: X(keyword, bit).
#define ARMOR_PROPERTIES_FLAG_KEYWORDS(X)                                                                    \
    X(can_run, kFlagCanRun)                                                                                  \
    X(can_jump, kFlagCanJump)                                                                                \
    X(can_crouch, kFlagCanCrouch)                                                                            \
    X(can_unequip, kFlagCanUnequip)                                                                          \
    X(can_anchor, kFlagCanAnchor)                                                                            \
    X(haslefthipholster, kFlagHasLeftHipHolster)                                                             \
    X(hasrighthipholster, kFlagHasRightHipHolster)                                                           \
    X(hasleftbackholster, kFlagHasLeftBackHolster)                                                           \
    X(hasrightbackholster, kFlagHasRightBackHolster)                                                         \
    X(has_alternate_radar_stealth_level, kFlagHasAlternateRadarStealthLevel)                                 \
    X(has_shield, kFlagHasShield)

// The fire-rate multipliers of one weapon class under an armour, one per fire mode from 0.
class ArmorFireRateEntry {
public:
    ArmorFireRateEntry() = default;
    virtual ~ArmorFireRateEntry();

    InternedName weapon_class{"null"};
    std::vector<float> multipliers;
};

class ArmorProperties : public ObjectProperties {
public:
    // The armour type codes; kTypeNone for an armour whose type was never set.
    enum ArmorType : int32_t {
        kTypeLite = 0,
        kTypeMedium = 1,
        kTypeHeavy = 2,
        kTypeStealth = 3,
        kTypeNone = 4,
        kTypeStandardIssue = 5,
    };

    enum Flag : uint32_t {
        kFlagCanRun = 0x001,
        kFlagCanJump = 0x002,
        kFlagCanCrouch = 0x004,
        kFlagCanUnequip = 0x008, // the armour may be taken off
        kFlagCanAnchor = 0x010,  // the wearer may deploy in place
        kFlagHasLeftHipHolster = 0x020,
        kFlagHasRightHipHolster = 0x040,
        kFlagHasLeftBackHolster = 0x080,
        kFlagHasRightBackHolster = 0x100,
        kFlagHasAlternateRadarStealthLevel = 0x200,
        kFlagHasShield = 0x400, // the capacitor feeds a shield
    };
    static constexpr uint32_t kDefaultFlags = kFlagCanRun | kFlagCanJump | kFlagCanCrouch | kFlagCanUnequip |
                                              kFlagHasLeftHipHolster | kFlagHasRightHipHolster |
                                              kFlagHasLeftBackHolster | kFlagHasRightBackHolster;

    // Loadout weapons are numbered 1 to this.
    static constexpr int32_t kMaxLoadoutWeapon = 64;

    ArmorProperties() = default;
    ~ArmorProperties() override;

    // In this order: armortype ("lite_armor", "med_armor", "heavy", "stealth_armor" or
    // "standard_issue_armor" in any case set the type code and the armour name; also kept raw);
    // weaponloadoutid (strtol; also kept raw); "weapon<N>" (N from 1 to 64: loadout weapon N; also kept
    // raw); "firemodefireratemultipliers<digits><separator><weapon class>" (a new fire-rate entry from the
    // value's words, none for an empty value); the keywords of the tables; every other key is kept raw.
    void SetProperty(InternedName key, const char* text) override;

    // The loadout weapon at the index from 0; "null" outside the loadout.
    InternedName GetLoadoutWeapon(int32_t index) const;
    // The multiplier at the fire mode's position of the last entry for the weapon class (compared byte for
    // byte) that has one; 1.0 when none has.
    float GetFireRateMultiplier(std::string_view weaponClass, int32_t fireMode) const;

    bool HasFlag(uint32_t bit) const { return (flags & bit) != 0; }

    int32_t armor_type = kTypeNone;
    uint32_t flags = kDefaultFlags;
    ARMOR_PROPERTIES_KEYWORDS(KEYWORD_MEMBER)
    // The armour type's keyword, in lower case.
    InternedName armor_name{"null"};
    int32_t loadout_weapon_count = 0;
    std::vector<InternedName> loadout_weapons;
    int32_t weaponloadoutid = 0; // the heavy armour's subtype
    std::vector<std::unique_ptr<ArmorFireRateEntry>> fire_rate_entries;
};
