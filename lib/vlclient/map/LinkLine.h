// The overhead map's line between the two buildings of a link: a dark border line with a foreground line
// above it, coloured by the owners of its ends and the player's empire.
#pragma once

#include "vlclient/game/ZoneDataRecords.h"
#include "vlclient/map/MapItemOwner.h"

#include <cstdint>

class HUDOverheadMap;
class OHI_UIOverlayLinePoint;
class ZoneDataManager;

// The four line points live in the continent's "top_building_link" layer; the record registers with the
// window while it holds them, like the facility records.
class LinkLine : public BuildingLink, public MapItemOwner {
public:
    static constexpr uint32_t kNeutralColor = 0xD0CBCBCB;
    static constexpr uint32_t kContestedColor = 0xD0FFFF00;
    static constexpr uint32_t kBorderColor = 0xD0000000;

    // The ends are looked up in the zone data (null: no ends); the lines are built when both ends exist
    // and a window is given.
    LinkLine(const BuildingLink& from, const ZoneDataManager* zones, HUDOverheadMap* map = nullptr);
    ~LinkLine() override;
    LinkLine(const LinkLine&) = delete;
    LinkLine& operator=(const LinkLine&) = delete;

    // The colour of the ends' owners: a's icon colour when both ends agree (neutral grey for none), else
    // yellow when the player's empire owns one of them, grey otherwise.
    static uint32_t ColorFor(int32_t a, int32_t b, int32_t playerEmpire);
    // Colours the foreground line again from the current owners of the ends and the player's empire (the
    // window's; none without a window).
    void Refresh();
    // The colour of the last Refresh.
    uint32_t GetColor() const { return m_color; }

    void ForgetMapItems() override;
    // Draws the lines on a window the record did not have at construction; nothing when it has a window
    // already or none is given.
    void AttachMap(HUDOverheadMap* map);

    OHI_UIOverlayLinePoint* foreground1 = nullptr;
    OHI_UIOverlayLinePoint* foreground2 = nullptr;

private:
    void CreateItems();

    const ZoneDataManager* m_zones;
    HUDOverheadMap* m_map;
    OHI_UIOverlayLinePoint* m_border[2] = {};
    uint32_t m_color = kNeutralColor;
};
