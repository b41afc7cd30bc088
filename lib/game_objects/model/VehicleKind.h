// The vehicle kinds by class name, which the vehicle code tells vehicles apart by.
#pragma once

#include <cstdint>
#include <string_view>

enum VehicleKind : int32_t {
    kVehicleKindAms = 0,
    kVehicleKindAnt = 1,
    kVehicleKindApc = 2,
    kVehicleKindDropPod = 3,
    kVehicleKindDropship = 4,
    kVehicleKindLightGunship = 5,
    kVehicleKindLightning = 6,
    kVehicleKindRirarodo = 7,
    kVehicleKindMannedTurret = 8,
    kVehicleKindMediumTransport = 9,
    kVehicleKindMosquito = 10,
    kVehicleKindOrbitalShuttle = 11,
    kVehicleKindProwler = 12,
    kVehicleKindQuadAssault = 13,
    kVehicleKindQuadStealth = 14,
    kVehicleKindSpitfireTurret = 15,
    kVehicleKindThreeManHeavyBuggy = 16,
    kVehicleKindTwoManAssaultBuggy = 17,
    kVehicleKindTwoManHeavyBuggy = 18,
    kVehicleKindTwoManHoverBuggy = 19,
    kVehicleKindVanguard = 20,
    kVehicleKindImplantTerminal = 21,
    kVehicleKindInvalid = 22,
};

// The kind whose name equals the text without regard to ASCII case; kVehicleKindInvalid for none.
VehicleKind GetVehicleKindByName(std::string_view name);
// The name of a kind ("implant_terminal_mech" for the implant terminal); "invalid" for any other value.
const char* GetVehicleKindName(int32_t kind);
