// The client part of a vehicle's cargo mount point ("cargomountpoint<N>_<sub-key>"): the cargo bay door's
// bone, angles and rates, the physics bodies it names and its internal id.
#pragma once

#include "game_objects/definitions/CargoMountPointProperties.h"
#include "game_objects/definitions/KeywordTable.h"
#include "game_objects/definitions/ValueParsers.h"

#include <cstdint>
#include <string>
#include <vector>

// The sub-keys parsed into the member of the same name: X(member, type, default, parser). Lists append.
#define CLIENT_CARGO_MOUNT_POINT_PROPERTIES_KEYWORDS(X)                                                      \
    X(rotatebone, InternedName, "null", ParseName)                                                           \
    X(startangle, int32_t, 0, ParseAngle)                                                                    \
    X(endangle, int32_t, 455, ParseAngle)                                                                    \
    X(openrate, int32_t, 455, ParseAngle)                                                                    \
    X(closerate, int32_t, 455, ParseAngle)                                                                   \
    X(physicsbodycookies, std::vector<std::string>, , SplitWords)                                            \
    X(internalid, int32_t, 0, ParseInt)

class ClientCargoMountPointProperties : public CargoMountPointProperties {
public:
    ClientCargoMountPointProperties() = default;
    ~ClientCargoMountPointProperties() override;

    // The sub-keys of the table; every other sub-key goes to the server-side record.
    void SetProperty(InternedName key, const char* text) override;

    CLIENT_CARGO_MOUNT_POINT_PROPERTIES_KEYWORDS(KEYWORD_MEMBER)
};
