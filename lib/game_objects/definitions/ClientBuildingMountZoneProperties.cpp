// The sub-key dispatch of the client part of a building's mount zone ("mountzone<N>_<sub-key>" of a
// building).
#include "game_objects/definitions/ClientBuildingMountZoneProperties.h"

namespace {

#define RECORD_ROW(member, type, def, parser) KEYWORD_ROW(ClientBuildingMountZoneProperties, member, parser),

const std::vector<KeywordRow<ClientBuildingMountZoneProperties>>& Keywords()
{
    static const std::vector<KeywordRow<ClientBuildingMountZoneProperties>> rows{
        CLIENT_BUILDING_MOUNT_ZONE_PROPERTIES_KEYWORDS(RECORD_ROW)};
    return rows;
}

} // namespace

ClientBuildingMountZoneProperties::~ClientBuildingMountZoneProperties() = default;

void ClientBuildingMountZoneProperties::SetProperty(InternedName key, const char* text)
{
    if (!DispatchKeyword(Keywords(), *this, key, text))
        BuildingMountZoneProperties::SetProperty(key, text);
}
