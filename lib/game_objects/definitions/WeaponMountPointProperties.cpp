// The sub-key dispatch of a weapon mount point.
#include "game_objects/definitions/WeaponMountPointProperties.h"

namespace {

// Fills a weapon mount point from its sub-keys through a table expanded from the header's keyword
// list, which also declares the members.
#define POINT_ROW(member, type, def, parser) KEYWORD_ROW(WeaponMountPointProperties, member, parser),

const std::vector<KeywordRow<WeaponMountPointProperties>>& Keywords()
{
    static const std::vector<KeywordRow<WeaponMountPointProperties>> rows{
        WEAPON_MOUNT_POINT_PROPERTIES_KEYWORDS(POINT_ROW)};
    return rows;
}

} // namespace

WeaponMountPointProperties::~WeaponMountPointProperties() = default;

void WeaponMountPointProperties::SetProperty(InternedName key, const char* text)
{
    // The base class sees a sub-key only when no table row took it.
    if (!DispatchKeyword(Keywords(), *this, key, text))
        ObjectProperties::SetProperty(key, text);
}
