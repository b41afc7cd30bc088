// The client part of a vehicle's weapon mount point ("weaponpoint<N>_<sub-key>"): the bones that carry and
// turn its weapon, how fast it tracks and whether mouse input is limited.
#pragma once

#include "game_objects/definitions/KeywordTable.h"
#include "game_objects/definitions/ValueParsers.h"
#include "game_objects/definitions/WeaponMountPointProperties.h"

#include <cstdint>
#include <vector>

// The sub-keys parsed into the member of the same name: X(member, type, default, parser). Lists append.
#define CLIENT_WEAPON_MOUNT_POINT_PROPERTIES_KEYWORDS(X)                                                     \
    X(AttachBones, std::vector<InternedName>, , ParseNameList)                                               \
    X(pitchbone, std::vector<InternedName>, , ParseNameList)                                                 \
    X(yawbone, std::vector<InternedName>, , ParseNameList)                                                   \
    X(elevatebone, InternedName, "null", ParseName)                                                          \
    X(rotates, bool, false, ParseBool)                                                                       \
    X(rotatebone, InternedName, "null", ParseName)                                                           \
    X(trackingspeed, int32_t, 0, ParseAngle)                                                                 \
    X(limitmouseinput, bool, true, ParseBool)

class ClientWeaponMountPointProperties : public WeaponMountPointProperties {
public:
    ClientWeaponMountPointProperties() = default;
    ~ClientWeaponMountPointProperties() override;

    // The sub-keys of the table; every other sub-key goes to the server-side record.
    void SetProperty(InternedName key, const char* text) override;

    CLIENT_WEAPON_MOUNT_POINT_PROPERTIES_KEYWORDS(KEYWORD_MEMBER)
};
