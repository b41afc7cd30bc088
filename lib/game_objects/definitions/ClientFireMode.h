// What the client shows and plays for one fire mode of a weapon: crosshair and sniper overlay, clip
// textures, muzzle bones, sounds, animation choices and recoil.
#pragma once

#include "game_objects/definitions/SoundRecord.h"
#include "utils/InternedName.h"

#include <cstdint>
#include <vector>

// A plain record owned by the client weapon definition ("clientfiremode<N>_<sub-key>").
struct ClientFireMode {
    enum Flag : uint32_t {
        kFlagAlternatesFire = 0x01,
        kFlagAlternateReloadAnim = 0x02,
        kFlagLoopingFireAnim = 0x04,
        kFlagLoopingFireSound = 0x08,
        kFlagCommonMesh = 0x10,
        kFlagRecoils = 0x20,
        kFlagNoFireAnimation = 0x40,
    };
    // Muzzles are numbered 0 to this.
    static constexpr int32_t kMaxMuzzle = 9;

    // Sets what the sub-key names (compared without ASCII case); any other sub-key is ignored.
    void SetProperty(const char* subKey, const char* text);

    bool HasFlag(uint32_t bit) const { return (flags & bit) != 0; }

    uint32_t flags = 0;
    std::vector<InternedName> muzzle_names;
    std::vector<int32_t> muzzle_bones; // resolved from the names once the weapon's mesh exists
    std::vector<InternedName> clip_texture_names;
    float reloadcliphidetime = 0.0f;
    float reloadclipshowtime = 0.0f;
    InternedName crosshair{""};
    InternedName sniper{""};
    SoundRecord fire_sound{"", 0.8f, 200.0f};
    InternedName fire_spinup_sound{""};
    InternedName fire_spindown_sound{""};
    SoundRecord altfire_sound{"", 0.8f, 100.0f};
    SoundRecord dryfire_sound{"", 0.7f, 30.0f};
    SoundRecord reload_sound{"", 0.7f, 30.0f};
    SoundRecord altreload_sound{"", 0.7f, 30.0f};
    SoundRecord changefiremode_sound{"", 0.5f, 25.0f};
    InternedName recoilbone{""};
    int32_t recoil_bone = 0; // resolved like the muzzles
    float recoiltime = 1.0f; // seconds
    float recoildistance = 0.0f;
};
