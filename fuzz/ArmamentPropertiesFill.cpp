// Fuzzes the filling of weapon, armour, projectile, implant and ammunition definitions: each input line is a
// key and its value text, handed to each as a filler hands them; then the numbered lists are checked against
// their bounds and the queries are asked with numbers taken from the input.
#include "game_objects/definitions/AmmunitionProperties.h"
#include "game_objects/definitions/ApplicatorProperties.h"
#include "game_objects/definitions/ArmorProperties.h"
#include "game_objects/definitions/ImplantProperties.h"
#include "game_objects/definitions/ProjectileProperties.h"
#include "game_objects/model/AvatarArmor.h"
#include "utils/LogSink.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

// Keys longer than this are cut, so that one input can't fill the name table with a huge name.
constexpr size_t kMaxKeyLength = 64;

// Drops the log lines of unknown animation types.
class SilentSink : public LogSink {
public:
    void Write(int, const char*, const char*, const char*) override {}
};

// Traps instead of returning an error, so a broken bound ends the run as a crash on the input that
// caused it.
void Require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

void CheckWeapon(const ApplicatorProperties& weapon, int32_t probe)
{
    // Indices run from 0 to the maximum inclusive, hence the + 1 in this and the similar size
    // checks.
    Require(weapon.fire_modes.size() <= static_cast<size_t>(WeaponProperties::kMaxFireMode) + 1);
    for (const auto& mode : weapon.fire_modes) {
        if (!mode)
            continue;
        Require(mode->add_damage.size() <= static_cast<size_t>(FireModeProperties::kMaxDamageIndex) + 1);
        Require(mode->zoom_levels.size() <= static_cast<size_t>(FireModeProperties::kMaxZoomLevel) + 1);
    }
    Require(weapon.zoom_levels.size() <= static_cast<size_t>(InventoryObjectProperties::kMaxZoomLevel) + 1);
    InternedName ammo;
    weapon.GetAmmoType(probe, ammo);
    weapon.GetAmmoTypeAt(ammo, probe / 7, probe % 5);
    // Must hold for any probe, including negative ones and fire modes the input never defined.
    Require(weapon.GetZoomLevelCount(probe) >= 1);
    // The remainder keeps the probe's sign, so the first argument covers -3 to 69 and the second
    // -1 to 42.
    weapon.GetZoomLevel(probe % 70, probe / 3);
    weapon.GetDeploySurfaces(probe);
}

void CheckArmor(ArmorProperties& armor, int32_t probe)
{
    // No + 1 here, unlike the weapon's lists: the maximum is itself the largest allowed count.
    Require(armor.loadout_weapons.size() <= static_cast<size_t>(ArmorProperties::kMaxLoadoutWeapon));
    // The count is stored apart from the list, so the two must still agree after any sequence of
    // properties.
    Require(static_cast<size_t>(armor.loadout_weapon_count) == armor.loadout_weapons.size());
    const AvatarArmor worn(&armor);
    worn.GetLoadoutWeapon(probe);
    worn.HasHolsterSlot(probe);
    worn.GetFireRateMultiplier("trhev_dualcycler", probe % 4);
    // Asks again with the class names the input itself set, so that lookups can match an entry.
    for (const auto& entry : armor.fire_rate_entries)
        worn.GetFireRateMultiplier(entry->weapon_class.Text(), probe % 8);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SilentSink sink;
    // The sink lives on this stack frame, so the previous one is kept and put back before
    // returning; otherwise later logging would use a dead object.
    LogSink* previous = SetLogSink(&sink);
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    ApplicatorProperties weapon;
    ArmorProperties armor;
    ProjectileProperties projectile;
    ImplantProperties implant;
    AmmunitionProperties ammunition;
    size_t start = 0;
    while (start < input.size()) {
        size_t end = input.find('\n', start);
        if (end == std::string_view::npos)
            end = input.size();
        const std::string_view line = input.substr(start, end - start);
        start = end + 1;

        // Only the first space splits the line: "ab 1 2" gives key "ab" and text "1 2". Without a
        // space the whole line is the key and the text is empty.
        const size_t space = line.find(' ');
        std::string key(line.substr(0, space == std::string_view::npos ? line.size() : space));
        std::string text(space == std::string_view::npos ? std::string_view() : line.substr(space + 1));
        // Cuts at the first zero byte or at 64 characters, whichever comes first; when no zero is
        // found, npos is the larger value and the length limit decides.
        key = key.substr(0, std::min(key.find('\0'), kMaxKeyLength));
        text = text.substr(0, text.find('\0'));
        // Skips blank lines and lines that begin with a space or a zero byte.
        if (key.empty())
            continue;
        const InternedName interned(key.c_str());
        weapon.SetProperty(interned, text.c_str());
        armor.SetProperty(interned, text.c_str());
        projectile.SetProperty(interned, text.c_str());
        implant.SetProperty(interned, text.c_str());
        ammunition.SetProperty(interned, text.c_str());
    }

    // Maps the input's size to -3 to 127: size 0 gives -3, 130 gives 127 and 131 starts over at
    // -3. The queries therefore also see negative and oversized numbers.
    const int32_t probe = static_cast<int32_t>(size % 131) - 3;
    CheckWeapon(weapon, probe);
    CheckArmor(armor, probe);
    // Must hold whatever text was given, and when none was; a NaN fails both comparisons and traps
    // too.
    Require(projectile.bounce_restitution >= 0.0f && projectile.bounce_restitution <= 1.0f);
    Require(implant.stamina_consumption_intervals.size() <=
            static_cast<size_t>(ImplantProperties::kMaxStaminaMode) + 1);
    Require(implant.effect_data.size() <= static_cast<size_t>(ImplantProperties::kMaxEffectDataIndex) + 1);
    implant.GetStaminaConsumptionInterval(probe % 7);
    implant.GetEffectData(probe);
    implant.InterferesWith(probe);
    Require(ammunition.projectiles.size() <= static_cast<size_t>(AmmunitionProperties::kMaxProjectile) + 1);
    SetLogSink(previous);
    return 0;
}
