// Building and colouring a link line.
#include "vlclient/map/LinkLine.h"

#include "game_engine/core/Engine3d.h"
#include "vlclient/game/ZoneDataManager.h"
#include "vlclient/game/ZoneTable.h"
#include "vlclient/map/HUDOverheadMap.h"
#include "vlclient/map/MapLayerNames.h"
#include "vlclient/map/OHI_UIOverlayLayer.h"
#include "vlclient/map/OHI_UIOverlayLinePoint.h"
#include "vlclient/map/WarpgateOverlayObject.h"

namespace {

// A line is made of two of these points, the first with lineStart true and the second with it
// false. The point is created in the given layer.
OHI_UIOverlayLinePoint* MakePoint(OHI_UIOverlayLayer* layer, const Vector3d& at, uint32_t color,
                                  float minWidth, bool lineStart, EngineHandle* material)
{
    auto* point = new OHI_UIOverlayLinePoint(layer, false);
    point->position = {at.x, at.y};
    point->SetColor(color);
    point->minWidth = minWidth;
    point->lineStart = lineStart;
    point->material = material;
    return point;
}

} // namespace

// Without a window no points are made and the colour stays neutral until Refresh or AttachMap is
// called.
LinkLine::LinkLine(const BuildingLink& from, const ZoneDataManager* zones, HUDOverheadMap* map)
    : BuildingLink(from), m_zones(zones), m_map(map)
{
    if (m_map != nullptr)
        CreateItems();
}

// A record serves one window at a time. ForgetMapItems clears m_map, after which another window
// can be attached.
void LinkLine::AttachMap(HUDOverheadMap* map)
{
    if (m_map != nullptr || map == nullptr)
        return;
    m_map = map;
    CreateItems();
}

void LinkLine::CreateItems()
{
    // Registered while it knows the window, which has it forget the window and its points when it goes.
    m_map->RegisterItemOwner(this);
    if (m_zones == nullptr)
        return;
    const BuildingInformation* a = m_zones->FindBuilding(zoneId, guidA);
    const BuildingInformation* b = m_zones->FindBuilding(zoneId, guidB);
    OHI_UIOverlayLayer* layer = m_map->GetOverlayLayer(zoneId, MapLayerNames::kBuildingLink);
    // Checked before any point is made, so the record holds either all four points or none. The
    // registration above stays in both cases and the destructor undoes it.
    if (a == nullptr || b == nullptr || layer == nullptr)
        return;
    Engine3d* engine = Engine3d::Get();
    EngineHandle* material = engine != nullptr ? engine->LocateMaterial(InternedName("ui_null")) : nullptr;
    // At their minimum widths the border is 8 and the foreground 4, which leaves a rim of 2 on
    // each side.
    m_border[0] = MakePoint(layer, a->position, kBorderColor, 8.0f, true, material);
    m_border[1] = MakePoint(layer, b->position, kBorderColor, 8.0f, false, material);
    foreground1 = MakePoint(layer, a->position, kNeutralColor, 4.0f, true, material);
    foreground2 = MakePoint(layer, b->position, kNeutralColor, 4.0f, false, material);
    Refresh();
}

LinkLine::~LinkLine()
{
    // No window means the points were never made or have been forgotten, so there is nothing to
    // delete.
    if (m_map == nullptr)
        return;
    m_map->UnregisterItemOwner(this);
    // The foreground points first, so no point hands its line start to a point about to go.
    delete foreground2;
    delete foreground1;
    delete m_border[1];
    delete m_border[0];
}

// Clearing m_map as well makes the destructor return early, so it does not delete points that the
// layers destroy themselves.
void LinkLine::ForgetMapItems()
{
    foreground1 = foreground2 = nullptr;
    m_border[0] = m_border[1] = nullptr;
    m_map = nullptr;
}

uint32_t LinkLine::ColorFor(int32_t a, int32_t b, int32_t playerEmpire)
{
    // Owners 1 and 1 give the icon colour of 1. Owners 0 and 1 give yellow to a player of 0 or 1
    // and grey to a player of 2.
    if (a == b)
        return a == -1 ? kNeutralColor : WarpgateOverlayObject::IconColor(a);
    // The test against -1 keeps a player without an empire from matching an end without an owner.
    return playerEmpire != -1 && (playerEmpire == a || playerEmpire == b) ? kContestedColor : kNeutralColor;
}

void LinkLine::Refresh()
{
    if (m_zones == nullptr)
        return;
    const int32_t playerEmpire = m_map != nullptr ? m_map->GetViewerEmpire() : -1;
    const BuildingInformation* first = m_zones->FindBuilding(zoneId, guidA);
    const BuildingInformation* second = m_zones->FindBuilding(zoneId, guidB);
    int32_t a = first != nullptr ? first->GetOwner() : -1;
    int32_t b = second != nullptr ? second->GetOwner() : -1;
    // A link to another zone that is not a sanctuary takes the far building's owner for its warp
    // gate end, or -1 if that building is not found. At most one end is replaced, the first being
    // tried before the second. If the first is a gate, the far owner is 2 and b is 2, the ends
    // agree and the line gets the icon colour of 2.
    if (remoteZone != 0 && !IsSanctuaryZone(remoteZone)) {
        const BuildingInformation* remote = m_zones->FindBuilding(remoteZone, remoteGuid);
        const int32_t remoteOwner = remote != nullptr ? remote->GetOwner() : -1;
        if (first != nullptr && first->buildingType == WarpgateOverlayObject::kWarpgateType)
            a = remoteOwner;
        else if (second != nullptr && second->buildingType == WarpgateOverlayObject::kWarpgateType)
            b = remoteOwner;
    }
    // Stored even when there are no points, so GetColor works without a window.
    m_color = ColorFor(a, b, playerEmpire);
    if (foreground1 != nullptr)
        foreground1->SetColor(m_color);
    if (foreground2 != nullptr)
        foreground2->SetColor(m_color);
}
