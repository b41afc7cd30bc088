// The client part of a facility building class's definition: its barriers (force-field walls, angled
// barriers, physics barriers and hinged physics parts), its animated building objects and whether and how
// avatars mount it.
#pragma once

#include "game_engine/core/Vector3d.h"
#include "game_objects/definitions/BuildingProperties.h"
#include "game_objects/definitions/ClientGameObjectProperties.h"
#include "game_objects/definitions/KeywordTable.h"
#include "game_objects/definitions/ValueParsers.h"

#include <cstdint>
#include <vector>

// The keywords parsed into the member of the same name: X(member, type, default, parser).
#define CLIENT_BUILDING_PROPERTIES_KEYWORDS(X)                                                               \
    X(hasbuildinganimobjects, bool, false, ParseBool)                                                        \
    X(canmount, bool, true, ParseBool)                                                                       \
    X(cannotmountdisplaystring, InternedName, "", ParseName)                                                 \
    X(useterrainformountzonez, bool, true, ParseBool)

class ClientBuildingProperties : public ClientGameObjectProperties, public virtual BuildingProperties {
public:
    // The physics models default to "building" and "destroyedbuilding".
    ClientBuildingProperties();
    ~ClientBuildingProperties() override;

    // The numbered lists ("barrier", "anglebarrier", "physicsbarrier", "physicshingemax", "physicshingemin",
    // "physicshinge", "buildinganimobject" followed by N from 1: entry N, the list grown to it), the keywords
    // of the table; every other key goes to the building definition and then to the client part.
    void SetProperty(InternedName key, const char* text) override;

    // The lists hold entry N at N - 1. Angles are in 16384 units a turn.
    std::vector<Vector3d> barrier;
    std::vector<int32_t> anglebarrier;
    std::vector<InternedName> physicsbarrier;
    std::vector<bool> physicshinge;
    std::vector<int32_t> physicshingemin;
    std::vector<int32_t> physicshingemax;
    CLIENT_BUILDING_PROPERTIES_KEYWORDS(KEYWORD_MEMBER)
    std::vector<InternedName> buildinganimobject;

private:
    bool SetListProperty(InternedName key, const char* text);
};
