// The sub-key grammar of a client fire mode.
#include "game_objects/definitions/ClientFireMode.h"

#include "game_objects/definitions/ValueParsers.h"
#include "utils/AsciiCase.h"

#include <cstring>
#include <optional>
#include <string_view>

namespace {

bool StartsWith(std::string_view text, std::string_view prefix)
{
    // The length test rejects a text shorter than the prefix; a text equal to the prefix matches.
    return text.size() >= prefix.size() && AsciiEqualsNoCase(text.substr(0, prefix.size()), prefix);
}

} // namespace

// Whole names are tried before prefixes and a match ends the search, so one call acts on at most
// one setting. The numbered and flag keys come after the plain members.
void ClientFireMode::SetProperty(const char* subKey, const char* text)
{
    // The view is built by measuring the string, so subKey must not be null and must end in a zero
    // byte.
    const std::string_view key = subKey;
    // Whole sub-keys with a member each.
    const struct {
        // The entries point at members of this object, so the table is built anew on each call and
        // cannot be static.
        const char* name;
        InternedName* target;
    } names[] = {{"crosshair", &crosshair},
                 {"sniper", &sniper},
                 {"fire_spinup_sound", &fire_spinup_sound},
                 {"fire_spindown_sound", &fire_spindown_sound}};
    const struct {
        const char* name;
        SoundRecord* target;
    } sounds[] = {{"fire_sound", &fire_sound},           {"altfire_sound", &altfire_sound},
                  {"dryfire_sound", &dryfire_sound},     {"reload_sound", &reload_sound},
                  {"altreload_sound", &altreload_sound}, {"changefiremode_sound", &changefiremode_sound}};
    if (AsciiEqualsNoCase(key, "reloadcliphidetime")) {
        ParseFloat(text, reloadcliphidetime);
        return;
    }
    if (AsciiEqualsNoCase(key, "reloadclipshowtime")) {
        ParseFloat(text, reloadclipshowtime);
        return;
    }
    for (const auto& name : names) {
        if (AsciiEqualsNoCase(key, name.name)) {
            ParseName(text, *name.target);
            return;
        }
    }
    for (const auto& sound : sounds) {
        if (AsciiEqualsNoCase(key, sound.name)) {
            ParseSoundRecord(text, *sound.target);
            return;
        }
    }
    // Parsed ahead of the two numbered lists because both store a name.
    InternedName value;
    ParseName(text, value);
    if (StartsWith(key, "cliptexturename")) {
        ParseIndexedName(subKey, "cliptexturename", value, clip_texture_names);
        return;
    }
    if (StartsWith(key, "muzzle")) {
        // The prefix test above guarantees that skipping its length stays inside the string:
        // "muzzle3" leaves "3" to be parsed.
        const std::optional<int32_t> muzzle = ParseKeyIndex(subKey + std::strlen("muzzle"), 0, kMaxMuzzle);
        if (muzzle) {
            // Muzzles count from 0, so the list needs one entry more than the number. On an empty
            // list "muzzle3" grows it to four, with entries 0 to 2 holding the null name; a later
            // "muzzle1" fills its slot without resizing.
            if (muzzle_names.size() < static_cast<size_t>(*muzzle) + 1)
                muzzle_names.resize(static_cast<size_t>(*muzzle) + 1, NullName());
            muzzle_names[static_cast<size_t>(*muzzle)] = value;
        }
        // Reached without a usable number too, in which case the list stays as it was.
        return;
    }
    const struct {
        const char* name;
        uint32_t bit;
    } flagKeys[] = {{"weaponalternatesfire", kFlagAlternatesFire},
                    {"use_alternate_reload_anim", kFlagAlternateReloadAnim},
                    {"looping_fire_anim", kFlagLoopingFireAnim},
                    {"looping_fire_sound", kFlagLoopingFireSound},
                    {"common_mesh", kFlagCommonMesh}};
    for (const auto& flag : flagKeys) {
        if (AsciiEqualsNoCase(key, flag.name)) {
            ParseFlag(text, flags, flag.bit);
            return;
        }
    }
    // From here on a prefix is enough, so a key with extra characters after the name also matches.
    // None of these prefixes begins another, so their order does not affect the result.
    if (StartsWith(key, "recoils")) {
        ParseFlag(text, flags, kFlagRecoils);
    } else if (StartsWith(key, "play_fire_animation")) {
        // Only "false" changes anything: the mode then plays no fire animation, for good.
        if (text != nullptr && AsciiEqualsNoCase(text, "false"))
            flags |= kFlagNoFireAnimation;
    } else if (StartsWith(key, "recoilbone")) {
        // Sets the name alone; the number in recoil_bone is not touched here.
        ParseName(text, recoilbone);
    } else if (StartsWith(key, "recoiltime")) {
        ParseFloat(text, recoiltime);
    } else if (StartsWith(key, "recoildistance")) {
        ParseFloat(text, recoildistance);
    }
}
