// The definition part that every class of game object has: size, identity, health, mass, cloaking, radar
// stealth, shields, aggravated and collision damage, experience texts, spawning and automatic fire, and the
// boolean flags.
#pragma once

#include "game_engine/core/Vector3d.h"
#include "game_objects/definitions/KeywordTable.h"
#include "game_objects/definitions/ObjectProperties.h"
#include "game_objects/definitions/ValueParsers.h"

#include <cstdint>

// A declaration is enough here, since the header only stores and passes a pointer to the manager
// and never looks inside it.
class GameObjectManager;

// The keywords parsed into the member of the same name: X(member, type, default, parser).
#define GAME_OBJECT_PROPERTIES_KEYWORDS(X)                                                                   \
    X(direct_aggravated_damage_infliction_rate, uint32_t, 0u, ParseUnsigned)                                 \
    X(splash_aggravated_damage_infliction_rate, uint32_t, 0u, ParseUnsigned)                                 \
    X(direct_aggravated_damage_degradation_percentage, float, 0.0f, ParseFloat)                              \
    X(splash_aggravated_damage_degradation_percentage, float, 0.0f, ParseFloat)                              \
    X(radar_stealth_level, int32_t, 1, ParseInt)                                                             \
    X(alternate_radar_stealth_level, int32_t, 1, ParseInt)                                                   \
    X(cloak_max_perc, float, 20.0f, ParseFloat)                                                              \
    X(cloak_effect, InternedName, "cool_stealth", ParseName)                                                 \
    X(impact_effect, InternedName, "cool_stealth", ParseName)                                                \
    X(xp_distance, float, 7.0f, ParseFloat)                                                                  \
    X(xp_command_points, int32_t, 0, ParseInt)                                                               \
    X(xp_battle_points, int32_t, 0, ParseInt)                                                                \
    X(xp_event, InternedName, "null", ParseName)                                                             \
    X(xp_message, InternedName, "no_message_defined", ParseName)                                             \
    X(xp_message_more, InternedName, "no_more_message_defined", ParseName)                                   \
    X(xp_description, InternedName, "no_description_defined", ParseName)                                     \
    X(xp_sound, InternedName, "interface_pane_open.wav", ParseName)                                          \
    X(xp_checklist_description, InternedName, "null", ParseName)                                             \
    X(xp_repeat, int32_t, 0, ParseInt)                                                                       \
    X(xp_decay, float, 120.0f, ParseFloat)                                                                   \
    X(xp_help_distance, float, 10.0f, ParseFloat)                                                            \
    X(xp_icon_name, InternedName, "null", ParseName)                                                         \
    X(xp_help_xoffset, float, 0.0f, ParseFloat)                                                              \
    X(xp_help_yoffset, float, 0.0f, ParseFloat)                                                              \
    X(xp_help_zoffset, float, 0.0f, ParseFloat)                                                              \
    X(damage_type, int32_t, -1, ParseInt)                                                                    \
    X(damage_radius, float, 0.0f, ParseFloat)                                                                \
    X(max_shield_strength, float, 0.0f, ParseFloat)                                                          \
    X(spawn_delay, int32_t, 2000, ParseInt)                                                                  \
    X(spawn_chance, float, 0.1f, ParseFloat)                                                                 \
    X(spawn_effect, InternedName, "null", ParseName)                                                         \
    X(spawn_empire, InternedName, "rand", ParseName)                                                         \
    X(spawn_health_bonus, int32_t, 0, ParseInt)                                                              \
    X(spawn_max, int32_t, 0, ParseInt) /* classes whose objects spawn give it; none spawn without */         \
    X(spawn_radius, float, 15.0f, ParseFloat)                                                                \
    X(spawn_start, int32_t, 20000, ParseInt)                                                                 \
    X(autofire_targeting_range, float, 0.0f, ParseFloat)                                                     \
    X(autofire_turnrate, float, 10.0f, ParseFloat)                                                           \
    X(autofire_turnrate_shooting, float, 100.0f, ParseFloat)                                                 \
    X(autofire_charge_duration, float, 250.0f, ParseFloat)                                                   \
    X(autofire_shooting_duration, float, 550.0f, ParseFloat)                                                 \
    X(autofire_orientation_duration, float, 250.0f, ParseFloat)                                              \
    X(autofire_shooting_rate, float, 500.0f, ParseFloat)                                                     \
    X(autofire_damage_duration, float, 1500.0f, ParseFloat)                                                  \
    X(autofire_accuracy, float, 0.99f, ParseFloat)                                                           \
    X(autofire_retaliatory_duration, int32_t, 3000, ParseInt)                                                \
    X(autofire_chance_to_hit, float, 0.45f, ParseFloat)                                                      \
    X(radius, float, 0.1f, ParseFloat)                                                                       \
    X(useradius, float, 5.0f, ParseFloat)                                                                    \
    X(sphere_offset, Vector3d, Vector3d(), ParseVector3)                                                     \
    X(name, InternedName, "null", ParseName) /* the filler sets the resource's name first */                 \
    X(use_time, int32_t, 0, ParseInt)                                                                        \
    X(has_ai, int32_t, 0, ParseInt)                                                                          \
    X(cloak_at_max_speed, uint32_t, 100u, ParseUnsigned)                                                     \
    X(cloak_at_zero_speed, uint32_t, 0u, ParseUnsigned)                                                      \
    X(movement_acceleration, float, 45.0f, ParseFloat)                                                       \
    X(certification, InternedName, "none", ParseName)                                                        \
    X(maxhealth, float, 100.0f, ParseFloat)                                                                  \
    X(collision_damage_min_force_factor, float, 10.0f, ParseFloat)                                           \
    X(collision_damage_max_force_factor, float, 30.0f, ParseFloat)                                           \
    X(collision_damage_min_hit_points, float, 1.0f, ParseFloat)                                              \
    X(collision_damage_max_hit_points, float, 20.0f, ParseFloat)

// The keywords of the bits of the flag word: X(keyword, bit). "true" or "1" sets the bit, "false" or "0"
// clears it, any other text leaves it.
#define GAME_OBJECT_PROPERTIES_FLAG_KEYWORDS(X)                                                              \
    X(canberepairedbynanodispenser, kFlagRepairableByNanoDispenser)                                          \
    X(direct_aggravated_damage, kFlagDirectAggravatedDamage)                                                 \
    X(splash_aggravated_damage, kFlagSplashAggravatedDamage)                                                 \
    X(xp_active, kFlagXpActive)                                                                              \
    X(xp_activate_on_use, kFlagXpActivateOnUse)                                                              \
    X(xp_lineofsight, kFlagXpLineOfSight)                                                                    \
    X(xp_help_active, kFlagXpHelpActive)                                                                     \
    X(can_pickup, kFlagCanPickup)                                                                            \
    X(cloak_isactive, kFlagCloakIsActive)                                                                    \
    X(doesnotdecay, kFlagDoesNotDecay)                                                                       \
    X(has_alternate_radar_stealth_level, kFlagHasAlternateRadarStealthLevel)                                 \
    X(has_shields, kFlagHasShields)                                                                          \
    X(has_amp_station_dependency_for_shields, kFlagHasAmpStationDependencyForShields)

// Filled in two steps: SetIdentity first, then SetProperty once for each key of the resource. All
// members are public and hold usable defaults from construction, so a key that is not given leaves
// its default in place. Code that writes mass directly must also write inverse_mass, because only
// the "mass" key in SetProperty keeps the two in step.
class GameObjectProperties : public ObjectProperties {
public:
    // Each flag has a bit of its own, so that a keyword can change it without touching its
    // neighbours. A new flag needs both an enumerator here and a row in the flag keyword table;
    // without the row, its key would pass through SetProperty to the raw values and the bit would
    // keep its default.
    enum Flag : uint32_t {
        // Set by "canberepairedbynanodispenser" and clear by default; with the other defaults
        // untouched, "true" turns the flag word from 0xA0 into 0xA1.
        kFlagRepairableByNanoDispenser = 0x1,
        // Separate from the infliction rate and degradation percentage for direct damage: those
        // numbers are stored whether or not this bit is set, and giving them does not set it.
        kFlagDirectAggravatedDamage = 0x2,
        // The splash counterpart has its own key, rate and percentage, so setting the direct flag
        // leaves this one as it was.
        kFlagSplashAggravatedDamage = 0x4,
        // Clear by default, although the experience texts, sound and distances in the table all
        // have defaults; filling those members does not set this bit.
        kFlagXpActive = 0x8,
        // Independent of kFlagXpActive in the parsing: "xp_activate_on_use" sets this bit alone.
        kFlagXpActivateOnUse = 0x10,
        // Set by default, so a resource has to say "false" or "0" under "xp_lineofsight" to clear
        // it; leaving the key out keeps it set.
        kFlagXpLineOfSight = 0x20,
        // The help distance and the three help offsets are parsed on their own and keep their
        // values while this bit is clear.
        kFlagXpHelpActive = 0x40,
        // The other flag that starts set: "can_pickup" with "0" takes the default word from 0xA0
        // to 0x20.
        kFlagCanPickup = 0x80,
        // Clear by default, while cloak_max_perc, cloak_effect and the two cloak speed members
        // hold their defaults all the same, so their values do not tell whether this bit is set.
        kFlagCloakIsActive = 0x100, // objects of the class can cloak
        // The keyword is itself a negation and is stored as written: "true" sets the bit, and the
        // default is clear.
        kFlagDoesNotDecay = 0x200,
        // The alternate level defaults to 1, just like radar_stealth_level, so the number alone
        // cannot show that a resource gave one. Giving the level does not set this bit; the
        // resource needs both keys.
        kFlagHasAlternateRadarStealthLevel = 0x400,
        // Parsed apart from max_shield_strength, which defaults to 0.0; neither key changes what
        // the other one stores.
        kFlagHasShields = 0x800,
        // The highest bit in use, so the next free one is 0x2000. Setting it does not set
        // kFlagHasShields.
        kFlagHasAmpStationDependencyForShields = 0x1000,
    };
    // 0x20 | 0x80 gives 0xA0. These two bits can only be cleared by an explicit key, while the
    // other flags wait for a key that sets them.
    static constexpr uint32_t kDefaultFlags = kFlagXpLineOfSight | kFlagCanPickup;

    // Empire indexes of purchase_empire ("tr", "nc", "vs"); -1 for none.
    static constexpr int32_t kNoEmpire = -1;

    // Leaves the owner null, the class code 0 and both names "null" until SetIdentity is called.
    GameObjectProperties() = default;
    // Overrides a virtual destructor, so deleting a definition through a pointer to
    // ObjectProperties also destroys the members of this class. The manager behind the owner
    // pointer is not deleted.
    ~GameObjectProperties() override;

    // The keywords of the tables, mass and purchase_empire; every other key goes on to the raw values.
    void SetProperty(InternedName key, const char* text) override;

    // What a filler sets before the first property: the manager that owns the definition, the resource's
    // name as the name (which the "name" keyword may still override), that name followed by "_d" as the
    // second name, and the manager's class code for it.
    void SetIdentity(GameObjectManager* manager, InternedName resourceName, int32_t classCode);

    // Keys declared with this class but left to the raw values, where the terminals, the HUD and the
    // creature spawner read them.
    static InternedName PriceKey();
    // The other "spawn_" keywords are in the table, but this one is not. Adding a row for it or
    // for "price" would make SetProperty stop at the table, and the raw values that the readers
    // use would no longer receive the key.
    static InternedName SpawnTypeKey();

    // Declares one member for each row of the keyword table, with the row's type and default. The
    // same rows build the dispatch table in the source file, so a keyword added to the macro gets
    // its member and its parsing together. The name that SetIdentity writes is one of these
    // members.
    GAME_OBJECT_PROPERTIES_KEYWORDS(KEYWORD_MEMBER)

    int32_t purchase_empire = kNoEmpire;
    // Starts at 0xA0; each flag keyword changes only its own bit, so the order of different flag
    // keys in a resource does not matter.
    uint32_t flags = kDefaultFlags;
    // A plain pointer back to the manager, null until SetIdentity; this class does not control the
    // manager's lifetime.
    GameObjectManager* owner = nullptr;
    // Comes from the manager through SetIdentity; none of the keywords handled by this class
    // changes it.
    int32_t class_code = 0;
    // Derived from the resource's name and not from the "name" keyword, so it can differ from name
    // plus "_d" once that keyword has been read.
    InternedName second_name{"null"};
    // Always change it together with inverse_mass; the two defaults, 100 and 0.01, already agree.
    float mass = 100.0f;
    // Stored so that users of the reciprocal need no division of their own.
    float inverse_mass = 0.01f; // 1 / mass, in single precision
};
