// The client part of a weapon class's definition: per fire mode what the first- and third-person views show
// and play, and for the whole weapon its looping and lock-on sounds and its first-person rotating part.
#pragma once

#include "game_objects/definitions/ClientFireMode.h"
#include "game_objects/definitions/ClientInventoryObjectProperties.h"
#include "game_objects/definitions/KeywordTable.h"
#include "game_objects/definitions/SoundRecord.h"
#include "game_objects/definitions/ValueParsers.h"
#include "game_objects/definitions/WeaponProperties.h"

#include <cstdint>
#include <memory>
#include <vector>

struct EngineHandle;

// The keywords parsed into the member of the same name: X(member, type, default, parser).
#define CLIENT_WEAPON_PROPERTIES_KEYWORDS(X)                                                                 \
    X(weaponattachbonenames, std::vector<InternedName>, , ParseNameList)                                     \
    X(looping_sound, SoundRecord, SoundRecord("", 0.75f, 50.0f), ParseSoundRecord)                           \
    X(sound_seeking, SoundRecord, SoundRecord("", 0.6f, 30.0f), ParseSoundRecord)                            \
    X(sound_lock, SoundRecord, SoundRecord("", 0.6f, 30.0f), ParseSoundRecord)                               \
    X(fp_ambient_effects, std::vector<InternedName>, , ParseNameList)                                        \
    X(fp_rotate_bone, InternedName, "", ParseName)                                                           \
    X(fp_rotate_amount, uint32_t, 0u, ParseUnsigned)                                                         \
    X(fp_rotate_interval_ms, uint32_t, 1000u, ParseUnsigned)                                                 \
    X(fp_rotate_always, bool, false, ParseBool)                                                              \
    X(HUD_hide_ammo, bool, false, ParseBool)                                                                 \
    X(grenade_full_throw_duration, uint32_t, 0u, ParseUnsigned)                                              \
    X(showscopeticks, bool, false, ParseBool)

class ClientWeaponProperties : public ClientInventoryObjectProperties, public virtual WeaponProperties {
public:
    ClientWeaponProperties() = default;
    ~ClientWeaponProperties() override;

    // "clientfiremode<N>" (N from 0 to 63, no digits giving 0) makes client fire mode N when it has none yet;
    // a separator and a sub-key after the number hand the sub-key to it. Then the keywords of the table;
    // every other key goes to the carried object's client part and then to the weapon definition.
    void SetProperty(InternedName key, const char* text) override;

    // The client fire mode of that number, or null.
    const ClientFireMode* GetClientFireMode(uint32_t fireMode) const;

    // The fire mode's readers. An absent fire mode gives the empty no-sound record (0.5, 30.0), the empty
    // name, false for its flags and true for PlaysFireAnimation.

    // The muzzle bone for a shot: its number modulo the fire mode's muzzles; the constant "null" name (not
    // the interned one) when there are none.
    InternedName GetMuzzleName(uint32_t shot, uint32_t fireMode) const;
    const SoundRecord& GetFireSound(uint32_t fireMode) const;
    const SoundRecord& GetAltFireSound(uint32_t fireMode) const;
    const SoundRecord& GetDryFireSound(uint32_t fireMode) const;
    InternedName GetSpinUpSound(uint32_t fireMode) const;
    InternedName GetSpinDownSound(uint32_t fireMode) const;
    // Fire mode 0's when the weapon's own fire mode of that number uses the common ammunition.
    const SoundRecord& GetReloadSound(uint32_t fireMode) const;
    const SoundRecord& GetAltReloadSound(uint32_t fireMode) const;
    // Fire mode 0's when the fire mode's own has no name.
    const SoundRecord& GetChangeFireModeSound(uint32_t fireMode) const;
    bool IsAlternatingFire(uint32_t fireMode) const
    {
        return HasFireModeFlag(fireMode, ClientFireMode::kFlagAlternatesFire);
    }
    bool UsesAlternateReloadAnim(uint32_t fireMode) const
    {
        return HasFireModeFlag(fireMode, ClientFireMode::kFlagAlternateReloadAnim);
    }
    bool IsLoopingFireAnim(uint32_t fireMode) const
    {
        return HasFireModeFlag(fireMode, ClientFireMode::kFlagLoopingFireAnim);
    }
    bool IsLoopingFireSound(uint32_t fireMode) const
    {
        return HasFireModeFlag(fireMode, ClientFireMode::kFlagLoopingFireSound);
    }
    bool UsesCommonMesh(uint32_t fireMode) const
    {
        return HasFireModeFlag(fireMode, ClientFireMode::kFlagCommonMesh);
    }
    bool Recoils(uint32_t fireMode) const { return HasFireModeFlag(fireMode, ClientFireMode::kFlagRecoils); }
    bool PlaysFireAnimation(uint32_t fireMode) const
    {
        return !HasFireModeFlag(fireMode, ClientFireMode::kFlagNoFireAnimation);
    }

    // Once per fire mode, when the weapon's mesh exists: looks up the bones of the fire mode's muzzles and,
    // when it recoils, of its recoil bone (a recoil bone the mesh lacks ends the recoil). Only for a fire
    // mode that the weapon definition and the client part both have; later calls do nothing.
    void ResolveFireModeBones(uint32_t fireMode, EngineHandle* meshSequence);

    CLIENT_WEAPON_PROPERTIES_KEYWORDS(KEYWORD_MEMBER)
    // By fire-mode number; null where no key made one.
    std::vector<std::unique_ptr<ClientFireMode>> client_fire_modes;
    // One bit per fire-mode number whose bones were resolved.
    std::vector<bool> fire_modes_resolved;

    // What the readers give for an absent fire mode.
    static const SoundRecord& NoSound();

private:
    bool HasFireModeFlag(uint32_t fireMode, uint32_t bit) const;
    bool SetClientFireModeProperty(InternedName key, const char* text);
};
