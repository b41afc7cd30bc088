// The client part of a vehicle seat ("mountpoint<N>_<sub-key>"): the seat's look limits and reference poses,
// where its occupant gets out, what it hides and plays, and its mount and dismount sounds.
#pragma once

#include "game_engine/core/EulerAngles16.h"
#include "game_engine/core/Vector3d.h"
#include "game_objects/definitions/KeywordTable.h"
#include "game_objects/definitions/ValueParsers.h"
#include "game_objects/definitions/VehicleSeatProperties.h"

#include <cstdint>

// The sub-keys parsed into the member of the same name: X(member, type, default, parser).
#define CLIENT_VEHICLE_SEAT_PROPERTIES_KEYWORDS(X)                                                           \
    X(lookorientation, EulerAngles16, EulerAngles16(), ParseAngles3)                                         \
    X(lookuplimit, int32_t, 4096, ParseAngle)                                                                \
    X(lookdownlimit, int32_t, 4096, ParseAngle)                                                              \
    X(lookleftlimit, int32_t, 4096, ParseAngle)                                                              \
    X(lookrightlimit, int32_t, 4096, ParseAngle)                                                             \
    X(refposeup, int32_t, 4096, ParseAngle)                                                                  \
    X(refposedown, int32_t, 4096, ParseAngle)                                                                \
    X(refposeleft, int32_t, 4096, ParseAngle)                                                                \
    X(refposeright, int32_t, 4096, ParseAngle)                                                               \
    X(dismountpos, Vector3d, Vector3d(), ParseVector3)                                                       \
    X(dismountrot, EulerAngles16, EulerAngles16(), ParseAngles3)                                             \
    X(hideavatar, bool, false, ParseBool)                                                                    \
    X(hidehip, bool, false, ParseBool)                                                                       \
    X(hideback, bool, false, ParseBool)                                                                      \
    X(idle, InternedName, "null", ParseName)                                                                 \
    X(mountdismountsector, float, 0.0f, ParseFloat)                                                          \
    X(mountdismountradius, float, 6.0f, ParseFloat)                                                          \
    X(hasdelayeddismount, bool, false, ParseBool)                                                            \
    X(sound_mount, InternedName, "null", ParseName)                                                          \
    X(sound_heavy_mount, InternedName, "null", ParseName)                                                    \
    X(sound_dismount, InternedName, "null", ParseName)                                                       \
    X(sound_heavy_dismount, InternedName, "null", ParseName)                                                 \
    X(sound_range, float, 40.0f, ParseFloat)                                                                 \
    X(sound_volume, float, 0.85f, ParseFloat)                                                                \
    X(renderifcurrentchildin1stperson, bool, true, ParseBool)

class ClientVehicleSeatProperties : public VehicleSeatProperties {
public:
    ClientVehicleSeatProperties() = default;
    ~ClientVehicleSeatProperties() override;

    // The sub-keys of the table; every other sub-key goes to the server-side record.
    void SetProperty(InternedName key, const char* text) override;

    // The sound for getting in (or out): the heavy-armour one for heavy armour when it has a name, else the
    // plain one ("null" by default, which is a name).
    InternedName GetMountSound(bool heavy) const;
    InternedName GetDismountSound(bool heavy) const;

    CLIENT_VEHICLE_SEAT_PROPERTIES_KEYWORDS(KEYWORD_MEMBER)
};
