// The soldier's animation slots, built by the rule of each row: the emote sets, the movement sets of each
// held-item class, the one-shots of knives, grenades and heavy armour, and the pain and death variants.
#include "vlclient/objects/AvatarAnimationTable.h"

#include <array>
#include <string>
#include <vector>

namespace AvatarAnimationTable {
namespace {

// Generates animation names in a fixed order and serves them by slot number. BuildNames appends
// the groups one after another, so a name's position in that list is its slot; Table interns the
// list once and NameAt reads from it. IsBound looks only at the slot constants, so these have to
// agree with the order and number of names built here. Adding, removing or moving a name shifts
// each slot after it.
constexpr std::array<const char*, 26> kEmotes = {
    "charge",    "halt",       "nod",       "stinky",    "wave",    "bow",      "cabbagepatch",
    "cheer",     "chestthump", "choking",   "dunno",     "fistup",  "followme", "help",
    "laughing1", "laughing2",  "move",      "no",        "roundup", "ncsalute", "trsalute",
    "vssalute",  "sorry",      "spreadout", "thumbdown", "yes"};

// AddWeaponSet picks "autorunforward" out by its text, so a change of spelling here has to be made
// there too.
constexpr std::array<const char*, 28> kMoves = {"walkforward",
                                                "walkforwardleft",
                                                "walkforwardright",
                                                "runforward",
                                                "runforwardleft",
                                                "runforwardright",
                                                "autorunforward",
                                                "walkbackward",
                                                "walkbackwardleft",
                                                "walkbackwardright",
                                                "runbackward",
                                                "runbackwardleft",
                                                "runbackwardright",
                                                "crouchforward",
                                                "crouchforwardleft",
                                                "crouchforwardright",
                                                "crouchbackward",
                                                "crouchbackwardleft",
                                                "crouchbackwardright",
                                                "strafeleft_crouch",
                                                "straferight_crouch",
                                                "strafeleft_walk",
                                                "straferight_walk",
                                                "strafeleft_run",
                                                "straferight_run",
                                                "jumpup",
                                                "jumpidle",
                                                "jumpdown"};

// The charge and stinky emotes keep the set's name in front; the others are "emote_<set>_<emote>".
void AddEmoteSet(std::vector<std::string>& names, const std::string& set)
{
    // Adds 26 names in the order of kEmotes. For the set "pistol" the first two are
    // "pistol_charge" and "emote_pistol_halt".
    for (size_t i = 0; i < kEmotes.size(); ++i) {
        const std::string emote = kEmotes[i];
        if (emote == "charge" || emote == "stinky")
            names.push_back(set + "_" + emote);
        else
            names.push_back("emote_" + set + "_" + emote);
    }
}

// A weapon's movement set: idle, crouch, the moves without autorun, the holsters, the reload and the fire.
void AddWeaponSet(std::vector<std::string>& names, const std::string& set)
{
    // Adds 36 names per set: 2 poses, 27 moves, 5 holster, equip and reload actions, and 2 fire
    // names. Each set has to yield the same number, so that an action keeps its offset within the
    // set.
    names.push_back(set);
    names.push_back(set + "_crouch");
    for (const char* move : kMoves)
        if (std::string(move) != "autorunforward")
            names.push_back(std::string(move) + "_" + set);
    for (const char* action :
         {"holster_%_right", "equip_%_right", "holster_%_left", "equip_%_left", "reload_%"}) {
        std::string name = action;
        // Each pattern has to contain a percent sign; without one, find returns npos and replace
        // throws. For "rifle" the first pattern becomes "holster_rifle_right".
        name.replace(name.find('%'), 1, set);
        names.push_back(name);
    }
    names.push_back(set + "_fire");
    names.push_back(set + "_fire_crouch");
}

std::vector<std::string> BuildNames()
{
    // Starts with kFirstBoundSlot empty names, so the first name appended lands exactly on that
    // slot. Offsets in the comments below count from there.
    std::vector<std::string> names(kFirstBoundSlot);
    for (const char* set : {"base", "pistol", "rifle", "low"})
        AddEmoteSet(names, set);
    // The four emote sets fill offsets 0 to 103, so "base" is at 104 and the base moves, autorun
    // included, begin at 106.
    names.push_back("base");
    names.push_back("base_crouch");
    for (const char* move : kMoves)
        names.push_back(std::string(move) + "_base");
    for (const char* name : {"r_bail_idle", "r_bail_land", "base_fire"})
        names.push_back(name);
    // The sets begin at offsets 137 (rifle), 173 (pistol) and 209 (low). This order differs from
    // that of the emote sets above.
    for (const char* set : {"rifle", "pistol", "low"})
        AddWeaponSet(names, set);
    // These 31 names follow no common pattern and are listed in slot order, from offset 245 to
    // 275.
    for (const char* name : {"mini_chaingun",
                             "mini_chaingun_fire",
                             "equip_knife",
                             "equip_knife_crouch",
                             "holster_knife",
                             "holster_knife_crouch",
                             "knife_fire1",
                             "knife_fire2",
                             "knife_fire3",
                             "knife_crouch_fire1",
                             "knife_crouch_fire2",
                             "knife_crouch_fire3",
                             "knife_run_fire1",
                             "knife_run_fire2",
                             "knife_run_fire3",
                             "equip_grenade",
                             "equip_grenade_crouch",
                             "holster_grenade",
                             "holster_grenade_crouch",
                             "grenade_run_fire1_end",
                             "grenade_fire2",
                             "grenade_crouch_fire1",
                             "grenade_crouch_fire2",
                             "grenade_run_fire1_idle",
                             "locking_down",
                             "lockdown",
                             "lockdown_fire",
                             "locking_up",
                             "jumpthrust",
                             "jumpthrust_forward",
                             "jumpthrust_backward"})
        names.push_back(name);
    // Pistols take the low pain names.
    for (const char* pose : {"base", "low", "rifle", "low", "lockdown"})
        for (const char* pain : {"pain01_", "pain02_", "pain03_"})
            names.push_back(std::string(pain) + pose);
    // Eight poses with five deaths each take 40 slots; the lockdown pose has only three deaths and
    // is therefore listed separately below.
    for (const char* pose :
         {"base", "base_crouch", "pistol", "pistol_crouch", "rifle", "rifle_crouch", "low", "low_crouch"})
        for (const char* death : {"death01_", "death02_", "death03_", "death04_", "death05_"})
            names.push_back(std::string(death) + pose);
    for (const char* name :
         {"death01_lockdown", "death02_lockdown", "death03_lockdown", "gettinghit_front", "gettinghit_back"})
        names.push_back(name);
    // This empty name holds a place at offset 336. Without it the crouched pain names below would
    // each move down by one slot, and IsBound would deny a slot that has a name.
    names.emplace_back(); // kUnboundSlot
    // The poses come in another order here than in the death names: pistol is first, then base.
    for (const char* pose : {"pistol_crouch", "base_crouch", "rifle_crouch", "low_crouch"})
        for (const char* pain : {"pain01_", "pain02_", "pain03_"})
            names.push_back(std::string(pain) + pose);
    return names;
}

const std::array<InternedName, kSlotCount>& Table()
{
    // Built on the first call and kept for the life of the program; the language makes this
    // initialisation run once even when several threads arrive together.
    static const std::array<InternedName, kSlotCount> table = [] {
        const std::vector<std::string> names = BuildNames();
        std::array<InternedName, kSlotCount> interned{};
        // Bounded by both sizes: names beyond kSlotCount are dropped, and slots without a name
        // keep a default InternedName. Empty names are skipped and so stay default too.
        for (int32_t i = 0; i < kSlotCount && i < static_cast<int32_t>(names.size()); ++i)
            if (!names[static_cast<size_t>(i)].empty())
                interned[static_cast<size_t>(i)] = InternedName(names[static_cast<size_t>(i)].c_str());
        return interned;
    }();
    return table;
}

} // namespace

InternedName NameAt(int32_t index)
{
    // An index out of range gives the same default name as an empty slot, so callers that must
    // tell a usable slot apart ask IsBound.
    if (index < 0 || index >= kSlotCount)
        return InternedName();
    return Table()[static_cast<size_t>(index)];
}

bool IsBound(int32_t index)
{
    // A pure range test that does not build the table.
    return index >= kFirstBoundSlot && index < kSlotCount && index != kUnboundSlot;
}

} // namespace AvatarAnimationTable
