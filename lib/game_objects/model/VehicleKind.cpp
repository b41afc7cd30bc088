// The table of vehicle kind names.
#include "game_objects/model/VehicleKind.h"

#include "utils/AsciiCase.h"

namespace {

// Translates between vehicle class names and VehicleKind values through one table. Looking up by
// name scans the table and takes the first match, while looking up by kind uses the value as an
// index. The entries for kinds 0 to 20 must therefore stand in the order of the enum, and a new
// kind needs its entry at the matching place.
struct KindName {
    const char* name;
    VehicleKind kind;
};

// Compared in this order; the implant terminal has two names, the second of which GetVehicleKindName gives.
const KindName kKindNames[] = {
    {"ams", kVehicleKindAms},
    {"ant", kVehicleKindAnt},
    {"apc", kVehicleKindApc},
    {"droppod", kVehicleKindDropPod},
    {"dropship", kVehicleKindDropship},
    {"lightgunship", kVehicleKindLightGunship},
    {"lightning", kVehicleKindLightning},
    {"rirarodo", kVehicleKindRirarodo},
    {"manned_turret", kVehicleKindMannedTurret},
    {"mediumtransport", kVehicleKindMediumTransport},
    {"mosquito", kVehicleKindMosquito},
    {"orbital_shuttle", kVehicleKindOrbitalShuttle},
    {"prowler", kVehicleKindProwler},
    {"quadassault", kVehicleKindQuadAssault},
    {"quadstealth", kVehicleKindQuadStealth},
    {"spitfire_turret", kVehicleKindSpitfireTurret},
    {"threemanheavybuggy", kVehicleKindThreeManHeavyBuggy},
    {"two_man_assault_buggy", kVehicleKindTwoManAssaultBuggy},
    {"twomanheavybuggy", kVehicleKindTwoManHeavyBuggy},
    {"twomanhoverbuggy", kVehicleKindTwoManHoverBuggy},
    {"vanguard", kVehicleKindVanguard},
    {"implant_swap_terminal", kVehicleKindImplantTerminal},
    {"implant_terminal_mech", kVehicleKindImplantTerminal},
};

} // namespace

VehicleKind GetVehicleKindByName(std::string_view name)
{
    for (const KindName& entry : kKindNames) {
        if (AsciiEqualsNoCase(name, entry.name))
            return entry.kind;
    }
    return kVehicleKindInvalid;
}

const char* GetVehicleKindName(int32_t kind)
{
    if (kind < 0 || kind >= kVehicleKindInvalid)
        return "invalid";
    // Index 21 holds "implant_swap_terminal", the other name of this kind, so the table can't be
    // indexed for it.
    if (kind == kVehicleKindImplantTerminal)
        return "implant_terminal_mech";
    // Relies on entry i having kind i: 4 gives "dropship".
    return kKindNames[kind].name;
}
