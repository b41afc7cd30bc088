// Colouring a link line from its ends.
#include "vlclient/map/MapLinkLine.h"

#include "vlclient/game/ZoneDataManager.h"
#include "vlclient/game/ZoneTable.h"

void MapLinkLine::Refresh()
{
    if (m_zones == nullptr)
        return;
    // Each end is resolved on its own. When a gate end is swapped for the far building and that
    // building is not found, the result is -1, not the gate's own owner.
    const auto endEmpire = [this](int32_t guid) {
        const BuildingInformation* end = m_zones->FindBuilding(zoneId, guid);
        if (end != nullptr && end->buildingType == 8 && remoteZone != 0 && !IsSanctuaryZone(remoteZone))
            end = m_zones->FindBuilding(remoteZone, remoteGuid);
        return end != nullptr ? end->GetOwner() : -1;
    };
    m_endEmpires[0] = endEmpire(guidA);
    m_endEmpires[1] = endEmpire(guidB);
}
