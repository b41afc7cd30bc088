// The sub-key dispatch of the client part of a vehicle's equipment mount zone
// ("equipmentmountzone<N>_<sub-key>").
#include "game_objects/definitions/ClientEquipmentMountZoneProperties.h"

namespace {

// The table passes four arguments to X, so the macro must take all four. A sub-key added to the
// table in the header gets its member and its row with no edit here.
#define RECORD_ROW(member, type, def, parser) KEYWORD_ROW(ClientEquipmentMountZoneProperties, member, parser),

const std::vector<KeywordRow<ClientEquipmentMountZoneProperties>>& Keywords()
{
    static const std::vector<KeywordRow<ClientEquipmentMountZoneProperties>> rows{
        CLIENT_EQUIPMENT_MOUNT_ZONE_PROPERTIES_KEYWORDS(RECORD_ROW)};
    return rows;
}

} // namespace

ClientEquipmentMountZoneProperties::~ClientEquipmentMountZoneProperties() = default;

void ClientEquipmentMountZoneProperties::SetProperty(InternedName key, const char* text)
{
    // For example, zorientation is taken by the table and the base record does not see it.
    if (!DispatchKeyword(Keywords(), *this, key, text))
        EquipmentMountZoneProperties::SetProperty(key, text);
}
