// One fire mode of a weapon definition: its ammunition, shots, refire and reload times, cone of fire,
// automatic lock, bursts and automatic fire, damage and velocity bonuses, deployment surfaces and zoom
// levels, filled by the sub-keys of the weapon's "firemode<N>_<sub-key>" keys.
#pragma once

#include "game_objects/definitions/KeywordTable.h"
#include "game_objects/definitions/ValueParsers.h"
#include "utils/InternedName.h"

#include <cstdint>
#include <string_view>
#include <vector>

// The sub-keys parsed into the member of the same name: X(member, type, default, parser). ParseLong,
// ParseDouble and ParseRounded store 0 for a text that is no number.
#define FIRE_MODE_PROPERTIES_KEYWORDS(X)                                                                     \
    X(ammo_max, int32_t, 10, ParseLong)                                                                      \
    X(ammopershot, int32_t, 1, ParseLong)                                                                    \
    X(shotsperround, int32_t, 1, ParseLong)                                                                  \
    X(shotspread, float, 0.0f, ParseDouble)                                                                  \
    X(refiretime, float, 500.0f, ParseDouble) /* milliseconds */                                             \
    X(additionalrefiredelay, float, 0.0f, ParseDouble)                                                       \
    X(recoil, float, 0.0f, ParseDouble)                                                                      \
    X(reloadtime, float, 1.5f, ParseDouble)                                                                  \
    X(autolockangle, float, 8.0f, ParseDouble)                                                               \
    X(autolockrange, float, 200.0f, ParseDouble)                                                             \
    X(autolockcycletime, float, 1.5f, ParseDouble)                                                           \
    X(autolockrecycletime, float, 1.0f, ParseDouble)                                                         \
    X(defaultCOF, float, 0.0f, ParseDouble)                                                                  \
    X(crouchCOF, float, 0.0f, ParseDouble)                                                                   \
    X(maxCOF, float, 10.0f, ParseDouble)                                                                     \
    X(COFrecovery, float, 0.1f, ParseDouble)                                                                 \
    X(max_shots_per_burst_before_cof_penalty, int32_t, 0, ParseLong)                                         \
    X(burst_refire_slop, int32_t, 100, ParseLong)                                                            \
    X(projectile_index, int32_t, 0, ParseLong)                                                               \
    X(autofirecount, int32_t, 0, ParseLong)                                                                  \
    X(autofiretime, int32_t, 150, ParseRounded)                                                              \
    X(add_velocity, float, 0.0f, ParseDouble)                                                                \
    X(fire_delay, int32_t, 0, ParseRounded)

// The sub-keys of the bits of the flag word: X(sub-key, bit). Only the word "true" (in any case) sets a bit;
// autolock ignores every other text, the others are cleared by it ("1" clears too).
#define FIRE_MODE_PROPERTIES_FLAG_KEYWORDS(X)                                                                \
    X(autolock, kFlagAutolock)                                                                               \
    X(deploy_on_terrain, kFlagDeployOnTerrain)                                                               \
    X(deploy_on_building, kFlagDeployOnBuilding)                                                             \
    X(deploy_on_wall, kFlagDeployOnWall)                                                                     \
    X(deploy_on_ceiling, kFlagDeployOnCeiling)                                                               \
    X(deploy_outside, kFlagDeployOutside)                                                                    \
    X(use_common_ammo, kFlagUseCommonAmmo)                                                                   \
    X(is_special, kFlagIsSpecial)

class FireModeProperties {
public:
    enum Flag : uint32_t {
        kFlagDeployOnTerrain = 0x01,
        kFlagDeployOnBuilding = 0x02,
        kFlagDeployOnWall = 0x04,
        kFlagDeployOnCeiling = 0x08,
        kFlagDeployOutside = 0x10,
        kFlagAutolock = 0x20,
        kFlagUseCommonAmmo = 0x40, // the mode fires the ammunition of fire mode 0
        kFlagIsSpecial = 0x80,
    };
    static constexpr uint32_t kDeploySurfaceFlags = kFlagDeployOnTerrain | kFlagDeployOnBuilding |
                                                    kFlagDeployOnWall | kFlagDeployOnCeiling |
                                                    kFlagDeployOutside;
    // Damage bonuses are numbered 0 to this.
    static constexpr int32_t kMaxDamageIndex = 63;
    // Zoom levels are numbered 0 to this.
    static constexpr int32_t kMaxZoomLevel = 15;

    FireModeProperties() = default;
    virtual ~FireModeProperties();

    // Sets the member that the sub-key names (compared without ASCII case): the table's members, the flags,
    // "add_damage<I>" (I in base 4, no digits giving 0) and "zoomlevel<N>" (a text that is no number, or a
    // key without a valid level, changes nothing); the lists grow with zeros up to the number. False, with
    // nothing changed, for any other sub-key and for numbers out of range.
    bool SetSubProperty(std::string_view subKey, const char* text);

    bool HasFlag(uint32_t bit) const { return (flags & bit) != 0; }
    // The deploy bits alone.
    uint32_t GetDeploySurfaces() const { return flags & kDeploySurfaceFlags; }

    uint32_t flags = 0;
    // Appended to by every resource of the chain that gives them, ancestors first.
    std::vector<InternedName> ammo_types;
    std::vector<InternedName> deployed_weapon;
    FIRE_MODE_PROPERTIES_KEYWORDS(KEYWORD_MEMBER)
    // By damage index.
    std::vector<int32_t> add_damage;
    // Level 0 is 1.0 until a key for level 0 replaces it.
    std::vector<float> zoom_levels{1.0f};
};
