// The first-person arm animations and the emotes' choice of them.
#include "vlclient/objects/FirstPersonAnimations.h"

namespace {

// Entries 29 to 32 repeat names of earlier entries under their own indices: the grenade sequence plays them.
constexpr std::array<FirstPersonAnimation, FirstPersonAnimations::kCount> kTable = {{
    {"lockingdown", 4},
    {"changefiremode1", 3},
    {"changefiremode2", 3},
    {"changefiremode3", 3},
    {"equip", 4},
    {"fire1", 2},
    {"fire2", 2},
    {"fire3", 2},
    {"fire4", 2},
    {"fire1_end", 4},
    {"fire1_idle", 4},
    {"fire1_start", 4},
    {"fire2_end", 4},
    {"fire2_idle", 4},
    {"fire2_start", 4},
    {"fire3_end", 4},
    {"fire3_idle", 4},
    {"fire3_start", 4},
    {"holster", 4},
    {"holster_chmbropen", 4},
    {"idle", 0},
    {"idle_chmbropen", 0},
    {"jog", 0},
    {"flipswitch", 4},
    {"reload", 4},
    {"reload2", 4},
    {"reload3", 4},
    {"run", 0},
    {"run_chmbropen", 0},
    {"holster", 4},
    {"fire1_end", 4},
    {"fire1_idle", 2},
    {"fire1_start", 4},
    {"lockingup", 4},
    {"use", 4},
    {"use_other", 4},
    {"bow", 1},
    {"cabbagepatch", 1},
    {"charge", 1},
    {"cheer", 1},
    {"chestthump", 1},
    {"choking", 1},
    {"dunno", 1},
    {"fistupyeah", 1},
    {"followme", 1},
    {"halt", 1},
    {"help", 1},
    {"laugh", 1},
    {"move", 1},
    {"no", 1},
    {"nod", 1},
    {"roundup", 1},
    {"nc_salute", 1},
    {"tr_salute", 1},
    {"vs_salute", 1},
    {"sorry", 1},
    {"spreadout", 1},
    {"stinky", 1},
    {"thanks", 1},
    {"thumbs_down", 1},
    {"wave", 1},
    {"yes", 1},
}};

// By emote type; 18 (the salute) is chosen by empire. No type plays 58 "thanks".
constexpr int32_t kSalute = -2;
constexpr int32_t kEmotes[] = {38, 45, 50, 57, 60, 36, 37,      39, 40, 41, 42, 43,
                               44, 46, 47, 48, 49, 51, kSalute, 55, 56, 59, 61};
// By empire: TR, NC, VS.
constexpr int32_t kSalutes[] = {53, 52, 54};

} // namespace

const std::array<FirstPersonAnimation, FirstPersonAnimations::kCount>& FirstPersonAnimations::Table()
{
    return kTable;
}

int32_t FirstPersonAnimations::EmoteAnimation(int32_t emoteType, int32_t empire)
{
    constexpr int32_t kEmoteCount = static_cast<int32_t>(sizeof(kEmotes) / sizeof(kEmotes[0]));
    if (emoteType < 0 || emoteType >= kEmoteCount)
        return -1;
    if (kEmotes[emoteType] != kSalute)
        return kEmotes[emoteType];
    return empire >= 0 && empire < 3 ? kSalutes[empire] : -1;
}
