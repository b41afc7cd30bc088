// The keyword dispatch, the fire-mode readers and the bone resolution of the client weapon definition.
#include "game_objects/definitions/ClientWeaponProperties.h"

#include "game_objects/definitions/DefinitionEngineServices.h"

#include <cstring>
#include <optional>

namespace {

// Turns key and text pairs into a client weapon definition, then answers questions about its fire
// modes. A key is offered to the fire-mode parser, then to the keyword table, and what neither
// takes goes to both base classes. Fire modes sit in a vector of owned pointers that may have null
// gaps, so the readers look a mode up through GetClientFireMode and have a fallback for an absent
// one. ResolveFireModeBones belongs after the keys are read and the mesh exists: it works from the
// parsed muzzle and recoil names and does its work once per fire mode.
#define CLIENT_WEAPON_ROW(member, type, def, parser) KEYWORD_ROW(ClientWeaponProperties, member, parser),

const std::vector<KeywordRow<ClientWeaponProperties>>& Keywords()
{
    // Built on the first call and shared by all definitions of this class.
    static const std::vector<KeywordRow<ClientWeaponProperties>> rows{
        CLIENT_WEAPON_PROPERTIES_KEYWORDS(CLIENT_WEAPON_ROW)};
    return rows;
}

const char kClientFireModePrefix[] = "clientfiremode";

} // namespace

ClientWeaponProperties::~ClientWeaponProperties() = default;

const SoundRecord& ClientWeaponProperties::NoSound()
{
    // The sound readers return references, so their fallback has to be an object that outlives the
    // call.
    static const SoundRecord none("", 0.5f, 30.0f);
    return none;
}

void ClientWeaponProperties::SetProperty(InternedName key, const char* text)
{
    // A key with the fire-mode prefix stops here even when its number is refused, so the table and
    // the base classes don't see it.
    if (SetClientFireModeProperty(key, text))
        return;
    if (DispatchKeyword(Keywords(), *this, key, text))
        return;
    // Both bases get the key, because neither call reports whether it took it.
    ClientInventoryObjectProperties::SetProperty(key, text);
    WeaponProperties::SetProperty(key, text);
}

bool ClientWeaponProperties::SetClientFireModeProperty(InternedName key, const char* text)
{
    if (!KeyHasPrefix(key, kClientFireModePrefix))
        return false;
    const char* afterPrefix = key.Text() + std::strlen(kClientFireModePrefix);
    size_t length = 0;
    // For "clientfiremode2_fire_sound" the number is 2 and length is 1, which leaves rest at
    // "_fire_sound" and hands "fire_sound" to the mode. On an empty vector this makes three slots,
    // with 0 and 1 null.
    const std::optional<int32_t> number = ParseKeyIndex(afterPrefix, 0, kMaxFireMode, false, 10, length);
    if (!number)
        return true;
    const size_t slot = static_cast<size_t>(*number);
    if (client_fire_modes.size() < slot + 1)
        client_fire_modes.resize(slot + 1);
    if (!client_fire_modes[slot])
        client_fire_modes[slot] = std::make_unique<ClientFireMode>();
    // One separator character after the number, then the sub-key.
    const char* rest = afterPrefix + length;
    // Testing rest[0] first keeps rest[1] from reading past the terminator. A bare
    // "clientfiremode2", with or without a separator, still creates the mode.
    if (rest[0] != 0 && rest[1] != 0)
        client_fire_modes[slot]->SetProperty(rest + 1, text);
    return true;
}

const ClientFireMode* ClientWeaponProperties::GetClientFireMode(uint32_t fireMode) const
{
    // The vector keeps ownership. Growing it moves the owning pointers and not the modes, so a
    // pointer handed out earlier stays valid.
    return fireMode < client_fire_modes.size() ? client_fire_modes[fireMode].get() : nullptr;
}

bool ClientWeaponProperties::HasFireModeFlag(uint32_t fireMode, uint32_t bit) const
{
    const ClientFireMode* mode = GetClientFireMode(fireMode);
    return mode != nullptr && mode->HasFlag(bit);
}

InternedName ClientWeaponProperties::GetMuzzleName(uint32_t shot, uint32_t fireMode) const
{
    const ClientFireMode* mode = GetClientFireMode(fireMode);
    if (mode == nullptr || mode->muzzle_names.empty())
        return InternedName();
    // With three muzzles, shots 0, 1, 2 and 3 give muzzles 0, 1, 2 and 0. The empty test above
    // also prevents a division by zero.
    return mode->muzzle_names[shot % mode->muzzle_names.size()];
}

const SoundRecord& ClientWeaponProperties::GetFireSound(uint32_t fireMode) const
{
    const ClientFireMode* mode = GetClientFireMode(fireMode);
    return mode != nullptr ? mode->fire_sound : NoSound();
}

const SoundRecord& ClientWeaponProperties::GetAltFireSound(uint32_t fireMode) const
{
    const ClientFireMode* mode = GetClientFireMode(fireMode);
    return mode != nullptr ? mode->altfire_sound : NoSound();
}

const SoundRecord& ClientWeaponProperties::GetDryFireSound(uint32_t fireMode) const
{
    const ClientFireMode* mode = GetClientFireMode(fireMode);
    return mode != nullptr ? mode->dryfire_sound : NoSound();
}

InternedName ClientWeaponProperties::GetSpinUpSound(uint32_t fireMode) const
{
    const ClientFireMode* mode = GetClientFireMode(fireMode);
    return mode != nullptr ? mode->fire_spinup_sound : InternedName("");
}

InternedName ClientWeaponProperties::GetSpinDownSound(uint32_t fireMode) const
{
    const ClientFireMode* mode = GetClientFireMode(fireMode);
    return mode != nullptr ? mode->fire_spindown_sound : InternedName("");
}

const SoundRecord& ClientWeaponProperties::GetReloadSound(uint32_t fireMode) const
{
    // The flag comes from the weapon definition's fire mode, not the client's. When it is set, the
    // client mode's own reload sound is passed over even if it has one.
    const FireModeProperties* own = GetFireMode(static_cast<int32_t>(fireMode));
    if (own != nullptr && own->HasFlag(FireModeProperties::kFlagUseCommonAmmo))
        fireMode = 0;
    const ClientFireMode* mode = GetClientFireMode(fireMode);
    return mode != nullptr ? mode->reload_sound : NoSound();
}

const SoundRecord& ClientWeaponProperties::GetAltReloadSound(uint32_t fireMode) const
{
    // The same redirection to fire mode 0 as in GetReloadSound; keep the two in step.
    const FireModeProperties* own = GetFireMode(static_cast<int32_t>(fireMode));
    if (own != nullptr && own->HasFlag(FireModeProperties::kFlagUseCommonAmmo))
        fireMode = 0;
    const ClientFireMode* mode = GetClientFireMode(fireMode);
    return mode != nullptr ? mode->altreload_sound : NoSound();
}

const SoundRecord& ClientWeaponProperties::GetChangeFireModeSound(uint32_t fireMode) const
{
    const ClientFireMode* mode = GetClientFireMode(fireMode);
    if (mode == nullptr)
        return NoSound();
    // An empty name means the mode set no sound of its own. The fallback is for modes that exist;
    // an absent one has already returned the no-sound record.
    if (mode->changefiremode_sound.name.Text()[0] != 0)
        return mode->changefiremode_sound;
    const ClientFireMode* first = GetClientFireMode(0);
    return first != nullptr ? first->changefiremode_sound : NoSound();
}

void ClientWeaponProperties::ResolveFireModeBones(uint32_t fireMode, EngineHandle* meshSequence)
{
    // No fire mode lies beyond the weapon's range: nothing to resolve, and no bit to grow the vector for.
    if (fireMode > static_cast<uint32_t>(kMaxFireMode))
        return;
    // The muzzle bones are appended below, so a second pass would list them twice.
    if (fireMode < fire_modes_resolved.size() && fire_modes_resolved[fireMode])
        return;
    ClientFireMode* mode = fireMode < client_fire_modes.size() ? client_fire_modes[fireMode].get() : nullptr;
    if (fireMode < GetFireModeCount() && mode != nullptr) {
        DefinitionEngineServices& engine = DefinitionEngineServices::Get();
        // One index is appended per muzzle, in name order. A bone the mesh lacks is kept as 0, so
        // the later ones don't shift.
        for (InternedName muzzle : mode->muzzle_names)
            mode->muzzle_bones.push_back(engine.GetBoneIndex(meshSequence, muzzle));
        if (mode->HasFlag(ClientFireMode::kFlagRecoils) && !(mode->recoilbone == NullName())) {
            mode->recoil_bone = engine.GetBoneIndex(meshSequence, mode->recoilbone);
            // Index 0 means no such bone. Clearing the flag makes Recoils() answer false from then
            // on.
            if (mode->recoil_bone == 0)
                mode->flags &= ~ClientFireMode::kFlagRecoils;
        }
    }
    // Fire mode 3 on an empty vector gives four bits, the first three false.
    if (fire_modes_resolved.size() < static_cast<size_t>(fireMode) + 1)
        fire_modes_resolved.resize(static_cast<size_t>(fireMode) + 1, false);
    // Set even when the mode was absent, so a mode added after this call does not get its bones
    // resolved.
    fire_modes_resolved[fireMode] = true;
}
