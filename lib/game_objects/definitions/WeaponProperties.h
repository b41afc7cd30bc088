// The definition of a class of weapon (hand-held guns, grenades, knives, deployable weapons, vehicle and
// turret guns): its animation type, its fire modes, deployment rules, loadout and rank requirements, over
// the definition of a carried object.
#pragma once

#include "game_objects/definitions/FireModeProperties.h"
#include "game_objects/definitions/InventoryObjectProperties.h"
#include "game_objects/definitions/KeywordTable.h"
#include "game_objects/definitions/ValueParsers.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// The keywords parsed into the member of the same name: X(member, type, default, parser).
#define WEAPON_PROPERTIES_KEYWORDS(X)                                                                        \
    X(weaponloadoutid, int32_t, 0, ParseLong)                                                                \
    X(experience_bonus, int32_t, 0, ParseInt)                                                                \
    X(changefiremodetime, float, 0.0f, ParseFloat)                                                           \
    X(grenade_minimum_velocity, float, 0.0f, ParseFloat)                                                     \
    X(grenade_maximum_velocity, float, 0.0f, ParseFloat)                                                     \
    X(deployable_interference_range, float, 10.0f, ParseFloat)                                               \
    X(deployable_surface_types, InternedName, "T", ParseName)                                                \
    X(turncofpenalty, float, 0.0f, ParseFloat)                                                               \
    X(turncofpenalty_max, float, 0.0f, ParseFloat)                                                           \
    X(command_rank_required, uint32_t, 0u, ParseUnsigned)

// The keywords of the bits of the weapon flag word: X(keyword, bit).
#define WEAPON_PROPERTIES_FLAG_KEYWORDS(X)                                                                   \
    X(is_a_knife, kFlagIsAKnife)                                                                             \
    X(hasinfiniteammo, kFlagHasInfiniteAmmo)                                                                 \
    X(deployable_is_active, kFlagDeployableIsActive)                                                         \
    X(deployable_requires_soi, kFlagDeployableRequiresSoi)                                                   \
    X(pounder_weapon, kFlagPounderWeapon)

class WeaponProperties : public virtual InventoryObjectProperties {
public:
    enum Flag : uint32_t {
        kFlagIsAKnife = 0x01,
        kFlagHasInfiniteAmmo = 0x02,
        kFlagDeployableIsActive = 0x04,
        kFlagDeployableRequiresSoi = 0x08,
        kFlagPounderWeapon = 0x10,
    };
    static constexpr uint32_t kDefaultWeaponFlags = kFlagDeployableRequiresSoi;

    // The animation types that "animationtype" names.
    enum AnimationType : int32_t {
        kAnimationPistol = 0,
        kAnimationRifle = 1,
        kAnimationLow = 2,
        kAnimationChaingun = 3,
        kAnimationBase = 4,
    };

    // Fire modes are numbered 0 to this.
    static constexpr int32_t kMaxFireMode = 63;

    WeaponProperties() = default;
    ~WeaponProperties() override;

    // "firemode<N>_<sub-key>" (N from 0 to 63, no digits giving 0) makes fire mode N when it has none yet
    // (the lower numbers stay without one) and hands it the sub-key; a key with a number out of range or a
    // sub-key the fire mode does not know is dropped, neither passed on nor kept raw. Then animationtype
    // ("pistol", "rifle", "low", "chaingun" or "base"; the first fits the hip holster, the next three the
    // back holster, and any other text is logged and changes nothing), the keywords of the tables, and every
    // other key goes on to the carried object's definition.
    void SetProperty(InternedName key, const char* text) override;

    // The fire mode of that number; null when it has none.
    const FireModeProperties* GetFireMode(int32_t fireMode) const;
    size_t GetFireModeCount() const { return fire_modes.size(); }
    // The first ammunition type of the fire mode, or of fire mode 0 when the mode uses its ammunition. False
    // when either has no fire mode or no ammunition type.
    bool GetAmmoType(int32_t fireMode, InternedName& ammoType) const;
    // The same at the index of the list.
    bool GetAmmoTypeAt(InternedName& ammoType, int32_t index, int32_t fireMode) const;
    // 1 without the fire mode; the carried object's count when the mode has the single zoom level 1.0,
    // else the mode's count.
    size_t GetZoomLevelCount(int32_t fireMode) const;
    // The carried object's zoom level without the fire mode, or when the mode has the single level 1.0;
    // else the mode's level, 1.0 beyond its list.
    float GetZoomLevel(int32_t fireMode, int32_t level) const;
    // The deploy bits of the fire mode; 0 without it.
    uint32_t GetDeploySurfaces(int32_t fireMode) const;

    using InventoryObjectProperties::GetZoomLevel;
    using InventoryObjectProperties::GetZoomLevelCount;

    bool HasWeaponFlag(uint32_t bit) const { return (weapon_flags & bit) != 0; }

    uint32_t weapon_flags = kDefaultWeaponFlags;
    int32_t animation_type = kAnimationPistol;
    // By fire-mode number; null where no key made one.
    std::vector<std::unique_ptr<FireModeProperties>> fire_modes;
    WEAPON_PROPERTIES_KEYWORDS(KEYWORD_MEMBER)

private:
    // The fire mode whose ammunition the mode fires: fire mode 0 for a mode that uses the common ammunition.
    const FireModeProperties* GetAmmoFireMode(int32_t fireMode) const;
    // Whether the mode has no zoom levels of its own: the single level 1.0 it was made with.
    static bool HasDefaultZoom(const FireModeProperties& mode);
};
