// The sub-key dispatch of the client part of a vehicle's equipment mount point
// ("equipmentmountpoint<N>_<sub-key>").
#include "game_objects/definitions/ClientEquipmentMountPointProperties.h"

namespace {

// Only member and parser are used here; the type and default serve the member declarations in the
// header. The trailing comma separates the rows and is legal after the last one.
#define RECORD_ROW(member, type, def, parser)                                                                \
    KEYWORD_ROW(ClientEquipmentMountPointProperties, member, parser),

const std::vector<KeywordRow<ClientEquipmentMountPointProperties>>& Keywords()
{
    static const std::vector<KeywordRow<ClientEquipmentMountPointProperties>> rows{
        CLIENT_EQUIPMENT_MOUNT_POINT_PROPERTIES_KEYWORDS(RECORD_ROW)};
    return rows;
}

} // namespace

ClientEquipmentMountPointProperties::~ClientEquipmentMountPointProperties() = default;

void ClientEquipmentMountPointProperties::SetProperty(InternedName key, const char* text)
{
    // The derived table is asked first, so a sub-key in both places, were there one, would set
    // only the member of this class.
    if (!DispatchKeyword(Keywords(), *this, key, text))
        EquipmentMountPointProperties::SetProperty(key, text);
}
