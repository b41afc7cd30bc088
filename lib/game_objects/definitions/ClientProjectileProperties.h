// The client part of a projectile class's definition: where it leaves the weapon, its flight effect with
// optional per-empire variants, the effects and sounds of its impacts and its flight sounds.
#pragma once

#include "game_objects/definitions/ClientGameObjectProperties.h"
#include "game_objects/definitions/KeywordTable.h"
#include "game_objects/definitions/ProjectileProperties.h"
#include "game_objects/definitions/SoundRecord.h"
#include "game_objects/definitions/ValueParsers.h"

#include <cstdint>
#include <limits>
#include <vector>

// The keywords parsed into the member of the same name: X(member, type, default, parser).
#define CLIENT_PROJECTILE_PROPERTIES_KEYWORDS(X)                                                             \
    X(hiteffect, InternedName, "hit_effect", ParseName)                                                      \
    X(underwater_hit_effect, InternedName, "", ParseName)                                                    \
    X(avatar_hit_effect, InternedName, "null", ParseName)                                                    \
    X(heavy_hit_effect, InternedName, "null", ParseName)                                                     \
    X(vehicle_hit_effect, InternedName, "", ParseName)                                                       \
    X(bounce_effect, InternedName, "bounce_effect", ParseName)                                               \
    X(lash_effect, InternedName, "null", ParseName)                                                          \
    X(sound_lash, SoundRecord, SoundRecord("", 0.8f, 30.0f), ParseSoundRecord)                               \
    X(splash_effect, InternedName, "impact_waterbullet", ParseName)                                          \
    X(dud_effect, InternedName, "", ParseName)                                                               \
    X(projectile_effect, InternedName, "null", ParseName)                                                    \
    X(empire_effect, InternedName, "", ParseName) /* only "true" switches the variants on */                 \
    X(water_effect, InternedName, "", ParseName)                                                             \
    X(sound, std::vector<InternedName>, , ParseNameList)                                                     \
    X(sound_min, float, 1.0f, ParseFloat)                                                                    \
    X(sound_range, float, 20.0f, ParseFloat)                                                                 \
    X(sound_volume, float, 0.9f, ParseFloat)                                                                 \
    X(sound_loop, bool, false, ParseBool)                                                                    \
    X(convergence_threshold, float, std::numeric_limits<float>::max(), ParseFloat)

class ClientProjectileProperties : public ClientGameObjectProperties, public virtual ProjectileProperties {
public:
    enum SpawnPoint : int32_t { kSpawnAtEye = 0, kSpawnAtMuzzle = 1, kSpawnAtMuzzleFollowingEye = 2 };

    ClientProjectileProperties() = default;
    ~ClientProjectileProperties() override;

    // "spawnprojectileat" ("eye", "muzzle" or "muzzle_follow_eye" in any case; other texts change nothing),
    // the keywords of the table; every other key goes to the client part and then to the projectile
    // definition. After every key the effect flags and the per-empire names are worked out again.
    void SetProperty(InternedName key, const char* text) override;

    // The flight effect for an empire (0, 1, 2; any other code has no variant): its variant while the
    // variants are on, else the projectile effect. Answers whether there is an effect to show.
    bool GetProjectileEffect(InternedName& effect, int32_t empire) const;
    // One of the flight sounds, drawn from the process-wide generator; the empty name without any.
    InternedName GetRandomSound() const;

    int32_t spawnprojectileat = kSpawnAtMuzzle;
    CLIENT_PROJECTILE_PROPERTIES_KEYWORDS(KEYWORD_MEMBER)
    bool has_projectile_effect = false;
    bool per_empire_effects = false;
    // The projectile effect with "_tr", "_nc" and "_vs", by empire; kept from an earlier key while the
    // variants are off.
    InternedName empire_effects[3]{InternedName("null"), InternedName("null"), InternedName("null")};

private:
    void UpdateEffects();
};
