// The sub-key dispatch of the client part of a vehicle's weapon mount point ("weaponpoint<N>_<sub-key>").
#include "game_objects/definitions/ClientWeaponMountPointProperties.h"

namespace {

#define RECORD_ROW(member, type, def, parser) KEYWORD_ROW(ClientWeaponMountPointProperties, member, parser),

const std::vector<KeywordRow<ClientWeaponMountPointProperties>>& Keywords()
{
    static const std::vector<KeywordRow<ClientWeaponMountPointProperties>> rows{
        CLIENT_WEAPON_MOUNT_POINT_PROPERTIES_KEYWORDS(RECORD_ROW)};
    return rows;
}

} // namespace

ClientWeaponMountPointProperties::~ClientWeaponMountPointProperties() = default;

void ClientWeaponMountPointProperties::SetProperty(InternedName key, const char* text)
{
    if (!DispatchKeyword(Keywords(), *this, key, text))
        WeaponMountPointProperties::SetProperty(key, text);
}
