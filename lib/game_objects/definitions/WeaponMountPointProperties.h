// One weapon mount point of a vehicle definition ("weaponpoint<N>_<sub-key>"): its arcs of fire, its
// elevation and how the turret moves with its gunner.
#pragma once

#include "game_engine/core/EulerAngles16.h"
#include "game_objects/definitions/KeywordTable.h"
#include "game_objects/definitions/ObjectProperties.h"
#include "game_objects/definitions/ValueParsers.h"

#include <cstdint>
#include <vector>

// The sub-keys parsed into the member of the same name: X(member, type, default, parser). Arcs are angles
// of 16384 units to a turn, given in degrees.
#define WEAPON_MOUNT_POINT_PROPERTIES_KEYWORDS(X)                                                            \
    X(name, InternedName, "null", ParseName)                                                                 \
    X(leftaof, int32_t, 4096, ParseAngle)                                                                    \
    X(rightaof, int32_t, 4096, ParseAngle)                                                                   \
    X(upaof, int32_t, 4096, ParseAngle)                                                                      \
    X(downaof, int32_t, 4096, ParseAngle)                                                                    \
    X(updownusesy, bool, true, ParseBool)                                                                    \
    X(defaultorientation, EulerAngles16, EulerAngles16(), ParseAngles3)                                      \
    X(canelevate, bool, false, ParseBool)                                                                    \
    X(elevationmax, float, 0.0f, ParseFloat)                                                                 \
    X(elevationmin, float, 0.0f, ParseFloat)                                                                 \
    X(elevationrate, float, 0.0f, ParseFloat)                                                                \
    X(rotateavatarwithpoint, bool, false, ParseBool)                                                         \
    X(boneavatarrotatesabout, InternedName, "null", ParseName)                                               \
    X(isindependentturret, bool, false, ParseBool)

class WeaponMountPointProperties : public ObjectProperties {
public:
    WeaponMountPointProperties() = default;
    ~WeaponMountPointProperties() override;

    // The sub-keys of the table; any other sub-key is kept raw.
    void SetProperty(InternedName key, const char* text) override;

    // The number the vehicle's keys address the point by.
    int32_t number = 0;
    WEAPON_MOUNT_POINT_PROPERTIES_KEYWORDS(KEYWORD_MEMBER)
    // A list that no sub-key fills.
    std::vector<int32_t> values;
};
