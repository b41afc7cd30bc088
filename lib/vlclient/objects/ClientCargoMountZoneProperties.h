// The client part of a vehicle's cargo mount zone ("cargomountzone<N>_<sub-key>"): its two marker effects,
// its mount text, which way it faces and which vehicle classes it takes as cargo.
#pragma once

#include "game_objects/definitions/CargoMountZoneProperties.h"
#include "utils/InternedName.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class ClientCargoMountZoneProperties : public CargoMountZoneProperties {
public:
    ClientCargoMountZoneProperties() = default;
    ~ClientCargoMountZoneProperties() override;

    // "effect", "effect_na", "mountstring" (names), "acceptedvehicles" (a word list, replacing the one held)
    // and "zorientation" (degrees, stored in angle units; a text that is no number changes nothing); every
    // other sub-key goes to the object model's record.
    void SetProperty(InternedName key, const char* text) override;

    // Whether the class name is one of the accepted vehicles, letter case included.
    bool AcceptsVehicle(std::string_view className) const;

    // The effect of the owner's first effect package shown while the zone can be used, and the one shown
    // while it cannot ("null": none).
    InternedName effect{"null"};
    InternedName effect_na{"null"};
    InternedName mountstring{"null"};
    // Kept as written: interned names do not keep letter case apart.
    std::vector<std::string> acceptedvehicles;
    // 1/16384 turn.
    int32_t zorientation = 0;
};
