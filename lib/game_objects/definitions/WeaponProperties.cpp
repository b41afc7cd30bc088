// The keyword dispatch of the weapon definition, its fire-mode key grammar and its fire-mode queries.
#include "game_objects/definitions/WeaponProperties.h"

#include "utils/AsciiCase.h"
#include "utils/LogSink.h"

#include <cstring>
#include <optional>
#include <string_view>

namespace {

// Pairs a keyword with one bit of weapon_flags. These keywords need a table of their own because
// several of them share that one word, while a KeywordRow fills a whole member.
struct FlagKeyword {
    InternedName key;
    uint32_t bit;
};

// Expands the header's keyword list, which also declares the members, so a keyword added there
// gets its member and its row together; type and default are ignored here.
#define WEAPON_ROW(member, type, def, parser) KEYWORD_ROW(WeaponProperties, member, parser),
#define WEAPON_FLAG(keyword, bit) FlagKeyword{InternedName(#keyword), WeaponProperties::bit},

const std::vector<KeywordRow<WeaponProperties>>& Keywords()
{
    // Built on the first call, so the names are interned then and not during static
    // initialization, whose order across source files is not fixed.
    static const std::vector<KeywordRow<WeaponProperties>> rows{WEAPON_PROPERTIES_KEYWORDS(WEAPON_ROW)};
    return rows;
}

const std::vector<FlagKeyword>& FlagKeywords()
{
    static const std::vector<FlagKeyword> rows{WEAPON_PROPERTIES_FLAG_KEYWORDS(WEAPON_FLAG)};
    return rows;
}

const InternedName& AnimationTypeKey()
{
    static const InternedName key("animationtype");
    return key;
}

constexpr const char* kFireModePrefix = "firemode";

// The animation types by name, with the holster bit of the carried object's definition that each sets.
struct AnimationTypeName {
    const char* name;
    int32_t type;
    uint32_t holsterFlag;
};
const AnimationTypeName kAnimationTypes[] = {
    {"pistol", WeaponProperties::kAnimationPistol, InventoryObjectProperties::kFlagFitsInHipHolster},
    {"rifle", WeaponProperties::kAnimationRifle, InventoryObjectProperties::kFlagFitsInBackHolster},
    {"low", WeaponProperties::kAnimationLow, InventoryObjectProperties::kFlagFitsInBackHolster},
    {"chaingun", WeaponProperties::kAnimationChaingun, InventoryObjectProperties::kFlagFitsInBackHolster},
    {"base", WeaponProperties::kAnimationBase, 0},
};

} // namespace

WeaponProperties::~WeaponProperties() = default;

// Tries the fire-mode grammar, the animation type, the member keywords and the flag keywords in
// that order; the first that takes the key ends the search, so the base definition sees only what
// is left.
void WeaponProperties::SetProperty(InternedName key, const char* text)
{
    if (KeyHasPrefix(key, kFireModePrefix)) {
        const char* afterPrefix = key.Text() + std::strlen(kFireModePrefix);
        size_t length = 0;
        // For "firemode12_x" this reads 12 and sets length to 2, which leaves "_x" and then the
        // sub-key "x".
        const std::optional<int32_t> number = ParseKeyIndex(afterPrefix, 0, kMaxFireMode, false, 10, length);
        if (!number)
            return;
        const size_t index = static_cast<size_t>(*number);
        // Growing fills the gap with null pointers: if the first key is for mode 3, the list gets
        // four entries and 0 to 2 stay null, which GetFireMode passes on to its callers.
        if (fire_modes.size() < index + 1)
            fire_modes.resize(index + 1);
        if (!fire_modes[index])
            fire_modes[index] = std::make_unique<FireModeProperties>();
        // One separator character after the number, then the sub-key.
        const std::string_view rest(afterPrefix + length);
        // A bare "firemode2" or "firemode2_" still makes the mode but has no sub-key to set.
        if (rest.size() > 1)
            fire_modes[index]->SetSubProperty(rest.substr(1), text);
        return;
    }
    if (key == AnimationTypeKey()) {
        // A string_view must not be built from a null pointer, so null text reads as an empty
        // name, matches no type and is logged.
        const std::string_view name = text != nullptr ? text : "";
        for (const AnimationTypeName& type : kAnimationTypes) {
            if (AsciiEqualsNoCase(name, type.name)) {
                animation_type = type.type;
                // The bit is added to those already set and none is cleared, so pistol followed by
                // rifle leaves both holster bits on.
                inventory_flags |= type.holsterFlag;
                return;
            }
        }
        LogWrite(LOG_ERROR, "WeaponProperties", "SetProperty()", "Unrecognized weapon type definition: %s",
                 text != nullptr ? text : "");
        return;
    }
    if (DispatchKeyword(Keywords(), *this, key, text))
        return;
    for (const FlagKeyword& flag : FlagKeywords()) {
        if (flag.key == key) {
            ParseFlag(text, weapon_flags, flag.bit);
            return;
        }
    }
    InventoryObjectProperties::SetProperty(key, text);
}

const FireModeProperties* WeaponProperties::GetFireMode(int32_t fireMode) const
{
    if (fireMode < 0 || static_cast<size_t>(fireMode) >= fire_modes.size())
        return nullptr;
    return fire_modes[static_cast<size_t>(fireMode)].get();
}

const FireModeProperties* WeaponProperties::GetAmmoFireMode(int32_t fireMode) const
{
    const FireModeProperties* mode = GetFireMode(fireMode);
    // The lookup goes one step only: mode 0 is taken as it is, even if it carries the same flag,
    // and may be null.
    if (mode != nullptr && mode->HasFlag(FireModeProperties::kFlagUseCommonAmmo))
        return GetFireMode(0);
    return mode;
}

bool WeaponProperties::GetAmmoType(int32_t fireMode, InternedName& ammoType) const
{
    return GetAmmoTypeAt(ammoType, 0, fireMode);
}

bool WeaponProperties::GetAmmoTypeAt(InternedName& ammoType, int32_t index, int32_t fireMode) const
{
    const FireModeProperties* mode = GetAmmoFireMode(fireMode);
    // ammoType is written only on success, so on false the caller's value is unchanged.
    if (mode == nullptr || index < 0 || static_cast<size_t>(index) >= mode->ammo_types.size())
        return false;
    ammoType = mode->ammo_types[static_cast<size_t>(index)];
    return true;
}

bool WeaponProperties::HasDefaultZoom(const FireModeProperties& mode)
{
    return mode.zoom_levels.size() == 1 && mode.zoom_levels[0] == 1.0f;
}

size_t WeaponProperties::GetZoomLevelCount(int32_t fireMode) const
{
    const FireModeProperties* mode = GetFireMode(fireMode);
    if (mode == nullptr)
        return 1;
    // The call without arguments is the inherited overload, which the using declarations in the
    // header keep visible beside this one.
    return HasDefaultZoom(*mode) ? GetZoomLevelCount() : mode->zoom_levels.size();
}

float WeaponProperties::GetZoomLevel(int32_t fireMode, int32_t level) const
{
    if (level < 0)
        return 1.0f;
    const size_t index = static_cast<size_t>(level);
    const FireModeProperties* mode = GetFireMode(fireMode);
    if (mode == nullptr || HasDefaultZoom(*mode))
        return GetZoomLevel(index);
    return index < mode->zoom_levels.size() ? mode->zoom_levels[index] : 1.0f;
}

uint32_t WeaponProperties::GetDeploySurfaces(int32_t fireMode) const
{
    const FireModeProperties* mode = GetFireMode(fireMode);
    return mode != nullptr ? mode->GetDeploySurfaces() : 0;
}
