// The sub-key dispatch of the client part of a vehicle's mount zone ("mountzone<N>_<sub-key>").
#include "game_objects/definitions/ClientMountZoneProperties.h"

namespace {

#define RECORD_ROW(member, type, def, parser) KEYWORD_ROW(ClientMountZoneProperties, member, parser),

const std::vector<KeywordRow<ClientMountZoneProperties>>& Keywords()
{
    static const std::vector<KeywordRow<ClientMountZoneProperties>> rows{
        CLIENT_MOUNT_ZONE_PROPERTIES_KEYWORDS(RECORD_ROW)};
    return rows;
}

} // namespace

ClientMountZoneProperties::~ClientMountZoneProperties() = default;

void ClientMountZoneProperties::SetProperty(InternedName key, const char* text)
{
    if (!DispatchKeyword(Keywords(), *this, key, text))
        MountZoneProperties::SetProperty(key, text);
}
