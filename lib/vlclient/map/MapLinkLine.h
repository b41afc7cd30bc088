// The overhead map's line between the two buildings of a link, coloured by the owners of its ends.
#pragma once

#include "vlclient/game/ZoneDataRecords.h"

class ZoneDataManager;

class MapLinkLine : public BuildingLink {
public:
    // The zone data the ends are looked up in (null: the line has no ends to colour by).
    MapLinkLine(const BuildingLink& from, const ZoneDataManager* zones) : BuildingLink(from), m_zones(zones)
    {
    }

    // Takes the colours again from the current owners of the ends; the second end of a link that leads
    // through a warp gate to a continent takes the far building's owner.
    void Refresh();

    // The empire each end is coloured by (-1 for none), as of the last Refresh.
    int32_t GetEndEmpire(int end) const { return m_endEmpires[end & 1]; }

private:
    const ZoneDataManager* m_zones;
    int32_t m_endEmpires[2] = {-1, -1};
};
