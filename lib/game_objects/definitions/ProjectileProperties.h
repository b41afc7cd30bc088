// The definition of a class of projectile: launch speed and acceleration, life span and gravity, what it
// does when it hits an object, the terrain or water, on the shooter's input and at the end of its life,
// bouncing, player guidance, lashing, automatic lock, detonation distances, jamming durations and its kind
// flags.
#pragma once

#include "game_objects/definitions/GameObjectProperties.h"
#include "game_objects/definitions/KeywordTable.h"
#include "game_objects/definitions/ValueParsers.h"

#include <cfloat>
#include <cstdint>

// The keywords parsed into the member of the same name: X(member, type, default, parser).
#define PROJECTILE_PROPERTIES_KEYWORDS(X)                                                                    \
    X(initial_velocity, float, 0.0f, ParseFloat)                                                             \
    X(acceleration, float, 0.0f, ParseFloat)                                                                 \
    X(acceleration_until, float, FLT_MAX, ParseFloat)                                                        \
    X(lifespan, float, 0.0f, ParseFloat)                                                                     \
    X(bounce_count, uint32_t, 0u, ParseUnsigned)                                                             \
    X(player_guided_turn_rate_pitch, float, 0.0f, ParseFloat)                                                \
    X(player_guided_turn_rate_yaw, float, 0.0f, ParseFloat)                                                  \
    X(lash_radius, float, 0.0f, ParseFloat)                                                                  \
    X(lash_interval, float, 0.0f, ParseFloat)                                                                \
    X(lash_delay, float, 0.0f, ParseFloat)                                                                   \
    X(autolock_angle, float, 0.0f, ParseFloat)                                                               \
    X(autolock_range, float, 0.0f, ParseFloat)                                                               \
    X(autolock_activate_duration, float, 0.0f, ParseFloat)                                                   \
    X(autolock_deactivate_duration, float, 0.0f, ParseFloat)                                                 \
    X(autolock_turnrate, float, 0.0f, ParseFloat)                                                            \
    X(minimum_detonation_distance, float, 0.0f, ParseFloat)                                                  \
    X(minimum_proximity_trigger_distance, float, 0.0f, ParseFloat)                                           \
    X(avatar_jammed_effect_duration, uint32_t, 0u, ParseUnsigned)                                            \
    X(turret_jammed_effect_duration, uint32_t, 0u, ParseUnsigned)                                            \
    X(spitfire_jammed_effect_duration, uint32_t, 0u, ParseUnsigned)                                          \
    X(motion_sensor_jammed_effect_duration, uint32_t, 0u, ParseUnsigned)                                     \
    X(ams_jammed_effect_duration, uint32_t, 5000u, ParseUnsigned)

// The keywords that name an impact action for an event: X(member, default action).
#define PROJECTILE_PROPERTIES_ACTION_KEYWORDS(X)                                                             \
    X(on_impact_object, kActionDetonate)                                                                     \
    X(on_impact_terrain, kActionDetonate)                                                                    \
    X(on_impact_water, kActionSplash)                                                                        \
    X(on_user_input, kActionNothing)                                                                         \
    X(on_life_expired, kActionNothing)

// The keywords of the bits of the flag word: X(keyword, bit).
#define PROJECTILE_PROPERTIES_FLAG_KEYWORDS(X)                                                               \
    X(lasher_projectile, kFlagLasher)                                                                        \
    X(burster_projectile, kFlagBurster)                                                                      \
    X(melee_projectile, kFlagMelee)                                                                          \
    X(jammer_projectile, kFlagJammer)                                                                        \
    X(mine_sweeper, kFlagMineSweeper)                                                                        \
    X(grenade_projectile, kFlagGrenade)                                                                      \
    X(add_parent_velocity, kFlagAddParentVelocity)                                                           \
    X(exists_on_remote_clients, kFlagExistsOnRemoteClients)                                                  \
    X(send_state, kFlagSendState)                                                                            \
    X(hasgravity, kFlagHasGravity)                                                                           \
    X(player_guided, kFlagPlayerGuided)                                                                      \
    X(autolock, kFlagAutolock)                                                                               \
    X(autolock_iff, kFlagAutolockIff)                                                                        \
    X(autolock_vehicle, kFlagAutolockVehicle)                                                                \
    X(autolock_flightvehicle, kFlagAutolockFlightVehicle)                                                    \
    X(autolock_heavy, kFlagAutolockHeavy)                                                                    \
    X(autolock_soldier, kFlagAutolockSoldier)                                                                \
    X(autolock_fire_after_lock, kFlagAutolockFireAfterLock)                                                  \
    X(additional_effect, kFlagAdditionalEffect)                                                              \
    X(splash_occluded_by_avatar, kFlagSplashOccludedByAvatar)

class ProjectileProperties : public virtual GameObjectProperties {
public:
    // What the projectile does on an event.
    enum ImpactAction : int32_t {
        kActionNothing = 0,
        kActionDetonate = 1,
        kActionStick = 2,
        kActionBounce = 3,
        kActionSplash = 4,
        kActionDud = 5,
    };

    enum Flag : uint32_t {
        kFlagLasher = 0x00001,
        kFlagBurster = 0x00002,
        kFlagMelee = 0x00004,
        kFlagJammer = 0x00008,
        kFlagMineSweeper = 0x00010,
        kFlagGrenade = 0x00020,
        kFlagAddParentVelocity = 0x00040,
        kFlagExistsOnRemoteClients = 0x00080,
        kFlagSendState = 0x00100,
        kFlagHasGravity = 0x00200,
        kFlagPlayerGuided = 0x00400,
        kFlagAutolock = 0x00800,
        kFlagAutolockIff = 0x01000,
        kFlagAutolockVehicle = 0x02000,
        kFlagAutolockFlightVehicle = 0x04000,
        kFlagAutolockHeavy = 0x08000,
        kFlagAutolockSoldier = 0x10000,
        kFlagAutolockFireAfterLock = 0x20000,
        kFlagAdditionalEffect = 0x40000,
        kFlagSplashOccludedByAvatar = 0x80000,
    };
    static constexpr uint32_t kDefaultFlags =
        kFlagHasGravity | kFlagAutolockFireAfterLock | kFlagSplashOccludedByAvatar;

    // The radar stealth level of the game object part is 3.
    ProjectileProperties();
    ~ProjectileProperties() override;

    // bounce_restitution (clamped to 0..1), the flags, the table keywords and the action keywords (an action
    // name, in any case, that is not one of the six leaves the action and is not kept raw); every other key
    // goes on to the game object definition.
    void SetProperty(InternedName key, const char* text) override;

    // The code of the action named by the text, in any case ("nothing", "detonate", "stick", "bounce",
    // "splash", "dud"); false, the code unchanged, for any other text.
    static bool LookupImpactAction(const char* name, int32_t& code);

    bool HasProjectileFlag(uint32_t bit) const { return (projectile_flags & bit) != 0; }

    PROJECTILE_PROPERTIES_KEYWORDS(KEYWORD_MEMBER)
    // From 0 to 1.
    float bounce_restitution = 0.5f;
#define PROJECTILE_ACTION_MEMBER(member, action) int32_t member = action;
    PROJECTILE_PROPERTIES_ACTION_KEYWORDS(PROJECTILE_ACTION_MEMBER)
#undef PROJECTILE_ACTION_MEMBER
    // Named apart from the game object definition's own flag word.
    uint32_t projectile_flags = kDefaultFlags;
};
