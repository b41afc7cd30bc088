// The table of the 57 model type names.
#include "physics/PhysicsModelTypes.h"

namespace {

// Maps 57 template names to 54 type numbers and their model costs; callers walk the rows through
// Entries or ask Cost for one type. Three pairs of names share a type: 0, 23 and 50. Cost stops at
// the first row of a type, so rows sharing one must carry equal costs, as these do. Types 45 to 51
// must stay the barriers, because IsBarrier tests that range.
constexpr PhysicsModelTypeEntry kEntries[PhysicsModelTypes::kEntryCount] = {
    {"avatar", 0, 3},
    {"player", 0, 3},
    {"ams", 1, 6},
    {"ams_deployed", 2, 6},
    {"ant", 3, 6},
    {"ant_deployed", 4, 6},
    {"apc", 5, 6},
    {"droppod", 6, 2},
    {"dropship", 7, 3},
    {"lightgunship", 8, 2},
    {"lightning", 9, 6},
    {"rirarodo", 10, 6},
    {"mediumtransport", 11, 6},
    {"mosquito", 12, 2},
    {"orbital_shuttle", 13, 0},
    {"prowler", 14, 8},
    {"quadassault", 15, 6},
    {"quadstealth", 16, 6},
    {"spitfire_turret", 17, 2},
    {"threemanheavybuggy", 18, 6},
    {"two_man_assault_buggy", 19, 6},
    {"twomanheavybuggy", 20, 6},
    {"twomanhoverbuggy", 21, 6},
    {"vanguard", 22, 8},
    {"avatar_destroyed", 23, 0},
    {"player_destroyed", 23, 0},
    {"deadplayer", 24, 2},
    {"ams_destroyed", 25, 6},
    {"ant_destroyed", 26, 0},
    {"apc_destroyed", 27, 4},
    {"droppod_destroyed", 28, 0},
    {"dropship_destroyed", 29, 2},
    {"lightgunship_destroyed", 30, 2},
    {"lightning_destroyed", 31, 6},
    {"rirarodo_destroyed", 32, 4},
    {"mediumtransport_destroyed", 33, 5},
    {"mosquito_destroyed", 34, 2},
    {"orbital_shuttle_destroyed", 35, 0},
    {"prowler_destroyed", 36, 6},
    {"quadassault_destroyed", 37, 5},
    {"quadstealth_destroyed", 38, 6},
    {"spitfire_turret_destroyed", 39, 2},
    {"threemanheavybuggy_destroyed", 40, 5},
    {"two_man_assault_buggy_destroyed", 41, 5},
    {"twomanheavybuggy_destroyed", 42, 4},
    {"twomanhoverbuggy_destroyed", 43, 4},
    {"vanguard_destroyed", 44, 6},
    {"avatar_barrier", 45, 0},
    {"vehicle_barrier", 46, 0},
    {"avatar_barrier_virtual_training", 47, 0},
    {"avatar_barrier_orbital_building", 48, 0},
    {"warpgate_barrier", 49, 0},
    {"avatar_animated_barrier_small", 50, 0},
    {"avatar_animated_barrier_large", 50, 0},
    {"pad_landing_barrier", 51, 0},
    {"dropship_fixed", 52, 0},
    {"ams_fixed", 53, 0},
};

} // namespace

// The rows have static storage, so the pointer stays valid; there is no end marker, so a walk must
// stop after kEntryCount rows.
const PhysicsModelTypeEntry* PhysicsModelTypes::Entries()
{
    return kEntries;
}

// Searches by type number, not by row index, since shared types shift the rows. Type 14 gives 8. A
// result of 0 does not prove the type unknown: type 13 is listed with cost 0.
int32_t PhysicsModelTypes::Cost(PhysicsModelType type)
{
    for (const PhysicsModelTypeEntry& entry : kEntries)
        if (entry.type == type)
            return entry.cost;
    return 0;
}
