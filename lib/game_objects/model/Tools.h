// The weapons that add little to the weapon (boomer triggers, heavy weapons, hand grenades) and the tools
// whose target test is their own: the medical applicator, the armour bank, the nano dispenser, the remote
// electronics kit and the uplink device. The holder is the tool's parent.
#pragma once

#include "game_objects/model/Weapon.h"

#include <cstdint>

class ApplicatorProperties;

// A weapon that answers for one more type code.
template <GameObjectTypeId Code> class WeaponOfType : public Weapon {
public:
    WeaponOfType(WeaponProperties* properties, uint16_t guid) : Weapon(properties, guid) {}
    bool IsKindOf(GameObjectTypeId type) const override { return type == Code || Weapon::IsKindOf(type); }
};

using BoomerTrigger = WeaponOfType<kGameObjectTypeBoomerTrigger>;
using HeavyWeapon = WeaponOfType<kGameObjectTypeHeavyWeapon>;
using HandGrenade = WeaponOfType<kGameObjectTypeHandGrenade>;

class Applicator : public WeaponOfType<kGameObjectTypeApplicator> {
public:
    Applicator(ApplicatorProperties* properties, uint16_t guid);
    // Mode 0: a damaged target of the holder's empire nearer than the use radius; other modes: a damaged
    // holder.
    bool CanUseOn(GameObject* target) override;
    // The self-heal cost in modes other than 0, the heal cost in mode 0.
    int32_t GetAmmoPerUse() const override;

private:
    ApplicatorProperties* mApplicatorProperties;
};

class Bank : public WeaponOfType<kGameObjectTypeBank> {
public:
    using WeaponOfType::WeaponOfType;
    // Mode 0: a target whose armour can be repaired, of the holder's empire, within the use radius; other
    // modes: the holder's own armour is below its maximum.
    bool CanUseOn(GameObject* target) override;
};

class NanoDispenser : public WeaponOfType<kGameObjectTypeNanoDispenser> {
public:
    using WeaponOfType::WeaponOfType;
    // A target that the dispenser may repair, of the holder's empire or none, not a vehicle at full health,
    // within the use radius plus the target's radius.
    bool CanUseOn(GameObject* target) override;
};

class Rek : public WeaponOfType<kGameObjectTypeRek> {
public:
    using WeaponOfType::WeaponOfType;
    // A target within the use radius plus the target's radius.
    bool CanUseOn(GameObject* target) override;
};

class UplinkDevice : public WeaponOfType<kGameObjectTypeUplinkDevice> {
public:
    using WeaponOfType::WeaponOfType;
    // Whether the holding avatar's command rank opens the ability of the current fire mode.
    bool CanUseOn(GameObject* target) override;
};
