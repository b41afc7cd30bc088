// The client part of a building's mount zone ("mountzone<N>_<sub-key>" of a building): its effect, its mount
// text and the buildings it accepts.
#pragma once

#include "game_objects/definitions/BuildingMountZoneProperties.h"
#include "game_objects/definitions/KeywordTable.h"
#include "game_objects/definitions/ValueParsers.h"

#include <cstdint>
#include <string>
#include <vector>

// The sub-keys parsed into the member of the same name: X(member, type, default, parser). Lists append.
#define CLIENT_BUILDING_MOUNT_ZONE_PROPERTIES_KEYWORDS(X)                                                    \
    X(effect, InternedName, "", ParseName)                                                                   \
    X(mountstring, InternedName, "", ParseName)                                                              \
    X(acceptedBuildings, std::vector<std::string>, , SplitWords)

class ClientBuildingMountZoneProperties : public BuildingMountZoneProperties {
public:
    ClientBuildingMountZoneProperties() = default;
    ~ClientBuildingMountZoneProperties() override;

    // The sub-keys of the table; every other sub-key goes to the server-side record.
    void SetProperty(InternedName key, const char* text) override;

    CLIENT_BUILDING_MOUNT_ZONE_PROPERTIES_KEYWORDS(KEYWORD_MEMBER)
};
