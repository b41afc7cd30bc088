// The sub-key dispatch of the client part of a vehicle's cargo mount point ("cargomountpoint<N>_<sub-key>").
#include "game_objects/definitions/ClientCargoMountPointProperties.h"

namespace {

#define RECORD_ROW(member, type, def, parser) KEYWORD_ROW(ClientCargoMountPointProperties, member, parser),

const std::vector<KeywordRow<ClientCargoMountPointProperties>>& Keywords()
{
    static const std::vector<KeywordRow<ClientCargoMountPointProperties>> rows{
        CLIENT_CARGO_MOUNT_POINT_PROPERTIES_KEYWORDS(RECORD_ROW)};
    return rows;
}

} // namespace

ClientCargoMountPointProperties::~ClientCargoMountPointProperties() = default;

void ClientCargoMountPointProperties::SetProperty(InternedName key, const char* text)
{
    if (!DispatchKeyword(Keywords(), *this, key, text))
        CargoMountPointProperties::SetProperty(key, text);
}
